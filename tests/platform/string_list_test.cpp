// StringList: CommaText / DelimitedText both ways as tables, the sorted rules, Text and name=value items.

#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

StringList listOf(const QStringList& items)
{
    // Adds the items one at a time to a list left at its default settings, so the order, empty
    // items and case variants stay as given; CommaTextRoundTrips relies on that.
    StringList list;
    for (const QString& item : items)
        list.add(item);
    return list;
}

// One expected comma text for a list of items; name becomes the test's suffix and is all that
// PrintTo shows.
struct WriteCase {
    const char* name;
    QStringList items;
    QString commaText;
};

// Google Test finds this overload for the parameter type and prints only the case name when a
// check fails, instead of dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommaTextWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CommaTextWriteTest, JoinsAndQuotes)
{
    // An item is quoted when it holds a blank, a delimiter, a quote or a control character, or
    // when it is the only item and empty; inner quotes are doubled, so say "hi" becomes "say
    // ""hi""" inside quotes, while {"", "a", ""} stays ",a,".
    EXPECT_EQ(listOf(GetParam().items).commaText(), GetParam().commaText);
}

// The lambda turns each case's name into the test suffix, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, CommaTextWriteTest,
    ::testing::Values(WriteCase{"no_items", {}, ""},
                      WriteCase{"single_empty_item_is_two_quotes", {""}, "\"\""},
                      WriteCase{"empty_items_among_others_stay_empty", {"", "a", ""}, ",a,"},
                      WriteCase{"two_empty_items", {"", ""}, ","},
                      WriteCase{"plain_items", {"a", "b"}, "a,b"},
                      WriteCase{"blank_quotes", {"a b", "c"}, "\"a b\",c"},
                      WriteCase{"inner_quotes_doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
                      WriteCase{"delimiter_quotes", {"x,y"}, "\"x,y\""},
                      WriteCase{"control_char_quotes", {"a\tb"}, "\"a\tb\""},
                      WriteCase{"non_ascii_unquoted", {QString::fromUtf8("é=ü")}, QString::fromUtf8("é=ü")},
                      WriteCase{"leading_blank_quotes", {" a"}, "\" a\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    QString commaText;
    QStringList items;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommaTextReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CommaTextReadTest, SplitsAsTheClassLibrary)
{
    // The list starts with "old" and no expected list contains it, so every case also shows that
    // setCommaText replaces the contents instead of appending.
    StringList list;
    list.add("old");
    list.setCommaText(GetParam().commaText);
    EXPECT_EQ(list.toStringList(), GetParam().items);
}

// Blanks and line breaks separate items like the delimiter does unless quoted. A final delimiter
// adds an empty item ("a," gives a and ""), but one followed only by blanks does not ("a, " gives
// just a). Text right after a closing quote starts the next item. A NUL character ends the text,
// so ",c" after it is lost.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommaTextReadTest,
    ::testing::Values(ReadCase{"empty_text_no_items", "", {}},
                      ReadCase{"only_blanks_no_items", " \t ", {}},
                      ReadCase{"plain", "a,b,c", {"a", "b", "c"}},
                      ReadCase{"unquoted_blank_splits", "a b", {"a", "b"}},
                      ReadCase{"quoted_blank_kept", "\"a b\",c", {"a b", "c"}},
                      ReadCase{"doubled_quotes_undone", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      ReadCase{"blanks_around_items_skipped", "  a , b  ", {"a", "b"}},
                      ReadCase{"final_delimiter_adds_empty", "a,", {"a", ""}},
                      ReadCase{"delimiter_then_blank_adds_nothing", "a, ", {"a"}},
                      ReadCase{"lone_delimiter_two_empties", ",", {"", ""}},
                      ReadCase{"leading_delimiter", ",a", {"", "a"}},
                      ReadCase{"empty_middle", "a,,b", {"a", "", "b"}},
                      ReadCase{"two_quotes_one_empty", "\"\"", {""}},
                      ReadCase{"text_after_closing_quote_is_next_item", "\"a\"b", {"a", "b"}},
                      ReadCase{"line_breaks_split", "a\r\nb", {"a", "b"}},
                      ReadCase{"unterminated_quote_keeps_all", "x,\"abc", {"x", "abc"}},
                      ReadCase{"nul_ends_text", QString("a,b") + QChar(0) + ",c", {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringListTest, CommaTextRoundTrips)
{
    // Each list needs quoting to survive: {""} writes two quotes, because an unquoted empty text
    // would read back as no items, while {"", ""} writes "," and reads back as two empties.
    const QList<QStringList> lists = {{""}, {"", ""}, {"a b", "", "x,y", "q\"", " "}, {"\"", "\"\""}};
    for (const QStringList& items : lists) {
        StringList back;
        back.setCommaText(listOf(items).commaText());
        // The streamed comma text labels the failing list in the output.
        EXPECT_EQ(back.toStringList(), items) << listOf(items).commaText().toStdString();
    }
}

TEST(StringListTest, DelimitedTextUsesItsDelimiterAndQuote)
{
    const StringList list = listOf({"a,b", "c;d", "it's"});
    // With ';' as the delimiter, "a,b" needs no quotes, "c;d" is quoted with the apostrophe, and
    // the apostrophe inside "it's" is doubled.
    EXPECT_EQ(list.delimitedText(';', '\''), "a,b;'c;d';'it''s'");
    StringList back;
    back.setDelimitedText("a,b;'c;d';'it''s'", ';', '\'');
    EXPECT_EQ(back.toStringList(), (QStringList{"a,b", "c;d", "it's"}));
}

TEST(StringListTest, SortedListOrdersWithoutCaseAndIgnoresDuplicates)
{
    StringList list;
    list.setSorted(true);
    // On a sorted list add returns the index where the item landed: beta goes in at 0, then Alpha
    // at 0 pushes beta to 1, and gamma lands at 2; ALPHA matches Alpha ignoring case, so it is
    // left out and add gives -1.
    EXPECT_EQ(list.add("beta"), 0);
    EXPECT_EQ(list.add("Alpha", 7), 0);
    EXPECT_EQ(list.add("gamma"), 2);
    EXPECT_EQ(list.add("ALPHA"), -1);
    EXPECT_EQ(list.toStringList(), (QStringList{"Alpha", "beta", "gamma"}));
    // The object given with Alpha stays with it after beta was moved behind it.
    EXPECT_EQ(list.object(0), QVariant(7));
    EXPECT_EQ(list.indexOf("BETA"), 1);
    EXPECT_EQ(list.indexOf("delta"), -1);
    int place = -1;
    EXPECT_FALSE(list.find("delta", place));
    // A failed find still sets place to where the text would be inserted: delta sorts after beta
    // (1), so it would land at 2, in front of gamma.
    EXPECT_EQ(place, 2);
    EXPECT_TRUE(list.find("GAMMA", place));
    EXPECT_EQ(place, 2);
}

TEST(StringListTest, DuplicateRulesApplyOnlyWhenSorted)
{
    StringList unsorted;
    unsorted.setDuplicates(StringList::Duplicates::Error);
    unsorted.add("a");
    // The Error rule is not checked on an unsorted list, so "A" is appended at 1 beside "a".
    EXPECT_EQ(unsorted.add("A"), 1);

    StringList accepting;
    accepting.setSorted(true);
    accepting.setDuplicates(StringList::Duplicates::Accept);
    accepting.add("x", 1);
    accepting.add("X", 2);
    accepting.add("a");
    EXPECT_EQ(accepting.count(), 3);
    EXPECT_EQ(accepting.at(0), "a");

    StringList strict;
    strict.setSorted(true);
    strict.setDuplicates(StringList::Duplicates::Error);
    strict.add("one");
    // A refused duplicate throws and leaves the list unchanged, still one item.
    EXPECT_THROW(strict.add("ONE"), std::runtime_error);
    EXPECT_EQ(strict.count(), 1);
}

TEST(StringListTest, FindOnAListAcceptingDuplicatesGivesTheFirst)
{
    StringList list;
    list.setDuplicates(StringList::Duplicates::Accept);
    for (const char* item : {"b", "a", "b", "B", "c", "b"})
        list.add(item);
    // Sorting after the adds gives a, four variants of b, then c; find must return 1, the first of
    // the equal run, not any matching index its search first meets.
    list.setSorted(true);
    int place = -1;
    EXPECT_TRUE(list.find("b", place));
    EXPECT_EQ(place, 1);
}

TEST(StringListTest, SortingIsStableAndCarriesObjects)
{
    StringList list;
    list.add("b", 1);
    list.add("A", 2);
    list.add("a", 3);
    list.add("B", 4);
    list.setSorted(true);
    // A and a compare equal ignoring case, as do b and B; each pair keeps the order it was added
    // in, so the sort is stable and the objects move with their strings.
    EXPECT_EQ(list.toStringList(), (QStringList{"A", "a", "b", "B"}));
    EXPECT_EQ(list.object(0), QVariant(2));
    EXPECT_EQ(list.object(3), QVariant(4));
}

TEST(StringListTest, CaseSensitiveListKeepsCaseVariants)
{
    StringList list;
    list.setSorted(true);
    list.setCaseSensitive(true);
    list.add("mail");
    EXPECT_GE(list.add("MAIL"), 0);
    // With case sensitivity on, MAIL is not a duplicate of mail, and Mail matches neither.
    EXPECT_EQ(list.indexOf("Mail"), -1);
    EXPECT_EQ(list.count(), 2);
}

TEST(StringListTest, DistinctTextsAreNeverDuplicates)
{
    StringList list;
    list.setSorted(true);
    for (const char* item : {"a-b", "ab", "a_b", "a b", "a\u00ADb"})
        list.add(QString::fromUtf8(item));
    EXPECT_EQ(list.count(), 5);
    // Each adjacent pair must compare strictly less, so texts that differ only by a hyphen,
    // underscore, blank or soft hyphen are never taken as equal and none is dropped.
    for (int i = 1; i < list.count(); ++i)
        EXPECT_LT(ansiCompareText(list[i - 1], list[i]), 0);
}

TEST(StringListTest, SettingCommaTextOnASortedListSortsAndDropsDuplicates)
{
    StringList list;
    list.setSorted(true);
    list.setCommaText("c,A,b,a");
    // Items from the text go through the sorted rules one by one: "a" arrives after "A" and is
    // dropped as its duplicate, so the first spelling wins.
    EXPECT_EQ(list.toStringList(), (QStringList{"A", "b", "c"}));
}

TEST(StringListTest, TextHasCrLfAfterEveryLineAndReadsAnyLineEnd)
{
    // Every line, the last included, ends with CR LF, and an empty list gives an empty text.
    EXPECT_EQ(listOf({"a", "", "b"}).text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(StringList().text(), "");
    StringList list;
    // CR, LF and CR LF each end one line, so "\r\n\r\n" gives three and then one empty line; five
    // needs no line end to count.
    list.setText("one\rtwo\nthree\r\n\r\nfive");
    EXPECT_EQ(list.toStringList(), (QStringList{"one", "two", "three", "", "five"}));
}

TEST(StringListTest, NamesAndValues)
{
    const StringList list = listOf({"plain", "Host=mail.example.com", "key=a=b", "empty="});
    // name is the text before the first '=', or empty when there is none.
    EXPECT_EQ(list.name(0), "");
    EXPECT_EQ(list.name(2), "key");
    EXPECT_EQ(list.value("host"), "mail.example.com");
    // value matches the name ignoring case and returns everything after the first '=', so key
    // gives a=b; an item without '=' has no value.
    EXPECT_EQ(list.value("KEY"), "a=b");
    EXPECT_EQ(list.value("empty"), "");
    EXPECT_EQ(list.value("plain"), "");
    EXPECT_EQ(list.indexOfName("Empty"), 3);
    EXPECT_EQ(list.indexOfName("missing"), -1);
}

TEST(StringListTest, MoveAndRemoveKeepObjects)
{
    StringList list = listOf({"a", "b", "c"});
    list.setObject(0, "first");
    // move takes a out of place 0 and inserts it at 2; its object goes with it.
    list.move(0, 2);
    EXPECT_EQ(list.toStringList(), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(list.object(2), QVariant("first"));
    list.removeAt(0);
    EXPECT_EQ(list.toStringList(), (QStringList{"c", "a"}));
}

}  // namespace
