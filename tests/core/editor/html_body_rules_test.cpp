// When the HTML body counts as modified and how it is saved, with a fake page: only a ready page is ever
// written, a failed write or a silent page keeps it dirty, and only a successful save cleans it.

#include "core/editor/html_body_rules.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using sorvanta::test::readFileBytes;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// The fake page's state is in public fields. An empty source stands for a page that gives no
// answer, and saves counts markSaved calls, so a page cleaned by a save can be told from one that
// was never dirty.
class FakePage : public HtmlBodyDocument {
public:
    bool ready = true;
    bool isDirty = false;
    std::optional<QString> source = QStringLiteral("<html><body>hi</body></html>");
    int saves = 0;

    bool documentReady() const override { return ready; }
    bool dirty() override { return isDirty; }
    std::optional<QString> htmlSource() override { return source; }
    void markSaved() override { isDirty = false; ++saves; }
};

// Each case gives the page's readiness and dirtiness, whether the ".htm" exists, and the expected
// HtmlBodyModified result.
struct ModifiedCase {
    const char* name;
    bool ready, dirty, fileExists, modified;
};

void PrintTo(const ModifiedCase& c, std::ostream* os)
{
    *os << c.name;
}

class HtmlModifiedTest : public ::testing::TestWithParam<ModifiedCase> {};

TEST_P(HtmlModifiedTest, ReadyPageWithChangesOrWithoutItsFile)
{
    FakePage page;
    page.ready = GetParam().ready;
    page.isDirty = GetParam().dirty;
    // The existence of the file is passed in by the caller; the page itself only reports ready and
    // dirty.
    EXPECT_EQ(HtmlBodyModified(page, GetParam().fileExists), GetParam().modified);
}

// A ready page counts as modified when it is dirty or when its file does not exist yet. A page
// that is not ready never counts, even when it is dirty and has no file.
INSTANTIATE_TEST_SUITE_P(Rules, HtmlModifiedTest, ::testing::Values(
    ModifiedCase{"clean_with_file", true, false, true, false},
    ModifiedCase{"dirty", true, true, true, true},
    ModifiedCase{"no_file_yet", true, false, false, true},
    ModifiedCase{"not_loaded_and_dirty", false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlSaveTest, SavedSourceIsWrittenWithCrLfAndCleansThePage)
{
    FakePage page;
    page.isDirty = true;
    // The source has LF line ends only. The file is expected with CRLF on every line, including a
    // CRLF appended after the final "</html>".
    page.source = "<html>\n<body>hi</body>\n</html>";
    EXPECT_EQ(SaveHtmlBody(page, testHome() + "a.htm"), HtmlSaveResult::Saved);
    EXPECT_EQ(readFileBytes(testHome() + "a.htm"), "<html>\r\n<body>hi</body>\r\n</html>\r\n");
    EXPECT_FALSE(page.isDirty);
}

TEST(HtmlSaveTest, UnloadedPageNeverOverwritesTheFile)
{
    // The existing file holds the user's text. Since the page is not ready, SaveHtmlBody must
    // return NotLoaded without opening it for writing.
    writeFileBytes(testHome() + "a.htm", "the user's body");
    FakePage page;
    page.ready = false;
    page.isDirty = true;
    EXPECT_EQ(SaveHtmlBody(page, testHome() + "a.htm"), HtmlSaveResult::NotLoaded);
    EXPECT_EQ(readFileBytes(testHome() + "a.htm"), "the user's body");
}

TEST(HtmlSaveTest, SilentPageOrFailedWriteKeepsItDirty)
{
    writeFileBytes(testHome() + "a.htm", "old");
    FakePage silent;
    silent.isDirty = true;
    // With the source reset, htmlSource answers nothing. The save then fails with an error text,
    // leaves the page dirty and leaves "old" in the file.
    silent.source.reset();
    QString error;
    EXPECT_EQ(SaveHtmlBody(silent, testHome() + "a.htm", &error), HtmlSaveResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(silent.isDirty);
    EXPECT_EQ(readFileBytes(testHome() + "a.htm"), "old");

    // A folder at the target path makes the write itself fail even though the page does answer.
    // The page stays dirty and markSaved is never called, so saves stays 0.
    ASSERT_TRUE(QDir().mkpath(testHome() + "folder.htm"));
    FakePage page;
    page.isDirty = true;
    EXPECT_EQ(SaveHtmlBody(page, testHome() + "folder.htm", &error), HtmlSaveResult::Failed);
    EXPECT_TRUE(page.isDirty);
    EXPECT_EQ(page.saves, 0);
}

}  // namespace
