// Tables whose language byte is 0, as LibreOffice, R, GDAL and libxbase64 write them (here written by Perl's
// XBase module): the page a ".cpg" file beside them names, UTF-8 found in the text, the default page 866
// otherwise; the memo layout taken from the version byte. Cross-read with python3-dbfread.

#include "dbase/code_page_file.h"
#include "dbase/utf8_probe.h"
#include "tests/dbase/fixture_scripts.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace dbftest;
using sorvanta::test::testHome;
using sorvanta::test::writeTestFile;

namespace {

struct NameCase {
    const char* text;
    // A code page of 0 means the name is not recognised.
    int codePage;
};

TEST(CodePageFile, NamesAsGisAndSpreadsheetProgramsWriteThem)
{
    // The cases cover a byte order mark, trailing line ends, surrounding spaces, any letter case,
    // and ANSI, OEM, CP, ISO, Latin and LDID spellings; unknown numbers and names give 0.
    const NameCase cases[] = {
        {"UTF-8", 65001}, {"utf-8\r\n", 65001}, {"UTF8", 65001}, {"\xEF\xBB\xBFUTF-8", 65001}, {"65001", 65001},
        {"1252", 1252}, {"ANSI 1251", 1251}, {"ansi 1252\n", 1252}, {"CP1252", 1252}, {"cp866", 866},
        {"windows-1250", 1250}, {"OEM 850", 850}, {"ISO-8859-1", 28591}, {"iso8859-2", 28592},
        {"88591", 28591}, {"8859-5", 28595}, {"885915", 28605}, {"ISO 8859-15", 28605}, {"LDID/87", 1252},
        {"LDID/38", 866}, {"KOI8-R", 20866}, {"Big5", 950}, {"  GB2312  ", 936},
        {"latin1", 28591}, {"L1", 28591}, {"iso8859-1", 28591}, {"ISO_8859-1", 28591}, {"Latin-9", 28605},
        {"latin2", 28592}, {"l5", 28599}, {"LATIN10", 28606}, {"latin", 0}, {"l11", 0},
        {"", 0}, {"\n", 0}, {"unicode", 0}, {"ANSI 9999", 0}, {"8859-99", 0}, {"LDID/0", 0}, {"LDID/x", 0},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(codepagefile::codePageOfName(c.text), c.codePage) << c.text;
}

struct FormCase {
    const char* name;
    QByteArray bytes;
    Utf8Form form;
};

TEST(Utf8Probe, ValidUtf8BeyondAsciiOnly)
{
    // Ascii means no complete sequence beyond ASCII was found; a sequence cut by the end of the
    // text is tolerated after a valid one, but a lone cut lead byte is no evidence; overlong
    // forms, surrogates, values past U+10FFFF and stray continuation bytes are Invalid.
    const FormCase cases[] = {
        {"ascii", "Plain text     ", Utf8Form::Ascii},
        {"german", "J\xC3\xBCrgen M\xC3\xBCller", Utf8Form::Utf8},
        {"japanese_and_emoji", "\xE5\xB1\xB1\xE7\x94\xB0 \xF0\x9F\x98\x80", Utf8Form::Utf8},
        {"cut_by_the_field_end", "M\xC3\xBCller \xE6\x9D", Utf8Form::Utf8},
        {"only_a_cut_lead_is_no_evidence", "caf\xE9", Utf8Form::Ascii},
        {"cp1252", "M\xFCller K\xF6ln", Utf8Form::Invalid},
        {"cp866", "\x88\xA2\xA0\xAD", Utf8Form::Invalid},
        {"cp1251", "\xC8\xE2\xE0\xED", Utf8Form::Invalid},
        {"overlong", "\xC0\xAF", Utf8Form::Invalid},
        {"surrogate", "\xED\xA0\x80", Utf8Form::Invalid},
        {"past_u10ffff", "\xF4\x90\x80\x80", Utf8Form::Invalid},
        {"lone_continuation", "a\x80z", Utf8Form::Invalid},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(utf8FormOf(c.bytes), c.form) << c.name;
}

class XBaseTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixtures are written by a Perl script, so without Perl, or without the module it
        // needs, every test here is skipped rather than failed.
        if (!QFile::exists("/usr/bin/perl"))
            GTEST_SKIP() << "no /usr/bin/perl";
        // The script writes its fixture tables into the test home directory passed as its
        // argument.
        const auto [code, output] = runScript("/usr/bin/perl", "make_xbase_fixtures.pl", {testHome()});
        if (code == NotInstalled)
            GTEST_SKIP() << "libdbd-xbase-perl is not installed";
        ASSERT_EQ(code, 0);
    }
    // Fixture and copy names are all relative to the test home.
    static QString table(const QString& name) { return testHome() + name; }
    // A copy of a fixture table with a ".cpg" file of the given text beside it.
    static QString withCodePageFile(const QString& fixture, const QString& copy, const QByteArray& cpgName,
                                    const QByteArray& cpgText)
    {
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(table(copy));
        EXPECT_TRUE(QFile::copy(table(fixture), table(copy)));
        // The .cpg is named separately so its base name and letter case can differ from the
        // table's, as CYR2.DBF with cyr2.CPG does below.
        writeTestFile(cpgName, cpgText);
        return table(copy);
    }
};

// Each expected string is a row's two fields joined by '|', in record order.
const QStringList Utf8People{QString::fromUtf8("Jürgen Müller|Köln"), QString::fromUtf8("Paweł Łódź|Gdańsk"),
                             QString::fromUtf8("山田太郎|東京"), QString::fromUtf8("Ana 😀|Río"), "Plain|Ascii"};
const QStringList LatinPeople{QString::fromUtf8("Jürgen Müller|Köln"), QString::fromUtf8("Zoë O'Neil|São Paulo"),
                              QString::fromUtf8("Ana|Río")};
const QStringList Russian{QString::fromUtf8("Иван Петров|Москва")};

TEST_F(XBaseTablesTest, TextInUtf8IsFoundWithoutACodePageFile)
{
    // No .cpg exists beside these tables, so the page comes from the text: UTF-8 for one, the
    // default 866 for the other.
    EXPECT_EQ(readThroughDataSet(table("utf8.dbf")), Utf8People);
    EXPECT_EQ(readThroughDataSet(table("oem.dbf")), Russian + QStringList{"Plain|Ascii"});   // the default 866
}

TEST_F(XBaseTablesTest, CodePageFileNamesThePageInEverySpelling)
{
    int copy = 0;
    // The counter gives each spelling its own latinN.dbf and .cpg pair, so no earlier copy or .cpg
    // can answer for a later spelling.
    for (const QByteArray cpg : {"1252", "ANSI 1252", "cp1252", "Windows-1252", "ISO-8859-1", "88591", "latin1"}) {
        const QString name = QStringLiteral("latin%1").arg(++copy);
        EXPECT_EQ(readThroughDataSet(withCodePageFile("latin.dbf", name + ".dbf", name.toUtf8() + ".cpg", cpg)),
                  LatinPeople)
            << cpg.constData();
    }
    // An upper-case table name, a .cpg with a mixed-case extension and a CRLF line end must still
    // be found and read.
    EXPECT_EQ(readThroughDataSet(withCodePageFile("cyr.dbf", "CYR2.DBF", "cyr2.CPG", "ANSI 1251\r\n")), Russian);
    // The file beats the guess: UTF-8 text with a ".cpg" saying 1252 reads as 1252.
    const QStringList mojibake = readThroughDataSet(withCodePageFile("utf8.dbf", "u.dbf", "u.cpg", "1252"));
    // Each UTF-8 two-byte letter reads as two 1252 characters, so "ü" becomes "Ã¼".
    EXPECT_EQ(mojibake.value(0), QString::fromUtf8("JÃ¼rgen MÃ¼ller|KÃ¶ln"));
}

TEST_F(XBaseTablesTest, LanguageByteThatNamesAPageKeepsIt)
{
    // The .cpg says UTF-8, yet the rows still read as Russian, because this table's language byte
    // names a page and that page is kept.
    EXPECT_EQ(readThroughDataSet(withCodePageFile("named.dbf", "n.dbf", "n.cpg", "UTF-8")), Russian);
}

// Version 0x8B with language byte 0: dBase IV memos, read as other readers read them.
TEST_F(XBaseTablesTest, MemoLayoutComesFromTheVersionByte)
{
    // The second memo is 700 characters, long enough to need more than one memo block; the last
    // record's memo is empty.
    const QStringList memo4{"Anna|Hello", "Bob|" + QString(700, 'x'), QString::fromUtf8("Clara|Grüße aus Köln"),
                            "Dan|"};
    EXPECT_EQ(readThroughDataSet(table("memo4.dbf")), memo4);
    EXPECT_EQ(readThroughDataSet(table("memo3.dbf")), QStringList({"Anna|Hello", "Bob|" + QString(600, 'y')}));

    // The independent reader is skipped, not failed, when the Python library is missing.
    const auto [code, output] = runPython("read_with_dbfread.py", {table("memo4.dbf"), "utf-8"});
    if (code == NotInstalled)
        GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(code, 0);
    // dbfread takes the stated length as the data's, so it reads the 8 zero bytes of padding after each memo.
    QString independent = output;
    // The NUL characters that dbfread gives from the padding are dropped before the rows are
    // compared.
    independent.remove(QChar(0));
    EXPECT_EQ(independent.split('\n', Qt::SkipEmptyParts), memo4);
}

// Version 0x83 with a language byte: the dBase III ".dbt" ends at the last memo's end mark, unpadded.
TEST_F(XBaseTablesTest, UnpaddedDbaseThreeMemoFileGivesItsLastMemo)
{
    const QStringList memos{"Anna|Hello", "Bob|" + QString(600, 'y'), "Cleo|short"};
    EXPECT_EQ(readThroughDataSet(table("memo3cp.dbf")), memos);

    // This table's text is read as cp1252 by the independent reader.
    const auto [code, output] = runPython("read_with_dbfread.py", {table("memo3cp.dbf"), "cp1252"});
    if (code == NotInstalled)
        GTEST_SKIP() << "python3-dbfread is not installed";
    ASSERT_EQ(code, 0);
    // Here the rows must match as they are, since this memo file has no padding for dbfread to
    // read.
    EXPECT_EQ(output.split('\n', Qt::SkipEmptyParts), memos);
}

TEST_F(XBaseTablesTest, IndependentReaderAgreesOnText)
{
    // Each table is paired with the encoding dbfread should use; a skip inside the loop ends the
    // whole test, including any table not yet checked.
    for (const auto& [name, encoding] : {std::pair{"utf8.dbf", "utf-8"}, std::pair{"oem.dbf", "cp866"}}) {
        const auto [code, output] = runPython("read_with_dbfread.py", {table(name), encoding});
        if (code == NotInstalled)
            GTEST_SKIP() << "python3-dbfread is not installed";
        ASSERT_EQ(code, 0);
        // Both readers must give the same rows in the same order.
        EXPECT_EQ(readThroughDataSet(table(name)), output.split('\n', Qt::SkipEmptyParts)) << name;
    }
}

}  // namespace
