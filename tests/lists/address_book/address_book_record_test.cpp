// A contact line read into TAbook, and its fields by name.

#include "lists/address_book/address_book_record.h"
#include "lists/address_book/record_locale.h"
#include "tests/lists/address_book/address_book_fixture.h"

#include <gtest/gtest.h>

namespace {

using sorvanta::test::contactLine;

// Day-first slash dates with "." as the decimal separator; the dates these tests expect are
// written in this form.
const RecordLocale kLocale{QStringLiteral("dd/MM/yyyy"), u'.'};

TEST(AddressBookRecord, EscapedCaretAndClearedFields)
{
    ScopedRecordLocale locale(kLocale);
    TAbook record;
    // Stale values are set before the parse, so the checks below show that parsing clears every
    // field the line leaves empty instead of keeping the old value.
    record.Strings[5] = QStringLiteral("stale");
    record.BLOCKED = true;
    // The "#5E" in the last field reads back as a caret, so a caret can sit inside a value of a
    // caret-separated line.
    AbookParseLine(record, QStringLiteral("12^0^0^0^^^^^^^^^^^^^^Ann#5EB"));
    EXPECT_EQ(record.Id, 12);
    EXPECT_EQ(record.Strings[0], QStringLiteral("Ann^B"));
    EXPECT_EQ(AbookGetField(record, QStringLiteral("LN")), QStringLiteral("Ann^B"));
    // Every string after the first must be empty, and a failure names the field through
    // AbookStringNames.
    for (int i = 1; i < AbookStringCount; ++i)
        EXPECT_TRUE(record.Strings[i].isEmpty()) << AbookStringNames[i];
    // An empty date field reads as 0, and an empty flag field as false.
    EXPECT_EQ(record.BIRTHDAY, 0.0);
    EXPECT_FALSE(record.BLOCKED);
}

TEST(AddressBookRecord, FieldsByName)
{
    ScopedRecordLocale locale(kLocale);
    TAbook record;
    // The fixture builds the line from the id, a map of string fields by name and a map of date
    // fields by name.
    const QByteArray line = contactLine(7, {{"HOMEEMAIL", "ann@example.com"}, {"VATID", "V1"}},
                                        {{"BIRTHDAY", "5/3/1980"}});
    AbookParseLine(record, QString::fromUtf8(line));
    // The flag is set after the parse, so the check sees how a flag held in memory is rendered as
    // "T".
    record.STOPED = true;
    // Field names match regardless of case: "homeEmail" finds HOMEEMAIL.
    EXPECT_EQ(AbookGetField(record, QStringLiteral("homeEmail")), QStringLiteral("ann@example.com"));
    EXPECT_EQ(AbookGetField(record, QStringLiteral("VATID")), QStringLiteral("V1"));
    // "5/3/1980" is read leniently and written back in the locale format, with a two-digit day and
    // month.
    EXPECT_EQ(AbookGetField(record, QStringLiteral("birthday")), QStringLiteral("05/03/1980"));
    // A date that was never given comes back as an empty string, not as a formatted zero.
    EXPECT_EQ(AbookGetField(record, QStringLiteral("DATEADDED")), QString());
    EXPECT_EQ(AbookGetField(record, QStringLiteral("STOPED")), QStringLiteral("T"));
    EXPECT_EQ(AbookGetField(record, QStringLiteral("BLOCKED")), QStringLiteral("F"));
    // Each of these names, including the empty one, yields an empty string.
    for (const char* none : {"PAYMENT", "NUMLICENSE", "ID", "VATSHIPPING", "SEEKBD", "NOSUCHNAME", ""})
        EXPECT_EQ(AbookGetField(record, QLatin1String(none)), QString()) << none;
}

TEST(AddressBookRecord, CatalogueRowMatchesFieldsByName)
{
    ScopedRecordLocale locale(kLocale);
    TAbook record;
    QMap<QString, QString> strings;
    // Each string field holds its own name in lower case, so every column's value shows which
    // field it came from.
    for (const char* name : AbookStringNames)
        strings.insert(QLatin1String(name), QString::fromLatin1(name).toLower());
    AbookParseLine(record, QString::fromUtf8(contactLine(3, strings, {{"LASTUPDATE", "01/01/2001"}})));
    const QStringList row = abookCatalogueRow(record);
    // The row has AbookColumnCount entries, and each must equal AbookGetField for the column name
    // in the same position.
    ASSERT_EQ(row.size(), AbookColumnCount);
    for (int i = 0; i < AbookColumnCount; ++i)
        EXPECT_EQ(row.at(i), AbookGetField(record, QLatin1String(AbookColumnNames[i]))) << AbookColumnNames[i];
    // Column 0 holds HOMEEMAIL and column 8 the LASTUPDATE date, formatted as given.
    EXPECT_EQ(row.at(0), QStringLiteral("homeemail"));
    EXPECT_EQ(row.at(8), QStringLiteral("01/01/2001"));
}

TEST(AddressBookRecord, ShortAndLongLines)
{
    TAbook record;
    // Only three fields: Id 5, Integers[0] 1, Integers[1] 2; Integers[2] has no field and reads 0.
    AbookParseLine(record, QStringLiteral("5^1^2"));
    EXPECT_EQ(record.Id, 5);
    EXPECT_EQ(record.Integers[1], 2);
    EXPECT_EQ(record.Integers[2], 0);
    QString tooLong = QString::fromUtf8(contactLine(9, {{"VATID", "last"}}));
    // Fields after the last string are ignored, so the last string keeps "last".
    tooLong += QStringLiteral("^extra^more");
    AbookParseLine(record, tooLong);
    EXPECT_EQ(record.Strings[AbookStringCount - 1], QStringLiteral("last"));
    // A non-numeric id reads as 0 and a malformed number such as "1.5.6" as 0.0, while a
    // 200000-character trailing field is taken without failing.
    AbookParseLine(record, QStringLiteral("x^y^z^1.5.6^") + QString(200000, u'a'));
    EXPECT_EQ(record.Id, 0);
    EXPECT_EQ(record.Amounts[0], 0.0);
}

}  // namespace
