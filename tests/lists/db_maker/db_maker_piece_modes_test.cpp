// DB Maker's table and delimited modes over files read in pieces of every size: the rows are those of the
// whole text, whatever falls on the joins (tags, CR LF pairs, marks at the start of a later piece), also for
// tables and files many times the hold limit; a row or line longer than that is cut and counted.

#include "lists/db_maker/db_maker_field.h"
#include "lists/db_maker/db_maker_piece_modes.h"
#include "lists/db_maker/db_maker_table.h"
#include "lists/db_maker/db_maker_table_pieces.h"
#include "platform/text_file.h"
#include "tests/lists/db_maker/piece_mode_runs.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using sorvanta::test::delimitedInPieces;
using sorvanta::test::PieceRun;
using sorvanta::test::PieceSizes;
using sorvanta::test::tableInPieces;

constexpr PieceSizes pieceSizes[] = {{1, 1}, {2, 3}, {5, 4}, {7, 16}, {64, 8}, {1 << 20, 1 << 20}};

// The rows of the whole text at once, as the engine read it before it read files in pieces.
QList<QStringList> delimitedWhole(const QByteArray& text, DelimitedRule rule)
{
    QList<QStringList> rows;
    for (const QString& line : splitLines(decodeText(text))) {
        const QStringList values = splitDelimitedLine(line, ';', rule);
        if (std::any_of(values.begin(), values.end(), [](const QString& value) { return !value.isEmpty(); }))
            rows << values;
    }
    return rows;
}

const QByteArray pages = "<html><table><tr><td>first</td></tr></table>\r\n"
                         "<TABLE border=1>\r\n<tr><th>Head</th><td>A&nbsp;B</td><td><b>Bold</b>\ttext</td></tr>\r\n"
                         "<tr><td>outer<table><tr><td>inner</td></tr></table>end</td><td>2</td></TR>\r\n"
                         "</table><table><tr><td>third</td><td>Zo\xC3\xAB</td></tr></table><table><tr><td>cut";

TEST(DbMakerPieceModes, TableRowsAreThoseOfTheWholeText)
{
    const QByteArray lowered = lowerAscii(pages);
    for (int number = 0; number <= 5; ++number) {
        const QList<QStringList> whole = htmlTableRows(pages, lowered, number);
        for (const PieceSizes sizes : pieceSizes)
            EXPECT_EQ(tableInPieces(pages, number, sizes).rows, whole)
                << "table " << number << " pieces " << sizes.maxRead << "/" << sizes.pieceSize;
    }
    // the nested one is third
    EXPECT_EQ(tableInPieces(pages, 4, {3, 2}).rows, (QList<QStringList>{{"third", QString::fromUtf8("Zoë")}}));
}

TEST(DbMakerPieceModes, DelimitedRowsAreThoseOfTheWholeText)
{
    const QByteArray texts[] = {
        "\xEF\xBB\xBFname;mail\r\nAnn;a@x.test\r\nM\xFCller;m@x.test\rZo\xC3\xAB;z@x.test\n\n;\n",
        "first;1\n\xEF\xBB\xBFmarked;2\r\n\xFF\xFElegacy;3\r\nlast;4",
        "no line end at all;x",
        QByteArray("\xFF\xFE" "a\0;\0b\0\r\0\n\0c\0;\0d\0", 18),
    };
    for (const QByteArray& text : texts) {
        for (DelimitedRule rule : {DelimitedRule::Plain, DelimitedRule::SeveralAsOne, DelimitedRule::QuoteAware}) {
            const QList<QStringList> whole = delimitedWhole(text, rule);
            for (const PieceSizes sizes : pieceSizes)
                EXPECT_EQ(delimitedInPieces(text, rule, sizes).rows, whole)
                    << text.toStdString() << " pieces " << sizes.maxRead << "/" << sizes.pieceSize;
        }
    }
}

// Random tables and files of lines several times the hold limit, every row shorter than it: the rows are
// those of the whole text, nothing is cut.
QByteArray randomTable(std::mt19937& random)
{
    static const QList<QByteArray> cells{"<td>a@b.org</td>", "<TD class=x>Ann&nbsp;Lee</TD>", "<td><b>bold</b></td>",
                                         "<td>un closed", "<td>x<table><tr><td>in</td></tr></table>y</td>",
                                         "<th>head</th>", "<td></td>", "\r\n"};
    static const QList<QByteArray> rowEnds{"</tr>", "</TR>\r\n", "</tr></tr>"};
    QByteArray text = "<p>before</p><table><tr><td>first</td></tr></table>\r\n<Table border=1>";
    const int rows = 40 + int(random() % 60);
    for (int row = 0; row < rows; ++row) {
        text += "<tr>";
        for (int cell = int(random() % 5); cell > 0; --cell)
            text += cells[random() % cells.size()];
        text += rowEnds[random() % rowEnds.size()];
    }
    text += random() % 2 ? "<tr><td>last row unclosed" : "";
    return text + (random() % 4 == 0 ? "" : "</table><table><tr><td>after</td></tr></table>");
}

QByteArray randomLines(std::mt19937& random)
{
    static const QList<QByteArray> values{"Ann", " a@b.org ", "\"q;uoted\"", "", "M\xFCller", "Zo\xC3\xAB", ";"};
    static const QList<QByteArray> ends{"\r\n", "\n", "\r", "\r\n\r\n"};
    QByteArray text;
    for (int line = 40 + int(random() % 40); line > 0; --line) {
        for (int value = int(random() % 4); value >= 0; --value)
            text += values[random() % values.size()] + ";";
        text += ends[random() % ends.size()];
    }
    return text;
}

// The same text as UTF-16 with its mark, each byte taken as Latin-1.
QByteArray asUtf16(const QByteArray& text)
{
    const QString wide = QString::fromLatin1(text);
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
}

TEST(DbMakerPieceModes, RowsPastTheHoldLimitAreThoseOfTheWholeText)
{
    constexpr qsizetype hold = 256;   // longer than any row or line made here
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const QByteArray table = randomTable(random);
        ASSERT_GT(table.size(), 4 * hold);
        const QList<QStringList> tableRows = htmlTableRows(table, lowerAscii(table), 2);
        const QByteArray lines = randomLines(random);
        const DelimitedRule rule = DelimitedRule(round % 3);
        for (const PieceSizes sizes : pieceSizes) {
            const PieceRun tableRun = tableInPieces(table, 2, sizes, hold);
            EXPECT_EQ(tableRun.rows, tableRows) << table.toStdString() << " pieces " << sizes.maxRead;
            EXPECT_EQ(tableRun.rowsCut, 0);
            for (const QByteArray& text : {lines, asUtf16(lines)}) {
                const PieceRun run = delimitedInPieces(text, rule, sizes, hold);
                EXPECT_EQ(run.rows, delimitedWhole(text, rule)) << text.toStdString() << " pieces " << sizes.maxRead;
                EXPECT_EQ(run.rowsCut, 0);
            }
        }
    }
}

struct CutCase {
    const char* name;
    QByteArray text;
    QList<QStringList> rows;
    int rowsCut;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr qsizetype SmallHold = 128;
const QByteArray overLimit(SmallHold, 'x');

// A row or line longer than the hold limit gives the values that end within its first holdLimit bytes and
// is counted; the value the limit cuts is left out, and the next row is whole.
class CutRowsTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutRowsTest, GiveTheValuesBeforeTheLimitAndAreCounted)
{
    const CutCase& c = GetParam();
    const bool table = c.text.contains("<table");
    for (const PieceSizes sizes : pieceSizes) {
        for (const QByteArray& text : {c.text, asUtf16(c.text)}) {
            if (table && text != c.text)
                continue;
            const bool wide = text != c.text;   // the same limit in characters
            const qsizetype hold = wide ? 2 * SmallHold : SmallHold;
            const PieceRun run = table ? tableInPieces(text, 1, sizes, hold)
                                       : delimitedInPieces(text, DelimitedRule::Plain, sizes, hold);
            EXPECT_EQ(run.rows, c.rows) << "pieces " << sizes.maxRead << (wide ? " UTF-16" : "");
            EXPECT_EQ(run.rowsCut, c.rowsCut);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CutRowsTest,
    ::testing::Values(
        CutCase{"long_line", "first;1\r\nAnn;a@b.org;" + overLimit + ";tail\r\nnext;2\n",
                {{"first", "1"}, {"Ann", "a@b.org"}, {"next", "2"}}, 1},
        CutCase{"long_last_line", "first;1\nAnn;" + overLimit, {{"first", "1"}, {"Ann"}}, 1},
        CutCase{"cut_after_a_delimiter", "Ann;" + QByteArray(SmallHold - 5, 'y') + ";" + overLimit + "\nnext;2",
                {{"Ann", QString(SmallHold - 5, 'y')}, {"next", "2"}}, 1},
        CutCase{"line_of_the_limit", "a;" + QByteArray(SmallHold - 2, 'z') + "\r\nnext;2",
                {{"a", QString(SmallHold - 2, 'z')}, {"next", "2"}}, 0},
        CutCase{"line_one_past_the_limit", "a;" + QByteArray(SmallHold - 1, 'z') + "\r\nnext;2",
                {{"a"}, {"next", "2"}}, 1},
        CutCase{"long_row", "<table><tr><td>a</td><td>b</td><td>" + overLimit + "</td><td>c</td></tr>"
                            "<tr><td>next</td></tr></table>",
                {{"a", "b"}, {"next"}}, 1},
        CutCase{"long_row_nesting_past_the_limit", "<table><tr><td>a</td><td>" + overLimit + "<table><tr><td>in</td>"
                "</tr></table></td></tr><tr><td>next</td></tr></table><table><tr><td>no</td></tr></table>",
                {{"a"}, {"next"}}, 1},
        CutCase{"long_row_without_close", "<table><tr><td>a</td><td>" + overLimit + "</table>", {{"a"}}, 1}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
