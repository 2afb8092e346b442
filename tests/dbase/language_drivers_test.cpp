// Language ids and driver names both ways, text translation through the code-page service, and the
// collation registry.

#include "dbase/collation.h"
#include "dbase/language_drivers.h"
#include "dbase/text_translation.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

// Ids 0x65 and 0x26 both give page 866, and isFoxProId tells them apart: 0x65 counts as FoxPro
// while 0x57 does not. An id of 0, or one above a byte such as 0x300, gives code page 0.
TEST(LanguageDriverTest, IdsGiveCodePages)
{
    EXPECT_EQ(languagedriver::codePageOfId(0x57), 1252);
    EXPECT_EQ(languagedriver::codePageOfId(0x65), 866);
    EXPECT_EQ(languagedriver::codePageOfId(0x26), 866);
    EXPECT_EQ(languagedriver::codePageOfId(0xC9), 1251);
    EXPECT_EQ(languagedriver::codePageOfId(0x7D), 1255);
    EXPECT_EQ(languagedriver::codePageOfId(0x00), 0);
    EXPECT_EQ(languagedriver::codePageOfId(0x300), 0);
    EXPECT_TRUE(languagedriver::isFoxProId(0x03));
    EXPECT_TRUE(languagedriver::isFoxProId(0x65));
    EXPECT_FALSE(languagedriver::isFoxProId(0x57));
}

// One row of the name table: name labels the generated test, driverName is the text looked up, and
// codePage and languageId are the expected results, both 0 for a name that is not known.
struct NameCase {
    const char* name;
    QByteArray driverName;
    int codePage;
    int languageId;
};

// Lets gtest print a case by its label alone rather than dumping the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DriverNameTest, NameGivesCodePageAndId)
{
    EXPECT_EQ(languagedriver::codePageOfDriverName(GetParam().driverName), GetParam().codePage);
    EXPECT_EQ(languagedriver::languageIdOfDriverName(GetParam().driverName), GetParam().languageId);
}

// A lower-case name such as db866ru0 still resolves, and the FoxPro names carry their own ids
// (0x5E, 0x61) apart from the dBase ones. The lambda turns each label into the test name, so
// labels must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Names, DriverNameTest, ::testing::Values(
    NameCase{"windows_us", "DBWINUS0", 1252, 0x57},
    NameCase{"western_europe", "DBWINWE0", 1252, 0x58},
    NameCase{"oem_german", "DB437DE0", 437, 0x0F},
    NameCase{"lower_case_russian", "db866ru0", 866, 0x26},
    NameCase{"hebrew", "dbHebrew", 1255, 0x7D},
    NameCase{"foxpro_german", "FOXDE437", 437, 0x5E},
    NameCase{"foxpro_windows", "FOXDEWIN", 1252, 0x61},
    NameCase{"unknown", "XYZ", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// driverNameFor takes a code page, a locale id and a FoxPro flag: page 1252 with locale 0x0407
// gives FOXDEWIN only when the flag is set. The loop checks that each written name, turned into an
// id and then a page, gives the same page as looking the name up directly.
TEST(LanguageDriverTest, DriverNamesFromCodePageAndLocale)
{
    EXPECT_EQ(languagedriver::driverNameFor(1252, 0x0409, false), "DBWINUS0");
    EXPECT_EQ(languagedriver::driverNameFor(437, 0x0407, false), "DB437DE0");
    EXPECT_EQ(languagedriver::driverNameFor(1252, 0x0407, true), "FOXDEWIN");
    EXPECT_EQ(languagedriver::driverNameFor(868, 0x0402, false), "BGDB868");
    // Names written are names read back.
    for (const QByteArray name : {QByteArray("DBWINUS0"), QByteArray("DB437DE0"), QByteArray("FOXDEWIN")})
        EXPECT_EQ(languagedriver::codePageOfDriverName(name),
                  languagedriver::codePageOfId(languagedriver::languageIdOfDriverName(name))) << name.constData();
}

TEST(LanguageDriverTest, LanguageIdForCodePagePrefersDbaseUnlessAsked)
{
    // For page 866 with locale 0x0419 the dBase id 0x26 comes back unless the FoxPro flag asks for
    // 0x65.
    EXPECT_EQ(languagedriver::languageIdFor(866, 0x0419, false), 0x26);
    EXPECT_EQ(languagedriver::languageIdFor(866, 0x0419, true), 0x65);
    // No id for that page and locale: searched again with any page.
    EXPECT_NE(languagedriver::languageIdFor(1251, 0x0407, false), 0);
}

TEST(TextTranslationTest, WholeTextIsConvertedWhateverItsLength)
{
    // The sentence is repeated until the text holds at least 5000 characters, so the conversion
    // must cover a long input whole.
    const QString cyrillic = QString::fromUtf8("Съешь же ещё этих мягких булок. ");
    QString text;
    while (text.size() < 5000)
        text += cyrillic;
    const QByteArray cp866 = codepage::fromUnicode(text, 866);
    const QByteArray cp1251 = translation::translate(cp866, 866, 1251);
    // Both pages use one byte per character, so the translated size equals the character count;
    // decoding must give back the text, and translating into the same page must leave the bytes
    // unchanged.
    EXPECT_EQ(cp1251.size(), text.size());
    EXPECT_EQ(translation::decode(cp1251, 1251), text);
    EXPECT_EQ(translation::translate(cp866, 866, 866), cp866);
}

TEST(TextTranslationTest, ModesFromTheTablePage)
{
    // A table page equal to the second page needs no translation; page 437 against 65001 and 437
    // takes the simple mode and 1251 the advanced one.
    EXPECT_EQ(translation::modeFor(1252, 1252, 437), TTranslationMode::tmNoneNeeded);
    EXPECT_EQ(translation::modeFor(437, 65001, 437), TTranslationMode::tmSimple);
    EXPECT_EQ(translation::modeFor(1251, 65001, 437), TTranslationMode::tmAdvanced);
    // 10000 and 895 are pages that the code-page service does not convert: not installed.
    EXPECT_EQ(translation::modeFor(10000, 65001, 437), TTranslationMode::tmNoneAvailable);
    EXPECT_EQ(translation::modeFor(895, 65001, 437), TTranslationMode::tmNoneAvailable);
    // Page 0 is never reported as installed.
    EXPECT_FALSE(translation::isInstalled(0));
}

TEST(CollationTest, RegistryHoldsTheDriverNamesAndComparesBytes)
{
    // Entries are looked up by index from 0 to 255: 200 has an entry with an empty name, while 256
    // and -1 give an empty result that tests false.
    EXPECT_EQ(collation::collationOf(87)->name, "DBWINUS0");
    EXPECT_EQ(collation::collationOf(133)->name, "dbHebrew");
    EXPECT_EQ(collation::collationOf(155)->name, "FOXCZWIN");
    EXPECT_TRUE(collation::collationOf(200)->name.isEmpty());
    EXPECT_FALSE(collation::collationOf(256));
    EXPECT_FALSE(collation::collationOf(-1));
    // Dereferenced without a check because index 87 was shown to resolve above.
    const collation::Collation any = *collation::collationOf(87);
    // Bytes are compared as unsigned values: a prefix sorts first, byte 0xE9 sorts above 'z'
    // (0x7A), and two empty strings are equal.
    EXPECT_EQ(collation::compare(any, "ab", "abc"), collation::Order::Less);
    EXPECT_EQ(collation::compare(any, "abc", "abc"), collation::Order::Equal);
    EXPECT_EQ(collation::compare(any, "\xE9", "z"), collation::Order::Greater);
    EXPECT_EQ(collation::compare(any, "", ""), collation::Order::Equal);
}

}  // namespace
