// The address-book import without its window: the sorted book entries of a folder, and one book copied into a
// list grid (row counts, column counts, stale cells, stops).

#include "lists/address_book/address_book_import.h"
#include "lists/address_book/record_locale.h"
#include "platform/string_grid.h"
#include "tests/lists/address_book/address_book_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using namespace sorvanta::test;

QString bookFolder(int contacts)
{
    const QString dir = testHome() + "books";
    writeLines(dir, "ListAB.lab", {bookListLine(1, "Friends", "friends")});
    QList<QByteArray> lines;
    for (int i = 1; i <= contacts; ++i)
        lines << contactLine(i, {{"HOMEEMAIL", QStringLiteral("c%1@example.com").arg(i)}});
    writeLines(dir, "friends.abk", lines);
    return dir;
}

// A grid of columns x rows whose every cell reads "old".
StringGrid oldGrid(int columns, int rows)
{
    // Filling every cell lets the test tell the cells the import touched from those it left.
    StringGrid grid(columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            grid.setCell(column, row, QStringLiteral("old"));
    return grid;
}

// Contacts in the book, the starting grid size, the progress count at which to stop, then the
// expected rows written, final row and column counts, and whether the import reports a stop.
struct ImportCase {
    const char* name;
    int contacts;
    int gridColumns, gridRows;
    int stopAfter;   // -1: never
    int rowsWritten, rowCount, columnCount;
    bool stopped;
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddressBookImportTest : public ::testing::TestWithParam<ImportCase> {};

TEST_P(AddressBookImportTest, CopiesTheBookIntoTheGrid)
{
    const ImportCase& c = GetParam();
    StringGrid grid = oldGrid(c.gridColumns, c.gridRows);
    const StringGrid before = grid;
    // The callback receives the rows written so far and the book's line count; returning false
    // asks the import to stop. With stopAfter 2 it returns false once written reaches 2.
    const BookImportResult result = importAddressBook(grid, bookFolder(c.contacts), 1, [&](int written, int lines) {
        EXPECT_EQ(lines, c.contacts);
        return c.stopAfter < 0 || written < c.stopAfter;
    });
    EXPECT_EQ(result.bookLines, c.contacts);
    EXPECT_EQ(result.rowsWritten, c.rowsWritten);
    EXPECT_EQ(result.stopped, c.stopped);
    EXPECT_EQ(grid.rowCount(), c.rowCount);
    EXPECT_EQ(grid.columnCount(), c.columnCount);
    // When nothing is written the grid keeps its size and its cells, as in immediate_stop and
    // empty_book, where it stays 5 columns by 10 rows.
    if (c.rowsWritten == 0) {
        for (int row = 0; row < grid.rowCount(); ++row)
            EXPECT_EQ(grid.rowCells(row), before.rowCells(row)) << "row " << row;
        return;
    }
    // Row 0 is the title row and is left as it was; book rows start at row 1.
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("old"));   // the titles stay
    for (int row = 1; row <= c.rowsWritten; ++row) {
        EXPECT_EQ(grid.cell(0, row), QStringLiteral("c%1@example.com").arg(row));
        // Every other column of a written row is empty, including columns past 54 in a wider grid,
        // so no "old" text survives there.
        for (int column = 1; column < grid.columnCount(); ++column)
            EXPECT_EQ(grid.cell(column, row), QString()) << "column " << column << " row " << row;
    }
}

// into_smaller_grid writes 3 rows into a 5 x 10 grid and ends with 4 rows (titles plus 3) and 54
// columns, so the grid is cut to fit and widened. A wider grid keeps its 60 columns. In
// stop_after_last_is_not_a_stop the callback refuses only at 2 of 2, when nothing is left, so
// stopped stays false.
INSTANTIATE_TEST_SUITE_P(
    Imports, AddressBookImportTest,
    ::testing::Values(ImportCase{"into_smaller_grid", 3, 5, 10, -1, 3, 4, 54, false},
                      ImportCase{"wider_grid_cleared_beyond_54", 3, 60, 10, -1, 3, 4, 60, false},
                      ImportCase{"into_grid_of_two_rows", 5, 1, 2, -1, 5, 6, 54, false},
                      ImportCase{"stop_part_way", 5, 5, 10, 2, 2, 3, 54, true},
                      ImportCase{"stop_after_last_is_not_a_stop", 2, 5, 10, 2, 2, 3, 54, false},
                      ImportCase{"immediate_stop", 5, 5, 10, 0, 0, 10, 5, true},
                      ImportCase{"empty_book", 0, 5, 10, -1, 0, 10, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressBookImport, RowFollowsTheCatalogue)
{
    // Dates are rewritten in the record locale's dd/MM/yyyy form, so 5/3/1980 becomes 05/03/1980.
    ScopedRecordLocale locale({QStringLiteral("dd/MM/yyyy"), u'.'});
    const QString dir = testHome() + "books";
    writeLines(dir, "ListAB.lab", {bookListLine(1, "Friends", "friends")});
    // In stored strings "#5E" decodes to "^": LN "x#5Ey" reads "x^y", while COMMENTS
    // "one#5Etwo#5e" reads "one^two#5e", so only the upper-case form is decoded. The fields
    // appended past the record ("^^^^extra") must not shift or spoil the columns.
    writeLines(dir, "friends.abk",
               {contactLine(1,
                            {{"HOMEEMAIL", "a@example.com"}, {"FIRSTNAME", "Ann"}, {"LASTNAME", "Lee"},
                             {"LN", "x#5Ey"}, {"COMMENTS", "one#5Etwo#5e"}, {"VATID", "V"}},
                            {{"BIRTHDAY", "5/3/1980"}, {"DATEADDED", "01/02/2003"}})
                    + "^^^^extra"});
    StringGrid grid;
    const BookImportResult result = importAddressBook(grid, dir, 1);
    ASSERT_EQ(result.rowsWritten, 1);
    ASSERT_EQ(grid.columnCount(), 54);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("a@example.com"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Ann"));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("Lee"));
    // Grid columns follow the catalogue order, not the order of the line: DATEADDED goes to 7, LN
    // to 9, BIRTHDAY to 15.
    EXPECT_EQ(grid.cell(7, 1), QStringLiteral("01/02/2003"));   // DATEADDED
    EXPECT_EQ(grid.cell(9, 1), QStringLiteral("x^y"));          // LN
    EXPECT_EQ(grid.cell(15, 1), QStringLiteral("05/03/1980"));  // BIRTHDAY
    EXPECT_EQ(grid.cell(33, 1), QStringLiteral("one^two#5e"));  // COMMENTS
    EXPECT_EQ(grid.cell(45, 1), QStringLiteral("V"));           // VATID
    for (int column = 46; column < 54; ++column)                // NUMLICENSE .. VATSHIPPING
        EXPECT_EQ(grid.cell(column, 1), QString()) << column;
}

// A contact's value that holds the list's delimiter reaches the list with a blank in its place.
TEST(AddressBookImport, ListDelimiterInAValueBecomesABlank)
{
    // The list written by bookFolder has only id 1, so book id 0 below reads Default.abk.
    const QString dir = bookFolder(1);
    writeLines(dir, "Default.abk",
               {contactLine(1, {{"HOMEEMAIL", "d@example.com"}, {"LASTNAME", "Lee; Jr."}, {"COMMENTS", "a,b"}})});
    StringGrid grid;
    // The last argument is the list delimiter: "Lee; Jr." loses its semicolon to a blank, while
    // "a,b" keeps its comma because the comma is not the delimiter; cellsChanged counts the one
    // value altered.
    const BookImportResult result = importAddressBook(grid, dir, 0, {}, ";");
    EXPECT_EQ(result.cellsChanged, 1);
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("Lee  Jr."));
    EXPECT_EQ(grid.cell(33, 1), QStringLiteral("a,b"));
}

// Both id 0 and an id absent from the list (9) read Default.abk.
TEST(AddressBookImport, UnknownBookOpensDefault)
{
    const QString dir = bookFolder(2);
    writeLines(dir, "Default.abk", {contactLine(1, {{"HOMEEMAIL", "d@example.com"}})});
    StringGrid grid;
    EXPECT_EQ(importAddressBook(grid, dir, 0).rowsWritten, 1);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("d@example.com"));
    EXPECT_EQ(importAddressBook(grid, dir, 9).rowsWritten, 1);
}

// A folder where the book file should be cannot be read: the import returns a readError and the 3
// x 4 grid keeps its size and cells.
TEST(AddressBookImport, UnreadableBookGivesAnErrorAndKeepsTheGrid)
{
    const QString dir = bookFolder(0);
    QFile::remove(dir + "/friends.abk");
    QDir().mkpath(dir + "/friends.abk");
    StringGrid grid = oldGrid(3, 4);
    const BookImportResult result = importAddressBook(grid, dir, 1);
    EXPECT_FALSE(result.readError.isEmpty());
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(2, 3), QStringLiteral("old"));
}

// The line "bad line" is skipped and the rest are sorted without case; "Alpha" and "alpha" are
// both kept, ids 2 and 4, with their order between them left unchecked.
TEST(AddressBookImport, BookEntriesSortedWithoutCaseDuplicatesKept)
{
    const QString dir = testHome() + "list";
    writeLines(dir, "ListAB.lab",
               {bookListLine(1, "zeta", "z"), bookListLine(2, "Alpha", "a"), "bad line",
                bookListLine(3, "beta", "b"), bookListLine(4, "alpha", "a2")});
    const auto entries = readBookEntries(dir);
    ASSERT_TRUE(entries);
    QStringList names;
    QList<int> ids;
    for (const BookEntry& entry : *entries) {
        names << entry.name;
        ids << entry.id;
    }
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(2), QStringList({"beta", "zeta"}));
    EXPECT_EQ(names.at(0).toLower(), QStringLiteral("alpha"));
    EXPECT_EQ(names.at(1).toLower(), QStringLiteral("alpha"));
    EXPECT_TRUE(ids.contains(2) && ids.contains(4));
}

// readBookEntries gives an empty result when the list is missing, is a folder, or its folder does
// not exist, and it creates neither the list file nor any missing folder.
TEST(AddressBookImport, FolderWithoutListHasNoEntriesAndGetsNoFile)
{
    const QString dir = testHome() + "empty";
    QDir().mkpath(dir);
    EXPECT_FALSE(readBookEntries(dir));
    EXPECT_FALSE(QFileInfo::exists(dir + "/ListAB.lab"));
    QDir().mkpath(testHome() + "dir/ListAB.lab");   // a folder of that name is no list
    EXPECT_FALSE(readBookEntries(testHome() + "dir"));
    EXPECT_FALSE(readBookEntries(testHome() + "no/such/folder"));
    EXPECT_FALSE(QFileInfo::exists(testHome() + "no"));
}

// A plain file given as the folder yields a readError and no rows, and the grid reports 2 rows
// afterwards.
TEST(AddressBookImport, FolderThatIsAFileGivesAnError)
{
    const QString notAFolder = writeTestFile("plain", "text");
    StringGrid grid;
    const BookImportResult result = importAddressBook(grid, notAFolder, 0);
    EXPECT_FALSE(result.readError.isEmpty());
    EXPECT_EQ(result.rowsWritten, 0);
    EXPECT_EQ(grid.rowCount(), 2);
}

}  // namespace
