// The run of one SendMail or GetMail session: see mail_client_socket.h.

#include "transport/net/mail_client_socket.h"

#include "platform/winsock_error.h"

#include <QMetaMethod>

namespace {

// The run number is posted along with this message, so onMessage can tell the end of the current
// run from one posted by an earlier run.
constexpr int WM_MAILCLIENT_DONE = WM_USER + 2;

}  // namespace

MailClientSocket::MailClientSocket(const ProgressInfo& info, QObject* parent) : TStarSocket(parent), m_info(info)
{
    // The timer is single shot; replyTimerFired re-arms it itself while the deadline still lies
    // ahead.
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &MailClientSocket::replyTimerFired);
}

MailClientSocket::~MailClientSocket() = default;

bool MailClientSocket::mailInfoWanted() const
{
    // The signal's QMetaMethod is looked up once and kept; the result is true only while some
    // receiver is connected to OnMailInfo.
    static const QMetaMethod mailInfo = QMetaMethod::fromSignal(&MailClientSocket::OnMailInfo);
    return isSignalConnected(mailInfo);
}

bool MailClientSocket::beginRun()
{
    // A second start while a run is busy is refused with the busy info. Otherwise the run counter
    // moves on, so end messages still queued from earlier runs no longer match.
    if (m_busy) {
        emit OnMailInfo(m_info.busy, QString());
        return false;
    }
    m_busy = true;
    m_cancelled = false;
    ++m_run;
    return true;
}

void MailClientSocket::connectToHost(quint16 port, bool implicitTls)
{
    m_port = port;
    m_implicitTls = implicitTls;
    m_secured = false;
    if (!createSocket()) {
        socketFailed();
        return;
    }
    // Both branches may fail at once; the final socketFailed() reports a pending socket error and
    // cancels, and does nothing while the last error is 0.
    if (hostIsAddress()) {
        connectToServer(port);
    } else {
        emit OnMailInfo(m_info.resolving, hostName());
        // An OnMailInfo receiver may have cancelled the run.
        if (m_cancelled)
            return;
        resolve();
    }
    socketFailed();
}

void MailClientSocket::cancel()
{
    if (m_cancelled)
        return;
    onCancel();
    // Set before close(), so onDisconnect, reached from the close, sees the run as cancelled and
    // returns. The end itself is posted, so OnDone comes from the event loop.
    m_cancelled = true;
    stopReplyWait();
    close();
    if (m_busy)
        postDone();
}

void MailClientSocket::postDone()
{
    WindowMessage::post(this, WM_MAILCLIENT_DONE, qintptr(m_run));
}

// A run may post its end more than once (an error, the owner's cancel inside it, the close that follows):
// only the first message for the current run ends it.
void MailClientSocket::onMessage(const WindowMessage& message)
{
    if (message.msg != WM_MAILCLIENT_DONE || quint64(message.wParam) != m_run || !m_busy)
        return;
    stopReplyWait();
    onRunFinished();
    m_busy = false;
    emit OnDone();
}

void MailClientSocket::reportError(int code, const QString& text)
{
    m_lastErrorCode = code;
    m_lastErrorText = text;
    emit OnMailError(code, text);
}

bool MailClientSocket::socketFailed()
{
    // An already cancelled run counts as failed without a new report. A zero error returns false
    // and the caller goes on; any other error is mapped, reported and cancels the run.
    if (m_cancelled) {
        m_lastErrorText = QStringLiteral("Aborted");
        return true;
    }
    const int error = lastSocketError();
    if (error == 0)
        return false;
    const MailErrorText mapped = socketErrorText(error);
    reportError(mapped.code, mapped.text);
    cancel();
    return true;
}

void MailClientSocket::awaitReply()
{
    if (TimeoutReply <= 0 || !m_busy || m_cancelled)
        return;
    // TimeoutReply counts countdown steps: 30 steps of 1000 ms give a 30-second bound. A timer
    // already due sooner is kept, because replyTimerFired re-arms it for the rest of the deadline.
    const std::chrono::milliseconds bound = TimeoutReply * countdownStepLength();
    m_replyDeadline.setRemainingTime(bound);
    if (!m_replyTimer.isActive() || m_replyTimerDue > m_replyDeadline)
        startReplyTimer(bound);
}

void MailClientSocket::startReplyTimer(std::chrono::milliseconds interval)
{
    m_replyTimer.start(interval);
    m_replyTimerDue.setRemainingTime(interval);
}

void MailClientSocket::replyTimerFired()
{
    if (m_replyDeadline.isForever())
        return;                         // the wait ended before its bound
    if (!m_replyDeadline.hasExpired()) {
        // The deadline was moved later by a newer awaitReply. The wait is rounded up, so the timer
        // does not fire just before expiry.
        startReplyTimer(std::chrono::ceil<std::chrono::milliseconds>(m_replyDeadline.remainingTimeAsDuration()));
        return;
    }
    stopReplyWait();
    replyTimedOut();
}

// A server that says nothing, or stops taking the message, would otherwise hold the run until the user
// presses Stop. Once the message is accepted only the server's close was awaited: no error then.
void MailClientSocket::replyTimedOut()
{
    if (!m_busy || m_cancelled)
        return;
    if (sessionComplete()) {
        close();
        postDone();
        return;
    }
    const MailErrorText mapped = socketErrorText(WSAETIMEDOUT);
    reportError(mapped.code, mapped.text);
    cancel();
}

void MailClientSocket::onResolved()
{
    if (socketFailed())
        return;
    emit OnMailInfo(m_info.resolved, addressText());
    if (m_cancelled)
        return;
    // The same sequence as connectToHost: report, allow a cancel, connect, then surface a failure
    // the connect left behind.
    connectToServer(m_port);
    socketFailed();
}

void MailClientSocket::onCountdownExpired()
{
    reportError(sendmail_error::Timeout, QStringLiteral("Connection timed out"));
    cancel();
}

void MailClientSocket::onConnect()
{
    if (socketFailed())
        return;
    emit OnMailInfo(m_info.connected, addressText());
    clearReceiveBuffer();
    awaitReply();                       // the greeting (and the handshake before it)
    // With implicit TLS the handshake comes before the greeting, so the reply wait above covers
    // both.
    if (m_implicitTls && !m_cancelled)
        startTls();
}

void MailClientSocket::onTlsFinished(const QString& error)
{
    if (!m_busy || m_cancelled)
        return;
    if (error.isEmpty()) {
        m_secured = true;
        onSecured();
        return;
    }
    reportError(sendmail_error::SecureConnectionFailed,
                QStringLiteral("Secure connection to %1 failed: %2").arg(host(), error));
    cancel();
}

bool MailClientSocket::credentialsMayGo()
{
    // With RequireTls, credentials go only over a secured session. A false return means the run
    // was ended and nothing may be sent.
    if (!RequireTls || m_secured)
        return true;
    reportError(sendmail_error::SecureConnectionFailed,
                QStringLiteral("Secure connection to %1 failed: the server no longer offers a secure connection, "
                               "which may mean an attack; no password was sent")
                    .arg(host()));
    cancel();
    return false;
}

void MailClientSocket::onDisconnect()
{
    // A close after a cancel or a socket error is handled by that path. A clean close before
    // sessionComplete() is reported as an error, and in both cases the run ends through postDone.
    if (!m_busy || m_cancelled || socketFailed())
        return;
    stopReplyWait();
    emit OnMailInfo(m_info.disconnected, QString());
    if (!sessionComplete())
        reportError(sendmail_error::PrematureDisconnect, QStringLiteral("Prematurely Disconnected"));
    postDone();
}
