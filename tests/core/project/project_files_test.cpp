// Project files: the ".eml" byte for byte (key order, booleans, "Tab"/"Space", "Codes", attachments, "MailTask"
// kept), reading with defaults and repaired values, the legacy list, noname naming and clean-up, opening, and
// the save decisions (dialog cancelled, confirmed, save as, own name, existing project, writes that fail).

#include "core/project/project_files.h"

#include "core/settings/ini_info.h"
#include "core/project/project_attachments.h"
#include "core/project/list_file.h"
#include "core/project/project_editor_messages.h"
#include "platform/disk_write.h"
#include "platform/string_grid.h"
#include "tests/support/bounded_child.h"
#include "tests/support/killed_save.h"
#include "tests/support/special_files.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

using sorvanta::test::ChildRun;
using sorvanta::test::readFileBytes;
using sorvanta::test::runInBoundedChild;
using sorvanta::test::SpecialFile;
using sorvanta::test::sourcePath;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// A path ending in "/" becomes a folder, made with any missing parents; any other path becomes a
// file holding "old". The naming cases use the trailing slash to put a folder where a project name
// would go.
void touch(const QString& path)
{
    if (path.endsWith('/'))
        QDir().mkpath(path);
    else
        writeFileBytes(path, "old");
}

bool exists(const QString& path)
{
    // QFileInfo::exists is true for folders as well as files, so a folder left under a project
    // name also counts.
    return QFileInfo::exists(path);
}

// The functions under test read and write DefaultIniInfo, ProjectIniInfo and ProjectAttachments as
// shared state. Each test therefore starts from freshly built defaults, with the project folder
// set to the test home and no attachments, so nothing carries over from the test before.
class ProjectFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rebuilding the defaults first undoes any default a test changed, such as CharSet, Codes
        // or OptionsChanged.
        DefaultIniInfo = DefaultIniInfoValues();
        DefaultIniInfo.PathPro = testHome();
        // The project starts as a copy of the defaults. A test that writes without loading
        // therefore writes default values for every field it does not set.
        ProjectIniInfo = DefaultIniInfo;
        ProjectAttachments.clear();
    }

    // Records every notice the save gives the window.
    SaveNotice recordNotice()
    {
        // Each notice is stored as "caption | text", for example "Attention | File Save Error :
        // <path>\n<reason>", which is the form the expected lists compare against.
        return [this](const QString& text, const QString& caption) { shown.append(caption + " | " + text); };
    }

    // Notices in the order the save gave them; an empty list means the save said nothing.
    QStringList shown;
};

// ---- the project file ----

TEST_F(ProjectFiles, FreshProjectFileHasTheCommonKeysInOrder)
{
    // The project name alone decides the file: the write goes to PathPro plus name plus ".eml",
    // here testHome() + "offer.eml".
    ProjectIniInfo.ProjectName = "offer";
    ProjectIniInfo.Subject = "Hello [Column#2]";
    // A tab delimiter is set here. The byte comparison with the fixture file decides how it is
    // stored.
    ProjectIniInfo.SectionSymbol = "\t";
    ProjectIniInfo.Column = 1;
    ProjectIniInfo.ColumnA = 3;
    ProjectIniInfo.NConnect = 2;
    ProjectIniInfo.AutoCommit = true;
    ProjectIniInfo.Html = true;
    ProjectIniInfo.BaseUrl = "/srv/site/";
    ProjectIniInfo.CreateLog = true;
    ProjectIniInfo.LogFile = "offer.log";
    ProjectIniInfo.Codes = "550;553";
    // The list holds an empty entry and a path to a file that does not exist. The expected file
    // decides what each becomes, and the comparison is byte for byte, so key order, booleans and
    // CR LF line ends must all match.
    ASSERT_TRUE(WriteMailProjectFile({"/data/a.pdf", "/data/b c.gif", "", "/data/never.txt"}));
    EXPECT_EQ(readFileBytes(testHome() + "offer.eml"), readFileBytes(sourcePath("core/data/project_written.eml")));
}

TEST_F(ProjectFiles, RewriteKeepsMailTaskAndUnknownKeysAndReplacesAttachments)
{
    // The full fixture gives the rewrite a [MailTask] section and keys outside the known set, and
    // both must survive.
    QFile::copy(sourcePath("core/data/project_full.eml"), testHome() + "spring.eml");
    ProjectIniInfo.ProjectName = "spring";
    // Loading first means every field the test does not set below keeps the file's value rather
    // than a default.
    LoadMailProject();
    ProjectIniInfo.Subject = "Summer offer";
    ProjectIniInfo.SectionSymbol = " ";
    ProjectIniInfo.BaseUrl = "/srv/site/";
    // The file's attachment entries are replaced by this one path, not merged with it.
    ASSERT_TRUE(WriteMailProjectFile({"/data/only.pdf"}));
    EXPECT_EQ(readFileBytes(testHome() + "spring.eml"), readFileBytes(sourcePath("core/data/project_rewritten.eml")));
}

TEST_F(ProjectFiles, NoAttachmentsLeaveNoCount)
{
    QFile::copy(sourcePath("core/data/project_full.eml"), testHome() + "spring.eml");
    ProjectIniInfo.ProjectName = "spring";
    // With an empty list, the old "Count=3" and the old "price list" entry must both disappear.
    // The [MailTask] section must stay, with its CR LF line ends.
    ASSERT_TRUE(WriteMailProjectFile({}));
    const QByteArray bytes = readFileBytes(testHome() + "spring.eml");
    EXPECT_FALSE(bytes.contains("Count=3"));
    EXPECT_FALSE(bytes.contains("price list"));
    EXPECT_TRUE(bytes.contains("[MailTask]\r\nEnabled=1\r\n"));
}

TEST_F(ProjectFiles, LoadReadsEveryKeyAndTheNonEmptyAttachments)
{
    QFile::copy(sourcePath("core/data/project_full.eml"), testHome() + "spring.eml");
    ProjectIniInfo.ProjectName = "spring";
    // Set before loading so the test can show that loading a project clears the flag.
    ProjectIniInfo.OptionsChanged = true;
    LoadMailProject();
    const TIniInfo& info = ProjectIniInfo;
    EXPECT_EQ(info.Subject, "Spring offer [Column#2]");
    EXPECT_EQ(info.SectionSymbol, "\t");
    EXPECT_EQ(info.Column, 2);
    EXPECT_EQ(info.ColumnA, 3);
    EXPECT_EQ(info.CharSet, "Deutsch(de),iso-8859-15");
    EXPECT_EQ(info.NConnect, 1);
    EXPECT_TRUE(info.AutoCommit);
    EXPECT_EQ(info.AutoCommitT, 25);
    EXPECT_TRUE(info.Html);
    // An empty BaseUrl in the file is replaced by the project folder, which is testHome() in this
    // fixture.
    EXPECT_EQ(info.BaseUrl, testHome());   // empty in the file
    EXPECT_TRUE(info.CreateLog);
    EXPECT_FALSE(info.ExternalSmtp);
    EXPECT_EQ(info.LogFile, "spring.log");
    EXPECT_EQ(info.Codes, "550;553");
    EXPECT_FALSE(info.OptionsChanged);
    // Only the non-empty attachment entries become attachments, and they keep the file's order.
    ASSERT_EQ(ProjectAttachments.size(), 2);
    EXPECT_EQ(ProjectAttachments[0].displayName, "price list.pdf");
    EXPECT_EQ(ProjectAttachments[0].filePath, "/data/files/price list.pdf");
    EXPECT_EQ(ProjectAttachments[1].displayName, "logo.gif");
    EXPECT_EQ(ProjectAttachments[1].filePath, "/data/files/logo.gif");
    // An entry that holds only a path gets an empty MIME type and the Choose encoding.
    EXPECT_EQ(ProjectAttachments[1].mimeType, "");
    EXPECT_EQ(ProjectAttachments[1].encoding, AttachmentEncoding::Choose);
}

TEST_F(ProjectFiles, MissingFileGivesTheDefaults)
{
    // These defaults are changed so the test can tell which fields follow the defaults when the
    // file is missing. CharSet, Codes and Html follow them; Subject, SectionSymbol and Column fall
    // back to fixed values: "", ";" and 0.
    DefaultIniInfo.CharSet = "Russian(ru),koi8-r";
    DefaultIniInfo.Codes = "421";
    DefaultIniInfo.Html = true;
    DefaultIniInfo.Subject = "not a project default";
    DefaultIniInfo.SectionSymbol = "|";
    DefaultIniInfo.Column = 5;
    ProjectIniInfo = DefaultIniInfo;
    ProjectIniInfo.ProjectName = "absent";
    // A stale attachment from before must be dropped, even though no file is read.
    ProjectAttachments.append(attachmentForFile("/old.pdf"));
    LoadMailProject();
    EXPECT_EQ(ProjectIniInfo.Subject, "");
    EXPECT_EQ(ProjectIniInfo.SectionSymbol, ";");
    EXPECT_EQ(ProjectIniInfo.Column, 0);
    EXPECT_EQ(ProjectIniInfo.ColumnA, 0);
    EXPECT_EQ(ProjectIniInfo.CharSet, "Russian(ru),koi8-r");
    EXPECT_EQ(ProjectIniInfo.Codes, "421");
    EXPECT_TRUE(ProjectIniInfo.Html);
    // With no file, BaseUrl falls back to the project folder.
    EXPECT_EQ(ProjectIniInfo.BaseUrl, testHome());
    EXPECT_TRUE(ProjectAttachments.isEmpty());
}

TEST_F(ProjectFiles, AttachmentCountIsOnlyAClaim)
{
    // In p.eml the keys are out of order, one is not a number, one is negative, and Count claims
    // two billion entries. In q.eml, Count claims fewer entries than are listed.
    writeFileBytes(testHome() + "p.eml", "[Attachment]\r\n7=/b\r\n0=/a\r\nx=/x\r\n-1=/m\r\nCount=2000000000\r\n");
    writeFileBytes(testHome() + "q.eml", "[Attachment]\r\n0=/a\r\n1=/b\r\nCount=1\r\n");
    ProjectIniInfo.ProjectName = "p";
    LoadMailProject();
    // From p, only keys 0 and 7 are used, in key order: /a then /b. The keys "x" and "-1" are
    // ignored, and the huge Count still lets the load finish with two entries.
    ASSERT_EQ(ProjectAttachments.size(), 2);
    EXPECT_EQ(ProjectAttachments[0].filePath, "/a");
    EXPECT_EQ(ProjectAttachments[1].filePath, "/b");
    ProjectIniInfo.ProjectName = "q";
    LoadMailProject();
    // From q, Count=1 limits the read to entry 0, even though entry 1 is present.
    ASSERT_EQ(ProjectAttachments.size(), 1);
    EXPECT_EQ(ProjectAttachments[0].filePath, "/a");
}

// One stored-value case: a name for the test, the lines placed under [Common], and the delimiter
// and column expected after loading.
struct StoredCase {
    const char* name;
    QByteArray lines;
    QString delimiter;
    int column;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredValuesTest : public ProjectFiles, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValuesTest, AreReadAsValidChoices)
{
    // Only [Common] and the case's lines are written, so every other key takes the value loading
    // gives a missing key.
    writeFileBytes(testHome() + "p.eml", "[Common]\r\n" + GetParam().lines);
    ProjectIniInfo.ProjectName = "p";
    LoadMailProject();
    EXPECT_EQ(ProjectIniInfo.SectionSymbol, GetParam().delimiter);
    EXPECT_EQ(ProjectIniInfo.Column, GetParam().column);
}

// "Tab" and "Space" are read as words. A quoted "Tab " with a trailing blank is still a tab. An
// empty value falls back to ";". Several characters keep only the first, so ",;" gives ",". A
// column of -1, or one that is not a number, is read as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValuesTest,
    ::testing::Values(StoredCase{"tab", "SectionSymbol=Tab\r\n", "\t", 0},
                      StoredCase{"space", "SectionSymbol=Space\r\nColumn=3\r\n", " ", 3},
                      StoredCase{"tab_and_blank_quoted", "SectionSymbol=\"Tab \"\r\n", "\t", 0},
                      StoredCase{"empty", "SectionSymbol=\r\n", ";", 0},
                      StoredCase{"several_characters", "SectionSymbol=,;\r\n", ",", 0},
                      StoredCase{"column_below_zero", "Column=-1\r\n", ";", 0},
                      StoredCase{"column_not_a_number", "Column=x\r\n", ";", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFiles, WrittenProjectReadsBackTheSameSettings)
{
    ProjectIniInfo.ProjectName = "round";
    ProjectIniInfo.Subject = "S";
    ProjectIniInfo.SectionSymbol = " ";
    ProjectIniInfo.Column = 4;
    ProjectIniInfo.ColumnA = 1;
    ProjectIniInfo.ExternalSmtp = true;
    ProjectIniInfo.AutoCommit = false;
    ProjectIniInfo.Codes = "550";
    ProjectIniInfo.BaseUrl = "/b/";
    ASSERT_TRUE(WriteMailProjectFile({"/x.pdf"}));
    // Snapshot of what was written, to compare with what loading reads back.
    const TIniInfo written = ProjectIniInfo;
    // Resetting to the defaults means every value checked below can only have come from the file.
    ProjectIniInfo = DefaultIniInfo;
    ProjectIniInfo.ProjectName = "round";
    // With true in both the defaults and the project, only the stored "0" can make AutoCommit
    // false after loading.
    DefaultIniInfo.AutoCommit = true;   // a default that the stored "0" must override
    ProjectIniInfo.AutoCommit = true;
    LoadMailProject();
    EXPECT_EQ(ProjectIniInfo.Subject, written.Subject);
    EXPECT_EQ(ProjectIniInfo.SectionSymbol, " ");
    EXPECT_EQ(ProjectIniInfo.Column, 4);
    EXPECT_EQ(ProjectIniInfo.ColumnA, 1);
    EXPECT_TRUE(ProjectIniInfo.ExternalSmtp);
    EXPECT_FALSE(ProjectIniInfo.AutoCommit);
    EXPECT_EQ(ProjectIniInfo.Codes, "550");
    EXPECT_EQ(ProjectIniInfo.BaseUrl, "/b/");
    ASSERT_EQ(ProjectAttachments.size(), 1);
}

TEST_F(ProjectFiles, LegacyAddressBookIsCopiedWhenThereIsNoListFile)
{
    // The address book sits in a subfolder of the project folder. p names it by a relative path
    // and q by an absolute one.
    QDir().mkpath(testHome() + "old");
    writeFileBytes(testHome() + "old/book.txt", "a@x.org\r\n");
    writeFileBytes(testHome() + "p.eml", "[Common]\r\nAddressBook=old/book.txt\r\n");
    writeFileBytes(testHome() + "q.eml", "[Common]\r\nAddressBook=" + (testHome() + "old/book.txt").toUtf8() + "\r\n");
    writeFileBytes(testHome() + "r.eml", "[Common]\r\nAddressBook=old/book.txt\r\n");
    // r already has a list file, which must keep its bytes rather than be replaced by the book.
    writeFileBytes(testHome() + "r.txt", "kept\r\n");
    // Each load copies the book to <name>.txt when that project has no list file yet.
    for (const char* name : {"p", "q", "r"}) {
        ProjectIniInfo.ProjectName = name;
        LoadMailProject();
    }
    EXPECT_EQ(readFileBytes(testHome() + "p.txt"), "a@x.org\r\n");
    EXPECT_EQ(readFileBytes(testHome() + "q.txt"), "a@x.org\r\n");
    EXPECT_EQ(readFileBytes(testHome() + "r.txt"), "kept\r\n");
}

TEST_F(ProjectFiles, BodiesAreReadDecodedAndTheHtmlWrittenWithCrLf)
{
    ProjectIniInfo.ProjectName = "p";
    // With no body files, the plain body reads as an empty string. The HTML body reads as nullopt,
    // which keeps "no HTML file" apart from an empty one.
    EXPECT_EQ(ReadPlainBody(), "");
    EXPECT_EQ(ReadHtmlBody(), std::nullopt);
    // A plain body with a CR LF line end and a bare LF line end. The expected string below shows
    // the bytes decoded to characters, with both line ends kept as they were.
    writeFileBytes(testHome() + "p.mml", "Gr\xFC\xDF" "e\r\n[Column#1]\n");
    // Writing the HTML body turns each "\n" into CR LF and adds a final CR LF. The non-ASCII
    // character becomes the two bytes expected below.
    ASSERT_TRUE(WriteHtmlBody(ProjectFilePath(".htm"), "<p>\u00FC</p>\n<br>"));
    EXPECT_EQ(readFileBytes(testHome() + "p.htm"), "<p>\xC3\xBC</p>\r\n<br>\r\n");
    EXPECT_EQ(ReadPlainBody(), "Gr\u00FC\u00DFe\r\n[Column#1]\n");
    EXPECT_EQ(ReadHtmlBody().value_or("<none>"), "<p>\u00FC</p>\r\n<br>\r\n");
    QString error;
    // The path runs through p.mml, which is a file, so the write fails and fills the error text.
    EXPECT_FALSE(WriteHtmlBody(testHome() + "p.mml/x.htm", "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- naming ----

struct NamingCase {
    const char* name;
    // Paths are relative to testHome(). An entry ending in "/" is made as a folder by touch.
    QStringList existing;   // below the project folder; a trailing "/" makes a folder
    QString expected;
};

void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstFreeProjectNameTest : public ProjectFiles, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(FirstFreeProjectNameTest, SkipsNamesInUse)
{
    for (const QString& entry : GetParam().existing)
        touch(testHome() + entry);
    // "%d" is replaced by 0, 1, 2 and so on, and the first name not taken is returned without its
    // extension.
    EXPECT_EQ(FirstFreeProjectName("noname%d", ".eml"), GetParam().expected);
}

// A stale .txt or .mml does not block a name, but a folder named noname1 does. Literal joining
// gives "noname12.hcr" and "noname23.hcr", and together with "noname0.hcr" they push the answer to
// noname3. A name in another case is treated as another file.
INSTANTIATE_TEST_SUITE_P(
    Folders, FirstFreeProjectNameTest,
    ::testing::Values(NamingCase{"empty_folder", {}, "noname0"},
                      NamingCase{"two_projects", {"noname0.eml", "noname1.eml"}, "noname2"},
                      NamingCase{"stale_list_and_body_do_not_count", {"noname0.txt", "noname0.mml"}, "noname0"},
                      NamingCase{"picture_folder", {"noname0.eml", "noname1/"}, "noname2"},
                      NamingCase{"colour_files", {"noname0.hcr", "noname1" "2.hcr", "noname2" "3.hcr"}, "noname3"},
                      NamingCase{"other_case_is_another_file", {"NONAME0.eml"}, "noname0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFiles, PatternWithoutNumberIsItsOwnName)
{
    touch(testHome() + "draft.eml");
    // A pattern with no "%d" cannot be numbered, so it is returned even though draft.eml exists.
    EXPECT_EQ(FirstFreeProjectName("draft", ".eml"), "draft");
}

TEST_F(ProjectFiles, NewProjectTakesTheFreeNameAndDeletesItsStaleFiles)
{
    // noname0 and noname1 are taken by .eml files, so noname2 is free. Its leftover .txt, .mml and
    // .htm must be deleted.
    for (const char* entry : {"noname0.eml", "noname1.eml", "noname2.txt", "noname2.mml", "noname2.htm"})
        touch(testHome() + entry);
    ProjectIniInfo.Subject = "left from the last project";
    // isNew is true and the pattern is "*.eml", so the folder and a free noname name are chosen
    // instead of a file being read.
    OpenProjectFiles(testHome() + "*.eml", true);
    EXPECT_EQ(ProjectIniInfo.PathPro, testHome());
    EXPECT_EQ(ProjectIniInfo.ProjectName, "noname2");
    // The new project starts from the defaults, so the old subject is gone.
    EXPECT_EQ(ProjectIniInfo.Subject, "");
    EXPECT_FALSE(exists(testHome() + "noname2.txt"));
    EXPECT_FALSE(exists(testHome() + "noname2.mml"));
    EXPECT_FALSE(exists(testHome() + "noname2.htm"));
    EXPECT_TRUE(exists(testHome() + "noname1.eml"));
}

// File > New after a project with an attachment, whose options were changed in the defaults' preferences: the
// new project has no attachment and nothing to ask about.
TEST_F(ProjectFiles, NewProjectTakesNothingFromTheProjectBefore)
{
    // The first project is opened from a real file with one attachment.
    writeFileBytes(testHome() + "Prices.eml",
                   "[Common]\r\nSubject=Prices\r\n[Attachment]\r\n0=/files/Price list.pdf\r\nCount=1\r\n");
    OpenProjectFiles(testHome() + "Prices.eml", false);
    ASSERT_EQ(ProjectAttachments.size(), 1);
    // Set on the defaults, which the new project is built from, so the test can show the new
    // project still starts with the flag cleared.
    DefaultIniInfo.OptionsChanged = true;

    OpenProjectFiles(testHome() + "*.eml", true);
    EXPECT_TRUE(ProjectAttachments.isEmpty());
    EXPECT_FALSE(ProjectIniInfo.OptionsChanged);
    EXPECT_EQ(ProjectIniInfo.Subject, "");
    // Writing the new project must not bring back the attachment of the project opened before.
    ASSERT_TRUE(WriteMailProjectFile({}));
    EXPECT_FALSE(readFileBytes(ProjectFilePath(projectExtension)).contains("Price list"));
}

TEST_F(ProjectFiles, NewProjectFolderIsMadeOrTakenFromThePattern)
{
    // The default folder does not exist yet. Opening makes it, with parents, and stores it with a
    // trailing slash.
    DefaultIniInfo.PathPro = testHome() + "made/deeper";
    OpenProjectFiles(testHome() + "*.eml", true);
    EXPECT_EQ(ProjectIniInfo.PathPro, testHome() + "made/deeper/");
    EXPECT_TRUE(QFileInfo(testHome() + "made/deeper").isDir());

    touch(testHome() + "file");
    // A folder below a regular file cannot be made. The folder of the pattern, "chosen/", is then
    // used instead, and naming starts again at noname0.
    DefaultIniInfo.PathPro = testHome() + "file/sub";   // cannot be made
    QDir().mkpath(testHome() + "chosen");
    OpenProjectFiles(testHome() + "chosen/*.eml", true);
    EXPECT_EQ(ProjectIniInfo.PathPro, testHome() + "chosen/");
    EXPECT_EQ(ProjectIniInfo.ProjectName, "noname0");
}

TEST_F(ProjectFiles, ExistingProjectIsReadFromItsFile)
{
    QDir().mkpath(testHome() + "p");
    // The extension is upper case. The name must still be cut to "Spring", and the folder stored
    // with a trailing slash.
    QFile::copy(sourcePath("core/data/project_full.eml"), testHome() + "p/Spring.EML");
    OpenProjectFiles(testHome() + "p/Spring.EML", false);
    EXPECT_EQ(ProjectIniInfo.PathPro, testHome() + "p/");
    EXPECT_EQ(ProjectIniInfo.ProjectName, "Spring");
}

// A device, a named pipe or a socket in place of the plain body and the list reads as missing, at once: a pipe
// held the open in open(), the zero device was read until the memory ran out.
class ProjectSpecialFileTest : public ProjectFiles, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(ProjectSpecialFileTest, OpenReadsTheSpecialSiblingsAsMissing)
{
    writeFileBytes(testHome() + "offer.eml", "[Common]\r\nSubject=Spring\r\n");
    for (const char* extension : {".mml", ".txt"}) {
        // makeSpecialFile returns an explanation when this kind of file cannot be made here, and
        // the case is then skipped.
        const QString refusal = sorvanta::test::makeSpecialFile(testHome() + "offer" + extension, GetParam());
        if (!refusal.isEmpty())
            GTEST_SKIP() << refusal.toStdString();
    }
    // The open runs in a separate child process, so a read that blocks or never ends cannot stop
    // the test run. The expected summary begins with "finished", which requires the child to have
    // returned its text.
    const ChildRun run = runInBoundedChild([] {
        OpenProjectFiles(testHome() + "offer.eml", false);
        const ListFileBytes list = ReadListBytes(ProjectFilePath(listExtension));
        return "subject=" + ProjectIniInfo.Subject.toUtf8() + "\nbody=" + ReadPlainBody().toUtf8()
               + "\nlist found=" + QByteArray::number(list.result.fileFound) + " error=" + list.result.readError.toUtf8();
    });
    // The body reads empty and the list reads as not found with no error, so the special files
    // count as absent rather than as read errors.
    EXPECT_EQ(run.summary().toStdString(), "finished\nsubject=Spring\nbody=\nlist found=0 error=");
}

// One instance for each special file kind.
INSTANTIATE_TEST_SUITE_P(Kinds, ProjectSpecialFileTest, ::testing::ValuesIn(sorvanta::test::kSpecialFiles),
                         sorvanta::test::specialFileCaseName);

// On a file system without unnamed temporaries, a save killed in a project's folder leaves a temporary that the
// start-up sweep never finds when the folder is on none of its lists: opening the project there removes it.
TEST_F(ProjectFiles, OpeningAProjectRemovesAStaleTemporaryBesideIt)
{
    // The project lies in a folder of its own, away from the test home's other files.
    const QString folder = testHome() + "elsewhere/";
    QDir().mkpath(folder);
    writeFileBytes(folder + "offer.eml", "[Common]\r\nSubject=Spring\r\n");
    writeFileBytes(folder + "offer.txt", "a@x.org\r\n");
    // leaveStaleTemporary returns the path of the temporary it left; an empty result means none
    // could be made.
    const QString left = sorvanta::test::leaveStaleTemporary(folder + "offer.txt");
    ASSERT_FALSE(left.isEmpty());
    OpenProjectFiles(folder + "offer.eml", false);
    // Hidden files are listed too, so a dot-named temporary would show. Only the two project files
    // may remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"offer.eml", "offer.txt"}));
    // Removing the temporary must leave the list file's bytes untouched.
    EXPECT_EQ(readFileBytes(folder + "offer.txt"), "a@x.org\r\n");
}

TEST(ProjectFileNames, EmlIsAppendedUnlessPresentAndCutExactly)
{
    // ".eml" is added unless the path already ends in ".eml" in any case. ".eml.bak" and ".emlist"
    // do not count as that ending.
    EXPECT_EQ(WithProjectExtension("/p/offer"), "/p/offer.eml");
    EXPECT_EQ(WithProjectExtension("/p/offer.EML"), "/p/offer.EML");
    EXPECT_EQ(WithProjectExtension("/p/offer.eml.bak"), "/p/offer.eml.bak.eml");
    EXPECT_EQ(WithProjectExtension("/p/my.emlist"), "/p/my.emlist.eml");
    // Only a trailing ".eml", in any case, is cut. Any other name is returned whole.
    EXPECT_EQ(ProjectNameOfFile("/p/offer.EML"), "offer");
    EXPECT_EQ(ProjectNameOfFile("/p/my.emlist.eml"), "my.emlist");
    EXPECT_EQ(ProjectNameOfFile("/p/plain"), "plain");
}

// ---- opening through the editor ----

struct FakeEditor {
    // The editor's state: whether a window is open, whether it refuses to close, and whether
    // creating it fails. calls records each hook in order.
    bool open = false;
    bool refusesToClose = false;
    bool createFails = false;
    QStringList calls;

    // The hooks capture this, so the FakeEditor must outlive their use. The test clears the hooks
    // before the editor goes away.
    ProjectEditorHooks hooks()
    {
        ProjectEditorHooks h;
        h.isOpen = [this] { return open; };
        // After being asked, the editor stays open only if it refuses to close.
        h.askToClose = [this] {
            calls << "askToClose";
            open = refusesToClose;
        };
        h.bringToFront = [this] { calls << "bringToFront"; };
        // isNew is recorded as 1 or 0. A successful create leaves the editor open.
        h.create = [this](bool isNew) {
            calls << QStringLiteral("create %1").arg(isNew);
            open = !createFails;
            return !createFails;
        };
        // The project name is recorded when fill runs. The expected "fill 1 noname0" therefore
        // shows the name was chosen before the editor was filled.
        h.fillFromProject = [this](bool isNew) {
            calls << QStringLiteral("fill %1 %2").arg(isNew).arg(ProjectIniInfo.ProjectName);
        };
        return h;
    }
};

struct OpenCase {
    const char* name;
    bool open, refusesToClose, createFails;
    OpenProjectOutcome outcome;
    QStringList calls;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenProjectTest : public ProjectFiles, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenProjectTest, ClosesCreatesAndFills)
{
    const OpenCase& c = GetParam();
    // Aggregate initialization in field order: open, refusesToClose, createFails, then an empty
    // call list.
    FakeEditor editor{c.open, c.refusesToClose, c.createFails, {}};
    SetProjectEditorHooks(editor.hooks());
    EXPECT_EQ(OpenProject(testHome() + "*.eml", true), c.outcome);
    EXPECT_EQ(editor.calls, c.calls);
    // Clears the hooks so later tests never call into this editor after it is destroyed.
    SetProjectEditorHooks({});
}

// With no editor open, it is created and then filled. An open editor is asked to close first. If
// it refuses, it is brought to the front and nothing is created. If creation fails, nothing is
// filled.
INSTANTIATE_TEST_SUITE_P(
    Editors, OpenProjectTest,
    ::testing::Values(OpenCase{"no_editor", false, false, false, OpenProjectOutcome::Opened, {"create 1", "fill 1 noname0"}},
                      OpenCase{"editor_closes", true, false, false, OpenProjectOutcome::Opened,
                               {"askToClose", "create 1", "fill 1 noname0"}},
                      OpenCase{"editor_refuses", true, true, false, OpenProjectOutcome::EditorKept,
                               {"askToClose", "bringToFront"}},
                      OpenCase{"creation_fails", false, false, true, OpenProjectOutcome::EditorNotCreated,
                               {"create 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- saving ----

class SaveProject : public ProjectFiles {
protected:
    void SetUp() override
    {
        ProjectFiles::SetUp();
        list.setCell(0, 1, "a@x.org");
        list.setCell(1, 1, "Ann");
        content.subject = "Offer";
        content.column = 0;
        content.columnA = 0;
        content.attachmentPaths = {"/data/a.pdf"};
        content.list = &list;
        // The body has a bare LF and no final line end. The saved .mml is expected as "Dear
        // [Column#2],\r\nhello\r\n".
        content.plainBody = "Dear [Column#2],\nhello";
        // Records each HTML file name the save asks for and answers with htmlWriteSucceeds. The
        // error text is left unset.
        content.writeHtmlBody = [this](const QString& fileName, QString*) {
            htmlWrites << fileName;
            return htmlWriteSucceeds;
        };
    }

    // A new project noname0 in the test folder, as OpenProjectFiles leaves it.
    void startNewProject() { OpenProjectFiles(testHome() + "*.eml", true); }

    // Answers the dialog with answer (nullopt: cancelled) and records that it was asked.
    SaveFileChooser dialog(std::optional<QString> answer)
    {
        // Records the title and the proposed file name. The answer is returned as given, and
        // nullopt means the dialog was cancelled.
        return [this, answer](const QString& title, const QString& fileName) {
            dialogs << title + " | " + fileName;
            return answer;
        };
    }

    // Two columns and two rows.
    StringGrid list{2, 2};
    ProjectContent content;
    // The fields are isNew, then modified, as the {false, true} assignments below show for an
    // existing, modified project.
    ProjectEditorState state;
    QStringList dialogs;
    QStringList htmlWrites;
    // Cleared by individual tests to make the HTML write fail.
    bool htmlWriteSucceeds = true;
};

TEST_F(SaveProject, NewProjectCancelledStillWritesItsNonameFiles)
{
    startNewProject();
    ProjectIniInfo.OptionsChanged = true;
    // A cancelled dialog makes the save return false. The noname0 files are still written in the
    // project folder, and no notice is given.
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice()));
    // The dialog is titled "Save Project as" and proposes the project's current file.
    EXPECT_EQ(dialogs, QStringList{"Save Project as | " + testHome() + "noname0.eml"});
    EXPECT_TRUE(state.isNew);
    EXPECT_TRUE(state.modified);
    EXPECT_EQ(ProjectIniInfo.ProjectName, "noname0");
    EXPECT_TRUE(readFileBytes(testHome() + "noname0.eml").startsWith("[Common]\r\nSubject=Offer\r\n"));
    EXPECT_EQ(readFileBytes(testHome() + "noname0.txt"), "a@x.org;Ann\r\n");
    EXPECT_EQ(readFileBytes(testHome() + "noname0.mml"), "Dear [Column#2],\r\nhello\r\n");
    // The project file was written, so the changed-options flag is cleared even though the save
    // returned false.
    EXPECT_FALSE(ProjectIniInfo.OptionsChanged);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SaveProject, NewProjectSavedUnderAChosenNameKeepsItsNonameFiles)
{
    startNewProject();
    // The first save, cancelled, leaves the noname0 files behind.
    SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice());
    QDir().mkpath(testHome() + "chosen");
    // This is not Save As, so the noname0 files are kept when the project moves to the chosen
    // name.
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(),
                                dialog(testHome() + "chosen/Offer"), recordNotice()));
    EXPECT_FALSE(state.isNew);
    EXPECT_FALSE(state.modified);
    EXPECT_EQ(ProjectIniInfo.PathPro, testHome() + "chosen/");
    EXPECT_EQ(ProjectIniInfo.ProjectName, "Offer");
    EXPECT_EQ(readFileBytes(testHome() + "chosen/Offer.txt"), "a@x.org;Ann\r\n");
    EXPECT_TRUE(exists(testHome() + "chosen/Offer.eml"));
    EXPECT_TRUE(exists(testHome() + "chosen/Offer.mml"));
    EXPECT_TRUE(exists(testHome() + "noname0.eml"));
    EXPECT_TRUE(exists(testHome() + "noname0.txt"));
}

TEST_F(SaveProject, NewProjectSavedAsAnotherNameLosesItsNonameFiles)
{
    startNewProject();
    SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice());
    touch(testHome() + "noname0.hcr");
    ASSERT_TRUE(exists(testHome() + "noname0.eml"));
    // Save As answered with "Offer.EML". The name becomes "Offer" and the file is written as
    // Offer.eml. Every noname0 file is deleted, the .hcr included.
    EXPECT_TRUE(SaveMailProject(true, content, state, ProjectEditorMessages(), dialog(testHome() + "Offer.EML"), recordNotice()));
    EXPECT_EQ(ProjectIniInfo.ProjectName, "Offer");
    EXPECT_TRUE(exists(testHome() + "Offer.eml"));
    for (const char* extension : {".eml", ".txt", ".mml", ".hcr"})
        EXPECT_FALSE(exists(testHome() + "noname0" + extension)) << extension;
}

TEST_F(SaveProject, SaveAsTheProjectsOwnNameInOtherCaseKeepsItsFiles)
{
    startNewProject();
    SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice());
    // The answer differs from the project's own file only in case. It counts as the same project,
    // so the name stays noname0 and its files are kept.
    EXPECT_TRUE(SaveMailProject(true, content, state, ProjectEditorMessages(),
                                dialog(testHome() + "NONAME0.eml"), recordNotice()));
    EXPECT_EQ(ProjectIniInfo.ProjectName, "noname0");
    EXPECT_TRUE(exists(testHome() + "noname0.eml"));
    EXPECT_TRUE(exists(testHome() + "noname0.txt"));
    EXPECT_FALSE(state.isNew);
}

TEST_F(SaveProject, ExistingProjectSavesWithoutTheDialog)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    // An existing project saves without asking, even though the chooser would cancel.
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice()));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(state.modified);
    EXPECT_TRUE(exists(testHome() + "offer.eml"));
}

TEST_F(SaveProject, ExistingProjectSavedAsAnotherNameKeepsTheOldFiles)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    // The first save must not ask, so an empty chooser is enough here.
    SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice());
    EXPECT_TRUE(SaveMailProject(true, content, state, ProjectEditorMessages(), dialog(testHome() + "copy"), recordNotice()));
    // Save As proposes the current file, and the new copy leaves offer.eml in place.
    EXPECT_EQ(dialogs, QStringList{"Save Project as | " + testHome() + "offer.eml"});
    EXPECT_TRUE(exists(testHome() + "offer.eml"));
    EXPECT_TRUE(exists(testHome() + "copy.eml"));
    EXPECT_EQ(readFileBytes(testHome() + "copy.txt"), "a@x.org;Ann\r\n");
}

TEST_F(SaveProject, WritesThatFailAreReportedAndKeepTheProjectModified)
{
    startNewProject();
    touch(testHome() + "plain_file");
    // Nothing can be made below a regular file, so each of the three writes fails.
    const QString folder = testHome() + "plain_file/";   // below a regular file: nothing can be written
    ProjectIniInfo.OptionsChanged = true;
    // The dialog answers with a path, but every write fails. The project therefore stays new and
    // modified, and the options flag stays set.
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(folder + "Offer.eml"), recordNotice()));
    EXPECT_TRUE(state.isNew);
    EXPECT_TRUE(state.modified);
    EXPECT_TRUE(ProjectIniInfo.OptionsChanged);
    // There is one notice per file, in the order .eml, .txt, .mml. Each notice ends with the
    // system's reason after a line break.
    EXPECT_EQ(shown, QStringList({"Attention | File Save Error : " + folder + "Offer.eml\nNot a directory",
                                  "Attention | Address Book Save Error : " + folder + "Offer.txt\nNot a directory",
                                  "Attention | File Save Error : " + folder + "Offer.mml\nNot a directory"}));
}

// On a full disk every file of the project keeps its old bytes, each failure names its file and the reason, and
// the project stays modified.
TEST_F(SaveProject, FullDiskKeepsEveryOldFileAndSaysWhy)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    // The first save creates the files whose names and bytes are recorded below.
    ASSERT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    // Hidden files are included, so a temporary left by a failed write would change this list.
    QStringList names = QDir(testHome()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    std::map<QString, QByteArray> before;
    for (const QString& name : names)
        before[name] = readFileBytes(testHome() + name);
    content.subject = "Changed";
    list.setCell(0, 1, "new@x.org");
    content.plainBody = "new body";
    state.modified = true;
    {
        // Only while this scope lasts do the save's writes fail with ENOSPC.
        ScopedDiskFault disk({0, ENOSPC});
        EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    }
    EXPECT_TRUE(state.modified);
    // No file is added or removed, and every old file keeps its bytes.
    EXPECT_EQ(QDir(testHome()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(readFileBytes(testHome() + name), bytes) << name.toStdString();
    // The system's text for ENOSPC, placed after each file name.
    const QString reason = "\nNo space left on device";
    EXPECT_EQ(shown, QStringList({"Attention | File Save Error : " + testHome() + "offer.eml" + reason,
                                  "Attention | Address Book Save Error : " + testHome() + "offer.txt" + reason,
                                  "Attention | File Save Error : " + testHome() + "offer.mml" + reason}));
}

// Cells that would split their record are saved with blanks, and the save says so once for all of them.
TEST_F(SaveProject, CellsWithLineBreaksOrTheDelimiterAreToldOnce)
{
    startNewProject();
    // With ";" as the delimiter, "Bob; Jr." holds the delimiter.
    ProjectIniInfo.SectionSymbol = ";";
    list.setCell(1, 1, "Ann\r\nBerlin");
    list.setRowCount(3);
    list.setCell(0, 2, "b@x.org");
    list.setCell(1, 2, "Bob; Jr.");
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(testHome() + "Offer.eml"), recordNotice()));
    // "\r\n" becomes one blank ("Ann Berlin"). The ";" becomes a blank beside the space already
    // there ("Bob  Jr."). The save still succeeds.
    EXPECT_EQ(readFileBytes(testHome() + "Offer.txt"), "a@x.org;Ann Berlin\r\nb@x.org;Bob  Jr.\r\n");
    // A single notice counts both cells.
    EXPECT_EQ(shown, QStringList({"Attention | 2 cells held line breaks or the list's delimiter: the list file has "
                                  "blanks in their place."}));
    EXPECT_EQ(list.cell(1, 1), "Ann\r\nBerlin");   // the grid keeps what the user typed
}

// A read-only project file and list (mode 0444) are not replaced behind the user's back: each write fails with
// its box and the reason, the files keep their bytes and the project stays modified. The plain body, which may
// be written, is saved.
TEST_F(SaveProject, ReadOnlyFilesAreNotReplaced)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    std::map<QString, QByteArray> before;
    for (const char* extension : {".eml", ".txt"}) {
        const QString path = testHome() + "offer" + extension;
        writeFileBytes(path, "old");
        // Mode 0444 makes both files read-only. ASSERT_EQ stops the test if chmod fails.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        before[path] = "old";
    }
    // The two read-only files fail to save, so the save returns false.
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    EXPECT_TRUE(state.modified);
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(readFileBytes(path), bytes) << path.toStdString();
    // offer.mml did not exist, so it is written, and it gets no notice.
    EXPECT_EQ(readFileBytes(testHome() + "offer.mml"), "Dear [Column#2],\r\nhello\r\n");
    const QString reason = "\nPermission denied";
    EXPECT_EQ(shown, QStringList({"Attention | File Save Error : " + testHome() + "offer.eml" + reason,
                                  "Attention | Address Book Save Error : " + testHome() + "offer.txt" + reason}));
}

// Save As onto a named pipe (or a device, a socket), answered "Yes" to replace: the writer's first read of the
// old project file froze the program. The save ends at once, says why, keeps the project modified and leaves the
// pipe a pipe.
class SaveProjectOverSpecialFile : public SaveProject, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SaveProjectOverSpecialFile, IsRefusedWithTheReason)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    const QString target = testHome() + "copy.eml";
    // A special file is made in place of the Save As target; the case is skipped if this kind
    // cannot be made.
    const QString refusal = sorvanta::test::makeSpecialFile(target, GetParam());
    if (!refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();
    // The save runs in a child process, so a blocking read of the target cannot stop the test run.
    const ChildRun run = runInBoundedChild([&] {
        const bool saved = SaveMailProject(true, content, state, ProjectEditorMessages(), dialog(target), recordNotice());
        return "saved=" + QByteArray::number(saved) + " modified=" + QByteArray::number(state.modified) + "\n"
               + shown.join('\n').toUtf8();
    });
    // The save ends after the first notice, for the project file. Its reason names the special
    // kinds, and the list and body are not written after it.
    EXPECT_EQ(run.summary().toStdString(),
              ("finished\nsaved=0 modified=1\nAttention | File Save Error : " + target
               + "\nnot a regular file (a device, a named pipe or a socket)")
                  .toStdString());
    // The target still exists and is still not a regular file.
    EXPECT_FALSE(QFileInfo(target).isFile());
    EXPECT_TRUE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveProjectOverSpecialFile, ::testing::ValuesIn(sorvanta::test::kSpecialFiles),
                         sorvanta::test::specialFileCaseName);

TEST_F(SaveProject, ExistingProjectThatCannotBeWrittenIsNotSaved)
{
    touch(testHome() + "plain_file");
    // The folder lies below a regular file, so no project file can be written.
    ProjectIniInfo.PathPro = testHome() + "plain_file/";
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    EXPECT_TRUE(state.modified);
    // One notice each for the .eml, .txt and .mml.
    EXPECT_EQ(shown.size(), 3);
}

TEST_F(SaveProject, HtmlBodyIsWrittenWhenSavedAndModified)
{
    ProjectIniInfo.ProjectName = "offer";
    ProjectIniInfo.Html = true;
    touch(testHome() + "offer.htm");
    state = {false, true};
    // Html is on and the HTML body is unchanged, so a plain save writes no HTML.
    content.htmlModified = false;
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    EXPECT_TRUE(htmlWrites.isEmpty());
    content.htmlModified = true;
    // Once the HTML body is modified, it is written to the project's .htm.
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    EXPECT_EQ(htmlWrites, QStringList{testHome() + "offer.htm"});
    htmlWriteSucceeds = false;
    state.modified = true;
    // The HTML write failing makes the save fail and keeps the project modified. The notice has no
    // reason line, because the writer leaves the error text unset.
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice()));
    EXPECT_TRUE(state.modified);
    EXPECT_EQ(shown, QStringList{"Attention | File Save Error : " + testHome() + "offer.htm"});
}

TEST_F(SaveProject, SavedAsAnotherNameTakesTheUnchangedHtmlBodyAlong)
{
    ProjectIniInfo.ProjectName = "offer";
    ProjectIniInfo.Html = true;
    touch(testHome() + "offer.htm");
    state = {false, false};
    content.htmlModified = false;
    // Save As writes the HTML body under the new name even though it is unchanged and the project
    // is not modified.
    EXPECT_TRUE(SaveMailProject(true, content, state, ProjectEditorMessages(), dialog(testHome() + "copy"), recordNotice()));
    EXPECT_EQ(htmlWrites, QStringList{testHome() + "copy.htm"});
}

TEST_F(SaveProject, CancelledDialogWritesNoHtmlBody)
{
    startNewProject();
    ProjectIniInfo.Html = true;
    content.htmlModified = true;
    // A cancelled dialog writes no HTML, unlike the .eml, .txt and .mml, which are still written.
    EXPECT_FALSE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice()));
    EXPECT_TRUE(htmlWrites.isEmpty());
}

TEST_F(SaveProject, SavedChoicesComeFromTheEditor)
{
    ProjectIniInfo.ProjectName = "offer";
    state = {false, true};
    content.subject = "New subject";
    // The save writes the editor's column as given, -1 included. A later load would read a
    // negative column as 0.
    content.column = -1;
    content.columnA = 2;
    content.attachmentPaths = {"/a", "/b"};
    SaveMailProject(false, content, state, ProjectEditorMessages(), {}, recordNotice());
    const QByteArray bytes = readFileBytes(testHome() + "offer.eml");
    EXPECT_TRUE(bytes.contains("Subject=New subject\r\n"));
    EXPECT_TRUE(bytes.contains("Column=-1\r\nColumnA=2\r\n"));
    // Attachments are numbered from 0 in the editor's order and followed by their Count.
    EXPECT_TRUE(bytes.contains("[Attachment]\r\n0=/a\r\n1=/b\r\nCount=2\r\n"));
}

}  // namespace

TEST_F(SaveProject, ListFileThatCouldNotBeReadIsKept)
{
    ProjectIniInfo.ProjectName = "offer";
    writeFileBytes(testHome() + "offer.txt", "kept;as;it;is\r\n");
    // The list file is to be kept as it is. Its bytes must survive even though the grid holds
    // other rows.
    content.keepListFile = true;
    state = {false, true};
    // An existing project does not consult the dialog, so the cancelling chooser has no effect.
    // The .eml and .mml are still written.
    EXPECT_TRUE(SaveMailProject(false, content, state, ProjectEditorMessages(), dialog(std::nullopt), recordNotice()));
    EXPECT_EQ(readFileBytes(testHome() + "offer.txt"), "kept;as;it;is\r\n");
    EXPECT_TRUE(exists(testHome() + "offer.eml"));
    EXPECT_TRUE(exists(testHome() + "offer.mml"));
}
