// Reading regular files only: see regular_file.h.

#include "platform/regular_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Block size of each read(); readUpTo keeps one block of this size on the stack.
constexpr qint64 kReadBlock = 64 * 1024;

void setError(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

// A folder keeps the system's own reason ("Is a directory"); the other kinds get the writer's wording.
QString notReadableReason(const struct stat& info)
{
    // S_ISDIR picks the system's own reason for a folder; every other kind that is not a regular
    // file gets the shared wording.
    return S_ISDIR(info.st_mode) ? qt_error_string(EISDIR) : notRegularFileReason();
}

// Reads what fd holds, up to maximumSize bytes and one more, which tells a file beyond the bound; the errno of a
// failed read.
int readUpTo(int fd, qint64 maximumSize, QByteArray& bytes)
{
    char block[kReadBlock];
    for (;;) {
        // left is how much the bound still allows. It goes below zero only after the one extra
        // byte has been read, and then reading stops.
        const qint64 left = maximumSize - bytes.size();
        if (left < 0)
            return 0;
        // Near the bound, one byte more than allowed is asked for. Example: maximumSize 10 on a
        // 20-byte file asks for 11, so bytes reaches 11, the next pass finds left = -1, and
        // readWholeFile refuses the file. With the default bound, left never drops under a block,
        // so left + 1 cannot overflow.
        const qint64 wanted = left < kReadBlock ? left + 1 : kReadBlock;
        const ssize_t count = ::read(fd, block, size_t(wanted));
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is end of file, which is success; a negative count hands back errno. A
        // short read simply loops again.
        if (count <= 0)
            return count < 0 ? errno : 0;
        bytes.append(block, count);
    }
}

}  // namespace

QString notRegularFileReason()
{
    return QStringLiteral("not a regular file (a device, a named pipe or a socket)");
}

int openRegularFileDescriptor(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat() follows links, so a link to a regular file passes, and a device or pipe is refused
    // here before it is ever opened.
    if (::stat(name.constData(), &info) != 0) {
        setError(error, qt_error_string(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, notReadableReason(info));
        return -1;
    }
    // O_NONBLOCK keeps open() from waiting for a writer if the name was swapped for a named pipe
    // after the stat() above.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(error, qt_error_string(errno));
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // fstat rechecks what was really opened. Only then is O_NONBLOCK cleared, so reads block as
    // usual.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // If fstat itself failed, info still holds the earlier regular result, so that call's
        // errno is reported.
        setError(error, S_ISREG(info.st_mode) ? qt_error_string(errno) : notReadableReason(info));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool openRegularFile(QFile& file, QString* error)
{
    const int fd = openRegularFileDescriptor(file.fileName(), error);
    if (fd < 0)
        return false;
    // With AutoCloseHandle the QFile owns fd once the open succeeds. On failure it does not, so fd
    // is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> readWholeFile(const QString& path, QString* error, qint64 maximumSize)
{
    const int fd = openRegularFileDescriptor(path, error);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    int failure = 0;
    try {
        struct stat info {};
        // The reservation is capped by the bound. A size of 0 reserves nothing, but the loop still
        // reads everything the file holds.
        if (::fstat(fd, &info) == 0 && info.st_size > 0)
            bytes.reserve(qsizetype(std::min<qint64>(info.st_size, maximumSize)));
        failure = readUpTo(fd, maximumSize, bytes);
    } catch (const std::bad_alloc&) {
        // An allocation failure raised as std::bad_alloc, from the reserve or from the appends,
        // becomes the ENOMEM reason instead of ending the program.
        failure = ENOMEM;
    }
    ::close(fd);
    if (failure != 0) {
        setError(error, qt_error_string(failure));
        return std::nullopt;
    }
    // This holds only when readUpTo got the extra byte, that is, when the file is over the bound.
    if (bytes.size() > maximumSize) {
        setError(error, QStringLiteral("larger than %1 bytes").arg(maximumSize));
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readOptionalFile(const QString& path, QString* error)
{
    QString reason;
    std::optional<QByteArray> bytes = readWholeFile(path, &reason);
    // The reason is passed on only when QFileInfo sees a file at path. A missing path, or one
    // QFileInfo does not take as a file, leaves *error untouched.
    if (!bytes && QFileInfo(path).isFile())
        setError(error, reason);
    return bytes;
}
