// XDisplay: see x_display.h.

#include "tests/support/x_display.h"

#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace sorvanta::test {

namespace {

// The child sees this variable set to "1"; runningOnXDisplay only checks that it is set, so any
// value counts.
constexpr const char* childVariable = "SORVANTA_X_DISPLAY_CHILD";
// The same bound applies to each wait for output below, so a slow server can take up to this long
// per piece of output.
constexpr int startBoundMs = 30000;   // a bound for a loaded machine; a ready server ends the wait at once
// How long runTestOnXDisplay waits for a child before it kills it.
constexpr int childBoundMs = 120000;

}  // namespace

XDisplay::XDisplay()
{
    // -displayfd: the server picks a free display number and writes it when it accepts connections.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24")});
    // On failure m_display stays empty, so isRunning() is false and errorString() holds the
    // reason.
    if (!m_server.waitForStarted(startBoundMs)) {
        m_error = QStringLiteral("Xvfb does not start: ") + m_server.errorString();
        return;
    }
    // The number may arrive in pieces. Reading goes on until a newline comes or a wait passes with
    // no output; "99\n" becomes ":99" below.
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(startBoundMs))
        number += m_server.readAllStandardOutput();
    number = number.trimmed();
    // No number came, either by timeout or because the server ended, so the server is stopped here
    // and not left running without a display.
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        stopServerProcess(m_server, StopRequest::Terminate);
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

XDisplay::~XDisplay()
{
    stopServerProcess(m_server, StopRequest::Terminate);
}

ChildTestRun runTestOnXDisplay(const XDisplay& display, const QString& test)
{
    // The child keeps the parent's environment; xcb makes Qt use the X server named by DISPLAY
    // instead of the offscreen platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    environment.insert(QLatin1String(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // stdout and stderr go into one stream, so run.output shows both in order.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same binary, filtered down to the one test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ChildTestRun run;
    // After a kill, exitStatus() reports CrashExit, so a child that hangs also counts as crashed.
    // Its output follows the note.
    if (!child.waitForFinished(childBoundMs)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("the child did not end: ");
    }
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output += QString::fromLocal8Bit(child.readAll());
    return run;
}

bool runningOnXDisplay()
{
    return qEnvironmentVariableIsSet(childVariable);
}

QString currentTestName()
{
    // Must be called from inside a running test, because the test info is used without a check.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromStdString(std::string(info->test_suite_name()) + "." + info->name());
}

void runThisTestOnXDisplay()
{
    const XDisplay display;
    // GTEST_SKIP returns from this function only, which is why the caller returns right after it.
    if (!display.isRunning())
        GTEST_SKIP() << display.errorString().toStdString();
    const ChildTestRun run = runTestOnXDisplay(display, currentTestName());
    EXPECT_FALSE(run.crashed) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Exit code 0 alone would pass even if the filter matched no test; this line proves that
    // exactly one test ran in the child and passed.
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

}  // namespace sorvanta::test
