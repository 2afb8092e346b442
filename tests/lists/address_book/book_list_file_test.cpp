// BookFileName: which book file an id opens, and names that would lead out of the folder.

#include "lists/address_book/address_book_file.h"
#include "lists/address_book/book_list_file.h"
#include "tests/lists/address_book/address_book_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using namespace sorvanta::test;

// One parameter case: name labels the test instance, id is looked up in the book list, and
// expected is the file name BookFileName must return.
struct NameCase {
    const char* name;
    int id;
    const char* expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class BookFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BookFileNameTest, NamesTheBookFile)
{
    const QString dir = testHome() + "books";
    // Ids 2 to 7 list names with a parent reference, a slash, a backslash, nothing, "..", or a
    // control character.
    writeLines(dir, "ListAB.lab",
               {bookListLine(1, "Friends", "friends"), bookListLine(2, "Up", "../outside"),
                bookListLine(3, "Slash", "sub/inner"), bookListLine(4, "Back", "sub\\inner"),
                bookListLine(5, "Empty", ""), bookListLine(6, "Dots", ".."), "7^Control^a\x01" "b^^^^"});
    EXPECT_EQ(BookFileName(dir, GetParam().id), QLatin1String(GetParam().expected));
}

// Only id 1, with the plain name "friends", gets its own file; zero, negative and unknown ids, and
// every unusable name, give "Default".
INSTANTIATE_TEST_SUITE_P(Ids, BookFileNameTest,
                         ::testing::Values(NameCase{"zero", 0, "Default"}, NameCase{"negative", -2, "Default"},
                                           NameCase{"unknown", 42, "Default"}, NameCase{"found", 1, "friends"},
                                           NameCase{"parent", 2, "Default"}, NameCase{"slash", 3, "Default"},
                                           NameCase{"backslash", 4, "Default"}, NameCase{"empty", 5, "Default"},
                                           NameCase{"dots", 6, "Default"}, NameCase{"control", 7, "Default"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookFile, UnsafeNameNeverOpensOrCreatesOutside)
{
    const QString dir = testHome() + "inner";
    writeLines(dir, "ListAB.lab", {bookListLine(2, "Up", "../outside")});
    {
        // Book 2's name leads out of the folder, so the book opens Default.abk inside dir; the
        // inner scope closes it before the files are checked.
        TABookFile book(dir, 2);
        EXPECT_EQ(QFileInfo(book.Store->FileName).fileName(), QStringLiteral("Default.abk"));
    }
    // Nothing is made beside the folder, and the fallback file is created inside it.
    EXPECT_FALSE(QFileInfo::exists(testHome() + "outside.abk"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/Default.abk"));
}

TEST(BookFile, BookFileIsFoundWithoutRegardToCaseOrCreated)
{
    const QString dir = testHome() + "cased";
    writeLines(dir, "ListAB.lab", {bookListLine(1, "Friends", "Friends"), bookListLine(2, "New", "new")});
    // The file exists only in upper case, while the list spells it "Friends".
    writeLines(dir, "FRIENDS.ABK", {contactLine(1), contactLine(2)});
    {
        // FRIENDS.ABK is found despite the case, and its two lines are counted.
        TABookFile friends(dir, 1);
        EXPECT_EQ(friends.Count(), 2);
        // Book 2 has no file yet; opening it creates new.abk empty, so the cursor starts at Eof.
        TABookFile missing(dir, 2);
        EXPECT_TRUE(missing.Eof());
    }
    // The upper-case file was used, and no second file was made with the listed spelling.
    EXPECT_FALSE(QFileInfo::exists(dir + "/Friends.abk"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/new.abk"));
}

}  // namespace
