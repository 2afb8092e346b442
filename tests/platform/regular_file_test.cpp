// Readers never wait on, nor swallow, a file that is not a regular one: a named pipe without a writer, a device
// with the zero device's numbers, a socket and a link to a pipe are each refused at once with the writer's
// wording, by the open for reading, the whole-file read, the text read and the ini reader (which then keeps the
// file as it is). Each read runs in a bounded child, so a read that hangs or eats memory fails the test instead
// of stopping it. Regular files and links to them still read, within a format's bound.

#include "platform/ini_file.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

#include "tests/support/bounded_child.h"
#include "tests/support/special_files.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

using namespace sorvanta::test;

const std::string kRefused = "finished\nrefused: not a regular file (a device, a named pipe or a socket)";

QByteArray outcome(const std::optional<QByteArray>& bytes, const QString& error)
{
    return bytes ? "read " + QByteArray::number(bytes->size()) + " bytes" : "refused: " + error.toUtf8();
}

class SpecialFileReadTest : public ::testing::TestWithParam<SpecialFile> {
protected:
    void SetUp() override
    {
        const QString refusal = makeSpecialFile(m_path, GetParam());
        if (!refusal.isEmpty())
            GTEST_SKIP() << refusal.toStdString();
    }
    const QString m_path = testHome() + "special.txt";
};

TEST_P(SpecialFileReadTest, WholeFileReadIsRefusedAtOnce)
{
    const ChildRun run = runInBoundedChild([&] {
        QString error;
        const std::optional<QByteArray> bytes = readWholeFile(m_path, &error);
        return outcome(bytes, error);
    });
    EXPECT_EQ(run.summary().toStdString(), kRefused);
}

TEST_P(SpecialFileReadTest, OpenIsRefusedAtOnce)
{
    const ChildRun run = runInBoundedChild([&] {
        QFile file(m_path);
        QString error;
        return openRegularFile(file, &error) ? "read " + QByteArray::number(file.readAll().size()) + " bytes"
                                             : "refused: " + error.toUtf8();
    });
    EXPECT_EQ(run.summary().toStdString(), kRefused);
}

TEST_P(SpecialFileReadTest, TextReadIsRefusedAtOnce)
{
    const ChildRun run = runInBoundedChild([&] {
        QString error;
        const std::optional<QString> text = readTextFile(m_path, &error);
        return outcome(text ? std::optional(text->toUtf8()) : std::nullopt, error);
    });
    EXPECT_EQ(run.summary().toStdString(), kRefused);
}

// An ini file that names a pipe reads as empty, and its rewrite is refused: the pipe stays a pipe.
TEST_P(SpecialFileReadTest, IniFileReadsNothingAndIsNotRewritten)
{
    const ChildRun run = runInBoundedChild([&] {
        IniFile ini(m_path);
        const QByteArray report = "value=" + ini.readString("Common", "Subject", "none").toUtf8();
        ini.writeString("Common", "Subject", "new");
        QString error;
        const bool updated = ini.updateFile(&error);
        return report + "\nupdated=" + QByteArray::number(updated) + "\n" + error.toUtf8();
    });
    EXPECT_EQ(run.summary().toStdString(),
              "finished\nvalue=none\nupdated=0\nnot a regular file (a device, a named pipe or a socket)");
    EXPECT_FALSE(QFileInfo(m_path).isFile());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileReadTest, ::testing::ValuesIn(kSpecialFiles), specialFileCaseName);

// A regular file, and a link to one, still read whole; a bound refuses a file beyond it; a folder and a missing
// file give the system's reason.
TEST(RegularFileReadTest, RegularFilesReadWithinTheirBound)
{
    const QString path = writeTestFile("list.txt", "a@x.org;Ann\r\n");
    ASSERT_TRUE(QFile::link(path, testHome() + "link.txt"));
    QDir().mkpath(testHome() + "folder");
    const struct {
        QString path;
        qint64 bound;
        QByteArray expected;
    } cases[] = {
        {path, std::numeric_limits<qint64>::max(), "read 13 bytes"},
        {testHome() + "link.txt", 13, "read 13 bytes"},
        {path, 12, "refused: larger than 12 bytes"},
        {testHome() + "folder", 100, "refused: Is a directory"},
        {testHome() + "absent.txt", 100, "refused: No such file or directory"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(outcome(readWholeFile(c.path, &error, c.bound), error), c.expected) << c.path.toStdString();
    }
}

}  // namespace
