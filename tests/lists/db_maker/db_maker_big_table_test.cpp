// DB Maker's table and delimited modes over an HTML table and delimited files larger than the 16 MB a row is
// held in: every row arrives, UTF-16 files alike, and a line longer than that is cut and counted, never
// handed out as if whole nor run on into the next row.

#include "lists/db_maker/db_maker_engine.h"
#include "tests/lists/list_grids.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

QStringList person(int number)
{
    const QString digits = QString::number(number).rightJustified(7, QLatin1Char('0'));
    return {"name" + digits, "user" + digits + "@example.org"};
}

QString folderWith(const QString& name, const QByteArray& bytes)
{
    const QString folder = testHome() + name;
    QDir().mkpath(folder);
    writeFileBytes(folder + "/" + name, bytes);
    return folder;
}

struct ModeRun {
    QList<QStringList> rows;
    DbMakerRunResult result;
};

ModeRun runMode(const QString& folder, bool table)
{
    DbMakerSettings settings;
    settings.folder = folder;
    settings.searchTable = true;
    settings.tableMode = table;
    settings.delimitedMode = !table;
    ModeRun run;
    DbMakerCallbacks callbacks;
    callbacks.row = [&](const DbMakerRow& row) { run.rows << row.values; };
    run.result = runDbMaker(settings, callbacks);
    return run;
}

constexpr int People = 320000;   // about 18 MB of table, 23 MB of UTF-16 lines

QList<QStringList> people()
{
    QList<QStringList> rows;
    for (int number = 0; number < People; ++number)
        rows << person(number);
    return rows;
}

TEST(DbMakerBigTable, EveryRowOfATableLargerThanTheHoldLimitArrives)
{
    QByteArray page = "<html><body><table border=1>\r\n";
    for (const QStringList& row : people())
        page += "<tr><td>" + row[0].toLatin1() + "</td><td>" + row[1].toLatin1() + "</td></tr>\r\n";
    page += "</table><table><tr><td>not this one</td></tr></table></body></html>\r\n";
    ASSERT_GT(page.size(), 16 << 20);
    const ModeRun run = runMode(folderWith("table.htm", page), true);
    EXPECT_EQ(run.rows.size(), People);
    EXPECT_EQ(run.rows.value(run.rows.size() - 1), person(People - 1));
    EXPECT_TRUE(run.rows == people());
    EXPECT_EQ(run.result.rowsCut, 0);
}

TEST(DbMakerBigTable, EveryLineOfAUtf16FileLargerThanTheHoldLimitArrives)
{
    QString text;
    for (const QStringList& row : people())
        text += row.join(';') + "\r\n";
    const QByteArray bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                                                  text.size() * 2);
    ASSERT_GT(bytes.size(), 16 << 20);
    const ModeRun run = runMode(folderWith("people.txt", bytes), false);
    EXPECT_EQ(run.rows.size(), People);
    EXPECT_EQ(run.rows.value(run.rows.size() - 1), person(People - 1));
    EXPECT_TRUE(run.rows == people());
    EXPECT_EQ(run.result.rowsCut, 0);
}

// A line of 17 MB between two short ones: its values that end within 16 MB come, the one cut there does not,
// and the next line is a row of its own.
TEST(DbMakerBigTable, ALineLongerThanTheHoldLimitIsCutAndCounted)
{
    const QByteArray bytes = "first;line\r\nAnn;a@x.org;" + QByteArray(17 << 20, 'x') + ";tail\r\nlast;line\r\n";
    const ModeRun run = runMode(folderWith("long.txt", bytes), false);
    EXPECT_EQ(run.rows, (QList<QStringList>{{"first", "line"}, {"Ann", "a@x.org"}, {"last", "line"}}));
    EXPECT_EQ(run.result.rowsCut, 1);
}

}  // namespace
