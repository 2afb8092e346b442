// SendLog: the send log of one sending window. Each run writes "send_dd-mm-yy_hh-nn-ss.log" in the log folder
// (the program folder's "logs", or $XDG_STATE_HOME/sorvanta/logs: platform/program_folder.h), named by the
// time its first line was written; every line is the time "hh:nn:ss", ";" and the ";"-joined fields of one
// result, CR LF, appended at once (UTF-8), whole or not at all. A failure to make or
// write the file is reported once per run with the file and the system's reason and never stops the mailing;
// the next line tries again.
#pragma once

#include <QString>

#include <functional>

// The longest field of a line, and of the result cell a field repeats: a whole SMTP reply line (RFC 5321
// section 4.5.3.1.5: 512 octets) with our words around it, never a block of message text.
inline constexpr qsizetype sendLogFieldLength = 600;
// The text cut to sendLogFieldLength characters, "..." marking the cut.
QString cappedLogField(const QString& text);

// The text after the time for each kind of result (fields are not quoted: a ";" inside spreads further;
// each is cut by cappedLogField).
QString relayResultLogText(const QString& address, const QString& state, const QString& result);
QString externalErrorLogText(const QString& address, const QString& noText, const QString& comment);
QString externalAcceptedLogText(const QString& address, const QString& okText);

class SendLog {
public:
    // Tells the user that the log cannot be written: the sending window posts its warning box, so the handler
    // that wrote the line returns first.
    using ErrorReporter = std::function<void(const QString& text)>;

    explicit SendLog(ErrorReporter reporter);
    Q_DISABLE_COPY_MOVE(SendLog)

    // Makes the log folder and this run's file (created empty when absent; a second run within the same
    // second appends to it) and stores its name in ProjectIniInfo.LogFile. False when either cannot be made.
    bool OpenSendLog();
    // Appends the time of day, ";" and text as one line, opening the log first when this run has none yet.
    // Line breaks inside text become blanks, so one result stays one line. The caller checks "Create log".
    void WriteSendLog(const QString& text);

    // The run ended: the next line starts a new file, and a new failure is reported again.
    void endRun();

    bool LogOpen() const { return m_logOpen; }
    QString fileName() const { return m_fileName; }

private:
    void reportFailure(const QString& reason);

    ErrorReporter m_reporter;
    QString m_fileName;
    bool m_logOpen = false;
    bool m_failureReported = false;
};
