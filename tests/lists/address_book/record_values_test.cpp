// The record files' value codecs under a "." and a "," locale.

#include "lists/address_book/record_locale.h"
#include "lists/address_book/record_values.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// The two locales differ in date order, date separator and decimal separator.
const RecordLocale kDotLocale{QStringLiteral("dd/MM/yyyy"), u'.'};
const RecordLocale kCommaLocale{QStringLiteral("dd.MM.yyyy"), u','};

// Day count from 30 December 1899, the origin the record dates use; for example, days(1899, 12,
// 31) is 1.
double days(int year, int month, int day)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

TEST(RecordValues, CaretEscapeIsUpperCaseOnly)
{
    // Only the upper-case "#5E" decodes to a caret, while "#5e" stays as it is.
    EXPECT_EQ(EscapeCaret(QStringLiteral("Ann#5EB"), false), QStringLiteral("Ann^B"));
    EXPECT_EQ(EscapeCaret(QStringLiteral("Ann#5eB"), false), QStringLiteral("Ann#5eB"));
    EXPECT_EQ(EscapeCaret(QStringLiteral("a^b^"), true), QStringLiteral("a#5Eb#5E"));
    // Encoding "x^#5e" gives "x#5E#5e", and decoding turns only "#5E" back, so the lower-case text
    // survives the round trip.
    EXPECT_EQ(EscapeCaret(EscapeCaret(QStringLiteral("x^#5e"), true), false), QStringLiteral("x^#5e"));
}

TEST(RecordValues, IntegersAndFlags)
{
    // Blanks around the number are trimmed.
    EXPECT_EQ(readRecordInteger(u" 42 "), 42);
    EXPECT_EQ(readRecordInteger(u"-7"), -7);
    // Anything that is not a whole number is read as 0, and so is a value too large for an int,
    // such as 99999999999.
    for (const char16_t* bad : {u"", u"4x", u"word", u"1.5", u"99999999999"})
        EXPECT_EQ(readRecordInteger(bad), 0) << QString::fromUtf16(bad).toStdString();
    // Only "1", after trimming, reads as true; "T", "true", "11" and "-1" do not.
    EXPECT_TRUE(readRecordFlag(u"1"));
    EXPECT_TRUE(readRecordFlag(u" 1 "));
    for (const char16_t* no : {u"", u"0", u"T", u"true", u"11", u"-1"})
        EXPECT_FALSE(readRecordFlag(no)) << QString::fromUtf16(no).toStdString();
}

TEST(RecordValues, FloatsFollowTheDecimalSeparator)
{
    {
        ScopedRecordLocale dot(kDotLocale);
        // Zero writes nothing, and other values keep at most four decimals, so 1.23456 becomes
        // 1.2346.
        EXPECT_EQ(writeRecordFloat(0), QString());
        EXPECT_EQ(writeRecordFloat(12.5), QStringLiteral("12.5"));
        EXPECT_EQ(writeRecordFloat(1.23456), QStringLiteral("1.2346"));
        EXPECT_EQ(readRecordFloat(u"12.5"), 12.5);
        EXPECT_EQ(readRecordFloat(u"12,5"), 0.0);   // no fallback under a "." locale
    }
    ScopedRecordLocale comma(kCommaLocale);
    // Under a "," locale a comma is written, and both separators are read.
    EXPECT_EQ(writeRecordFloat(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(readRecordFloat(u"12,5"), 12.5);
    EXPECT_EQ(readRecordFloat(u"12.5"), 12.5);
    // Empty text, words, extra separators, infinities, NaN and overflowing values all read as 0.
    for (const char16_t* bad : {u"", u"abc", u"1,2,3", u"inf", u"nan", u"1e999"})
        EXPECT_EQ(readRecordFloat(bad), 0.0) << QString::fromUtf16(bad).toStdString();
}

TEST(RecordValues, DatesZeroAndBelowWriteNothing)
{
    ScopedRecordLocale dot(kDotLocale);
    // Zero and negative day counts write an empty string.
    EXPECT_EQ(writeRecordDate(0), QString());
    EXPECT_EQ(writeRecordDate(-3), QString());
    EXPECT_EQ(writeRecordDate(days(2024, 3, 5)), QStringLiteral("05/03/2024"));
    // A written date reads back to the same day count.
    EXPECT_EQ(readRecordDate(writeRecordDate(days(1999, 12, 31))), days(1999, 12, 31));
}

struct DateCase {
    const char* name;
    const char* format;
    const char16_t* text;
    int year, month, day;   // 0: reads as 0
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(RecordDateTest, ReadsLeniently)
{
    const DateCase& c = GetParam();
    // Each case installs its own date format, always with a "." decimal separator.
    ScopedRecordLocale locale({QLatin1String(c.format), u'.'});
    EXPECT_EQ(readRecordDate(c.text), c.year ? days(c.year, c.month, c.day) : 0.0);
}

// Day and month may have one digit, and a two-digit year reads as 2024 for "24" and 1987 for "87";
// the format decides the field order, while impossible dates, three-digit parts, the wrong number
// of parts, letters and oversized numbers read as 0.
INSTANTIATE_TEST_SUITE_P(
    Dates, RecordDateTest,
    ::testing::Values(DateCase{"full", "dd/MM/yyyy", u"05/03/2024", 2024, 3, 5},
                      DateCase{"one_digit_day_month", "dd/MM/yyyy", u"5/3/2024", 2024, 3, 5},
                      DateCase{"two_digit_year_20xx", "dd/MM/yyyy", u"5/3/24", 2024, 3, 5},
                      DateCase{"two_digit_year_19xx", "dd/MM/yyyy", u"5/3/87", 1987, 3, 5},
                      DateCase{"month_first", "M/d/yy", u"12/31/1999", 1999, 12, 31},
                      DateCase{"year_first", "yyyy-MM-dd", u"2001-02-03", 2001, 2, 3},
                      DateCase{"dotted_with_blanks", "dd.MM.yyyy", u" 1.2.2003 ", 2003, 2, 1},
                      DateCase{"empty", "dd/MM/yyyy", u"", 0, 0, 0},
                      DateCase{"no_such_day", "dd/MM/yyyy", u"31/02/2020", 0, 0, 0},
                      DateCase{"three_digit_year", "dd/MM/yyyy", u"1/2/203", 0, 0, 0},
                      DateCase{"three_digit_day", "dd/MM/yyyy", u"001/2/2003", 0, 0, 0},
                      DateCase{"two_parts", "dd/MM/yyyy", u"1/2", 0, 0, 0},
                      DateCase{"four_parts", "dd/MM/yyyy", u"1/2/2003/4", 0, 0, 0},
                      DateCase{"letters", "dd/MM/yyyy", u"1/Feb/2003", 0, 0, 0},
                      DateCase{"huge_number", "dd/MM/yyyy", u"1/2/99999999999", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordValues, LineIds)
{
    // An id must be a positive whole number followed by a caret, with blanks around the number
    // allowed; -1 is the starting value before any parse succeeds.
    int id = -1;
    EXPECT_TRUE(ParseLineId(u" 12 ^x", id));
    EXPECT_EQ(id, 12);
    for (const char16_t* bad : {u"12", u"word^x", u"0^x", u"-3^x", u"^x", u""})
        EXPECT_FALSE(ParseLineId(bad, id)) << QString::fromUtf16(bad).toStdString();
}

}  // namespace
