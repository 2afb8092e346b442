// Code pages: the locale's ANSI and OEM pages, the iconv names, conversions both ways with substitution.

#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

// One conversion case: the page number, the bytes as that page stores them and the UTF-8 text they
// must decode to and encode from. The name also becomes the test's suffix through the lambda at
// the end of the instantiation.
struct PageCase {
    const char* name;
    int codePage;
    QByteArray bytes;
    const char* utf8;
};

// Lets gtest show a failing case by its name instead of dumping the byte array.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodePageConversionTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(CodePageConversionTest, ConvertsBothWays)
{
    // Both directions are checked, so a table that decodes right but encodes to other bytes still
    // fails.
    const PageCase& c = GetParam();
    // Asserted first, so an unknown page stops the case before two misleading conversion failures
    // are reported.
    ASSERT_TRUE(codepage::isSupported(c.codePage));
    EXPECT_EQ(codepage::toUnicode(c.bytes, c.codePage), QString::fromUtf8(c.utf8));
    EXPECT_EQ(codepage::fromUnicode(QString::fromUtf8(c.utf8), c.codePage), c.bytes);
}

// Three of these pages hold the same three letters under different bytes, so a page number mapped
// to the wrong table shows here. The lambda turns each name into the test name, so names must be
// unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageConversionTest,
    ::testing::Values(PageCase{"windows_1252", 1252, "caf\xE9 \x80", "café €"},
                      PageCase{"windows_1251", 1251, "\xCF\xF0\xE8", "При"},
                      PageCase{"oem_437", 437, "\x82\xC9", "é╔"},
                      PageCase{"oem_866", 866, "\x8F\xE0\xA8", "При"},
                      PageCase{"oem_850", 850, "\x90", "É"},
                      PageCase{"koi8_r", 20866, "\xF0\xD2\xC9", "При"},
                      PageCase{"latin_2", 28592, "\xB1", "ą"},
                      PageCase{"utf8", 65001, "\xE2\x82\xAC", "€"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePageTest, UnconvertibleCharactersAreSubstituted)
{
    // Without a mark argument, each character the page lacks becomes '?'.
    EXPECT_EQ(codepage::fromUnicode(QString::fromUtf8("aПb€"), 437), "a?b?");
    // The emoji takes two UTF-16 units but is one character, so it gets a single '_'.
    EXPECT_EQ(codepage::fromUnicode(QString::fromUtf8("x😀y"), 1252, '_'), "x_y");   // one mark per character
    EXPECT_EQ(codepage::toUnicode("a\x81z", 1251), QString::fromUtf8("aЃz"));
    // A byte the page leaves unassigned decodes to U+FFFD, not to a guess.
    EXPECT_EQ(codepage::toUnicode("a\x98z", 1251), QString::fromUtf8("a\uFFFDz"));    // unassigned in 1251
    // In 1252 these five bytes have no letter, yet they come back as the control characters of the
    // same number rather than U+FFFD.
    EXPECT_EQ(codepage::toUnicode("\x81\x8D\x8F\x90\x9D", 1252), QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D"));
}

// iconvName gives an empty string for an unknown page. codePageFromName accepts a bare number, a
// "cp" or "Windows-" prefix in any case, ISO names and "utf8". The empty string and unknown names
// give 0.
TEST(CodePageTest, NamesAndNumbers)
{
    EXPECT_EQ(codepage::iconvName(1252), "CP1252");
    EXPECT_EQ(codepage::iconvName(65001), "UTF-8");
    EXPECT_TRUE(codepage::iconvName(12345).isEmpty());
    EXPECT_FALSE(codepage::isSupported(12345));
    EXPECT_EQ(codepage::codePageFromName("1251"), 1251);
    EXPECT_EQ(codepage::codePageFromName("cp866"), 866);
    EXPECT_EQ(codepage::codePageFromName("Windows-1250"), 1250);
    EXPECT_EQ(codepage::codePageFromName("iso-8859-5"), 28595);
    EXPECT_EQ(codepage::codePageFromName("utf8"), 65001);
    EXPECT_EQ(codepage::codePageFromName(""), 0);
    EXPECT_EQ(codepage::codePageFromName("klingon"), 0);
}

TEST(CodePageTest, LocaleCodesetsAndLanguagesMapToPages)
{
    // An ISO part or cp number the table lacks, plain ASCII and the empty codeset all fall back to
    // 1252.
    const std::pair<const char*, int> codesets[] = {{"UTF-8", 65001}, {"utf8", 65001}, {"ISO-8859-1", 28591},
                                                    {"ISO-8859-15", 28605}, {"ISO-8859-12", 1252},
                                                    {"KOI8-R", 20866}, {"CP1251", 1251}, {"CP1259", 1252},
                                                    {"ANSI_X3.4-1968", 1252}, {"", 1252}};
    for (const auto& [codeset, page] : codesets)
        EXPECT_EQ(codepage::codePageOfCodeset(codeset), page) << codeset;
    // The OEM page follows the language only: 866, 850 or 852 for the listed ones, and 437 for any
    // other, the empty language included.
    const std::pair<const char*, int> languages[] = {{"ru", 866}, {"uk", 866}, {"be", 866}, {"de", 850},
                                                     {"fr", 850}, {"pl", 852}, {"cs", 852}, {"en", 437},
                                                     {"ja", 437}, {"", 437}};
    for (const auto& [language, page] : languages)
        EXPECT_EQ(codepage::oemCodePageOfLanguage(language), page) << language;
}

// The test process runs in a UTF-8 locale without a language (C.UTF-8) or in one the table knows.
TEST(CodePageTest, LocalePagesAreStableAndKnown)
{
    const int ansi = codepage::ansiCodePage();
    EXPECT_TRUE(codepage::isSupported(ansi)) << ansi;
    // A second call must give the same page as the first.
    EXPECT_EQ(codepage::ansiCodePage(), ansi);
    EXPECT_TRUE(codepage::isSupported(codepage::oemCodePage()));
    // Exact values are checked only when LANG is a C.* locale that LC_ALL does not override. In
    // that case no language is known, so the UTF-8 and 437 fallbacks apply.
    if (qgetenv("LANG").startsWith("C.") && qEnvironmentVariableIsEmpty("LC_ALL")) {
        EXPECT_EQ(ansi, 65001);
        EXPECT_EQ(codepage::oemCodePage(), 437);
    }
}

}  // namespace
