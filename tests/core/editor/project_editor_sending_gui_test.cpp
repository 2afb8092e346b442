// The project editor with the real sending window: Send opens it on the editor's list, and a list tool that
// changed the list makes the window build its result rows anew.

#include "core/settings/ini_info.h"
#include "core/frame/main_form.h"
#include "core/editor/project_editor.h"
#include "core/sending/sending_window.h"
#include "core/project/project_files.h"
#include "core/base/tool_commands.h"
#include "tests/core/modal_dialogs.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <memory>

namespace {

using sorvanta::test::MessageBoxRecorder;
using sorvanta::test::testHome;
using sorvanta::test::writeFileBytes;

// Opens a project whose list has three recipient lines in a real main window, so the project
// editor and the sending window it opens are genuine MDI children; boxes collects every message
// box so the tests can check none appeared.
class EditorSendingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can put back the global defaults that the next line overwrites; other
        // tests in the same binary read DefaultIniInfo too.
        savedDefaults = DefaultIniInfo;
        DefaultIniInfo = DefaultIniInfoValues();
        form = std::make_unique<TMainForm>();
        form->show();
        writeFileBytes(testHome() + "Mailing.eml", "[Common]\r\nColumn=1\r\n");
        // Three lines, each a name and an address separated by a semicolon, in the file named
        // after the project.
        writeFileBytes(testHome() + "Mailing.txt",
                       "Ann;ann@example.com\r\nBob;bob@example.com\r\nCy;cy@example.com\r\n");
        // A fatal failure here skips the test body, and TearDown still runs and resets the
        // globals.
        ASSERT_EQ(OpenProject(testHome() + "Mailing.eml", false), OpenProjectOutcome::Opened);
        // The editor pointer is the global that OpenProject filled in, not one made by this
        // fixture.
        editor = NewMod2MessageForm;
    }
    void TearDown() override
    {
        // The main window goes first, then the deferred deletes it queued are flushed, so no child
        // lingers into the next test.
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removes the filter hook that a test installed, so it cannot run in a later test.
        setToolFunction(ToolFilterList, nullptr);
        DefaultIniInfo = savedDefaults;
        ProjectIniInfo = TIniInfo();
    }

    // Scans the main window's MDI subwindows for the first whose widget is a sending window;
    // nullptr when there is none.
    T_PostSrv* sendingWindow() const
    {
        for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
            if (auto* window = qobject_cast<T_PostSrv*>(sub->widget()))
                return window;
        return nullptr;
    }

    MessageBoxRecorder boxes;
    std::unique_ptr<TMainForm> form;
    TNewMod2MessageForm* editor = nullptr;
    TIniInfo savedDefaults;
};

TEST_F(EditorSendingTest, SendOpensTheSendingWindowOnTheEditorsList)
{
    editor->SpeedButton8->click();
    T_PostSrv* sending = sendingWindow();
    ASSERT_NE(sending, nullptr);
    // Three list lines give four result rows, with the last line's address at row 0, column 3;
    // both checks fix the window's current row layout.
    EXPECT_EQ(sending->run().results.rowCount(), 4);
    EXPECT_EQ(sending->run().results.cell(0, 3), "cy@example.com");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(EditorSendingTest, AToolThatChangedTheListMakesTheResultRowsAnew)
{
    editor->SpeedButton8->click();
    T_PostSrv* sending = sendingWindow();
    ASSERT_NE(sending, nullptr);
    QCoreApplication::processEvents();   // its activation is over: only the editor's request refreshes it now
    // For this test the filter tool drops rows 1 and 2 of the list grid and returns true, leaving
    // one of the three lines.
    setToolFunction(ToolFilterList, [](ToolRequest& request) {
        request.listGrid->removeRows(1, 2);
        return true;
    });
    editor->SpeedButton9->click();
    for (int hop = 0; hop < 2; ++hop)   // to the main window, then on to the sending window
        QCoreApplication::processEvents();
    // Two rows and the address now at column 1 of row 0 show the rows were built again from the
    // shortened list rather than kept from the first build.
    EXPECT_EQ(sending->run().results.rowCount(), 2);
    EXPECT_EQ(sending->run().results.cell(0, 1), "cy@example.com");
}

}  // namespace
