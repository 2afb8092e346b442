// The shared line stores of the record files: what a load keeps, that reading never changes a file, the one
// write (a missing file made empty), and which cursors share a store.

#include "lists/address_book/address_book_file.h"
#include "lists/address_book/book_list_file.h"
#include "lists/address_book/line_store.h"
#include "tests/lists/address_book/address_book_fixture.h"
#include "tests/support/killed_save.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using namespace sorvanta::test;

// Returns the test path for name after creating the folder, including any missing parents.
QString folder(const QString& name)
{
    const QString path = testHome() + name;
    QDir().mkpath(path);
    return path;
}

TEST(LowFile, LoadDropsLinesWithoutIdAndKeepsTheFile)
{
    const QString dir = folder("book");
    // Only the lines with ids 3, "  9 " and 5 are kept: a word, 0, a negative number, text after
    // the number, a line with no caret and an empty line are all dropped; CR, LF and CRLF each end
    // a line, and the last line has none.
    const QByteArray bytes = "3^Ann^ann\r\nword^Bad^bad\n0^Zero^zero\rno caret\r\n\r\n  9 ^Nine^nine\n-4^Neg^neg\n"
                             "99 bottles^x^x\r\n5^Five^five";
    writeFileBytes(QDir(dir).filePath("ListAB.lab"), bytes);
    {
        TListABFile list(dir);
        ASSERT_TRUE(list.Store->Loaded);
        EXPECT_EQ(list.Count(), 3);
        // MaxId is the largest kept id, 9, not the id of the last line.
        EXPECT_EQ(list.MaxId(), 9);
        QStringList names;
        for (list.First(); !list.Eof(); list.Next())
            names << list.DisplayName();
        EXPECT_EQ(names, QStringList({"Ann", "Nine", "Five"}));
    }
    // Once the cursor is gone no store stays open, and the file's bytes are unchanged by the load.
    EXPECT_TRUE(OpenLowFiles().empty());
    EXPECT_EQ(readFileBytes(QDir(dir).filePath("ListAB.lab")), bytes);
}

// An address book's folder is swept when the book is opened, as a list's is.
TEST(LowFile, OpeningRemovesAStaleTemporaryBesideIt)
{
    const QString dir = folder("swept");
    writeFileBytes(QDir(dir).filePath("ListAB.lab"), "3^Ann^ann\r\n");
    // The helper leaves a temporary beside the list and returns its path, or an empty string if it
    // could not make one.
    const QString left = leaveStaleTemporary(QDir(dir).filePath("ListAB.lab"));
    ASSERT_FALSE(left.isEmpty());
    {
        TListABFile list(dir);
        ASSERT_TRUE(list.Store->Loaded);
        EXPECT_EQ(list.Count(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(left));
}

TEST(LowFile, MissingFileIsCreatedEmptyWithItsFolders)
{
    // None of the three nested folders exists yet.
    const QString dir = testHome() + "a/b/c";
    {
        TListABFile list(dir);
        EXPECT_TRUE(list.Store->Loaded);
        EXPECT_TRUE(list.Eof());
    }
    const QFileInfo made(dir + "/ListAB.lab");
    EXPECT_TRUE(made.isFile());
    // The created list has zero bytes.
    EXPECT_EQ(made.size(), 0);
}

TEST(LowFile, ListIsFoundWithoutRegardToCase)
{
    const QString dir = folder("cased");
    // The list exists only in lower case; opening it must not create a file with the standard
    // spelling.
    writeLines(dir, "listab.LAB", {bookListLine(4, "Friends", "friends")});
    TListABFile list(dir);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir + "/ListAB.lab"));
}

TEST(LowFile, TwoCursorsShareOneStore)
{
    const QString dir = folder("shared");
    writeLines(dir, "ListAB.lab", {bookListLine(1, "One", "one"), bookListLine(2, "Two", "two")});
    // The first cursor lives on the heap so it can be released partway through the test.
    auto first = std::make_unique<TListABFile>(dir);
    {
        TListABFile second(dir);
        // Cursors on the same folder share one store, and RefCount counts them.
        EXPECT_EQ(second.Store, first->Store);
        EXPECT_EQ(first->Store->RefCount, 2);
        EXPECT_TRUE(second.Locate(2));
        EXPECT_EQ(first->Id, 1);   // each cursor keeps its own place
    }
    // Closing the second cursor drops the count to 1; releasing the first removes the store from
    // OpenLowFiles.
    EXPECT_EQ(first->Store->RefCount, 1);
    first.reset();
    EXPECT_TRUE(OpenLowFiles().empty());
}

TEST(LowFile, UnreadableStoreNeverHidesAGoodOne)
{
    const QString bad = folder("bad");
    QDir().mkpath(bad + "/ListAB.lab");   // a folder where the file should be: it exists and cannot be read
    const QString good = folder("good");
    writeLines(good, "ListAB.lab", {bookListLine(1, "Good", "good")});
    // The store is not loaded and records a loadError, and the cursor over it is empty.
    TListABFile unreadable(bad);
    EXPECT_FALSE(unreadable.Store->Loaded);
    EXPECT_FALSE(unreadable.Store->loadError.isEmpty());
    EXPECT_TRUE(unreadable.Eof());
    TListABFile readable(good);
    // The failed store is not reused for another folder, so the good list still loads.
    EXPECT_NE(readable.Store, unreadable.Store);
    EXPECT_EQ(readable.DisplayName(), QStringLiteral("Good"));
}

TEST(LowFile, UnloadedStoreIsFreedOnRelease)
{
    const QString bad = folder("bad");
    QDir().mkpath(bad + "/ListAB.lab");
    {
        // Two cursors on the same unreadable folder still share one store, and it stays listed as
        // open.
        TListABFile a(bad);
        TListABFile b(bad);
        EXPECT_EQ(a.Store, b.Store);
        EXPECT_EQ(OpenLowFiles().size(), 1u);
    }
    // The store is freed on the last release even though it never loaded.
    EXPECT_TRUE(OpenLowFiles().empty());
}

TEST(LowFile, TwoFoldersAtOnceEachSeeTheirOwnList)
{
    const QString one = folder("one");
    const QString two = folder("two");
    writeLines(one, "ListAB.lab", {bookListLine(1, "First folder", "a")});
    writeLines(two, "ListAB.lab", {bookListLine(1, "Second folder", "b")});
    TListABFile a(one);
    TListABFile b(two);
    // Each folder gets its own store even though the file names match.
    EXPECT_NE(a.Store, b.Store);
    EXPECT_EQ(a.DisplayName(), QStringLiteral("First folder"));
    EXPECT_EQ(b.DisplayName(), QStringLiteral("Second folder"));
}

TEST(LowFile, BooksOfOneFileWithOtherOwnersDoNotShare)
{
    const QString dir = folder("owners");
    writeLines(dir, "Default.abk", {contactLine(1)});
    // Ids 0 and 77 both fall back to the same file name, yet they get separate stores, so the file
    // name alone does not decide sharing.
    TABookFile none(dir, 0);
    TABookFile unknown(dir, 77);   // not in the list: "Default" too
    EXPECT_EQ(none.Store->FileName, unknown.Store->FileName);
    EXPECT_NE(none.Store, unknown.Store);
    EXPECT_EQ(none.Count(), 1);
    EXPECT_EQ(unknown.Count(), 1);
}

TEST(LowFile, DecodesLegacyAndUtf16Lines)
{
    const QString dir = folder("codes");
    // The first line holds a lone Latin-1 byte that is not valid UTF-8, and the second holds valid
    // UTF-8; the expectations show each line decoded in its own way.
    writeFileBytes(dir + "/ListAB.lab", "1^Caf\xe9^cafe\r\n2^Na\xc3\xafve^naive\r\n");
    {
        TListABFile list(dir);
        EXPECT_EQ(list.DisplayName(), QString::fromUtf8("Caf\xc3\xa9"));
        list.Next();
        EXPECT_EQ(list.DisplayName(), QString::fromUtf8("Na\xc3\xafve"));
    }
    const QString wide = folder("wide");
    const QString text = QStringLiteral("1^\u00c5sa^asa\r\n");
    // The FF FE byte-order mark is followed by the text's UTF-16 code units in host order, which
    // match the mark on a little-endian machine.
    QByteArray bytes("\xff\xfe");
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFileBytes(wide + "/ListAB.lab", bytes);
    TListABFile list(wide);
    EXPECT_EQ(list.DisplayName(), QStringLiteral("\u00c5sa"));
}

}  // namespace
