// FocusedEditor: see focused_editor.h.

#include "platform/widgets/focused_editor.h"

#include "platform/widgets/safe_paste.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace FocusedEditor {

namespace {

// What a field can do now, in the terms of both kinds of text edit.
struct Abilities {
    // The defaults describe a field that offers nothing but copying.
    bool readOnly = true;
    bool hasSelection = false;
    bool canCopy = true;      // false for password fields
    bool canPaste = false;
    bool canUndo = false;
    bool canRedo = false;
};

Abilities abilitiesOf(const QLineEdit* edit, ClipboardQuestion clipboard)
{
    // Skipped counts paste as possible without touching the clipboard. Asked checks only the
    // format list for plain text, since a line edit takes no HTML.
    const bool canPaste = clipboard == ClipboardQuestion::Skipped
                          || SafePaste::offersText(QGuiApplication::clipboard()->mimeData(), false);
    // A field that echoes anything but its plain text, such as a password field, cannot be copied
    // or cut.
    return {edit->isReadOnly(), edit->hasSelectedText(), edit->echoMode() == QLineEdit::Normal, canPaste,
            edit->isUndoAvailable(), edit->isRedoAvailable()};
}

template <class TextEdit>
Abilities abilitiesOf(const TextEdit* edit, ClipboardQuestion clipboard)
{
    // When asked, the text edit's own canPaste decides.
    const bool canPaste = clipboard == ClipboardQuestion::Skipped || edit->canPaste();
    return {edit->isReadOnly(), edit->textCursor().hasSelection(), true, canPaste,
            edit->document()->isUndoAvailable(), edit->document()->isRedoAvailable()};
}

// Example: a read-only field with a selection gives Copy only (2); an editable one with a
// selection, an unasked clipboard and nothing to undo gives Cut|Copy|Paste|Delete = 15.
int maskOf(const Abilities& can)
{
    int mask = 0;
    if (can.hasSelection && !can.readOnly && can.canCopy)
        mask |= Cut;
    if (can.hasSelection && can.canCopy)
        mask |= Copy;
    if (can.canPaste && !can.readOnly)
        mask |= Paste;
    if (can.hasSelection && !can.readOnly)
        mask |= Delete;
    if (can.canUndo && !can.readOnly)
        mask |= Undo;
    if (can.canRedo && !can.readOnly)
        mask |= Redo;
    return mask;
}

bool performOn(QLineEdit* edit, int command)
{
    switch (command) {
    case Cut: edit->cut(); return true;
    case Copy: edit->copy(); return true;
    // Goes through SafePaste, so the field never touches the clipboard's own data object.
    case Paste: SafePaste::pasteInto(edit); return true;
    case Delete:
        if (edit->hasSelectedText())   // del() alone would take the character after the cursor
            edit->del();
        return true;
    case Undo: edit->undo(); return true;
    case Redo: edit->redo(); return true;
    // A value of no bit, or of several bits, is not a command.
    default: return false;
    }
}

template <class TextEdit>
bool performOn(TextEdit* edit, int command)
{
    switch (command) {
    case Cut: edit->cut(); return true;
    case Copy: edit->copy(); return true;
    case Paste: edit->paste(); return true;
    case Delete:
        // The cursor edits the document directly, whatever the read-only flag says, so the flag is
        // checked here.
        if (!edit->isReadOnly())
            edit->textCursor().removeSelectedText();
        return true;
    case Undo: edit->undo(); return true;
    case Redo: edit->redo(); return true;
    default: return false;
    }
}

}  // namespace

QWidget* textFieldOf(QWidget* widget)
{
    // A non-editable combo box has no line edit, so the answer is nullptr; for a spin box, the
    // first line edit among its children is used.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

int commandMask(QWidget* widget, ClipboardQuestion clipboard)
{
    QWidget* field = textFieldOf(widget);
    // A null field passes none of the casts and gets mask 0.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return maskOf(abilitiesOf(line, clipboard));
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return maskOf(abilitiesOf(rich, clipboard));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return maskOf(abilitiesOf(plain, clipboard));
    return 0;
}

bool perform(QWidget* widget, int command)
{
    QWidget* field = textFieldOf(widget);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return performOn(line, command);
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return performOn(rich, command);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return performOn(plain, command);
    return false;
}

QKeySequence::StandardKey standardKey(Command command)
{
    switch (command) {
    case Cut: return QKeySequence::Cut;
    case Copy: return QKeySequence::Copy;
    case Paste: return QKeySequence::Paste;
    case Delete: return QKeySequence::Delete;
    case Undo: return QKeySequence::Undo;
    case Redo: return QKeySequence::Redo;
    }
    // Reached only by a value outside the enum.
    return QKeySequence::UnknownKey;
}

}  // namespace FocusedEditor
