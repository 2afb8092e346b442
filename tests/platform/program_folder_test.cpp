// The program folder: $SORVANTA_HOME when set (always ending in "/"), else the executable's folder where it is
// writable, else the XDG folders; the files shipped beside the executable and in the install's share folder.

#include "platform/program_folder.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace {

using sorvanta::test::testHome;

// Sets SORVANTA_HOME and the XDG folders for the test and puts the fixture's values back afterwards.
class ProgramFolderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    const std::vector<std::pair<const char*, QByteArray>> m_saved = {
        {"SORVANTA_HOME", qgetenv("SORVANTA_HOME")}, {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")},
        {"XDG_STATE_HOME", qgetenv("XDG_STATE_HOME")}, {"HOME", qgetenv("HOME")}};
};

// What each input gives: $SORVANTA_HOME wins whatever the executable's folder; that folder where it is
// writable; the XDG folders where it is not, with their defaults below the home folder when the variables are
// unset or relative.
TEST_F(ProgramFolderTest, RuleTakesTheHomeThenAWritableExecutableFolderThenTheXdgFolders)
{
    qputenv("HOME", "/home/ann");
    qputenv("XDG_CONFIG_HOME", "/xdg/config");
    qputenv("XDG_STATE_HOME", "/xdg/state/");
    const struct {
        const char* home;
        bool writable;
        const char* own;
        const char* logs;
        bool xdg;
    } cases[] = {
        {"/srv/sorvanta", true, "/srv/sorvanta/", "/srv/sorvanta/logs/", false},
        {"/srv/sorvanta/", false, "/srv/sorvanta/", "/srv/sorvanta/logs/", false},
        {"", true, "/opt/sorvanta/bin/", "/opt/sorvanta/bin/logs/", false},
        {"", false, "/xdg/config/sorvanta/", "/xdg/state/sorvanta/logs/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home) + (c.writable ? " writable" : " read-only"));
        const ProgramFolders folders = chooseProgramFolders(c.home, "/opt/sorvanta/bin", c.writable);
        EXPECT_EQ(folders.own, c.own);
        EXPECT_EQ(folders.logs, c.logs);
        EXPECT_EQ(folders.xdg, c.xdg);
    }
    for (const char* unusable : {"", "relative/config"}) {
        SCOPED_TRACE(unusable);
        qputenv("XDG_CONFIG_HOME", unusable);
        qputenv("XDG_STATE_HOME", unusable);
        const ProgramFolders folders = chooseProgramFolders("", "/opt/sorvanta/bin", false);
        EXPECT_EQ(folders.own, "/home/ann/.config/sorvanta/");
        EXPECT_EQ(folders.logs, "/home/ann/.local/state/sorvanta/logs/");
    }
}

TEST_F(ProgramFolderTest, IsTheHomeFolderWithATrailingSlash)
{
    EXPECT_EQ(programFolderPath(), testHome());
    qputenv("SORVANTA_HOME", "/srv/sorvanta");
    EXPECT_EQ(programFolderPath(), "/srv/sorvanta/");
    qputenv("SORVANTA_HOME", "/srv/sorvanta/");
    EXPECT_EQ(programFolderPath(), "/srv/sorvanta/");
    EXPECT_EQ(programLogFolderPath(), "/srv/sorvanta/logs/");
}

TEST_F(ProgramFolderTest, WithoutHomeIsTheExecutablesFolder)
{
    qputenv("SORVANTA_HOME", "");
    EXPECT_EQ(programFolderPath(), QCoreApplication::applicationDirPath() + "/");
    qunsetenv("SORVANTA_HOME");
    EXPECT_EQ(programFolderPath(), QCoreApplication::applicationDirPath() + "/");
}

// Shipped files are looked up in the program folder first, then beside the executable, then in the install's
// share folder beside the executable's folder.
TEST_F(ProgramFolderTest, ShippedFileIsTakenFromTheHomeFolderFirstThenBesideTheExecutable)
{
    const QString executableFolder = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(shippedFileFolders(),
              (QStringList{testHome(), executableFolder,
                           QDir::cleanPath(executableFolder + "../share/sorvanta") + "/"}));
    const QString beside = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(shippedFilePath(beside), QCoreApplication::applicationDirPath() + "/" + beside);
    EXPECT_EQ(shippedFilePath("no-such-file.txt"), QString());
    QFile own(testHome() + beside);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(shippedFilePath(beside), testHome() + beside);
    QDir().mkpath(testHome() + "folder.txt");
    EXPECT_EQ(shippedFilePath("folder.txt"), QString());
}

}  // namespace
