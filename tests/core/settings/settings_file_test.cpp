// The settings file byte for byte: the first exit's file, round trips of escaped, "%" and long fields, the INI
// layout rewritten in block layout, the reader's heading and line-end rules, backup of unknown files, mode 0600.

#include "core/settings/settings_file.h"

#include "core/settings/accounts.h"
#include "core/settings/ini_info.h"
#include "core/settings/status_codes.h"

#include "platform/disk_write.h"

#include "tests/support/bounded_child.h"
#include "tests/support/full_disk.h"
#include "tests/support/special_files.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using sorvanta::test::ChildRun;
using sorvanta::test::FullDiskRun;
using sorvanta::test::SpecialFile;
using sorvanta::test::readExistingFileBytes;
using sorvanta::test::runOnFullDisk;
using sorvanta::test::sourcePath;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// Returns only the permission bits, since masking with 07777 drops the file type bits: a regular
// file with st_mode 0100600 gives 0600. EXPECT is used rather than ASSERT because gtest's ASSERT
// macros can only be used in functions returning void; a failed stat still returns, and its zeroed
// struct yields 0.
int fileMode(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    return int(status.st_mode & 07777);
}

// A golden file with "@PROJECTS@" standing for the default projects' folder.
QByteArray golden(const QString& name)
{
    // replace works on the returned byte array and returns it, so the golden bytes match a file
    // whose default projects folder depends on where the tests run.
    return readExistingFileBytes(sourcePath("core/data/" + name))
        .replace("@PROJECTS@", DefaultProjectFolder().toUtf8());
}

// TearDown resets the three globals that LoadSettings fills, so each test starts with no accounts,
// no status codes and a default-constructed DefaultIniInfo.
class SettingsFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Accounts.Clear();
        StatusCodes.clear();
        DefaultIniInfo = TIniInfo();
    }

    // Writes the bytes as the settings file and reads them back through LoadSettings; the tests
    // then check the globals.
    static void load(const QByteArray& bytes)
    {
        writeFileBytes(settingsFilePath(), bytes);
        LoadSettings();
    }
    // Saves the current globals, failing the test with SaveSettings' error text if it refuses.
    // Returns the bytes as written, for comparison with a golden file or an earlier save.
    static QByteArray saved()
    {
        QString error;
        EXPECT_TRUE(SaveSettings(&error)) << error.toStdString();
        return readExistingFileBytes(settingsFilePath());
    }
    // The state after loading a file that gave nothing usable. accountLine and settingsLine
    // serialise every field, so one equality checks all of them against the defaults and the
    // placeholder account tAccountObj(true).
    static void expectDefaultsAndOnePlaceholder()
    {
        EXPECT_EQ(settingsLine(DefaultIniInfo), settingsLine(DefaultIniInfoValues()));
        ASSERT_EQ(Accounts.Count(), 1);
        EXPECT_EQ(accountLine(*Accounts.Items(0)), accountLine(tAccountObj(true)));
        EXPECT_TRUE(StatusCodes.isEmpty());
    }
};

// With no settings file present the load gives the defaults; the first save must match the golden
// file, be owner-only, and leave no .bak because there was nothing to keep.
TEST_F(SettingsFileTest, FirstExitWritesDefaultsWithPlaceholderAccount)
{
    LoadSettings();
    expectDefaultsAndOnePlaceholder();
    EXPECT_EQ(saved(), golden("setupkrn_first_exit.ini"));
    EXPECT_EQ(fileMode(settingsFilePath()), 0600);
    EXPECT_FALSE(QFile::exists(settingsFilePath() + ".bak"));
}

TEST_F(SettingsFileTest, SecondStartReadsTheFileBackUnchanged)
{
    LoadSettings();
    tAccountObj* account = Accounts.Items(0);
    // The name mixes the "^" field separator with "%" sequences and must read back unchanged.
    account->Name = "Caret ^ and 100% and %41";
    account->Password = QString(300, 'p');
    account->MaskPop3 = false;   // the last field: empty on the line
    auto second = std::make_unique<tAccountObj>();
    second->auPsw = QString::fromUtf8("pässwörd^");
    Accounts.Add(std::move(second));
    // Trailing spaces and a leading "-" must survive the round trip.
    StatusCodes.add("550  Requested action not taken: mailbox unavailable  ");
    StatusCodes.add("-421  Service not available");
    DefaultIniInfo.NConnect = 1;
    DefaultIniInfo.Codes = "550;421";
    DefaultIniInfo.DnsIP = QString(254, 'd') + "^^";
    DefaultIniInfo.TextHelo = QString(400, 'h') + "^";
    DefaultIniInfo.LogFile = "";
    DefaultIniInfo.LangOn = true;
    // Kept so that a save after reloading can be required to give the same bytes.
    const QByteArray first = saved();

    LoadSettings();
    EXPECT_EQ(Accounts.Count(), 2);
    EXPECT_EQ(Accounts.Items(0)->Name, "Caret ^ and 100% and %41");
    EXPECT_EQ(Accounts.Items(0)->Password, QString(255, 'p'));   // short strings are cut at 255
    EXPECT_FALSE(Accounts.Items(0)->MaskPop3);
    EXPECT_EQ(Accounts.Items(1)->auPsw, QString::fromUtf8("pässwörd^"));
    EXPECT_EQ(StatusCodes.toStringList(), QStringList({"550  Requested action not taken: mailbox unavailable  ",
                                                      "-421  Service not available"}));
    // 254 'd' plus "^^" is 256 characters; the cut at 255 leaves one "^".
    EXPECT_EQ(DefaultIniInfo.DnsIP, QString(254, 'd') + "^");
    EXPECT_EQ(DefaultIniInfo.TextHelo, QString(400, 'h') + "^");   // long strings are not cut
    EXPECT_TRUE(DefaultIniInfo.LangOn);
    EXPECT_EQ(DefaultIniInfo.NConnect, 1);
    EXPECT_EQ(saved(), first);
    // Lines are not cut at 255 characters: the settings line carries the whole long HELO text.
    EXPECT_TRUE(first.contains(QString(400, 'h').toUtf8() + "%5E"));
}

// The file is recognised, so it is rewritten in block layout to match the golden file and no
// backup copy is made.
TEST_F(SettingsFileTest, IniLayoutIsReadAndRewrittenInBlockLayout)
{
    load(readExistingFileBytes(sourcePath("core/data/setupkrn_ini_layout.ini")));
    ASSERT_EQ(Accounts.Count(), 2);
    EXPECT_EQ(Accounts.Items(0)->Password, "pw%41");
    EXPECT_EQ(Accounts.Items(1)->Name, "Home ^ Away");
    EXPECT_EQ(DefaultIniInfo.PathPro, DefaultProjectFolder());   // the file's folder does not exist
    EXPECT_EQ(saved(), golden("setupkrn_ini_layout_rewritten.ini"));
    EXPECT_FALSE(QFile::exists(settingsFilePath() + ".bak"));
}

// The line splits on "^" into three fields: "A%41" decodes to "AA", "%5e" stays literal because
// lowercase hex is not decoded, and "%5E" becomes "^".
TEST_F(SettingsFileTest, OldFilesDecodePercentEscapes)
{
    load("<Connections>\r\nA%41^%5e^%5E\r\n");
    EXPECT_EQ(Accounts.Items(0)->Name, "AA");
    EXPECT_EQ(Accounts.Items(0)->UserID, "%5e");
    EXPECT_EQ(Accounts.Items(0)->SMTPServer, "^");
}

TEST_F(SettingsFileTest, AcceptsEveryLineEnd)
{
    const QByteArray lines[] = {"<Connections>", "Me^me", "", "<Status Codes>", "550  x", "", "<Mail Info>",
                                "2^10.0.0.1"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + end;
        load(bytes);
        // The ending is printed in hex ("0d0a", "0a", "0d"), so a failure shows which case broke.
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        ASSERT_EQ(Accounts.Count(), 1);
        EXPECT_EQ(Accounts.Items(0)->UserID, "me");
        EXPECT_EQ(StatusCodes.toStringList(), QStringList{"550  x"});
        EXPECT_EQ(DefaultIniInfo.NConnect, 2);
        EXPECT_EQ(DefaultIniInfo.DnsIP, "10.0.0.1");
    }
}

// Headings in lower and in upper case are recognised, and a mail info line with the single field
// "3" sets NConnect.
TEST_F(SettingsFileTest, HeadingsMatchWithoutCase)
{
    load("<connections>\nMe\n\n<STATUS CODES>\n550  x\n\n<mail info>\n3\n");
    EXPECT_EQ(Accounts.Items(0)->Name, "Me");
    EXPECT_EQ(StatusCodes.count(), 1);
    EXPECT_EQ(DefaultIniInfo.NConnect, 3);
}

// Each case gives how many accounts and codes were read before reading stopped, NConnect (0 when
// the mail info line was never read), and whether the file was copied to .bak.
TEST_F(SettingsFileTest, ReadingStopsAtTheFirstMisplacedLine)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int accounts;
        int statusCodes;
        int nConnect;
        bool keptAsBackup;   // lines were left unread: the rewrite at exit would lose them
    };
    const Case cases[] = {
        {"status_heading_missing", "<Connections>\nA\nB\n\n<Mail Info>\n4\n", 2, 0, 0, true},
        // Without the empty line the heading and the codes are read as accounts.
        {"no_empty_line_before_status", "<Connections>\nA\n<Status Codes>\n550\n\n<Mail Info>\n4\n", 3, 0, 0,
         true},
        {"status_heading_last_line", "<Connections>\nA\n\n<Status Codes>\n", 1, 0, 0, true},
        {"mail_heading_misspelt", "<Connections>\nA\n\n<Status Codes>\n550\n\n<MailInfo>\n4\n", 1, 1, 0, true},
        {"ends_with_mail_heading", "<Connections>\nA\n\n<Status Codes>\n550\n451\n\n<Mail Info>\n", 1, 2, 0,
         false},
        {"ends_after_the_accounts", "<Connections>\nA\n\n\n", 1, 0, 0, false},
        {"empty_status_block", "<Connections>\nA\n\n<Status Codes>\n\n<Mail Info>\n4\n", 1, 0, 4, false},
        {"settings_line_beyond_20_fields", "<Connections>\nA\n\n<Status Codes>\n\n<Mail Info>\n"
                                           "4^^^^^^^^^^^^^^^^^^^^7\n", 1, 0, 4, false},
    };
    // The .bak is removed after each case so that the next case's existence check sees only its
    // own copy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.bytes);
        EXPECT_EQ(Accounts.Count(), c.accounts);
        EXPECT_EQ(StatusCodes.count(), c.statusCodes);
        EXPECT_EQ(DefaultIniInfo.NConnect, c.nConnect);
        EXPECT_EQ(QFile::exists(settingsFilePath() + ".bak"), c.keptAsBackup);
        // The backup must hold the original bytes exactly.
        if (c.keptAsBackup) {
            EXPECT_EQ(readExistingFileBytes(settingsFilePath() + ".bak"), c.bytes);
        }
        QFile::remove(settingsFilePath() + ".bak");
    }
}

// None of these files is recognised. Each one is copied to .bak byte for byte, the load gives
// defaults, and the next save writes the first exit's file over it.
TEST_F(SettingsFileTest, UnrecognisedFileIsKeptBeforeDefaultsReplaceIt)
{
    const QByteArray unknown[] = {
        "[user]\r\nCount=1\r\n0=Me\r\n",                             // the INI heading is case-sensitive
        "<Connections>\r\n\r\nnotes\r\n",                             // no known heading after the accounts
        "some other program's notes\r\n",
    };
    for (const QByteArray& bytes : unknown) {
        SCOPED_TRACE(bytes.toStdString());
        load(bytes);
        expectDefaultsAndOnePlaceholder();
        EXPECT_EQ(readExistingFileBytes(settingsFilePath() + ".bak"), bytes);
        EXPECT_EQ(saved(), golden("setupkrn_first_exit.ini"));
        QFile::remove(settingsFilePath() + ".bak");
    }
}

// An empty account block is a layout of its own, not damage: no accounts (so the placeholder), no warning and no
// copy; the blocks after it are read as usual.
TEST_F(SettingsFileTest, EmptyAccountBlockReadsAsNoAccountsSilently)
{
    // Each case has an empty account block, followed by nothing or by further blocks.
    struct Case {
        const char* name;
        QByteArray bytes;
        int statusCodes;
        int nConnect;
    };
    const Case cases[] = {
        {"heading_alone", "<Connections>\r\n", 0, 0},
        {"heading_and_empty_line", "<Connections>\r\n\r\n", 0, 0},
        {"status_codes_after_it", "<Connections>\r\n\r\n<Status Codes>\r\n550  x\r\n", 1, 0},
        {"every_block_after_it",
         "<connections>\r\n\r\n<Status Codes>\r\n550  x\r\n451  y\r\n\r\n<Mail Info>\r\n3^dns\r\n", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(settingsFilePath(), c.bytes);
        // An empty message from unreadableSettingsMessage means the load produced no warning.
        EXPECT_EQ(unreadableSettingsMessage(LoadSettings()).toStdString(), "");
        ASSERT_EQ(Accounts.Count(), 1);
        EXPECT_EQ(accountLine(*Accounts.Items(0)), accountLine(tAccountObj(true)));
        EXPECT_EQ(StatusCodes.count(), c.statusCodes);
        EXPECT_EQ(DefaultIniInfo.NConnect, c.nConnect);
        EXPECT_FALSE(QFile::exists(settingsFilePath() + ".bak"));
        // Only without status codes does the save equal the first exit's file; any codes that were
        // read would be written too.
        if (c.statusCodes == 0) {
            EXPECT_EQ(saved(), golden("setupkrn_first_exit.ini"));   // the first exit's file, as with no file
        }
    }
}

// The fields are separated by "^" and read in order. " 1 " gives NConnect 1 and " dns " gives
// "dns", so spaces are trimmed. "-3x" gives AutoCommitT 3, "$10" gives NumberConnect 16, the empty
// field gives AutoCheckMinutes 0, and "0x1E" gives TimeOut 30.
TEST_F(SettingsFileTest, SettingsLineFieldsAndFlags)
{
    // The folder must exist; otherwise PathPro falls back to the default projects folder, as the
    // INI layout test shows.
    QDir(testHome()).mkdir("projects");
    const QString projects = testHome() + "projects/";
    load("<Connections>\nA\n\n<Status Codes>\n\n<Mail Info>\n"
         " 1 ^ dns ^1^-3x^Cyrillic,koi8-r^" + projects.toUtf8() + "^$10^^1^0x1E^550^^^^^^^^^\n");
    const TIniInfo& s = DefaultIniInfo;
    EXPECT_EQ(s.NConnect, 1);
    EXPECT_EQ(s.DnsIP, "dns");
    EXPECT_TRUE(s.AutoCommit);
    EXPECT_EQ(s.AutoCommitT, 3);
    EXPECT_EQ(s.CharSet, "Cyrillic,koi8-r");
    EXPECT_EQ(s.PathPro, projects);
    EXPECT_EQ(s.NumberConnect, 16);
    EXPECT_EQ(s.AutoCheckMinutes, 0);
    EXPECT_TRUE(s.Html);
    EXPECT_EQ(s.TimeOut, 30);
    EXPECT_EQ(s.Codes, "550");
    // Every flag written false (an empty field) reads false, the last one included.
    EXPECT_FALSE(s.DefaultHelo);
    EXPECT_FALSE(s.Pop3Identify);
    EXPECT_EQ(s.LangFile, "");
    EXPECT_EQ(s.SectionSymbol, ";");   // project fields keep their defaults
}

// An empty account list still saves the placeholder account, so the file equals the first exit's.
TEST_F(SettingsFileTest, EmptyAccountListWritesThePlaceholder)
{
    LoadSettings();
    Accounts.Clear();
    EXPECT_EQ(saved(), golden("setupkrn_first_exit.ini"));
}

// The file starts readable by group and others (0644) and must end up 0600 after the rewrite.
TEST_F(SettingsFileTest, RewriteMakesAnOpenFileOwnerOnly)
{
    writeFileBytes(settingsFilePath(), "old");
    QFile::setPermissions(settingsFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    LoadSettings();
    saved();
    EXPECT_EQ(fileMode(settingsFilePath()), 0600);
}

// Pointing SORVANTA_HOME at a folder that does not exist makes the save fail. The message names
// the full path and the system's reason. EXPECT does not return on failure, so the variable is
// always restored at the end.
TEST_F(SettingsFileTest, FailedWriteIsReported)
{
    LoadSettings();
    qputenv("SORVANTA_HOME", (testHome() + "missing/folder").toUtf8());
    QString error;
    EXPECT_FALSE(SaveSettings(&error));
    EXPECT_EQ(error, "The settings could not be saved to \"" + testHome()
                         + "missing/folder/setupkrn.ini\": No such file or directory."
                           " The file keeps its earlier contents.");
    qputenv("SORVANTA_HOME", testHome().toUtf8());
}

// A device, a named pipe or a socket in place of the settings file: the start takes the defaults at once (a
// pipe held it in open(), with no window and no word), keeps no copy, and the exit's rewrite is refused with the
// reason, leaving the file what it was.
class SettingsSpecialFileTest : public ::testing::TestWithParam<SpecialFile> {};

// makeSpecialFile returns a non-empty reason when that kind of file cannot be made here, and the
// test is then skipped. The load and save run through runInBoundedChild; the expected summary is
// "finished" followed by the text the body returned.
TEST_P(SettingsSpecialFileTest, StartTakesTheDefaultsAndTheExitLeavesTheFile)
{
    const QString refusal = sorvanta::test::makeSpecialFile(settingsFilePath(), GetParam());
    if (!refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();
    const ChildRun run = sorvanta::test::runInBoundedChild([] {
        const SettingsLoadResult load = LoadSettings();
        QString error;
        const bool saved = SaveSettings(&error);
        return "accounts=" + QByteArray::number(Accounts.Count()) + "\nkept=" + load.keptCopy.toUtf8()
               + "\nsaved=" + QByteArray::number(saved) + "\n" + error.toUtf8();
    });
    EXPECT_EQ(run.summary().toStdString(),
              ("finished\naccounts=1\nkept=\nsaved=0\nThe settings could not be saved to \"" + settingsFilePath()
               + "\": not a regular file (a device, a named pipe or a socket): it is left as it is. The file keeps"
                 " its earlier contents.")
                  .toStdString());
    // Afterwards the path still exists and is still not a regular file.
    EXPECT_FALSE(QFileInfo(settingsFilePath()).isFile());
    EXPECT_TRUE(QFileInfo::exists(settingsFilePath()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsSpecialFileTest, ::testing::ValuesIn(sorvanta::test::kSpecialFiles),
                         sorvanta::test::specialFileCaseName);

// The exit's rewrite on a full disk, through the seam and on a real full tmpfs: the old file (accounts and
// passwords) stays byte for byte, the message names the file and the reason, no temporary stays beside it.
QByteArray settingsSaveReport(const QString& folder, bool throughSeam)
{
    // Moves the home to the given folder so settingsFilePath points into it; callers restore
    // SORVANTA_HOME afterwards.
    qputenv("SORVANTA_HOME", folder.toUtf8());
    const QByteArray old = readExistingFileBytes(settingsFilePath());
    LoadSettings();
    StatusCodes.add("550  Requested action not taken");
    QString error;
    bool saved = false;
    // The seam case sets up ENOSPC with ScopedDiskFault for the duration of the save, while the
    // other case writes to a disk that is really full.
    if (throughSeam) {
        ScopedDiskFault disk({0, ENOSPC});
        saved = SaveSettings(&error);
    } else {
        saved = SaveSettings(&error);
    }
    // Hidden files are listed too, so any temporary left beside the file would appear in the
    // names; the disk's "filler" file is dropped from the list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("filler");
    return "saved=" + QByteArray::number(saved) + "\nerror=" + error.toUtf8() + "\nnames=" + names.join(',').toUtf8()
           + "\nsame=" + QByteArray::number(readExistingFileBytes(settingsFilePath()) == old);
}

// The expected report: the save is refused, only setupkrn.ini is in the folder, and its bytes are
// unchanged.
std::string expectedSaveReport(const QString& folder)
{
    return ("saved=0\nerror=The settings could not be saved to \"" + folder
            + "/setupkrn.ini\": No space left on device. The file keeps its earlier contents."
              "\nnames=setupkrn.ini\nsame=1")
        .toStdString();
}

TEST_F(SettingsFileTest, FullDiskKeepsTheOldSettings)
{
    // The old file differs from the defaults in its account name, so "same=1" proves the old
    // contents survived rather than defaults being written again.
    const QByteArray old = golden("setupkrn_first_exit.ini").replace("Your Name", "Work account");
    const QString folder = testHome() + "program";
    QDir().mkpath(folder);
    writeFileBytes(folder + "/setupkrn.ini", old);
    EXPECT_EQ(settingsSaveReport(folder, true).toStdString(), expectedSaveReport(folder));

    // The first lambda puts the old file on the disk and the second produces the report from
    // inside it.
    const FullDiskRun run = runOnFullDisk(
        [&](const QString& disk) { writeFileBytes(disk + "/setupkrn.ini", old); },
        [](const QString& disk) { return settingsSaveReport(disk, false); });
    // The home is restored before the possible skip, because GTEST_SKIP returns from the test at
    // once.
    qputenv("SORVANTA_HOME", testHome().toUtf8());
    if (!run.mounted)
        GTEST_SKIP() << "no tmpfs here: " << run.refusal.toStdString();
    EXPECT_EQ(run.report.toStdString(), expectedSaveReport(testHome() + "disk"));
}

}  // namespace
