// The MIME-type registry: the file it creates, how it reads good and damaged files, and type look-ups.

#include "transport/mime/mime_types.h"

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using sorvanta::test::readFileBytes;
using sorvanta::test::sourcePath;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

namespace {

// The name is appended without a separator, so testHome() has to end with one for the file to land
// inside the test home.
QString mimeDefPath()
{
    return testHome() + "mime.def";
}

TEST(MimeManager, CreatesMissingFileWithBuiltInRows)
{
    // Constructing the manager on a path with no file writes the file with the built-in rows.
    TMimeManager manager(mimeDefPath());
    EXPECT_EQ(manager.count(), 25);
    const QByteArray written = readFileBytes(mimeDefPath());
    // 8325 bytes is 25 records of 333 bytes. The extension's length byte sits at offset 329 and is
    // followed by its three characters, and 329 + 1 + 3 = 333.
    EXPECT_EQ(written.size(), 8325);
    // This stored fixture is also the known good file that the next test extends.
    EXPECT_EQ(written, readFileBytes(sourcePath("transport/data/mime_def_fresh.bin")));
}

TEST(MimeManager, ReadsEveryRecordOfAGoodFile)
{
    // Field order is type, viewer flag, description, viewer program, extension.
    MimeTypeRecord custom{"application/x-custom", 1, "Custom", "/usr/bin/viewer", "cus"};
    QByteArray bytes = readFileBytes(sourcePath("transport/data/mime_def_fresh.bin"));
    bytes.append(TMimeManager::encodeRecord(custom));
    writeFileBytes(mimeDefPath(), bytes);

    TMimeManager manager(mimeDefPath());
    // Records are numbered from 1: the fixture's 25 and the appended one make record 26.
    ASSERT_EQ(manager.count(), 26);
    EXPECT_EQ(manager.record(26).viewer, "/usr/bin/viewer");
    // Look-ups ignore letter case, so "x.CUS" finds "cus" and "Application/X-Custom" finds the
    // custom type.
    EXPECT_EQ(manager.TypeForFile("x.CUS"), "application/x-custom");
    EXPECT_EQ(manager.ViewerFlag("Application/X-Custom"), 1);
}

TEST(MimeManager, DamagedFileKeepsItsWholeRecordsAndIsNotRewritten)
{
    MimeTypeRecord first{"text/x-first", 0, "First", "", "fst"};
    MimeTypeRecord second{"text/x-second", 0, "Second", "", "snd"};
    // Two whole records followed by seven stray bytes, fewer than a record.
    const QByteArray damaged = TMimeManager::encodeRecord(first) + TMimeManager::encodeRecord(second) + "partial";
    writeFileBytes(mimeDefPath(), damaged);

    TMimeManager manager(mimeDefPath());
    // Reading stops after the last whole record and drops the tail.
    ASSERT_EQ(manager.count(), 2);
    EXPECT_EQ(manager.record(2).mimeType, "text/x-second");
    // Only a missing file gets written. A damaged one stays byte for byte as it was.
    EXPECT_EQ(readFileBytes(mimeDefPath()), damaged);
}

TEST(MimeManager, FileWithoutAWholeRecordUsesBuiltInRowsInMemory)
{
    // Five bytes hold no whole record, so the built-in rows are used in memory and the file is not
    // touched.
    writeFileBytes(mimeDefPath(), "short");
    TMimeManager manager(mimeDefPath());
    EXPECT_EQ(manager.count(), 25);
    EXPECT_EQ(manager.TypeForFile("a.pdf"), "application/pdf");
    EXPECT_EQ(readFileBytes(mimeDefPath()), "short");
}

TEST(MimeManager, LengthByteLargerThanItsFieldIsClamped)
{
    // The two bytes overwritten below are the length prefixes of the first text field (type) and
    // the last one (extension).
    QByteArray record = TMimeManager::encodeRecord({"abc", 0, "d", "", "xyz"});
    record[0] = char(0xFF);                 // type field holds 40 characters
    record[329] = char(0xFF);               // extension field holds 3
    const MimeTypeRecord decoded = TMimeManager::decodeRecord(record);
    // A length of 255 is clamped to the field's 40 characters, so the decoded type starts with
    // "abc" and the rest is whatever fills the field.
    EXPECT_EQ(decoded.mimeType.size(), 40);
    EXPECT_TRUE(decoded.mimeType.startsWith("abc"));
    EXPECT_EQ(decoded.extension, "xyz");
}

TEST(MimeManager, LongTextsAreCutToTheirFields)
{
    // Encoding cuts texts instead of failing: 50 type characters keep 40, 40 description
    // characters keep 30, and "jpeg" keeps "jpe".
    const MimeTypeRecord decoded =
        TMimeManager::decodeRecord(TMimeManager::encodeRecord({QString(50, 't'), 0, QString(40, 'd'), "", "jpeg"}));
    EXPECT_EQ(decoded.mimeType, QString(40, 't'));
    EXPECT_EQ(decoded.description, QString(30, 'd'));
    EXPECT_EQ(decoded.extension, "jpe");
}

struct TypeCase {
    const char* name;
    const char* file;
    const char* type;
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypeForFileTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeForFileTest, GivesTheFirstMatchingType)
{
    // No file exists here, so each look-up runs against the 25 built-in rows that the constructor
    // writes.
    TMimeManager manager(mimeDefPath());
    EXPECT_EQ(manager.TypeForFile(GetParam().file), GetParam().type);
}

// Names with no extension, a trailing dot, a dot only in a folder name, or an extension with no
// match fall back to application/octet-stream.
INSTANTIATE_TEST_SUITE_P(
    Files, TypeForFileTest,
    ::testing::Values(TypeCase{"cut_and_case", "report.HTML", "text/html"},
                      TypeCase{"four_letters_match_nothing", "photo.jpeg", "application/octet-stream"},
                      TypeCase{"two_letters", "sound.au", "audio/basic"},
                      TypeCase{"no_extension", "README", "application/octet-stream"},
                      TypeCase{"trailing_dot", "name.", "application/octet-stream"},
                      TypeCase{"dot_in_folder", "/home/a.b/file", "application/octet-stream"},
                      TypeCase{"path", "/tmp/x/sheet.xlt", "application/vnd.ms-excel"},
                      TypeCase{"unknown", "archive.tgz", "application/octet-stream"},
                      TypeCase{"prefix_only", "image.ti", "application/octet-stream"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MimeManager, IndexAndViewerFlagOfTypes)
{
    // Record 1 of the built-in table is copied with its flag set, to show that its flag is still
    // read as 0.
    MimeTypeRecord flagged = TMimeManager::builtInRecords().first();
    flagged.flag = 1;
    QByteArray bytes = TMimeManager::encodeRecord(flagged);
    bytes.append(TMimeManager::encodeRecord({"image/gif", 1, "GIF", "", "gif"}));
    writeFileBytes(mimeDefPath(), bytes);

    TMimeManager manager(mimeDefPath());
    // IndexOfType numbers from 1, ignores case, and gives 0 for an unknown type.
    EXPECT_EQ(manager.IndexOfType("APPLICATION/OCTET-STREAM"), 1);
    EXPECT_EQ(manager.IndexOfType("text/none"), 0);
    EXPECT_EQ(manager.ViewerFlag("application/octet-stream"), 0);   // record 1 never has a viewer flag
    EXPECT_EQ(manager.ViewerFlag("image/gif"), 1);
    EXPECT_EQ(manager.ViewerFlag("text/none"), 0);
}

TEST(MimeManager, ViewFileFailsForUnknownTypeOrMissingProgram)
{
    TMimeManager manager(mimeDefPath());
    EXPECT_FALSE(manager.ViewFile(testHome() + "missing.txt", "text/none"));
    EXPECT_FALSE(manager.ViewFile(testHome() + "missing.txt", "text/plain"));   // no file, no program
    // A file that does not exist has no associated program, so an empty string comes back.
    EXPECT_EQ(TMimeManager::AssociatedProgram(testHome() + "missing.txt"), "");
}

TEST(MimeManager, ViewerGetsTheFileAsOneArgument)
{
    // The script writes the number of arguments it received and the first one to this file.
    const QString output = testHome() + "argument count";
    const QString viewer = testHome() + "viewer.sh";
    // The viewer writes beside the output and renames it, so the output appears whole or not at all.
    writeFileBytes(viewer, QStringLiteral("#!/bin/sh\necho $# \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                               .arg(output).toUtf8());
    // The owner's execute bit is what lets the viewer run as a program.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileBytes(mimeDefPath(), TMimeManager::encodeRecord({"text/plain", 0, "Text", viewer, "txt"}));

    TMimeManager manager(mimeDefPath());
    // The name holds blanks, a semicolon and a $(...) form. "$#" prints 1 only if the viewer gets
    // the whole name as one argument, with no splitting or substitution.
    const QString file = testHome() + "a file; with $(blanks).txt";
    // The viewer may still be running when ViewFile returns, so the output is polled for below.
    ASSERT_TRUE(manager.ViewFile(file, "text/plain"));
    QDeadlineTimer deadline(60000);                 // a bound for a loaded machine, not an expectation
    while (!QFile::exists(output) && !deadline.hasExpired())
        QThread::msleep(10);
    // echo puts a blank between the count and the name and ends with a newline.
    EXPECT_EQ(readFileBytes(output), "1 " + file.toUtf8() + "\n");
}

}  // namespace
