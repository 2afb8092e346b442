// A private X server (Xvfb) on a free display number, for tests that need what the offscreen platform keeps
// inside the process, such as a clipboard owned by another program. The test binary runs one of its own tests
// again as a child on that display (QT_QPA_PLATFORM=xcb); the test's body tells the two apart with
// runningOnXDisplay(). The server is stopped with its object.
#pragma once

#include <QProcess>
#include <QString>

namespace sorvanta::test {

class XDisplay {
public:
    XDisplay();   // starts Xvfb and waits until it names its display
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }   // ":<n>"
    QString errorString() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

// How a child test ended: crashed (a signal), its exit code and what it wrote.
struct ChildTestRun {
    bool crashed = false;
    int exitCode = -1;
    QString output;
};

// Runs test ("Suite.Name", or "Prefix/Suite.Name/param") of this binary in a child on display.
ChildTestRun runTestOnXDisplay(const XDisplay& display, const QString& test);
// True in the child that runTestOnXDisplay started.
bool runningOnXDisplay();
// The full name of the running test, for runTestOnXDisplay.
QString currentTestName();
// In the parent: starts a display, runs the current test again on it and expects it to pass there (or skips
// when no display can be had). The test returns after it:
//     if (!runningOnXDisplay()) { runThisTestOnXDisplay(); return; }
void runThisTestOnXDisplay();

}  // namespace sorvanta::test
