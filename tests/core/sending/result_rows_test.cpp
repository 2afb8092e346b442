// Result rows by outcome: which rows the save options take (status x code x options), the line of each
// format with ";", Tab and Space, whole reply codes for the delete mode, and rows leaving both grids paired.

#include "core/sending/result_rows.h"

#include "core/sending/send_engine.h"
#include "platform/string_grid.h"

#include <gtest/gtest.h>

namespace {

// One case of the selection table: the save-option bits, a row's status and reply code, and
// whether resultRowSelected should take that row.
struct SelectCase {
    const char* name;
    int options;
    int status;
    int code;
    bool selected;
};

// Lets gtest name a failing case by its name field rather than printing the struct's bytes.
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResultRowSelectedTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ResultRowSelectedTest, TakesTheRowsItsBitsName)
{
    const SelectCase& c = GetParam();
    EXPECT_EQ(resultRowSelected(c.options, c.status, c.code), c.selected);
}

// Read across the cases, bit 1 takes good rows, bit 2 bad rows with code -1 or -9, bit 4 bad rows
// with 550, 551 or 553 but not 552, and bit 8 bad rows with a positive code. 15 takes every
// status, waiting and sending included, while no single bit tried here takes an unknown row. Bits
// act as a union: 5 takes the bad 551 row through bit 4.
INSTANTIATE_TEST_SUITE_P(
    Options, ResultRowSelectedTest,
    ::testing::Values(SelectCase{"all_takes_waiting", 15, rowWaiting, 0, true},
                      SelectCase{"all_takes_sending", 15, rowSending, 0, true},
                      SelectCase{"sent_takes_good", 1, rowGood, 250, true},
                      SelectCase{"sent_not_bad", 1, rowBad, 550, false},
                      SelectCase{"dns_invalid", 2, rowBad, -1, true},
                      SelectCase{"dns_no_server", 2, rowBad, -9, true},
                      SelectCase{"dns_not_timeout", 2, rowBad, -2, false},
                      SelectCase{"dns_not_good_row", 2, rowGood, -1, false},
                      SelectCase{"user_550", 4, rowBad, 550, true},
                      SelectCase{"user_553", 4, rowBad, 553, true},
                      SelectCase{"user_not_552", 4, rowBad, 552, false},
                      SelectCase{"other_positive", 8, rowBad, 421, true},
                      SelectCase{"other_not_negative", 8, rowBad, -2, false},
                      SelectCase{"other_not_empty_code", 8, rowBad, 0, false},
                      SelectCase{"other_not_waiting", 8, rowWaiting, 421, false},
                      SelectCase{"sent_or_user", 5, rowBad, 551, true},
                      // The server may have it: neither sent nor failed.
                      SelectCase{"all_takes_unknown", 15, rowUnknown, -10, true},
                      SelectCase{"sent_not_unknown", 1, rowUnknown, 0, false},
                      SelectCase{"other_not_unknown", 8, rowUnknown, 421, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultRowsTest, OptionsAreNormalisedAndNamesGetTxt)
{
    // With no bits at all, both the row set 15 and the format 128 are added. 16 alone gains only
    // the row bits, and 1 + 64, which names both a row set and a format, is kept as given.
    EXPECT_EQ(normalizedSaveOptions(0), 15 + 128);
    EXPECT_EQ(normalizedSaveOptions(16), 15 + 16);
    EXPECT_EQ(normalizedSaveOptions(1 + 64), 1 + 64);
    // A name without an extension gains ".txt", and one that already ends in ".csv" is left alone.
    EXPECT_EQ(resultFileName("/tmp/save"), "/tmp/save.txt");
    EXPECT_EQ(resultFileName("/tmp/save.csv"), "/tmp/save.csv");
}

// A result grid and a list grid of four rows each, with row 0 left for titles, paired by address
// in rows 1 to 3: a good row, a bad row with 550 and a bad time-out with -2.
struct Grids {
    StringGrid results{resultColumnCount, 4};
    StringGrid list{3, 4};

    Grids()
    {
        // Bob's empty third cell shows up in the lines below as a trailing empty field.
        const QStringList rows[] = {{"a@x", "Ann", "1"}, {"b@x", "Bob", ""}, {"c@x", "Cy", "3"}};
        for (int row = 1; row <= 3; ++row) {
            list.setRowCells(row, rows[row - 1]);
            results.setCell(colEmail, row, rows[row - 1][0]);
        }
        results.setRowCells(1, {"a@x", "Ok", "Delivered", "", ""});
        results.setRowStatus(1, rowGood);
        results.setRowCells(2, {"b@x", "No", "Refused", "550", "no such user"});
        results.setRowStatus(2, rowBad);
        results.setRowCells(3, {"c@x", "No", "Time-out", "-2", ""});
        results.setRowStatus(3, rowBad);
    }
};

TEST(ResultRowsTest, EachFormatBuildsItsLineWithTheDelimiter)
{
    Grids grids;
    // Format 16 writes the address alone, and with rows 15 all three rows come out. Format 32
    // joins the list row, so Bob's empty cell leaves a trailing tab, and bit 8 takes only the 550
    // row because -2 is not positive. Format 64 joins the result row, whose two empty cells give
    // two trailing spaces. Format 128 joins the list row and then the result cells after the
    // address.
    EXPECT_EQ(resultFileLines(15 + 16, grids.results, grids.list, ";"), (QStringList{"a@x", "b@x", "c@x"}));
    EXPECT_EQ(resultFileLines(8 + 32, grids.results, grids.list, "\t"), (QStringList{"b@x\tBob\t"}));
    EXPECT_EQ(resultFileLines(1 + 64, grids.results, grids.list, " "), (QStringList{"a@x Ok Delivered  "}));
    EXPECT_EQ(resultFileLines(4 + 128, grids.results, grids.list, ";"),
              (QStringList{"b@x;Bob;;No;Refused;550;no such user"}));
    grids.list.setRowCount(2);   // a list row that is gone reads as empty
    // Once the list is cut to two rows, row 3 has no list row. Format 128 then gives one empty
    // field before its result cells, and format 32 gives an empty line.
    EXPECT_EQ(resultLine(128, grids.results, grids.list, 3, ";"), ";No;Time-out;-2;");
    EXPECT_EQ(resultLine(32, grids.results, grids.list, 3, ";"), "");
}

TEST(ResultRowsTest, CodesMatchWhole)
{
    // Codes match only whole entries of the ";" list: "55" is only a prefix of 550, and "0;5"
    // spans a separator. An empty code matches nothing, even though the list opens with an empty
    // entry, and an empty list matches no code.
    EXPECT_TRUE(codeListed(";550;551", "551"));
    EXPECT_FALSE(codeListed(";550;551", "55"));
    EXPECT_FALSE(codeListed(";550;551", "0;5"));
    EXPECT_FALSE(codeListed(";550;551", ""));
    EXPECT_FALSE(codeListed("", "550"));
}

// The server may have the message: deleting it as sent or as unsent would both be guesses.
TEST(ResultRowsTest, AnUnknownRowIsNeitherSentNorUnsent)
{
    for (const int mode : {deleteSentRows, deleteUnsentRows})
        EXPECT_FALSE(resultRowRemoved(mode, QString(), rowUnknown, "-10")) << mode;
}

TEST(ResultRowsTest, RemovedRowsLeaveBothGridsPairedInOrder)
{
    Grids grids;
    ASSERT_TRUE(rowsPaired(grids.results, grids.list, 0));
    // By the code list ";550;55", only row 2 goes: its 550 is listed whole, while row 3's -2 and
    // row 1's empty code are not. Row 3's list cells and status move up into row 2 together, and
    // the call returns the number of rows removed.
    EXPECT_EQ(removeResultRows(grids.results, grids.list, deleteByCode, ";550;55"), 1);
    ASSERT_EQ(grids.results.rowCount(), 3);
    EXPECT_EQ(grids.list.rowCells(2), (QStringList{"c@x", "Cy", "3"}));
    EXPECT_EQ(grids.results.rowStatus(2), rowBad);
    EXPECT_TRUE(rowsPaired(grids.results, grids.list, 0));

    // Unsent mode then removes the bad time-out row, and sent mode removes the good row, one each.
    EXPECT_EQ(removeResultRows(grids.results, grids.list, deleteUnsentRows, QString()), 1);
    EXPECT_EQ(removeResultRows(grids.results, grids.list, deleteSentRows, QString()), 1);
    // Removing the last data row leaves the title row and one blank waiting row rather than no
    // data rows.
    EXPECT_EQ(grids.results.rowCount(), 2);
    EXPECT_EQ(grids.list.rowCells(1), (QStringList{"", "", ""}));
    EXPECT_EQ(grids.results.rowStatus(1), rowWaiting);
}

TEST(ResultRowsTest, GridsThatNoLongerPairAreSeen)
{
    Grids grids;
    // The list's address in row 2 no longer matches the result grid's, so the pair check fails.
    grids.list.setCell(0, 2, "other@x");
    EXPECT_FALSE(rowsPaired(grids.results, grids.list, 0));
    Grids shorter;
    // A list one row shorter than the results also fails the check.
    shorter.list.setRowCount(3);
    EXPECT_FALSE(rowsPaired(shorter.results, shorter.list, 0));
}

}  // namespace
