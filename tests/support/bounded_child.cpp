// Work run in a bounded child: see bounded_child.h.

#include "tests/support/bounded_child.h"

#include "tests/support/resource_meter.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvanta::test {

namespace {

// Headroom added on top of the child's address space as it stands when limitMemory() runs, so the
// limit follows what the test had already mapped rather than being a fixed total.
constexpr qint64 kMemoryAllowance = 1024 * kMegabyte;

// The child's address space as it stands, from /proc/self/statm (pages).
qint64 addressSpaceBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    // Pages times the page size gives bytes, e.g. 50000 pages of 4096 bytes is 204800000 bytes; -1
    // on any open or parse failure tells the caller to set no limit.
    return read ? qint64(pages) * ::sysconf(_SC_PAGESIZE) : -1;
}

// A sanitizer reserves terabytes of shadow memory: a limit on the address space would break it.
void limitMemory()
{
    // A limit is set only when sanitizerAllowance() answers 1; any other answer leaves the child
    // unlimited.
    if (sanitizerAllowance() != 1)
        return;
    const qint64 now = addressSpaceBytes();
    if (now < 0)
        return;
    // Soft and hard limits are equal, so the child cannot raise its own limit, and an allocation
    // past it fails instead of growing.
    const rlimit limit{rlim_t(now + kMemoryAllowance), rlim_t(now + kMemoryAllowance)};
    ::setrlimit(RLIMIT_AS, &limit);
}

// write may take only part of the buffer, so it loops; an interrupted write is retried, and any
// other error or a zero write gives up, leaving the parent a short report.
void writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// Reads until the child closes its end or the time is up; false when the time ran out first.
bool readUntilClosed(int fd, int boundMs, QByteArray& bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The time left is recomputed on each pass, so all the polls together never wait longer
        // than boundMs.
        const qint64 left = boundMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll error counts the same as a timeout: the run is treated as hung.
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means every write end is closed, which happens when the child exits; a read
        // error is treated the same way.
        if (n <= 0)
            return true;
        bytes.append(buffer, n);
    }
}

}  // namespace

QString ChildRun::summary() const
{
    const char* state = !finished ? "hung" : crashed ? "crashed" : "finished";
    return QString::fromLatin1(state) + QLatin1Char('\n') + QString::fromUtf8(report);
}

ChildRun runInBoundedChild(const std::function<QByteArray()>& work, int boundMs)
{
    ChildRun run;
    int channel[2];
    // O_CLOEXEC keeps the pipe out of any program the work might exec, so the end of the read is
    // not held open by a stranger.
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        limitMemory();
        // _exit skips the atexit handlers and static destructors the child inherited from the test
        // process.
        writeAll(channel[1], work());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The write end is closed before fork's result is checked, so that once the child's copy
    // closes, the parent's read sees end of file.
    if (child < 0) {
        ::close(channel[0]);
        return run;
    }
    run.finished = readUntilClosed(channel[0], boundMs, run.report);
    ::close(channel[0]);
    if (!run.finished)
        ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child after either its own exit or the SIGKILL, retrying on EINTR, so no zombie is
    // left behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A hung child also dies by a signal, but by the parent's kill; finished gates the flag so
    // that only a signal of the child's own counts as crashed.
    run.crashed = run.finished && WIFSIGNALED(status);
    return run;
}

}  // namespace sorvanta::test
