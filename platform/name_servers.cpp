// resolv.conf reading and the local host's address.

#include "platform/name_servers.h"

#include "platform/regular_file.h"
#include "platform/winsock_error.h"

#include <QFile>
#include <QList>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

QByteArray withoutComment(QByteArray line)
{
    const qsizetype hash = line.indexOf('#');
    const qsizetype semicolon = line.indexOf(';');
    qsizetype cut = hash < 0 ? semicolon : (semicolon < 0 ? hash : qMin(hash, semicolon));
    if (cut >= 0)
        line.truncate(cut);
    return line;
}

}  // namespace

QStringList nameServersFromResolvConf(QByteArrayView text)
{
    QStringList servers;
    for (const QByteArray& rawLine : text.toByteArray().split('\n')) {
        // simplified() folds tabs and runs of spaces into single spaces, so split(' ') yields the
        // words; an empty or comment-only line gives one word and is skipped.
        const QList<QByteArray> words = withoutComment(rawLine).simplified().split(' ');
        if (words.size() < 2 || words[0] != "nameserver")
            continue;
        in_addr address{};
        // Only IPv4 text passes inet_pton with AF_INET, so IPv6 nameserver lines are dropped;
        // words after the second are ignored.
        if (::inet_pton(AF_INET, words[1].constData(), &address) == 1)
            servers.append(QString::fromLatin1(words[1]));
    }
    return servers;
}

QStringList nameServerAddresses(const QString& path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return {};
    // A resolv.conf is a few hundred bytes; cap the read against a wrong path naming a huge file.
    return nameServersFromResolvConf(file.read(1 << 20));
}

// The first listed server wins; with none, or no readable file, the local host's address is
// answered, empty when that lookup fails.
QString GetDnsServerAddress(const QString& path)
{
    const QStringList servers = nameServerAddresses(path);
    if (!servers.isEmpty())
        return servers.first();
    QString address;
    GetLocalHostAddress(address);
    return address;
}

int GetLocalHostAddress(QString& address)
{
    address.clear();
    // One byte is held back from gethostname, so name stays zero-terminated even when the host
    // name is cut.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return winsockErrorFromErrno(errno);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Cleared so the errno passed on comes from this lookup, not an earlier call.
    errno = 0;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &found);
    if (rc != 0)
        return winsockErrorFromAddrInfo(rc, errno);
    char text[INET_ADDRSTRLEN] = {};
    // Only the first result is used; hints ask for AF_INET, so it is a sockaddr_in.
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    address = QString::fromLatin1(text);
    return 0;
}
