// Special files for tests: see special_files.h.

#include "tests/support/special_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace sorvanta::test {

namespace {

// errno is read at call time, so this must run straight after the failing system call.
QString systemReason(const char* step)
{
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

QString makeSocket(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, which the zeroed address supplies, so a path
    // as long as the array is refused.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return QStringLiteral("the path is too long for a socket");
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return systemReason("socket");
    // Binding alone creates the socket file at path; no listen is needed for it to exist.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The reason is taken before close(), which could otherwise overwrite errno.
    const QString reason = bound ? QString() : systemReason("bind");
    ::close(fd);   // the socket's name stays in the folder
    return reason;
}

}  // namespace

std::string specialFileName(SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::NamedPipe:
        return "named_pipe";
    case SpecialFile::ZeroDevice:
        return "zero_device";
    case SpecialFile::Socket:
        return "socket";
    case SpecialFile::LinkToNamedPipe:
        return "link_to_named_pipe";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

QString makeSpecialFile(const QString& path, SpecialFile kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case SpecialFile::NamedPipe:
        // The 0666 mode is reduced by the process umask.
        return ::mkfifo(name.constData(), 0666) == 0 ? QString() : systemReason("mkfifo");
    case SpecialFile::ZeroDevice:
        // Creating a device node usually needs privilege; a refusal comes back as a reason rather
        // than a failed test.
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? QString() : systemReason("mknod");
    case SpecialFile::Socket:
        return makeSocket(name);
    case SpecialFile::LinkToNamedPipe: {
        // The pipe sits beside the link at path plus ".pipe", and the link stores that path as
        // given.
        const QByteArray pipe = name + ".pipe";
        if (::mkfifo(pipe.constData(), 0666) != 0)
            return systemReason("mkfifo");
        return ::symlink(pipe.constData(), name.constData()) == 0 ? QString() : systemReason("symlink");
    }
    }
    return QStringLiteral("unknown kind");
}

}  // namespace sorvanta::test
