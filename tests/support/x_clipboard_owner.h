// Another program owning the X clipboard, for tests that run on a real X server (tests/support/x_display.h):
// xclip holding a text and serving one request for it, then quitting; it can be stopped so that it answers
// nothing, or closed. Waits for what this process's clipboard sees (Qt's "changed" signal), never for a fixed time.
#pragma once

#include "tests/support/server_process.h"
#include "tests/support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <csignal>

namespace sorvanta::test {

class XClipboardOwner {
public:
    // Starts xclip with text; true when this process's clipboard has seen it take the clipboard.
    bool start(const QByteArray& text)
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &m_context, [this] { ++m_changes; });
        m_xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                QStringLiteral("-loops"), QStringLiteral("1"),
                                                QStringLiteral("-quiet")});   // -quiet: stays in the foreground
        if (!m_xclip.waitForStarted())
            return false;
        m_xclip.write(text);
        m_xclip.closeWriteChannel();
        return waitUntil([this] { return m_changes > 0; });
    }

    // Waits until xclip has served its request and quit, and this process has seen the clipboard without owner.
    bool waitUntilGone()
    {
        const int seen = m_changes;
        return m_xclip.waitForFinished() && waitUntil([this, seen] { return m_changes > seen; });
    }

    // Ends xclip as a user closes the program, and waits until this process has seen the clipboard without owner.
    bool close()
    {
        const int seen = m_changes;
        stopServerProcess(m_xclip, StopRequest::Terminate);
        return waitUntil([this, seen] { return m_changes > seen; });
    }

    // Stops xclip, so that it holds the clipboard and answers no request.
    void silence() { ::kill(pid_t(m_xclip.processId()), SIGSTOP); }

    ~XClipboardOwner()
    {
        if (m_xclip.state() != QProcess::NotRunning)
            ::kill(pid_t(m_xclip.processId()), SIGCONT);
        stopServerProcess(m_xclip, StopRequest::Terminate);
    }

private:
    QObject m_context;
    QProcess m_xclip;
    int m_changes = 0;
};

}  // namespace sorvanta::test
