// The editor's list tools without a window: the follow-up of each tool code, the e-mail column check and the
// verification, which keeps the account's SMTP server name whatever the verification window does to it.

#include "core/editor/editor_tools.h"

#include "core/settings/accounts.h"
#include "core/settings/ini_info.h"
#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One row of the follow-up table. The five bools are the expected retitleList,
// listEditorWriteBack, markModified and postRecordCount values, then emailColumnFirst. Because
// emailColumnFirst defaults to false, only a row that spells out an eighth value expects it set.
struct FollowUpCase {
    const char* name;
    ToolCode code;
    bool changed;
    bool retitle;
    bool writeBack;
    bool markModified;
    bool postCount;
    bool emailColumnFirst = false;
};

// GoogleTest finds this overload by argument-dependent lookup. A failing parameterised case then
// prints as its name instead of as raw bytes.
void PrintTo(const FollowUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolFollowUpTest : public ::testing::TestWithParam<FollowUpCase> {};

TEST_P(ToolFollowUpTest, ByCodeAndReport)
{
    const FollowUpCase& c = GetParam();
    // The follow-up depends on two things: the tool code and whether the tool reported a change.
    const ToolFollowUp followUp = FollowUpOfTool(c.code, c.changed);
    EXPECT_EQ(followUp.retitleList, c.retitle);
    EXPECT_EQ(followUp.listEditorWriteBack, c.writeBack);
    EXPECT_EQ(followUp.markModified, c.markModified);
    EXPECT_EQ(followUp.postRecordCount, c.postCount);
    EXPECT_EQ(followUp.emailColumnFirst, c.emailColumnFirst);
}

// The rows pin down these rules. Both imports retitle the list only when something changed, and
// only the address book import changed row also expects the e-mail column first. The list editor
// and the verification always post the record count, even when nothing changed. The filter marks
// the list modified even with changed false. The last lambda names each case after its name field,
// so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Codes, ToolFollowUpTest,
    ::testing::Values(
        FollowUpCase{"address_book_import_changed", ToolImportAddressBook, true, true, false, false, false, true},
        FollowUpCase{"address_book_import_nothing", ToolImportAddressBook, false, false, false, false, false},
        FollowUpCase{"wizard_changed", ToolImportWizard, true, true, false, false, false},
        FollowUpCase{"wizard_nothing", ToolImportWizard, false, false, false, false, false},
        FollowUpCase{"list_editor_saved", ToolEditList, true, false, true, false, true},
        FollowUpCase{"list_editor_cancelled_still_counts", ToolEditList, false, false, false, false, true},
        FollowUpCase{"filter_always_modifies", ToolFilterList, false, false, false, true, true},
        FollowUpCase{"verify_deleted_rows", ToolVerifyList, true, false, false, true, true},
        FollowUpCase{"verify_nothing", ToolVerifyList, false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorTools, EmailColumnMustBeAColumnOfTheList)
{
    // A column counts as defined when 0 <= column < column count. With 3 columns, 2 is the last
    // one that passes; -1 and 3 fail.
    EXPECT_TRUE(EmailColumnDefined(0, 1));
    EXPECT_TRUE(EmailColumnDefined(2, 3));
    EXPECT_FALSE(EmailColumnDefined(-1, 3));
    EXPECT_FALSE(EmailColumnDefined(3, 3));
}

class VerificationTest : public ::testing::Test {
protected:
    // Two accounts with different servers let a test tell index 0 from index 1. ProjectIniInfo is
    // saved here because the tests overwrite NConnect.
    void SetUp() override
    {
        for (const char* server : {"smtp.one.test", "smtp.two.test"}) {
            auto account = std::make_unique<tAccountObj>();
            account->SMTPServer = QString::fromLatin1(server);
            Accounts.Add(std::move(account));
        }
        saved = ProjectIniInfo;
    }
    // The stub tool function is removed here as well. Otherwise a later test could call a lambda
    // that still refers to a finished test's locals, such as seenCell.
    void TearDown() override
    {
        Accounts.Clear();
        ProjectIniInfo = saved;
        setToolFunction(ToolVerifyList, nullptr);
    }
    TIniInfo saved;
};

TEST_F(VerificationTest, CleansTheColumnRunsTheToolAndRestoresTheServerName)
{
    // NConnect 1 selects the second account, the one whose server the stub overwrites.
    ProjectIniInfo.NConnect = 1;
    StringGrid grid(2, 2);
    // Row 1, column 1 holds a display name with an address in angle brackets. The tool must see
    // only the bare address.
    grid.setCell(1, 1, "\"Ann\" <ann@example.com>");
    QString seenCell;
    // The stub reads the cell at the request's email column, then overwrites account 1's server.
    // This shows that RunVerification puts the name back after the tool returns.
    setToolFunction(ToolVerifyList, [&](ToolRequest& request) {
        seenCell = request.listGrid->cell(request.emailColumn, 1);
        Accounts.Items(1)->SMTPServer = "changed.by.the.verification";
        return true;
    });
    ToolRequest request;
    request.listGrid = &grid;
    request.emailColumn = 1;
    EXPECT_TRUE(RunVerification(request));
    EXPECT_EQ(seenCell, "ann@example.com");
    // The server reads "smtp.two.test" again although the stub left "changed.by.the.verification".
    EXPECT_EQ(Accounts.Items(1)->SMTPServer, "smtp.two.test");
}

TEST_F(VerificationTest, AnAccountIndexOutOfRangeBecomesTheFirstAccount)
{
    // Index 7 is past the two accounts, so RunVerification writes 0 back to NConnect and works on
    // the first account. The stub's false is passed through as the result, and the server name is
    // still restored although the tool failed.
    ProjectIniInfo.NConnect = 7;
    setToolFunction(ToolVerifyList, [](ToolRequest&) {
        Accounts.Items(0)->SMTPServer = "changed";
        return false;
    });
    // An empty grid with emailColumn left at its default. This case is only about the account
    // choice.
    StringGrid grid;
    ToolRequest request;
    request.listGrid = &grid;
    EXPECT_FALSE(RunVerification(request));
    EXPECT_EQ(ProjectIniInfo.NConnect, 0);
    EXPECT_EQ(Accounts.Items(0)->SMTPServer, "smtp.one.test");
}

}  // namespace
