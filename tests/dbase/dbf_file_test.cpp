// Table file: family from the version byte, the header checks against the file, damaged files, the record
// count against the file size, the dBase VII properties block, and that opening never writes.

#include "dbase/dbf.h"
#include "dbase/dbf_error.h"
#include "dbase/dbf_file.h"
#include "dbase/dbf_header.h"
#include "dbase/production_index.h"
#include "tests/dbase/dbf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace dbftest;
using sorvanta::test::readFileBytes;
using sorvanta::test::writeTestFile;

namespace {

// A record here is 1 + 10 + 8 = 19 bytes: the record size counts one byte beyond the field widths,
// as the 300-byte FoxPro field giving a 301-byte record further down shows.
const QList<FieldSpec> NameAndAmount = {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}};

// The two records, with the header's version and language bytes set as given, are returned as a
// builder, so callers can still add records or change the header before taking the bytes.
TableBuilder twoRecords(quint8 version, quint8 language = 0)
{
    TableBuilder table(version, NameAndAmount);
    table.language(language).record({"Ann", "   12.50"}).record({"Bob", "    3.00"});
    return table;
}

// The error text of opening bytes as a table, or "" when it opens.
QString openError(const QByteArray& bytes)
{
    // Every call writes the same name, so each case's bytes replace the previous case's file.
    const QString path = writeTestFile("t.dbf", bytes);
    TDbfFile file;
    try {
        file.Open(path, TPagedFileMode::pfReadOnly);
    } catch (const EDbfError& error) {
        // Only EDbfError is caught, so any other exception escapes and fails the test instead of
        // counting as a message.
        return error.message();
    }
    // The empty text is the only sign that the open succeeded, which is why no expected message
    // below is empty.
    return {};
}

// A family of nullopt means familyOf must reject the pair and a whole file with that version byte
// must fail to open.
struct VersionCase {
    const char* name;
    quint8 version;
    quint8 language;
    std::optional<TableFamily> family;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class VersionByteTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionByteTest, GivesFamilyOrError)
{
    const VersionCase& c = GetParam();
    // The language byte takes part in the decision: 0x03 gives dBase III with language 0 but dBase
    // IV with 0x57, as the first two cases show.
    EXPECT_EQ(dbfheader::familyOf(c.version, c.language), c.family);
    // Through a whole file as well (dBase VII has its own layout, covered by its own tests).
    if ((c.version & 7) == 4)
        return;
    // The early return above skips the dBase VII cases, 0x04 and 0x8C alike, since 0x8C & 7 is
    // also 4; every other version is built into a two-record table and opened.
    const QString error = openError(twoRecords(c.version, c.language).bytes());
    // The message is streamed only to explain a failed expectation; the open must fail exactly
    // when no family is expected.
    EXPECT_EQ(error.isEmpty(), c.family.has_value()) << error.toStdString();
    if (!c.family) {
        EXPECT_EQ(error, "Invalid DBF file.");
    }
}

// The lambda turns each case's name into the test's name, so a failure reports, for example,
// "seven_low_bits" rather than an index.
INSTANTIATE_TEST_SUITE_P(Families, VersionByteTest, ::testing::Values(
    VersionCase{"iii", 0x03, 0, TableFamily::DbaseIII},
    VersionCase{"iv_by_language", 0x03, 0x57, TableFamily::DbaseIV},
    VersionCase{"iii_memo", 0x83, 0, TableFamily::DbaseIII},
    VersionCase{"iv_memo", 0x8B, 0x57, TableFamily::DbaseIV},
    VersionCase{"iii_fb", 0xFB, 0, TableFamily::DbaseIII},
    VersionCase{"vii", 0x04, 0, TableFamily::DbaseVII},
    VersionCase{"vii_memo", 0x8C, 0, TableFamily::DbaseVII},
    VersionCase{"foxbase", 0x02, 0, TableFamily::FoxPro},
    VersionCase{"foxpro_memo", 0xF5, 0x03, TableFamily::FoxPro},
    VersionCase{"visual_foxpro", 0x30, 0x03, TableFamily::FoxPro},
    VersionCase{"visual_foxpro_autoinc", 0x31, 0x03, TableFamily::FoxPro},
    VersionCase{"one", 0x01, 0, std::nullopt},
    VersionCase{"zero", 0x00, 0, std::nullopt},
    VersionCase{"seven_low_bits", 0x07, 0, std::nullopt},
    VersionCase{"six", 0x06, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    // Bytes are stored whole and built once, when the suite is instantiated.
    QByteArray bytes;
    const char* error;
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedTableTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTableTest, FailsWithClearText)
{
    // The message is compared in full, so wording changes in the error texts break these cases.
    EXPECT_EQ(openError(GetParam().bytes), QString::fromLatin1(GetParam().error));
}

// The bytes come by value, so each case changes only its own copy; offsets 8 and 10 are, going by
// the case names, the header size and the record size.
QByteArray withU16(QByteArray bytes, int at, quint16 value)
{
    putU16(bytes, at, value);
    return bytes;
}

// 5,000 one-byte descriptors without a terminator, behind a header that claims its largest size.
QByteArray fiveThousandDescriptors()
{
    // Fields are named F0 to F4999, each one byte wide, so their names stay short and unique.
    QList<FieldSpec> fields;
    for (int i = 0; i < 5000; ++i)
        fields.append({"F" + QByteArray::number(i), 'C', 1});
    // Only the header is taken: a 32-byte prefix plus 5,000 descriptors of 32 bytes is 160,032
    // bytes, far beyond the 65,535 that the header-size field written next can claim.
    QByteArray bytes = TableBuilder(0x03, fields).header();
    putU16(bytes, 8, 0xFFFF);
    // A record size of 11 also disagrees with the 5,000 bytes the fields would need.
    putU16(bytes, 10, 11);
    bytes.replace(bytes.size() - 1, 1, QByteArray(1, 'C'));   // no terminator either
    // 1,000 bytes of spaces stand in as record data after the header.
    return bytes + QByteArray(1000, ' ');
}

QByteArray descriptorWith(int at, char value)
{
    // Offset 32 is the first descriptor, so at 0 reaches its name's first byte and at 11 its type
    // letter, as the empty_name and unknown_letter cases use.
    QByteArray bytes = twoRecords(0x03).bytes();
    bytes[32 + at] = value;
    return bytes;
}

// short_prefix is one byte under the 32-byte prefix; cut_header ends at 70 bytes, inside the
// second descriptor of a 97-byte header; field_past_record claims 12 bytes where the fields need
// 19; no_fields sets the record size to 1 so that the only fault left is the field count.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedTableTest, ::testing::Values(
    DamageCase{"empty_file", QByteArray(), "Invalid DBF file."},
    DamageCase{"short_prefix", twoRecords(0x03).bytes().left(31), "Invalid DBF file."},
    DamageCase{"cut_header", twoRecords(0x03).bytes().left(70), "Invalid DBF file."},
    DamageCase{"record_size_zero", withU16(twoRecords(0x03).bytes(), 10, 0), "Invalid DBF file."},
    DamageCase{"header_size_zero", withU16(twoRecords(0x03).bytes(), 8, 0), "Invalid DBF file."},
    DamageCase{"header_past_file", withU16(twoRecords(0x03).bytes(), 8, 60000), "Invalid DBF file."},
    DamageCase{"field_past_record", withU16(twoRecords(0x03).bytes(), 10, 12), "Invalid DBF file."},
    DamageCase{"five_thousand_descriptors", fiveThousandDescriptors(), "Invalid DBF file."},
    DamageCase{"empty_name", descriptorWith(0, '\0'), "Invalid DBF file."},
    DamageCase{"unknown_letter", descriptorWith(11, 'X'), "Invalid DBF file."},
    DamageCase{"no_fields", withU16(TableBuilder(0x03, {}).bytes(), 10, 1),
               "Invalid field count: 0 (must be between 1 and 4095)."},
    DamageCase{"null_bits_past_flags",
               TableBuilder(0x30, {{"A", 'C', 1, 0, 2}, {"B", 'C', 1, 0, 2}, {"_NULLFLAGS", '0', 0}}).bytes(),
               "Invalid DBF file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbfFileTest, MissingFileGivesNotFoundText)
{
    TDbfFile file;
    // The name is never written, so the open must fail before any header is read; the message
    // quotes the full path.
    const QString path = sorvanta::test::testHome() + "none.dbf";
    try {
        file.Open(path, TPagedFileMode::pfReadOnly);
        // FAIL ends the test at once, so reaching this line means the open returned normally.
        FAIL() << "opened a missing file";
    } catch (const EDbfError& error) {
        EXPECT_EQ(error.message(), QString("Open: file not found: \"%1\".").arg(path));
    }
}

TEST(DbfFileTest, RecordCountFollowsTheFileSizeBothWays)
{
    // A stored count below the real count (1), equal to it (2) and far above it (4,000,000,000)
    // must all give the two records the file's size holds.
    for (const quint32 stored : {quint32(1), quint32(2), quint32(4000000000u)}) {
        const QString path = writeTestFile("t.dbf", twoRecords(0x03).storedCount(stored).bytes());
        TDbfFile file;
        file.Open(path, TPagedFileMode::pfReadOnly);
        EXPECT_EQ(file.RecordCount(), 2) << stored;
        // The raw header value stays readable, unchanged, beside the derived count.
        EXPECT_EQ(file.headerRecordCount(), stored);
    }
}

TEST(DbfFileTest, SharedModeSeesRecordsAddedByAnotherProgram)
{
    TableBuilder table = twoRecords(0x03);
    const QString path = writeTestFile("t.dbf", table.bytes());
    TDbfFile file;
    // pfReadWriteOpen is the shared mode: the count is read again from the file's current size, so
    // a later rewrite shows up without reopening.
    file.Open(path, TPagedFileMode::pfReadWriteOpen);
    EXPECT_EQ(file.RecordCount(), 2);
    // Adding to the same builder keeps the first two records, so the rewritten file differs only
    // by the third.
    table.record({"Cy", "1"});
    sorvanta::test::writeFileBytes(path, table.bytes());
    EXPECT_EQ(file.RecordCount(), 3);
}

TEST(DbfFileTest, EarlyTerminatorEndsTheDescriptors)
{
    QByteArray bytes = twoRecords(0x03).bytes();
    // Offset 64 is the start of the second descriptor, since descriptors start at 32 and are 32
    // bytes each.
    bytes[32 + 32] = 0x0D;   // the second descriptor's place
    const QString path = writeTestFile("t.dbf", bytes);
    TDbfFile file;
    file.Open(path, TPagedFileMode::pfReadOnly);
    // The open succeeds with the header's record size unchanged, but only the descriptor before
    // the terminator is kept.
    ASSERT_EQ(file.fieldDefs().count(), 1);
    EXPECT_EQ(file.fieldDefs()[0].FieldName, "NAME");
}

TEST(DbfFileTest, FoxProCharacterFieldTakesTheHighByteOfItsLength)
{
    // 300 does not fit in one length byte: 300 = 256 + 44, so the width is read from two bytes for
    // this version.
    const QString path = writeTestFile("t.dbf", TableBuilder(0x30, {{"LONG", 'C', 300}}).record({"x"}).bytes());
    TDbfFile file;
    file.Open(path, TPagedFileMode::pfReadOnly);
    EXPECT_EQ(file.fieldDefs()[0].Size, 300);
    // 300 bytes of field plus the one byte every record adds.
    EXPECT_EQ(file.recordSize(), 301);
}

// dBase VII: 48-byte descriptors, the driver name, and a properties block with a required flag, a default
// and a property for a field that does not exist.
TEST(DbfFileTest, DbaseSevenHeaderWithPropertiesBlock)
{
    // 4 + 3 × 15 + 3 = 52 bytes: a 4-byte head, three 15-byte entries ending at 49, then 3 bytes
    // where the default's text goes.
    QByteArray block(4 + 3 * 15 + 3, '\0');
    putU16(block, 0, 3);
    putU16(block, 2, 4);
    // Each entry starts at 4 + index × 15; its field number is at +2, its type at +4, its value's
    // offset at +11 and its width at +13.
    const auto property = [&](int index, int field, int type, int valueAt, int width) {
        const int at = 4 + index * 15;
        putU16(block, at + 2, quint16(field));
        block[at + 4] = char(type);
        putU16(block, at + 11, quint16(valueAt));
        putU16(block, at + 13, quint16(width));
    };
    // Type 1 on field 1 is expected to make the first field Required.
    property(0, 1, 1, 0, 0);
    // Type 4 on field 2 points at the 3 bytes at offset 49, which become the default "abc".
    property(1, 2, 4, 49, 3);
    // Field 9 does not exist in a two-field table; the open must still succeed with this entry
    // skipped.
    property(2, 9, 4, 49, 3);
    block.replace(49, 3, "abc");
    block += QByteArray(20, '\0');
    const TableBuilder table = TableBuilder(0x04, {{"FIRST_LONG_NAME", 'C', 5}, {"CODE", 'C', 3}})
                                   .driverName("DBWINUS0").properties(block).record({"x", "y"});
    const QString path = writeTestFile("t.dbf", table.bytes());
    TDbfFile file;
    file.Open(path, TPagedFileMode::pfReadOnly);
    EXPECT_EQ(file.family(), TableFamily::DbaseVII);
    EXPECT_EQ(file.tableCodePage(), 1252);
    EXPECT_EQ(file.languageId(), 0x57);
    ASSERT_EQ(file.fieldDefs().count(), 2);
    EXPECT_EQ(file.fieldDefs()[0].FieldName, "FIRST_LONG_NAME");
    EXPECT_TRUE(file.fieldDefs()[0].Required);
    EXPECT_TRUE(file.fieldDefs()[1].HasDefault);
    EXPECT_EQ(file.fieldDefs()[1].DefaultValue, "abc");
    EXPECT_FALSE(file.fieldDefs()[1].Required);
}

TEST(DbfFileTest, PropertiesPointingOutsideTheBlockAreIgnored)
{
    // The one entry points 65,000 bytes into a 40-byte block with a width of 65,000, so the test
    // checks that such an entry gives no default and does not stop the open.
    QByteArray block(40, '\0');
    putU16(block, 0, 60000);   // far more properties than the block holds
    putU16(block, 2, 4);
    putU16(block, 4 + 2, 1);
    block[4 + 4] = 4;
    putU16(block, 4 + 11, 65000);
    putU16(block, 4 + 13, 65000);
    const QString path = writeTestFile("t.dbf", TableBuilder(0x04, {{"A", 'C', 2}}).properties(block).record({"x"}).bytes());
    TDbfFile file;
    file.Open(path, TPagedFileMode::pfReadOnly);
    EXPECT_FALSE(file.fieldDefs()[0].HasDefault);
}

class RecordingIndexOpener : public ProductionIndexOpener {
public:
    // The opener records the path it is handed and reports success without opening anything.
    bool openProductionIndex(TDbfFile&, const QString& indexPath) override
    {
        opened = indexPath;
        return true;
    }
    QString opened;
};

TEST(DbfFileTest, ProductionIndexIsFoundWithoutCaseAndHandedToTheOpener)
{
    // The table's name is upper case and the index written below is lower case, so finding it
    // depends on a lookup that ignores case.
    const QString path = writeTestFile("T.DBF", twoRecords(0x03, 0x57).indexFlag(1).bytes());
    TDbfFile withoutOpener;
    // This first open runs before t.mdx exists and with no opener set, so it must report that it
    // opened without the index.
    withoutOpener.Open(path, TPagedFileMode::pfReadOnly);
    EXPECT_TRUE(withoutOpener.productionIndexPath().isEmpty());
    EXPECT_TRUE(withoutOpener.openedWithoutProductionIndex());

    // writeTestFile returns the written path, which the opener must receive exactly.
    const QString index = writeTestFile("t.mdx", "index");
    RecordingIndexOpener opener;
    TDbfFile file;
    file.setProductionIndexOpener(&opener);
    file.Open(path, TPagedFileMode::pfReadOnly);
    EXPECT_EQ(opener.opened, index);
    EXPECT_FALSE(file.openedWithoutProductionIndex());
}

// Every mode, every record and field read, a count that disagrees, a production-index flag without an index,
// memo bits that disagree with the fields: the file keeps every byte and its time.
TEST(DbfFileTest, OpeningAndReadingNeverWrites)
{
    // Version 0x8B has memo bits though neither field is a memo, the index flag has no .mdx beside
    // it, the stored count says 7 for two records, and the second record is built with its extra
    // flag set.
    QByteArray bytes = TableBuilder(0x8B, NameAndAmount).language(0x57).indexFlag(1).storedCount(7)
                           .record({"Ann", "1"}).record({"Bob", "2"}, true).bytes();
    const QString path = writeTestFile("t.dbf", bytes);
    // The file is made read-only for everyone, so the test also covers opening a table the process
    // cannot write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The time is taken before any open, to show that opening and reading do not touch it either.
    const QDateTime modified = QFileInfo(path).lastModified();
    // All four combinations of read-only and exclusive are opened in turn, each with deleted
    // records shown.
    for (const bool readOnly : {false, true}) {
        for (const bool exclusive : {false, true}) {
            TDbf dbf;
            dbf.setTableName(path);
            dbf.setReadOnly(readOnly);
            dbf.setExclusive(exclusive);
            dbf.setShowDeleted(true);
            dbf.Open();
            // Every field of every record is read as a string.
            for (; !dbf.Eof(); dbf.Next())
                for (int i = 0; i < dbf.FieldCount(); ++i)
                    dbf.Fields(i).AsString();
            dbf.Close();
        }
    }
    // Both the bytes and the modification time must match what was there before the first open.
    EXPECT_EQ(readFileBytes(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

}  // namespace
