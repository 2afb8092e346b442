// Send log: the file name from the time of the first line, one file per run, the line of each kind of result
// byte for byte, and failures to make or write the file reported once while writing goes on.

#include "core/logs/send_log.h"

#include "core/settings/ini_info.h"
#include "platform/clock.h"
#include "platform/disk_write.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using sorvanta::test::readFileBytes;
using sorvanta::test::testHome;

// Every expected path sits in the "logs" folder under testHome(), so the comparisons with
// fileName() and ProjectIniInfo.LogFile hold only while SendLog writes its files there.
QString logPath(const char* name)
{
    return testHome() + "logs/" + name;
}

// Each test gets a fresh global ProjectIniInfo, a manual clock that starts at 09:05:04 and moves
// only on advance(), and a SendLog whose reports are collected in reported.
class SendLogTest : public ::testing::Test {
protected:
    // WriteSendLog records the current file in the global ProjectIniInfo.LogFile, so resetting it
    // here keeps one test's path from leaking into the next.
    void SetUp() override { ProjectIniInfo = TIniInfo{}; }

    // The clock is declared before log, so it is built before the log and destroyed after it.
    ScopedManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4))};
    QStringList reported;
    SendLog log{[this](const QString& text) { reported << text; }};
};

TEST_F(SendLogTest, RunWritesOneFileNamedByItsFirstLine)
{
    // No file exists before the first line is written.
    EXPECT_FALSE(log.LogOpen());
    log.WriteSendLog(relayResultLogText("ann@example.com", "Ok", "Delivered and available to the recipient!"));
    // After 61 s the second line carries 09:06:05 but still goes into the first file, whose name
    // came from the first line's time.
    clock.advance(61'000);
    log.WriteSendLog(relayResultLogText("bob", "No", "Error email"));

    const QString first = logPath("send_07-03-26_09-05-04.log");
    EXPECT_TRUE(log.LogOpen());
    EXPECT_EQ(log.fileName(), first);
    EXPECT_EQ(ProjectIniInfo.LogFile, first);
    EXPECT_EQ(readFileBytes(first), "09:05:04;ann@example.com;Ok;Delivered and available to the recipient!\r\n"
                                "09:06:05;bob;No;Error email\r\n");

    // endRun closes the run, and the next line makes a new file named from the clock at that
    // moment, 09:04:04 + 61 s + 10 s = 09:06:15; LogFile follows it.
    log.endRun();
    clock.advance(10'000);
    log.WriteSendLog(externalAcceptedLogText("carl@example.com", "Ok"));
    const QString second = logPath("send_07-03-26_09-06-15.log");
    EXPECT_EQ(ProjectIniInfo.LogFile, second);
    EXPECT_EQ(readFileBytes(second), "09:06:15;carl@example.com;Ok\r\n");
    // Exactly two files exist, so the second run made its own file instead of reusing the first
    // one.
    EXPECT_EQ(QDir(testHome() + "logs").entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(SendLogTest, LinesOfEachPathAndLineBreaksInAServerText)
{
    // In the expected text each CR and each LF of the server reply becomes one blank, which is
    // where the two blanks come from. The semicolon inside the reply is kept.
    log.WriteSendLog(relayResultLogText("a@x.org", "No", "Failed: Mailbox unavailable"));
    log.WriteSendLog(externalErrorLogText("b@x.org", "No", "550 no such user;\r\n550 really"));
    log.WriteSendLog(externalAcceptedLogText("c@x.org", "Ok"));
    EXPECT_EQ(readFileBytes(log.fileName()), "09:05:04;a@x.org;No;Failed: Mailbox unavailable\r\n"
                                         "09:05:04;b@x.org;No;550 no such user;  550 really\r\n"
                                         "09:05:04;c@x.org;Ok\r\n");
}

// Every field of a line is cut at the limit, whatever a server or the list put into it.
TEST(SendLogFields, LongFieldsAreCut)
{
    // With 5000 characters the cut keeps sendLogFieldLength - 3 of them plus "...", which makes
    // the result exactly sendLogFieldLength long; a text already at the limit is kept whole.
    const QString longText(5000, u'z');
    const QString cut = longText.left(sendLogFieldLength - 3) + "...";
    EXPECT_EQ(cappedLogField(longText), cut);
    EXPECT_EQ(cappedLogField(longText.left(sendLogFieldLength)), longText.left(sendLogFieldLength));
    // Each builder caps every field on its own, whichever position the long text is in.
    EXPECT_EQ(externalErrorLogText("b@x.org", "No", longText), "b@x.org;No;" + cut);
    EXPECT_EQ(relayResultLogText(longText, "No", "Failed"), cut + ";No;Failed");
    EXPECT_EQ(externalAcceptedLogText("c@x.org", longText), "c@x.org;" + cut);
}

// The clock is not advanced, so the second run's name equals the first one's and its line is
// appended to the same file.
TEST_F(SendLogTest, RunsWithinOneSecondShareTheFile)
{
    log.WriteSendLog("a;Ok");
    log.endRun();
    log.WriteSendLog("b;Ok");
    EXPECT_EQ(readFileBytes(logPath("send_07-03-26_09-05-04.log")), "09:05:04;a;Ok\r\n09:05:04;b;Ok\r\n");
}

TEST_F(SendLogTest, FolderThatCannotBeMadeIsReportedOnceAndRetriedEveryLine)
{
    // A plain file named "logs" takes the folder's place, so the folder cannot be made.
    QFile blocker(testHome() + "logs");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    log.WriteSendLog("a;Ok");
    log.WriteSendLog("b;Ok");
    EXPECT_FALSE(log.LogOpen());
    // Two failed lines give a single report, and that report names the folder.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(testHome() + "logs")) << reported[0].toStdString();
    EXPECT_TRUE(ProjectIniInfo.LogFile.isEmpty());

    // Once the blocker is gone the next line goes through, so each write tries to make the folder
    // again. The earlier lines are not recovered, and no second report appears.
    ASSERT_TRUE(QFile::remove(testHome() + "logs"));
    log.WriteSendLog("c;Ok");
    EXPECT_TRUE(log.LogOpen());
    EXPECT_EQ(readFileBytes(logPath("send_07-03-26_09-05-04.log")), "09:05:04;c;Ok\r\n");
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(SendLogTest, AppendFailureIsReportedOncePerRun)
{
    log.WriteSendLog("a;Ok");
    // Putting a folder at the open file's path makes the next append fail.
    ASSERT_TRUE(QFile::remove(log.fileName()));
    ASSERT_TRUE(QDir().mkdir(log.fileName()));   // appending to a folder fails, even as root

    log.WriteSendLog("b;Ok");
    log.WriteSendLog("c;Ok");
    // Lines b and c both fail but give one report. After endRun the failure of d is reported
    // again.
    EXPECT_EQ(reported.size(), 1);
    log.endRun();
    log.WriteSendLog("d;Ok");
    EXPECT_EQ(reported.size(), 2);
}

// A line that meets a full disk goes in whole or not at all; the report names the file and the reason.
TEST_F(SendLogTest, FullDiskLineIsLeftOutWholeAndReportedWithTheReason)
{
    log.WriteSendLog("a@x.org;Ok");
    {
        // While the ScopedDiskFault is in scope, writes fail with ENOSPC.
        ScopedDiskFault disk({5, ENOSPC});
        log.WriteSendLog("b@x.org;Ok");
    }
    log.WriteSendLog("c@x.org;Ok");
    // Line b is missing completely, not partly written, and c follows a directly.
    EXPECT_EQ(readFileBytes(log.fileName()), "09:05:04;a@x.org;Ok\r\n09:05:04;c@x.org;Ok\r\n");
    EXPECT_EQ(reported, QStringList{"The send log cannot be written (" + log.fileName()
                                    + ": No space left on device). The mailing goes on without it."});
}

}  // namespace
