// DB Maker project files (".cnd"), result lines and the "Apply && Exit" hand-back, byte for byte.

#include "lists/common/comma_text.h"
#include "lists/db_maker/db_maker_project.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

using sorvanta::test::readExistingFileBytes;
using sorvanta::test::testHome;
using sorvanta::test::writeTestFile;

// Settings that give every value of the format something to write: both markers set, limitLength,
// searchTable, delimitedMode and splitQuoted on, tableMode and severalAsOne off, and two field
// rows, the first with "Yes" in its ninth column.
DbMakerSettings sampleSettings()
{
    DbMakerSettings settings;
    settings.folder = "/data/pages";
    settings.mask = "*.htm";
    settings.beginMarker = "<tr>";
    settings.endMarker = "</tr>";
    settings.limitLength = true;
    settings.maxLength = "5000";
    settings.searchTable = true;
    settings.tableMode = false;
    settings.tableNumber = "2";
    settings.delimitedMode = true;
    settings.delimiter = ",";
    settings.splitQuoted = true;
    settings.severalAsOne = false;
    settings.fieldRows = {{"Mail", "^Find@", "", "1", "", "", "", "", "Yes"},
                          {"Name", "name:", ";", "2", "10", "2", "1", "3", ""}};
    return settings;
}

// The exact bytes expected for sampleSettings: folder and mask on the first line, then the markers
// and options joined by bars with true written as "1" and false as nothing, then one nine-value
// line per field row, every line ended by CRLF.
const QByteArray sampleFile = "/data/pages|*.htm\r\n"
                              "<tr>|</tr>|1|5000|1||2|1|,|1||\r\n"
                              "Mail|^Find@||1|||||Yes\r\n"
                              "Name|name:|;|2|10|2|1|3|\r\n";

// Round trip: the written file must equal sampleFile byte for byte, and loading it must give back
// settings equal to the ones saved.
TEST(DbMakerProject, WritesTheFileByteForByteAndReadsItBack)
{
    const QString path = testHome() + "list.cnd";
    ASSERT_TRUE(saveDbMakerProject(path, sampleSettings()));
    EXPECT_EQ(readExistingFileBytes(path), sampleFile);
    DbMakerSettings read;
    ASSERT_TRUE(loadDbMakerProject(path, read));
    EXPECT_EQ(read, sampleSettings());
}

// The row named only by a blank is left out, and the one-value row is padded to nine values; the
// default settings show up as folder empty, mask "*.*", maxLength 1000000, tableMode on,
// tableNumber "1" and delimiter ";".
TEST(DbMakerProject, RowsWithoutANameAreNotWritten)
{
    DbMakerSettings settings;
    settings.fieldRows = {{" ", "x"}, {"A"}};
    EXPECT_EQ(dbMakerProjectLines(settings),
              (QStringList{"|*.*", "|||1000000||1|1||;|||", "A||||||||"}));
}

// A first line without a bar is taken whole as the folder, trimmed; the mask falls back to "*.*",
// and one line is too few for any field row.
TEST(DbMakerProject, LineZeroWithoutBarIsTheFolder)
{
    const DbMakerSettings read = parseDbMakerProject({" /home/me/pages "}, DbMakerSettings());
    EXPECT_EQ(read.folder, QStringLiteral("/home/me/pages"));
    EXPECT_EQ(read.mask, QStringLiteral("*.*"));
    EXPECT_TRUE(read.fieldRows.isEmpty());
}

TEST(DbMakerProject, MissingValuesLeaveEditsEmptyAndBoxesUnchecked)
{
    DbMakerSettings defaults;
    defaults.fieldRows = {{"Old"}};
    // Line two gives only three values: the markers come back trimmed, "1" sets limitLength, and
    // every later value is empty or false rather than taken from defaults (tableMode ends false
    // although the defaults have it on). The "Old" row is replaced by the trimmed, padded "Mail"
    // row.
    const DbMakerSettings read = parseDbMakerProject({"/f|*.txt", " start | end |1", "Mail| ^Find@ "}, defaults);
    EXPECT_EQ(read.beginMarker, QStringLiteral("start"));
    EXPECT_EQ(read.endMarker, QStringLiteral("end"));
    EXPECT_TRUE(read.limitLength);
    EXPECT_EQ(read.maxLength, QString());
    EXPECT_FALSE(read.tableMode);
    EXPECT_EQ(read.delimiter, QString());
    EXPECT_EQ(read.fieldRows, (QList<QStringList>{{"Mail", "^Find@", "", "", "", "", "", "", ""}}));
}

TEST(DbMakerProject, UnderThreeLinesResetsTheFields)
{
    DbMakerSettings defaults;
    defaults.fieldRows = {{"Old"}};
    // Two lines are too few for field rows, so the defaults' "Old" row is dropped rather than
    // kept; "a|b|" still sets the begin marker and leaves maxLength empty.
    const DbMakerSettings read = parseDbMakerProject({"/f", "a|b|"}, defaults);
    EXPECT_TRUE(read.fieldRows.isEmpty());
    EXPECT_EQ(read.beginMarker, QStringLiteral("a"));
    EXPECT_EQ(read.maxLength, QString());
}

TEST(DbMakerProject, MissingOrBrokenFilesKeepTheDefaults)
{
    DbMakerSettings settings = sampleSettings();
    // A file that cannot be opened returns false and leaves the given settings exactly as they
    // were.
    EXPECT_FALSE(loadDbMakerProject(testHome() + "absent.cnd", settings));
    EXPECT_EQ(settings, sampleSettings());
    const QString broken = writeTestFile("broken.cnd", QByteArray("\x00\xFF|\x01\r\n\xFE", 7));
    DbMakerSettings fromBroken;
    // Unreadable bytes still load and return true, but give no field row.
    EXPECT_TRUE(loadDbMakerProject(broken, fromBroken));
    EXPECT_TRUE(fromBroken.fieldRows.isEmpty());
}

TEST(DbMakerProject, ValuesTheFileCannotHoldAreNamedAndNeverShiftOthers)
{
    DbMakerSettings settings = sampleSettings();
    // Each value here holds a bar or is only a blank; all but the folder must be reported by the
    // caption of their position.
    settings.folder = "/odd|name";
    settings.endMarker = " ";
    settings.delimiter = "|";
    settings.fieldRows[1][2] = "a|b";
    const QStringList names{"Folder", "Mask", "Begin", "End", "", "Length", "", "", "Table", "", "Delimiter"};
    const QStringList titles{"Field Name", "Field begin", "Field end"};
    EXPECT_EQ(unstorableProjectValues(settings, names, titles),
              (QStringList{"End", "Delimiter", "Field end (Name)"}));
    EXPECT_TRUE(unstorableProjectValues(sampleSettings(), names, titles).isEmpty());
    // Read back, the bars are gone without moving anything: the values after the delimiter and
    // after the field end stay in place, and "a|b" returns as "ab".
    const DbMakerSettings read = parseDbMakerProject(dbMakerProjectLines(settings), DbMakerSettings());
    EXPECT_EQ(read.folder, QStringLiteral("/odd|name"));
    EXPECT_EQ(read.tableNumber, QStringLiteral("2"));
    EXPECT_TRUE(read.splitQuoted);
    EXPECT_EQ(read.fieldRows[1][2], QStringLiteral("ab"));
    EXPECT_EQ(read.fieldRows[1][3], QStringLiteral("2"));
}

TEST(DbMakerProject, ResultLinesAndNames)
{
    // Values are joined by the separator, an empty last value leaving a trailing ";", and a single
    // value gives no separator at all.
    EXPECT_EQ(dbMakerResultLine({"a.htm", "x", ""}, ';'), QStringLiteral("a.htm;x;"));
    EXPECT_EQ(dbMakerResultLine({"b.txt"}, ';'), QStringLiteral("b.txt"));
    EXPECT_EQ(defaultResultFileName("/p/list.cnd"), QStringLiteral("/p/list.txt"));
    // The dot in "/p.d" belongs to the folder, so the name still gets ".cnd"; "name.x" already has
    // an extension and is kept.
    EXPECT_EQ(withDefaultExtension("/p.d/name", ".cnd"), QStringLiteral("/p.d/name.cnd"));
    EXPECT_EQ(withDefaultExtension("/p/name.x", ".cnd"), QStringLiteral("/p/name.x"));
}

// What the list editor reads back: one comma text per row and the widest row.
TEST(DbMakerHandBack, RowsReadBackThroughTheCommaTextReader)
{
    DbMakerHandBack handBack;
    const QList<QStringList> rows{{"a b", "say \"x\""}, {"1,2", "", "last"}};
    for (const QStringList& row : rows)
        handBack.add(row);
    // columnCount is the widest row added, three values here, and each comma text must come back
    // through commaTextValues unchanged despite blanks, quotes, commas and an empty value.
    EXPECT_EQ(handBack.columnCount, 3);
    ASSERT_EQ(handBack.commaTexts.size(), 2);
    EXPECT_EQ(commaTextValues(handBack.commaTexts[0]), rows[0]);
    EXPECT_EQ(commaTextValues(handBack.commaTexts[1]), rows[1]);
}

}  // namespace
