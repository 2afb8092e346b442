// Paste into the project editor's fields from a clipboard that another program owns, on a real X server (the
// offscreen platform keeps its clipboard inside the process). Copy in another program, click into the field,
// then either paste (an owner that serves one request must still have it: the focus change asks the clipboard
// nothing) or close that program first and paste (nothing comes, and the editor survives). Each case runs in a
// child of this binary on a private Xvfb, with the main window and an open project.

#include "core/editor/project_editor.h"
#include "core/frame/main_form.h"
#include "core/project/project_attachments.h"
#include "core/project/project_files.h"
#include "core/settings/ini_info.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/x_clipboard_owner.h"
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

#include <memory>
#include <ostream>

namespace {

using sorvanta::test::testHome;
using sorvanta::test::waitUntil;
using sorvanta::test::writeFileBytes;

enum class Field { Body, Subject };

struct EditorPasteCase {
    const char* name;
    Field field;
    bool ownerClosedFirst;   // the other program quits between the click and the paste
};

void PrintTo(const EditorPasteCase& paste, std::ostream* out)
{
    *out << paste.name;
}

QWidget* fieldOf(TNewMod2MessageForm* editor, Field field)
{
    return field == Field::Body ? static_cast<QWidget*>(editor->Memo1) : editor->SubjectEdt;
}

QString textOf(TNewMod2MessageForm* editor, Field field)
{
    return field == Field::Body ? editor->Memo1->toPlainText() : editor->SubjectEdt->text();
}

void pressPaste(QWidget* field)
{
    QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(field, &question);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(field, &press);
}

class ProjectEditorPasteTest : public ::testing::TestWithParam<EditorPasteCase> {
protected:
    void TearDown() override
    {
        form.reset();
        ProjectIniInfo = TIniInfo();
        ProjectAttachments.clear();
    }

    TNewMod2MessageForm* openProject()
    {
        DefaultIniInfo = DefaultIniInfoValues();
        DefaultIniInfo.PathPro = testHome();
        const QString path = testHome() + "Mailing.eml";
        writeFileBytes(path, "[Common]\r\nSubject=Hello\r\nColumn=1\r\n");
        writeFileBytes(testHome() + "Mailing.txt", "Ann;ann@example.com\r\n");
        writeFileBytes(testHome() + "Mailing.mml", "Dear [Column#1],\r\n");
        form = std::make_unique<TMainForm>();
        form->show();
        EXPECT_EQ(OpenProject(path, false), OpenProjectOutcome::Opened);
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
        return NewMod2MessageForm;
    }

    std::unique_ptr<TMainForm> form;
};

TEST_P(ProjectEditorPasteTest, PastesTheOtherProgramsTextOrNothing)
{
    if (!sorvanta::test::runningOnXDisplay()) {
        sorvanta::test::runThisTestOnXDisplay();
        return;
    }
    TNewMod2MessageForm* editor = openProject();
    ASSERT_TRUE(editor);
    sorvanta::test::XClipboardOwner owner;
    ASSERT_TRUE(owner.start("from another program"));
    QWidget* field = fieldOf(editor, GetParam().field);
    field->setFocus();   // the click into the field
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    if (GetParam().ownerClosedFirst)
        ASSERT_TRUE(owner.close());
    pressPaste(field);
    const QString text = textOf(editor, GetParam().field);
    EXPECT_EQ(text.contains("from another program"), !GetParam().ownerClosedFirst) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fields, ProjectEditorPasteTest,
                         ::testing::Values(EditorPasteCase{"body", Field::Body, false},
                                           EditorPasteCase{"body_owner_closed", Field::Body, true},
                                           EditorPasteCase{"subject", Field::Subject, false},
                                           EditorPasteCase{"subject_owner_closed", Field::Subject, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
