// Rows handed back as comma texts read back unchanged.

#include "lists/common/comma_text.h"

#include <gtest/gtest.h>

TEST(CommaText, ValuesSurviveTheRoundTrip)
{
    // The rows cover empty values, leading and trailing empties, quotes, commas, a tab and a
    // leading blank.
    const QList<QStringList> rows{{"plain", "with blank", "say \"hi\"", "a,b", ""},
                                  {"", "x"},
                                  {"trailing", ""},
                                  {"'single'", " lead", "tab\there"}};
    // Each row is turned into comma text and back, and must come back unchanged; a failure prints
    // the comma text.
    for (const QStringList& values : rows)
        EXPECT_EQ(commaTextValues(valuesCommaText(values)), values) << valuesCommaText(values).toStdString();
}

TEST(CommaText, QuotesOnlyWhatNeedsIt)
{
    // Plain values stay bare; values with a blank, a quote or a comma are quoted, and an inner
    // quote is doubled.
    EXPECT_EQ(valuesCommaText({"a", "b c", "d\"e", "f,g"}), QStringLiteral("a,\"b c\",\"d\"\"e\",\"f,g\""));
}
