// The tree list's geometry: node texts cut into column parts, and where the column lines go.

#include "controls/tree_list_layout.h"

#include <gtest/gtest.h>

namespace {

// One row of the split table: the node text, the separator, the number of columns wanted and the
// parts expected back. The name labels the case in test output.
struct SplitCase {
    const char* name;
    const char* text;
    const char* separator;
    int columns;
    QStringList parts;
};

// GoogleTest calls this to print a parameter in failure messages. Printing only the name keeps
// those messages short.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColumnPartsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ColumnPartsTest, CutsAtTheSeparator)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(splitColumnParts(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), c.columns), c.parts);
}

// The expected lists always have exactly `columns` entries. Missing parts become empty strings,
// and surplus parts stay joined in the last entry. An empty separator leaves the whole text in the
// first column.
INSTANTIATE_TEST_SUITE_P(
    Parts, ColumnPartsTest,
    ::testing::Values(SplitCase{"exact", "a;b;c", ";", 3, {"a", "b", "c"}},
                      SplitCase{"fewer_parts", "a", ";", 3, {"a", "", ""}},
                      SplitCase{"more_parts_rest_in_last", "a;b;c;d", ";", 2, {"a", "b;c;d"}},
                      SplitCase{"one_column_whole_text", "a;b", ";", 1, {"a;b"}},
                      SplitCase{"long_separator", "a::b:c::d", "::", 3, {"a", "b:c", "d"}},
                      SplitCase{"empty_parts", ";;x", ";", 3, {"", "", "x"}},
                      SplitCase{"empty_separator", "a;b", "", 2, {"a;b", ""}},
                      SplitCase{"empty_text", "", ";", 2, {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnLines, AfterEveryColumnButTheLast)
{
    // Worked example: widths 50, 30, 20 give running sums 50 and 80, and each line sits two before
    // a sum, at 48 and 78. An offset of 10 moves both lines left, to 38 and 68.
    EXPECT_EQ(columnLinePositions({50, 30, 20}, 0), QList<int>({48, 78}));
    EXPECT_EQ(columnLinePositions({50, 30, 20}, 10), QList<int>({38, 68}));
    // With one column or none there is no boundary between columns, so no line is drawn.
    EXPECT_TRUE(columnLinePositions({100}, 0).isEmpty());
    EXPECT_TRUE(columnLinePositions({}, 0).isEmpty());
}

}  // namespace
