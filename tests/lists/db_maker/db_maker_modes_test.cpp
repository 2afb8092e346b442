// DB Maker walk and runs over real folders, the HTML table mode and the delimited rules.

#include "lists/db_maker/db_maker_delimited.h"
#include "lists/db_maker/db_maker_engine.h"
#include "lists/db_maker/db_maker_field.h"
#include "lists/db_maker/db_maker_table.h"
#include "lists/db_maker/db_maker_walk.h"
#include "tests/lists/db_maker/db_maker_fixtures.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// A tree with files out of name order, nested folders, excluded extensions and links back up.
QString makeTree()
{
    // b.txt is written before a.txt, so an a-before-b order in the walks below comes from the
    // walk's own sorting rather than from the order the files were created in.
    const QString root = testHome() + "tree";
    QDir().mkpath(root + "/sub/deep");
    QDir().mkpath(root + "/sub2");
    writeFileBytes(root + "/b.txt", "b@one.org\n");
    writeFileBytes(root + "/a.txt", "a@one.org\n");
    // noext has no extension, and x.zip, y.c and p.cnd carry extensions on the exclusion lists:
    // field mode drops all three, table mode drops only p.cnd.
    writeFileBytes(root + "/noext", "n@one.org\n");
    writeFileBytes(root + "/x.zip", "z@one.org\n");
    writeFileBytes(root + "/y.c", "c@one.org\n");
    writeFileBytes(root + "/p.cnd", "p@one.org\n");
    writeFileBytes(root + "/sub/c.txt", "c@two.org\n");
    writeFileBytes(root + "/sub/deep/d.txt", "d@three.org\n");
    writeFileBytes(root + "/sub2/e.txt", "e@two.org\n");
    // sub/loop leads back to the root and link leads to sub; the expected lists hold c.txt and
    // d.txt once each, so a walk without links follows neither.
    EXPECT_EQ(::symlink("..", (root + "/sub/loop").toLocal8Bit().constData()), 0);
    EXPECT_EQ(::symlink((root + "/sub").toLocal8Bit().constData(), (root + "/link").toLocal8Bit().constData()), 0);
    return root;
}

QStringList walkedNames(const QString& root, const QString& mask, WalkExclusion exclusion)
{
    FolderWalk walk(root, mask, exclusion);
    QStringList names;
    // nextFile answers an empty optional once the walk is done, which ends the loop.
    while (const auto path = walk.nextFile())
        names << displayFileName(*path);
    return names;
}

TEST(FolderWalk, BreadthFirstInNameOrderEachFolderOnceWithoutLinks)
{
    const QString root = makeTree();
    // Breadth first: the root's own files come before sub's and sub2's, and sub/deep's d.txt comes
    // last because it is one level deeper.
    EXPECT_EQ(walkedNames(root, "*.*", WalkExclusion::FieldMode),
              (QStringList{"a.txt", "b.txt", "noext", "c.txt", "e.txt", "d.txt"}));
    // A trailing slash on the root gives the same walk, and the mask matches without regard to
    // case, so *.TXT still picks the .txt files while noext drops out.
    EXPECT_EQ(walkedNames(root + "/", "*.TXT", WalkExclusion::FieldMode),
              (QStringList{"a.txt", "b.txt", "c.txt", "e.txt", "d.txt"}));
    EXPECT_EQ(walkedNames(root, "*.*", WalkExclusion::TableMode),
              (QStringList{"a.txt", "b.txt", "noext", "x.zip", "y.c", "c.txt", "e.txt", "d.txt"}));
}

TEST(FolderWalk, ExclusionBySubstringOfTheExtensionList)
{
    // The test is a substring match on the extension, with case ignored: "zi" is excluded because
    // it lies inside "zip", and a name with no extension is never excluded.
    EXPECT_TRUE(isExcludedFile("a.CND", WalkExclusion::FieldMode));
    EXPECT_TRUE(isExcludedFile("a.c", WalkExclusion::FieldMode));
    EXPECT_TRUE(isExcludedFile("a.zi", WalkExclusion::FieldMode));
    EXPECT_FALSE(isExcludedFile("a.htm", WalkExclusion::FieldMode));
    EXPECT_FALSE(isExcludedFile("readme", WalkExclusion::FieldMode));
    EXPECT_TRUE(isExcludedFile("a.Cnd", WalkExclusion::TableMode));
    EXPECT_FALSE(isExcludedFile("a.zip", WalkExclusion::TableMode));
}

TEST(FolderWalk, MissingFolderGivesNothing)
{
    EXPECT_TRUE(walkedNames(testHome() + "absent", "*.*", WalkExclusion::FieldMode).isEmpty());
    // An empty path behaves like a missing folder: an empty list, not an error.
    EXPECT_TRUE(walkedNames("", "*.*", WalkExclusion::FieldMode).isEmpty());
}

TEST(DbMakerRun, RowsCarryTheFileNameInWalkOrder)
{
    const QString root = makeTree();
    ::mkfifo((root + "/sub2/pipe").toLocal8Bit().constData(), 0600);   // must not block the run
    QList<DbMakerRow> rows;
    DbMakerCallbacks callbacks;
    callbacks.row = [&](const DbMakerRow& row) { rows << row; };
    const DbMakerRunResult result = runDbMaker(mailSettings(root), callbacks);
    QStringList seen;
    for (const DbMakerRow& row : rows)
        seen << row.fileName + "=" + row.values.join(",");
    EXPECT_EQ(seen, (QStringList{"a.txt=a@one.org", "b.txt=b@one.org", "noext=n@one.org", "c.txt=c@two.org",
                                 "e.txt=e@two.org", "d.txt=d@three.org"}));
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.rows, 6);
    EXPECT_EQ(result.filesSkipped, 1);   // the pipe
}

TEST(DbMakerRun, StopEndsTheRunAtOnce)
{
    const QString root = makeTree();
    bool stop = false;
    int rows = 0;
    DbMakerCallbacks callbacks;
    callbacks.stop = &stop;
    // Stop is set inside the first row callback, so a count of exactly one shows the flag is
    // checked before any later row is handed out.
    callbacks.row = [&](const DbMakerRow&) {
        ++rows;
        stop = true;
    };
    const DbMakerRunResult result = runDbMaker(mailSettings(root), callbacks);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(rows, 1);
}

TEST(DbMakerRun, NoNamedFieldRunsNothing)
{
    DbMakerSettings settings = mailSettings(makeTree());
    // A name of only blanks counts as no name, so the run reports noFields without opening a
    // single file.
    settings.fieldRows = {{" ", "^Find@"}};
    const DbMakerRunResult result = runDbMaker(settings, {});
    EXPECT_TRUE(result.noFields);
    EXPECT_EQ(result.filesRead, 0);
}

TEST(DbMakerRun, PumpIsCalledWhileALongRunGoesOn)
{
    const QString root = testHome() + "big";
    QDir().mkpath(root);
    QByteArray text;
    for (int i = 0; i < 400000; ++i)
        text += "line " + QByteArray::number(i) + " u" + QByteArray::number(i) + "@host.org\n";
    writeFileBytes(root + "/big.txt", text);
    int pumps = 0;
    DbMakerCallbacks callbacks;
    callbacks.pump = [&] { ++pumps; };
    const DbMakerRunResult result = runDbMaker(mailSettings(root), callbacks);
    EXPECT_EQ(result.rows, 400000);
    EXPECT_GT(pumps, 0);
    // With one pump per record there would be 400000 calls; the bound of 40000 only holds if the
    // pump is spaced out by time.
    EXPECT_LT(pumps, 400000 / 10);   // every few milliseconds, not per record
}

// A table or a file of lines whose rows give no value, millions of them, with one row that gives a value at
// the end: no row reaches the list, so only the rows themselves can carry the pump and Stop there.
struct ValuelessRowsCase {
    const char* name;
    bool table;
};

void PrintTo(const ValuelessRowsCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray valuelessRowsFile(bool table)
{
    // Only the final row gives a value: empty cells in table mode, and a lone ";" per line in
    // delimited mode.
    constexpr int rows = 300000;   // about 5 MB: one piece of the file
    if (table)
        return "<table>\n" + QByteArray("<tr><td></td></tr>\n").repeated(rows) + "<tr><td>last</td></tr></table>\n";
    return QByteArray(";\n").repeated(rows) + "last;row\n";
}

class DbMakerValuelessRows : public ::testing::TestWithParam<ValuelessRowsCase> {};

// Stop set at the second pump (the first may come as the piece is read) ends the run among the rows that give
// nothing: the pump comes while they are parsed, not only when a piece is read, and the row at the end is
// never taken.
TEST_P(DbMakerValuelessRows, PumpAndStopReachTheRowsThatGiveNothing)
{
    const QString root = testHome() + "valueless";
    QDir().mkpath(root);
    writeFileBytes(root + (GetParam().table ? "/rows.htm" : "/rows.txt"), valuelessRowsFile(GetParam().table));
    DbMakerSettings settings;
    settings.folder = root;
    settings.searchTable = true;
    settings.tableMode = GetParam().table;
    settings.delimitedMode = !GetParam().table;
    bool stop = false;
    QList<DbMakerRow> rows;
    DbMakerCallbacks callbacks;
    callbacks.stop = &stop;
    int pumps = 0;
    // The flag is raised on the second call and stays raised.
    callbacks.pump = [&] { stop = ++pumps >= 2; };
    callbacks.row = [&](const DbMakerRow& row) { rows << row; };
    const DbMakerRunResult result = runDbMaker(settings, callbacks);
    EXPECT_TRUE(stop) << "no pump while the rows were parsed";
    EXPECT_TRUE(result.stopped);
    // An empty list means the "last" row at the end of the file was never reached.
    EXPECT_TRUE(rows.isEmpty()) << rows.size() << " row(s) taken after Stop";
}

INSTANTIATE_TEST_SUITE_P(Modes, DbMakerValuelessRows,
                         ::testing::Values(ValuelessRowsCase{"Table", true}, ValuelessRowsCase{"Delimited", false}),
                         [](const ::testing::TestParamInfo<ValuelessRowsCase>& info) { return info.param.name; });

const QByteArray tableFixture = "<html><table><tr><td>first</td></tr></table>\r\n"
                                "<TABLE border=1>\r\n"
                                "<tr><th>Head</th><td>A&nbsp;B</td><td class=x><b>Bold</b>\ttext</td></tr>\r\n"
                                "<tr><td></td><td>  </td></tr>\r\n"
                                "<tr><td>outer<table><tr><td>inner</td></tr></table>end</td><td>2</td></TR>\r\n"
                                "<tr><td>last&NBSP</td><td>x > y</td><td>cut <here</td></tr>\r\n"
                                "</table><table><tr><td>third</td></tr></table>";

TEST(HtmlTable, RowsOfTheChosenTableOnly)
{
    // The lowered copy is used to find tags regardless of case, while cell text keeps its case
    // ("Bold"). Table 2 is <TABLE border=1>. Its th cell is dropped, &nbsp; and tabs vanish, a
    // blank cell is kept as it stands, the nested table's text merges into its cell, and text
    // stops at an unclosed "<".
    const QList<QStringList> rows = htmlTableRows(tableFixture, lowerAscii(tableFixture), 2);
    EXPECT_EQ(rows, (QList<QStringList>{{"AB", "Boldtext"}, {"", "  "}, {"outerinnerend", "2"}, {"last", "x > y", "cut "}}))
        << rows.size();
    EXPECT_EQ(htmlTableRows(tableFixture, lowerAscii(tableFixture), 1), (QList<QStringList>{{"first"}}));
    // The nested table counts as table 3 and "third" as table 4, so there is no fifth table;
    // numbering starts at 1, which is why 0 gives nothing.
    EXPECT_TRUE(htmlTableRows(tableFixture, lowerAscii(tableFixture), 5).isEmpty());
    EXPECT_TRUE(htmlTableRows(tableFixture, lowerAscii(tableFixture), 0).isEmpty());
}

TEST(HtmlTable, UnclosedTagsEndAtTheTable)
{
    const QByteArray text = "<table><tr><td>a<td>b";
    // The second <td> opens without closing the first, so both texts fall into one cell, and the
    // row ends where the text ends.
    EXPECT_EQ(htmlTableRows(text, lowerAscii(text), 1), (QList<QStringList>{{"ab"}}));
}

struct DelimitedCase {
    const char* name;
    QString line;
    DelimitedRule rule;
    QStringList values;
};

void PrintTo(const DelimitedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelimitedTest : public ::testing::TestWithParam<DelimitedCase> {};

TEST_P(DelimitedTest, Splits)
{
    EXPECT_EQ(splitDelimitedLine(GetParam().line, ';', GetParam().rule), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DelimitedTest,
    ::testing::Values(
        DelimitedCase{"plain", " a ;;b;", DelimitedRule::Plain, {"a", "", "b"}},
        DelimitedCase{"several_as_one", "a;;b", DelimitedRule::SeveralAsOne, {"a", "b"}},
        DelimitedCase{"several_untrimmed", " a ;;; b", DelimitedRule::SeveralAsOne, {" a ", " b"}},
        DelimitedCase{"several_trailing", "a;;", DelimitedRule::SeveralAsOne, {"a", ""}},
        DelimitedCase{"several_leading", ";a", DelimitedRule::SeveralAsOne, {"", "a"}},
        DelimitedCase{"several_final_character", "a;b", DelimitedRule::SeveralAsOne, {"a", "b"}},
        DelimitedCase{"quoted_keeps_delimiter", "\"x;y\" rest; b ", DelimitedRule::QuoteAware, {"x;y", "b"}},
        DelimitedCase{"quoted_trailing_blanks", "a; ", DelimitedRule::QuoteAware, {"a", ""}},
        DelimitedCase{"quoted_trailing_delimiter", "a;", DelimitedRule::QuoteAware, {"a"}},
        DelimitedCase{"quote_unclosed", "\"a;b", DelimitedRule::QuoteAware, {"a;b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbMakerRun, TableAndDelimitedModesWalkTheSameFolder)
{
    const QString root = testHome() + "modes";
    QDir().mkpath(root);
    writeFileBytes(root + "/page.htm", "<table><tr><td>x</td><td>y</td></tr></table>");
    // The size is given explicitly because the UTF-16 bytes contain NULs; with the BOM, the file
    // decodes to the line "a;b".
    writeFileBytes(root + "/list.txt", "\xFF\xFE" + QByteArray("a\0;\0b\0\r\0\n\0", 10));
    // .cnd is excluded in table mode as well, so this file gives no row in either pass.
    writeFileBytes(root + "/p.cnd", "skip;me");
    DbMakerSettings settings;
    settings.folder = root;
    settings.searchTable = true;
    settings.tableMode = true;
    settings.delimitedMode = true;
    QStringList seen;
    DbMakerCallbacks callbacks;
    callbacks.row = [&](const DbMakerRow& row) { seen << row.fileName + "=" + row.values.join(","); };
    runDbMaker(settings, callbacks);
    // Table mode runs over the whole folder first and delimited mode after it, each in name order.
    // That puts list.txt before page.htm in the second pass, where page.htm's single line holds no
    // ";" and becomes one value.
    EXPECT_EQ(seen, (QStringList{"page.htm=x,y", "list.txt=a,b", "page.htm=<table><tr><td>x</td><td>y</td></tr></table>"}));
}

}  // namespace
