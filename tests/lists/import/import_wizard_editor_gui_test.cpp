// The main window's "Import list" reaches the import wizard through the project editor, and the editor
// retitles the imported list, refills its column boxes and marks the project modified after Exit.

#include "core/base/tool_commands.h"
#include "core/editor/project_editor.h"
#include "core/frame/main_form.h"
#include "core/project/project_attachments.h"
#include "core/project/project_files.h"
#include "core/settings/ini_info.h"
#include "lists/import/import_wizard.h"
#include "tests/core/modal_dialogs.h"
#include "tests/lists/list_grids.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using namespace sorvanta::test;

// Each test starts from a shown main form, with the default settings swapped for fresh ones whose
// project path is the test home, and with the import wizard registered as a tool. TearDown undoes
// each of these so later tests see the old globals.
class ImportWizardEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old defaults are kept before they are replaced, so TearDown can restore them.
        savedDefaults = DefaultIniInfo;
        DefaultIniInfo = DefaultIniInfoValues();
        DefaultIniInfo.PathPro = testHome();
        registerImportWizardTool();
        form = std::make_unique<TMainForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first and its deferred deletions are flushed, so its widgets are gone
        // before the tool, settings and attachments they used are reset.
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setToolFunction(ToolImportWizard, nullptr);
        DefaultIniInfo = savedDefaults;
        ProjectIniInfo = TIniInfo();
        ProjectAttachments.clear();
    }

    // Message boxes raised during a test are recorded rather than shown, and are given the IDNO it
    // is built with.
    MessageBoxRecorder boxes{IDNO};
    std::unique_ptr<TMainForm> form;
    TIniInfo savedDefaults;
};

TEST_F(ImportWizardEditorTest, ImportListMenuImportsAndTheEditorRetitles)
{
    // The project file and, beside it, its list with one record of two fields.
    writeFileBytes(testHome() + "Mailing.eml", "[Common]\r\nSubject=Hello\r\n");
    writeFileBytes(testHome() + "Mailing.txt", "Ann;a@x\r\n");
    ASSERT_EQ(OpenProject(testHome() + "Mailing.eml", false), OpenProjectOutcome::Opened);
    QCoreApplication::processEvents();
    TNewMod2MessageForm* editor = NewMod2MessageForm;
    ASSERT_TRUE(editor);
    // The project starts unmodified, so the later modified() check can only come from the import.
    ASSERT_FALSE(editor->modified());

    const QString source = writeTestFile("more.txt", "Bob;b@x;Oslo\r\nCid;c@x;Rome\r\n");
    // The handler must be queued before the menu is triggered, because the wizard runs modally
    // inside trigger(). The three Next clicks go through steps 1 to 2, 2 to 3 (delimited text),
    // and 3 to 4, which runs the import.
    onNextModalOf<T_ImpVznLoad>([&](T_ImpVznLoad* wizard) {
        QCoreApplication::processEvents();
        wizard->eFile->setText(source);
        for (int step = 0; step < 3; ++step) {
            wizard->bbNext->click();
            QCoreApplication::processEvents();
        }
        wizard->bbExit->click();
    });
    auto* importItem = form->findChild<QAction*>("miImport");
    ASSERT_TRUE(importItem);
    importItem->trigger();
    QCoreApplication::processEvents();   // the tool command posted to the editor
    QCoreApplication::processEvents();   // the record count

    // The two imported records have three fields, so a third column is added and titled. The old
    // record Ann is padded with an empty cell.
    EXPECT_EQ(rowsOfGrid(editor->listGrid()), (std::vector<QStringList>{{"Column#1", "Column#2", "Column#3"},
                                                                        {"Ann", "a@x", ""},
                                                                        {"Bob", "b@x", "Oslo"},
                                                                        {"Cid", "c@x", "Rome"}}));
    EXPECT_TRUE(editor->modified());
    // One column box entry per grid column.
    EXPECT_EQ(editor->ComboBox2->count(), 3);
    // One old record plus the two imported ones.
    EXPECT_EQ(editor->lblCount->text(), "3 records");
}

}  // namespace
