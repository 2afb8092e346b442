// The insert-table dialog's text: the defaults byte for byte, rows by columns, optional colour parts and the
// cell width below 1.

#include "core/editor/table_text.h"

#include <gtest/gtest.h>

namespace {

// One default cell exactly as TableText writes it; the tests compare against it byte for byte, so
// any change of spacing or attribute order in the cell output breaks them.
const QString kCell = "<TD width=10 style=\"{border-left-width: 0; border-top-width: 0; border-bottom-color: black; "
                      "border-right-color: black;}\"></TD>";

TEST(TableTextTest, DefaultsGiveOneCellExactly)
{
    // Default parameters give one row of one cell; the two spaces after the colour, the trailing
    // space before ">" and the mixed-case closing tag are all part of the expected text.
    EXPECT_EQ(TableText(TableParameters()),
              "<TABLE border=1 width=10 color=#000000  cellspacing=0 cellpadding=0 style=\"{border-bottom-width: 0; "
              "border-right-width: 0; }\" ><TR>" + kCell + "</TR></Table>");
}

TEST(TableTextTest, TwoRowsOfThreeCells)
{
    // Two rows of three columns: one opening TABLE tag, then two TR groups of three identical
    // cells each.
    TableParameters table;
    table.rows = 2;
    table.columns = 3;
    const QString text = TableText(table);
    EXPECT_EQ(text.count("<TABLE "), 1);
    EXPECT_TRUE(text.endsWith("><TR>" + kCell.repeated(3) + "</TR><TR>" + kCell.repeated(3) + "</TR></Table>"));
}

// One colour case: the three colours fed in, the style text expected between the markers, and
// whether a color attribute is expected.
struct ColourCase {
    const char* name;
    QString line, light, dark;
    QString expectedStyle;   // between "style=\"{" and "}\""
    // True when "color=" followed by the line colour and a space must appear in the table tag.
    bool lineColour;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class TableColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TableColourTest, ColourPartsNeedALeadingHash)
{
    TableParameters table;
    table.lineColour = GetParam().line;
    table.lightColour = GetParam().light;
    table.darkColour = GetParam().dark;
    const QString text = TableText(table);
    EXPECT_TRUE(text.contains("style=\"{border-bottom-width: 0; border-right-width: 0; " + GetParam().expectedStyle + "}\" >"))
        << text.toStdString();
    EXPECT_EQ(text.contains("color=" + GetParam().line + " "), GetParam().lineColour);
}

// light_without_hash: "FFFFFF" adds nothing and only the dark "#808080" appears as the left
// colour; both_borders: the light colour goes to the top border, the dark one to the left;
// line_without_hash: "red" gives no color attribute and the empty light and dark colours add no
// style parts.
INSTANTIATE_TEST_SUITE_P(Colours, TableColourTest, ::testing::Values(
    ColourCase{"light_without_hash", "#000000", "FFFFFF", "#808080", "border-left-color:#808080; ", true},
    ColourCase{"both_borders", "#000000", "#FFFFFF", "#808080", "border-top-color:#FFFFFF; border-left-color:#808080; ", true},
    ColourCase{"line_without_hash", "red", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableTextTest, WidthBelowOneGivesCellsOfTwoAndCountsBelowOneGiveOne)
{
    TableParameters table;
    // Width 0 stays 0 on the table tag yet gives cells of width 2; rows 0 and columns -3 each
    // become one, and border -1 leaves no border attribute, which is why the text starts "<TABLE
    // width=0".
    table.width = 0;
    table.rows = 0;
    table.columns = -3;
    table.border = -1;
    const QString text = TableText(table);
    EXPECT_TRUE(text.startsWith("<TABLE width=0 color=#000000  cellspacing=0"));
    EXPECT_EQ(text.count("<TD width=2 "), 1);
    EXPECT_EQ(text.count("<TR>"), 1);
}

}  // namespace
