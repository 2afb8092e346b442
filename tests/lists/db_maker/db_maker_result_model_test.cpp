// DB Maker's result store: rows shown only when published, columns added and captioned as rows need them,
// values given back whole in any script, and long values shown shortened without splitting a character.

#include "lists/db_maker/db_maker_result_model.h"

#include <gtest/gtest.h>

namespace {

// The display text of one cell, read through the model as a view reads it.
QString shown(const DbMakerResultModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

TEST(DbMakerResultModel, RowsAppearWhenPublishedWithColumnsCaptionedByFieldThenNumber)
{
    DbMakerResultModel model;
    model.clear("Files");
    model.append("a.htm", {"ann@one.org"}, {"Mail", "Name"});
    model.append("a.htm", {"bo@two.org", "Bo", "x"}, {"Mail", "Name"});
    // Before publish even the columns stay as clear left them: only the file column.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    model.publish();
    model.append("b.txt", {}, {"Mail", "Name"});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.storedRows(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.captions(), (QStringList{"Files", "Mail", "Name", "3"}));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("3"));
    EXPECT_EQ(shown(model, 0, 0), QStringLiteral("a.htm"));
    EXPECT_EQ(shown(model, 0, 2), QString());   // a row with fewer values than columns
    EXPECT_EQ(shown(model, 1, 3), QStringLiteral("x"));
    EXPECT_EQ(model.values(0), QStringList{"ann@one.org"});
    // values and fileName also reach a stored row not yet shown.
    EXPECT_EQ(model.values(2), QStringList());
    EXPECT_EQ(model.fileName(2), QStringLiteral("b.txt"));

    // clear drops stored and shown rows alike and leaves only the file caption.
    model.clear("Files");
    EXPECT_EQ(model.storedRows(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.captions(), QStringList{"Files"});
}

struct LongValueCase {
    const char* name;
    QString value;
    QString expectedShown;
};

void PrintTo(const LongValueCase& value, std::ostream* out)
{
    *out << value.name;
}

class DbMakerResultModelValues : public ::testing::TestWithParam<LongValueCase> {};

TEST_P(DbMakerResultModelValues, ShownShortenedAtTheLimitAndGivenBackWhole)
{
    DbMakerResultModel model;
    model.clear("Files");
    // The value goes into the second value column, model column 2, with an empty first value
    // before it.
    model.append("f", {"", GetParam().value}, {});
    model.publish();
    EXPECT_EQ(shown(model, 0, 2), GetParam().expectedShown);
    EXPECT_EQ(model.values(0), (QStringList{"", GetParam().value}));
}

const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xA7");   // one character, two UTF-16 units, four bytes
constexpr int limit = DbMakerResultModel::DisplayLength;
const QChar ellipsis(0x2026);

// Cyrillic shows the limit counts characters, not UTF-8 bytes. In PairAcrossTheLimit "a" takes one
// unit and each emoji two, so limit / 2 - 1 emoji fill limit - 1 units for an even limit; the next
// pair would cross the limit and is left out whole, never split. Megabytes checks a value of
// millions of characters is still shown at the limit.
INSTANTIATE_TEST_SUITE_P(
    Values, DbMakerResultModelValues,
    ::testing::Values(LongValueCase{"AtTheLimit", QString(limit, u'a'), QString(limit, u'a')},
                      LongValueCase{"OnePast", QString(limit + 1, u'a'), QString(limit, u'a') + ellipsis},
                      LongValueCase{"Cyrillic", QString(3 * limit, QChar(0x0436)), QString(limit, QChar(0x0436)) + ellipsis},
                      LongValueCase{"PairAcrossTheLimit", "a" + emoji.repeated(limit), "a" + emoji.repeated(limit / 2 - 1) + ellipsis},
                      LongValueCase{"Megabytes", QString(4 << 20, u'z') + "end", QString(limit, u'z') + ellipsis}),
    [](const ::testing::TestParamInfo<LongValueCase>& info) { return std::string(info.param.name); });

}  // namespace
