// Removing stale temporaries of the file writer: see stale_temporaries.h.

#include "platform/stale_temporaries.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a temporary that nobody writes: its writer keeps it locked until it is renamed or removed.
bool removeIfStale(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW keeps a link that bears a temporary's name from being followed. O_NONBLOCK keeps
    // a named pipe from holding the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {}, named {};
    // The file is stale only if it is a regular file of this effective user and its lock can be
    // taken at once, since LOCK_NB fails rather than waits. The name must also still lead to the
    // opened inode, so a file renamed into that name meanwhile is not unlinked.
    const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
                       && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0
                       && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    const bool removed = stale && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

QStringList removeStaleTemporariesBeside(const QString& file)
{
    return removeStaleTemporaries(QFileInfo(file).absolutePath());
}

QStringList removeStaleTemporaries(const QString& folder)
{
    QStringList removed;
    // An empty folder answers nothing, rather than letting QDir sweep the current folder.
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    // Hidden is needed because the writer's names start with a dot.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isAtomicFileTemporaryName(name) && removeIfStale(dir.filePath(name)))
            removed.append(name);
    }
    return removed;
}
