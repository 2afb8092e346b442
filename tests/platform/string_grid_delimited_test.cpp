// List text and grid rows: the field rules as a table, loading from every encoding in pieces, stopping,
// and writing back byte for byte.

#include "platform/string_grid_delimited.h"

#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <vector>

namespace {

// One splitting case: the line, the delimiter and the fields expected.
struct SplitCase {
    const char* name;
    QString line;
    QString delimiter;
    QStringList fields;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitListLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitListLineTest, SplitsAndTrims)
{
    // splitListLine gets the line as given, with no trimming beforehand.
    EXPECT_EQ(splitListLine(GetParam().line, GetParam().delimiter), GetParam().fields);
}

// An empty line has no field, but a line of blanks or of a lone delimiter has one empty field. One
// trailing delimiter adds nothing, while two leave one empty field. Blanks and tabs are trimmed
// unless they are the delimiter. A longer delimiter is stepped over whole. An empty delimiter
// keeps the trimmed line as one field. Quotes do not protect a delimiter.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitListLineTest,
    ::testing::Values(SplitCase{"empty_line_no_field", "", ";", {}},
                      SplitCase{"empty_middle_field", "a;;b", ";", {"a", "", "b"}},
                      SplitCase{"trailing_delimiter_adds_nothing", "a;b;", ";", {"a", "b"}},
                      SplitCase{"two_trailing_delimiters_one_empty", "a;;", ";", {"a", ""}},
                      SplitCase{"leading_delimiter", ";a", ";", {"", "a"}},
                      SplitCase{"blanks_are_one_empty_field", "   ", ";", {""}},
                      SplitCase{"only_the_delimiter", ";", ";", {""}},
                      SplitCase{"fields_trimmed", " a ;\tb\t; c", ";", {"a", "b", "c"}},
                      SplitCase{"other_delimiter_stays_inside", " x\ty ", ";", {"x\ty"}},
                      SplitCase{"tab_delimiter", "a\tb\t", "\t", {"a", "b"}},
                      SplitCase{"blank_delimiter", "a b  c", " ", {"a", "b", "", "c"}},
                      SplitCase{"longer_delimiter_stepped_over_whole", "x<>y<><>z<>", "<>", {"x", "y", "", "z"}},
                      SplitCase{"empty_delimiter_keeps_the_line", " a;b ", "", {"a;b"}},
                      SplitCase{"quotes_are_plain_text", "\"a;b\"", ";", {"\"a", "b\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts at row 1 by default, leaving out row 0, the row the test grids are built with.
std::vector<QStringList> rowsOf(const StringGrid& grid, int firstRow = 1)
{
    std::vector<QStringList> rows;
    for (int row = firstRow; row < grid.rowCount(); ++row)
        rows.push_back(grid.rowCells(row));
    return rows;
}

TEST(StringGridDelimitedTest, LoadsRecordsSkippingEmptyLinesAndWidensToTheWidest)
{
    StringGrid grid(1, 1);
    // LF, CR and CRLF each end a record. The empty line is skipped, but the line of blanks becomes
    // a record of one empty field, giving 4. The grid widens to the widest record's 3 columns and
    // pads shorter rows with "".
    const int added = appendDelimitedText(grid, "a;b\r\n\r\nc;d;e\nf\r   \r\n", u";");
    EXPECT_EQ(added, 4);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(rowsOf(grid), (std::vector<QStringList>{{"a", "b", ""}, {"c", "d", "e"}, {"f", "", ""}, {"", "", ""}}));
}

// firstRow is the decoded first record. Every sample has "z" as its second record.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QStringList firstRow;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class StringGridEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(StringGridEncodingTest, DecodesAsTextFilesAre)
{
    // Clears SORVANTA_CODEPAGE so each case runs with that variable unset, whatever the
    // environment holds.
    qunsetenv("SORVANTA_CODEPAGE");
    StringGrid grid(1, 1);
    EXPECT_EQ(appendDelimitedFileBytes(grid, GetParam().bytes, u";"), 2);
    EXPECT_EQ(grid.rowCells(1), GetParam().firstRow);
    // Reading "z" in row 2 shows that the line end after the first record was decoded correctly
    // too.
    EXPECT_EQ(grid.cell(0, 2), "z");
}

// The cases are plain UTF-8, UTF-8 after a byte-order mark that is dropped, bytes that are not
// UTF-8 and read as windows-1252, and UTF-16LE after its mark. The UTF-16 literal holds zero
// bytes, so its length of 14 is passed explicitly.
INSTANTIATE_TEST_SUITE_P(
    Encodings, StringGridEncodingTest,
    ::testing::Values(EncodingCase{"utf8", "gr\xC3\xBC\xC3\x9F;x\r\nz\r\n", {QString::fromUtf8("grüß"), "x"}},
                      EncodingCase{"utf8_bom", "\xEF\xBB\xBF" "a;b\r\nz", {"a", "b"}},
                      EncodingCase{"windows_1252", "caf\xE9;\x80\r\nz", {QString::fromUtf8("café"), QString::fromUtf8("€")}},
                      EncodingCase{"utf16le", QByteArray("\xFF\xFE" "a\0;\0\xE9\0\r\0\n\0z\0", 14), {"a", QString::fromUtf8("é")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A legacy file of a few megabytes is converted in pieces; lines ending with CR alone must not be cut.
TEST(StringGridDelimitedTest, LargeLegacyFileLoadsWholeAcrossPieces)
{
    QByteArray bytes;
    const int lines = 120000;
    for (int i = 0; i < lines; ++i)
        bytes += "caf\xE9" + QByteArray::number(i) + ";" + QByteArray(20, 'x') + (i % 2 ? "\r" : "\r\n");
    // At about 31 bytes a line, 120000 lines exceed 3 << 20 = 3145728 bytes, which is enough to
    // need several pieces.
    ASSERT_GT(bytes.size(), 3 << 20);
    StringGrid grid(1, 1);
    EXPECT_EQ(appendDelimitedFileBytes(grid, bytes, u";"), lines);
    EXPECT_EQ(grid.cell(0, 1), QString::fromUtf8("café0"));
    // Row n holds the line numbered n - 1, so the last row, 120000, ends in 119999.
    EXPECT_EQ(grid.cell(0, lines), QString::fromUtf8("café") + QString::number(lines - 1));
    EXPECT_EQ(grid.columnCount(), 2);
}

TEST(StringGridDelimitedTest, ProgressCanStopTheLoad)
{
    QByteArray text;
    for (int i = 0; i < 10000; ++i)
        text += "r" + QByteArray::number(i) + "\r\n";
    StringGrid grid(1, 1);
    std::vector<int> told;
    // The callback receives the count of lines read after each 4096. Returning false stops the
    // load, and the rows read so far are kept.
    const int added = appendDelimitedText(grid, text, u";", [&](int linesRead) {
        told.push_back(linesRead);
        return linesRead < 8192;
    });
    EXPECT_EQ(told, (std::vector<int>{4096, 8192}));
    EXPECT_EQ(added, 8192);
    EXPECT_EQ(grid.cell(0, 8192), "r8191");

    StringGrid whole(1, 1);
    told.clear();
    appendDelimitedText(whole, text, u";", [&](int linesRead) {
        told.push_back(linesRead);
        return true;
    });
    // When the load runs to its end, the callback is called once more with the total 10000, which
    // is not a multiple of 4096.
    EXPECT_EQ(told, (std::vector<int>{4096, 8192, 10000}));
}

TEST(StringGridDelimitedTest, WritesRowsJoinedWithCrLfAfterEach)
{
    StringGrid grid(3, 3);
    grid.setCell(0, 0, "Column#1");
    grid.setRowCells(1, {QString::fromUtf8("ä"), "", "c"});
    // Row 0 ("Column#1") is not written. Each row ends in CRLF, the last one too, and text is
    // written as UTF-8. An empty row gives only its delimiters.
    EXPECT_EQ(delimitedLines(grid, u";"), "\xC3\xA4;;c\r\n;;\r\n");
    // The third argument is the first row written; row 2 alone gives two "<>" and CRLF.
    EXPECT_EQ(delimitedLines(grid, u"<>", 2), "<><>\r\n");
}

// A first cell that starts with U+FEFF gets a byte-order mark before it, which the reader drops; a mark in
// any other cell is only text.
TEST(StringGridDelimitedTest, CellsStartingWithByteOrderMarkSurviveSaveAndLoad)
{
    const QString mark(QChar(0xFEFF));
    StringGrid grid(2, 3);
    grid.setRowCells(1, {mark + "a", mark});
    grid.setRowCells(2, {mark + "b", "c"});
    const QByteArray bytes = delimitedLines(grid, u";");
    // The first cell begins with U+FEFF, so an extra mark puts two at the file's start. The mark
    // that opens the second cell is written once.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF\xEF\xBB\xBF" "a;\xEF\xBB\xBF\r\n\xEF\xBB\xBF" "b;c\r\n");
    StringGrid back(1, 1);
    EXPECT_EQ(appendDelimitedFileBytes(back, bytes, u";"), 2);
    EXPECT_EQ(back.rowCells(1), (QStringList{mark + "a", mark}));
    EXPECT_EQ(back.cell(0, 2), mark + "b");
    EXPECT_EQ(back.rowCells(2), grid.rowCells(2));
    // Row 2 is the first line written here, so its leading U+FEFF now gets the extra mark.
    EXPECT_EQ(delimitedLines(grid, u";", 2), "\xEF\xBB\xBF\xEF\xBB\xBF" "b;c\r\n");   // first line written
}

// An empty three-column list saves as one line of two delimiters, which reads back as one record of two.
TEST(StringGridDelimitedTest, EmptyListRoundTrip)
{
    // Three columns; row 1 is the only row written, and it is empty.
    const StringGrid empty(3, 2);
    const QByteArray bytes = delimitedLines(empty, u";");
    EXPECT_EQ(bytes, ";;\r\n");
    StringGrid back(1, 1);
    EXPECT_EQ(appendDelimitedText(back, bytes, u";"), 1);
    // The trailing-delimiter rule drops the last empty field, so three columns come back as two.
    EXPECT_EQ(back.columnCount(), 2);
    EXPECT_EQ(back.rowCells(1), (QStringList{"", ""}));
}

TEST(StringGridDelimitedTest, DeviceGetsTheSameBytesInBlocks)
{
    QByteArray text;
    // Every line ends in CRLF and has no blanks to trim, so writing back must reproduce these
    // bytes exactly.
    for (int i = 0; i < 50000; ++i)
        text += "user" + QByteArray::number(i) + "@example.com;Name " + QByteArray::number(i) + ";x\r\n";
    StringGrid grid(1, 1);
    appendDelimitedText(grid, text, u";");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeDelimitedLines(buffer, grid, u";"));
    // The device, written in blocks, and the in-memory result must both equal the input.
    EXPECT_EQ(buffer.data(), text);
    EXPECT_EQ(delimitedLines(grid, u";"), text);
}

TEST(StringGridDelimitedTest, FailingDeviceIsReported)
{
    StringGrid grid(1, 2);
    grid.setCell(0, 1, "a");
    QBuffer readOnly;
    // A buffer opened only for reading refuses every write, so writeDelimitedLines must return
    // false.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(writeDelimitedLines(readOnly, grid, u";"));
}

}  // namespace
