// The send log: see send_log.h.

#include "core/logs/send_log.h"

#include "core/settings/ini_info.h"
#include "platform/appending_file.h"
#include "platform/clock.h"
#include "platform/program_folder.h"

#include <QDir>

namespace {

QString joinedFields(const QStringList& fields)
{
    QStringList capped;
    capped.reserve(fields.size());
    // Each field is cut on its own, so one overlong field does not shorten the others.
    for (const QString& field : fields)
        capped << cappedLogField(field);
    return capped.join(QLatin1Char(';'));
}

QByteArray logLine(const QString& text)
{
    QString line = Clock::instance().now().toString(QStringLiteral("hh:mm:ss;")) + text;
    // CR and LF each become a blank, so a CR LF turns into two blanks.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The text and its CR LF form one byte array, which append writes in a single call.
    return line.toUtf8() + "\r\n";
}

}  // namespace

QString cappedLogField(const QString& text)
{
    static const QString cutMark = QStringLiteral("...");
    // 600 characters stay as they are; 601 give the first 597 and "...", 600 in all.
    if (text.size() <= sendLogFieldLength)
        return text;
    qsizetype keep = sendLogFieldLength - cutMark.size();
    // If character 597 is the first half of a surrogate pair, 596 are kept and the result is 599
    // long.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;                                          // never half a character
    return text.left(keep) + cutMark;
}

QString relayResultLogText(const QString& address, const QString& state, const QString& result)
{
    return joinedFields({address, state, result});
}

QString externalErrorLogText(const QString& address, const QString& noText, const QString& comment)
{
    return joinedFields({address, noText, comment});
}

QString externalAcceptedLogText(const QString& address, const QString& okText)
{
    return joinedFields({address, okText});
}

SendLog::SendLog(ErrorReporter reporter) : m_reporter(std::move(reporter))
{
    Q_ASSERT(m_reporter);
}

bool SendLog::OpenSendLog()
{
    const QString folder = programLogFolderPath();
    if (!QDir().mkpath(folder)) {
        reportFailure(folder + QStringLiteral(": the folder cannot be made"));
        return false;
    }
    // Files are opened only when the first line is written, so this time is that line's time.
    const QString name = QStringLiteral("send_%1.log")
                             .arg(Clock::instance().now().toString(QStringLiteral("dd-MM-yy_hh-mm-ss")));
    AppendingFile file;
    if (!file.open(folder + name)) {
        reportFailure(file.fileName() + QStringLiteral(": ") + file.errorString());
        return false;
    }
    m_fileName = file.fileName();
    ProjectIniInfo.LogFile = m_fileName;
    return true;
}

void SendLog::WriteSendLog(const QString& text)
{
    // While opening fails, each new line tries again; the failure is still reported only once.
    if (!m_logOpen)
        m_logOpen = OpenSendLog();
    if (!m_logOpen)
        return;
    // Opened for each line, so that a log taken away during the run is made again.
    AppendingFile file;
    if (!file.open(m_fileName) || !file.append(logLine(text)))
        reportFailure(m_fileName + QStringLiteral(": ") + file.errorString());
}

void SendLog::endRun()
{
    m_logOpen = false;
    m_failureReported = false;
}

void SendLog::reportFailure(const QString& reason)
{
    // Stays silent until endRun clears the flag for the next run.
    if (m_failureReported)
        return;
    m_failureReported = true;
    m_reporter(QStringLiteral("The send log cannot be written (%1). The mailing goes on without it.").arg(reason));
}
