// Starter and reader for the aiosmtpd test server: see aiosmtpd_server.h.

#include "tests/support/aiosmtpd_server.h"

#include "tests/support/server_process.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sorvanta::test {
namespace {

// Answers an empty array when the file cannot be opened, so a missing store file reads as nothing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

AiosmtpdServer::AiosmtpdServer(Options options) : m_options(std::move(options))
{
    // The server's stderr goes to the test's stderr, while stdout stays readable for the ready
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

AiosmtpdServer::~AiosmtpdServer()
{
    stop();
}

bool AiosmtpdServer::start(QString* error)
{
    // Records the reason when error is not null and stops the process, so a failed start leaves no
    // server running.
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        stop();
        return false;
    };
    if (!m_store.isValid())
        return fail(QStringLiteral("no temporary folder for the store"));
    // Each listen address is passed as its own --listen; the password is passed only together with
    // a user.
    QStringList arguments{sourcePath("support/aiosmtpd_store.py"), "--store", m_store.path()};
    for (const QString& address : std::as_const(m_options.listen))
        arguments << "--listen" << address;
    if (!m_options.refusePrefix.isEmpty())
        arguments << "--refuse-prefix" << m_options.refusePrefix;
    if (!m_options.user.isEmpty())
        arguments << "--user" << m_options.user << "--password" << m_options.password;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(5000))
        return fail(QStringLiteral("/usr/bin/python3 does not start: ") + m_process.errorString());
    // Waits for a whole line, giving up after 15 seconds without new output; the first line must
    // read "ready".
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000))
            return fail(QStringLiteral("aiosmtpd did not get ready on ") + m_options.listen.join(", "));
    }
    if (m_process.readLine().trimmed() != "ready")
        return fail(QStringLiteral("aiosmtpd did not start"));
    return true;
}

// Called from the destructor and from every failed start.
void AiosmtpdServer::stop()
{
    stopServerProcess(m_process, StopRequest::CloseInput);
}

QList<AiosmtpdServer::Message> AiosmtpdServer::messages() const
{
    QList<Message> result;
    const QDir store(m_store.path());
    // Each .json file, in name order, is one envelope; its body is the .eml file of the same base
    // name, chopped(5) dropping ".json". Missing or broken files give empty fields, not an error.
    for (const QString& name : store.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        const QJsonObject envelope = QJsonDocument::fromJson(readFile(store.filePath(name))).object();
        Message message;
        message.server = envelope.value("server").toString();
        message.from = envelope.value("from").toString();
        for (const QJsonValue& to : envelope.value("to").toArray())
            message.to << to.toString();
        message.helo = envelope.value("helo").toString();
        message.data = readFile(store.filePath(name.chopped(5) + ".eml"));
        result << message;
    }
    return result;
}

QStringList AiosmtpdServer::refusedRecipients() const
{
    const QByteArray text = readFile(QDir(m_store.path()).filePath("refused.txt"));
    // One refused recipient per line; empty lines are dropped, so an absent file gives an empty
    // list.
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

int AiosmtpdServer::quitCount() const
{
    // Counts newlines, so an absent file gives 0.
    return int(readFile(QDir(m_store.path()).filePath("quits.txt")).count('\n'));
}

}  // namespace sorvanta::test
