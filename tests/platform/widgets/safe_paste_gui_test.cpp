// Paste from a clipboard that another program owns, on a real X server (the offscreen platform keeps its
// clipboard inside the process): the owner's text arrives; an owner that has served its one request and quit, or
// that answers nothing, pastes nothing, and the field survives (Qt 6.4's text edit crashed on such a clipboard).
// Each case runs in a child of this binary on a private Xvfb.

#include "platform/widgets/safe_paste.h"
#include "platform/widgets/safe_text_edit.h"
#include "tests/support/x_clipboard_owner.h"
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using sorvanta::test::XClipboardOwner;

// What the owner does before the paste key comes.
enum class Owner {
    Serving,   // holds the text and serves one request
    UsedUp,    // its one request went to an earlier question, then it quit
    Silent,    // holds the clipboard and answers nothing
};

struct PasteCase {
    const char* name;
    std::function<QWidget*()> make;   // the field, with its text "typed "
    Owner owner;
    const char* expected;
};

void PrintTo(const PasteCase& paste, std::ostream* out)
{
    *out << paste.name;
}

QString textOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    return static_cast<const QTextEdit*>(field)->toPlainText();
}

// Ctrl+V as the window system delivers it: the shortcut question first, then the key.
void pressPaste(QWidget* field)
{
    QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(field, &question);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(field, &press);
}

QWidget* textEdit()
{
    auto* edit = new SafeTextEdit;
    edit->setPlainText(QStringLiteral("typed "));
    edit->moveCursor(QTextCursor::End);
    return edit;
}

QWidget* richTextEdit()
{
    auto* edit = static_cast<SafeTextEdit*>(textEdit());
    edit->setAcceptRichText(true);
    return edit;
}

QWidget* lineEdit()
{
    return new QLineEdit(QStringLiteral("typed "));
}

class SafePasteOnXTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(SafePasteOnXTest, PastesTheOwnersTextOrNothing)
{
    if (!sorvanta::test::runningOnXDisplay()) {
        sorvanta::test::runThisTestOnXDisplay();
        return;
    }
    SafePaste::install();
    std::unique_ptr<QWidget> field(GetParam().make());
    field->show();
    field->setFocus();
    XClipboardOwner owner;
    ASSERT_TRUE(owner.start("from another program"));
    if (GetParam().owner == Owner::UsedUp) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "from another program");
        ASSERT_TRUE(owner.waitUntilGone());
    }
    if (GetParam().owner == Owner::Silent)
        owner.silence();
    pressPaste(field.get());
    EXPECT_EQ(textOf(field.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SafePasteOnXTest,
    ::testing::Values(PasteCase{"text_edit_serving", textEdit, Owner::Serving, "typed from another program"},
                      PasteCase{"text_edit_used_up", textEdit, Owner::UsedUp, "typed "},
                      PasteCase{"text_edit_silent", textEdit, Owner::Silent, "typed "},
                      PasteCase{"rich_text_edit_used_up", richTextEdit, Owner::UsedUp, "typed "},
                      PasteCase{"line_edit_serving", lineEdit, Owner::Serving, "typed from another program"},
                      PasteCase{"line_edit_used_up", lineEdit, Owner::UsedUp, "typed "}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies hold only what the field takes, and nothing comes of a source without text.
TEST(SafePasteTest, CopiesTextAndHtmlForRichTextOnly)
{
    QMimeData source;
    source.setText(QStringLiteral("plain"));
    source.setHtml(QStringLiteral("<b>bold</b>"));
    source.setData(QStringLiteral("application/x-other"), "x");
    const std::unique_ptr<QMimeData> plain = SafePaste::copyOf(&source, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->formats(), QStringList{"text/plain"});
    EXPECT_EQ(plain->text(), "plain");
    const std::unique_ptr<QMimeData> rich = SafePaste::copyOf(&source, true);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->html(), "<b>bold</b>");
    EXPECT_EQ(rich->text(), "plain");

    QMimeData empty;
    EXPECT_FALSE(SafePaste::copyOf(&empty, true));
    EXPECT_FALSE(SafePaste::copyOf(nullptr, true));
    QMimeData htmlOnly;
    htmlOnly.setHtml(QStringLiteral("<i>x</i>"));
    EXPECT_FALSE(SafePaste::copyOf(&htmlOnly, false));
    EXPECT_TRUE(SafePaste::copyOf(&htmlOnly, true));
}

}  // namespace
