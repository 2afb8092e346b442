// The import wizard's line splitters: the delimiter characters the bits choose, and fixed-width lines by a
// break mask.

#include "lists/import/import_splitters.h"

#include <gtest/gtest.h>

namespace {

// Each chosen bit adds its character. The other character is added only when DelimiterOther is set
// and that character is not null. DelimiterConsecutiveAsOne adds no character at all.
TEST(DelimiterCharactersTest, BitsChooseTheCharactersAndOtherOnlyWhenSet)
{
    EXPECT_EQ(delimiterCharacters(DelimiterSemicolon | DelimiterTab, u'|'), ";\t");
    EXPECT_EQ(delimiterCharacters(DelimiterComma | DelimiterSpace | DelimiterOther, u'|'), ", |");
    EXPECT_EQ(delimiterCharacters(DelimiterOther, QChar()), "");
    EXPECT_EQ(delimiterCharacters(DelimiterConsecutiveAsOne, u'|'), "");
}

struct MaskCase {
    const char* name;
    QString line;
    QString mask;
    QStringList fields;
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixedWidthSplitTest : public ::testing::TestWithParam<MaskCase> {};

// A '1' at mask column i ends a field after character i. For "abcdefgh" with breaks at 2 and 5,
// that gives "abc", "def" and then the rest, "gh". Text past the mask is dropped, a short line
// yields empty fields, and an empty mask yields none.
TEST_P(FixedWidthSplitTest, CutsAfterEveryMarkedColumn)
{
    EXPECT_EQ(splitFixedWidthLine(GetParam().line, GetParam().mask), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FixedWidthSplitTest,
    ::testing::Values(
        MaskCase{"breaks_after_3_and_6", "abcdefgh", "  1  1  ", {"abc", "def", "gh"}},
        MaskCase{"break_at_the_end", "abcdefgh", "  1    1", {"abc", "defgh"}},
        MaskCase{"blanks_kept", "ab  cd  ", " 1   1  ", {"ab", "  cd", "  "}},
        MaskCase{"line_shorter_than_mask", "abcd", "  1  1  ", {"abc", "d", ""}},
        MaskCase{"empty_line", "", "  1  ", {"", ""}},
        MaskCase{"no_breaks", "abcdefgh", "        ", {"abcdefgh"}},
        MaskCase{"text_beyond_the_mask_dropped", "abcdefgh", " 1  ", {"ab", "cd"}},
        MaskCase{"empty_mask", "abc", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fitting pads or cuts the mask to the width while keeping breaks that still fit. Toggling flips
// one column and leaves the mask unchanged for an index outside it, such as 4 or -1 on width 4.
TEST(BreakMaskTest, FittingKeepsEarlierBreaksAndToggleSwitchesOneColumn)
{
    EXPECT_EQ(fitBreakMask("  1  1", 4), "  1 ");
    EXPECT_EQ(fitBreakMask("1", 3), "1  ");
    EXPECT_EQ(fitBreakMask("", 0), "");
    EXPECT_EQ(toggleBreak("    ", 2), "  1 ");
    EXPECT_EQ(toggleBreak("  1 ", 2), "    ");
    EXPECT_EQ(toggleBreak("  1 ", 4), "  1 ");
    EXPECT_EQ(toggleBreak("  1 ", -1), "  1 ");
}

}  // namespace
