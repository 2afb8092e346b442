// A save killed before its rename: see killed_save.h.

#include "tests/support/killed_save.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvanta::test {

void killSaveBeforeRename(const QString& path, qint64 size)
{
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile file(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // SIGKILL follows a successful write at once, so the writer's commit never runs; if open
        // or write fails, the child exits with 1 instead.
        if (file.open() && file.write(QByteArray(size, 'p')) > 0)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only death by SIGKILL passes; an exit status of 1 means the child's open or write failed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

QString leaveStaleTemporary(const QString& path)
{
    // Held for the whole function, so the forked child inherits named temporaries being in force.
    const ScopedNamedTemporaries named;
    killSaveBeforeRename(path, 64 * 1024);
    const QFileInfo file(path);
    const QStringList left =
        file.dir().entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral(".sorvanta-tmp-"));
    // Exactly one matching file is expected; none or several give an empty string.
    return left.size() == 1 ? file.dir().filePath(left.first()) : QString();
}

}  // namespace sorvanta::test
