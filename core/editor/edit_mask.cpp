// Edit masks and commands: see edit_mask.h.

#include "core/editor/edit_mask.h"

#include <QTextEdit>

// Example: undo plus a selection gives 16 + 1 + 2 + 8 = 27; with nothing available the mask is 0.
int editMaskOf(const EditAbilities& abilities)
{
    int mask = 0;
    if (abilities.canUndo)
        mask |= EditUndo;
    if (abilities.canRedo)
        mask |= EditRedo;
    if (abilities.canPaste)
        mask |= EditPaste;
    if (abilities.hasSelection)
        mask |= EditCut | EditCopy | EditDelete;
    return mask;
}

int EditMask(const QWidget* control, bool askClipboard)
{
    const auto* edit = qobject_cast<const QTextEdit*>(control);
    if (!edit)
        return 0;
    EditAbilities abilities;
    abilities.canUndo = edit->document()->isUndoAvailable();
    abilities.canRedo = edit->document()->isRedoAvailable();
    // Without asking the clipboard, paste counts as possible whenever the control is editable.
    abilities.canPaste = askClipboard ? edit->canPaste() : !edit->isReadOnly();
    abilities.hasSelection = edit->textCursor().hasSelection();
    return editMaskOf(abilities);
}

// Only a single bit is a command: a combined value such as 3 reaches the default case and answers
// false.
bool PerformEditCommand(QWidget* control, int command)
{
    auto* edit = qobject_cast<QTextEdit*>(control);
    if (!edit)
        return false;
    switch (command) {
    case EditCut: edit->cut(); return true;
    case EditCopy: edit->copy(); return true;
    case EditPaste: edit->paste(); return true;
    // On a read-only control delete changes nothing, yet it still counts as handled.
    case EditDelete:
        if (!edit->isReadOnly())
            edit->textCursor().removeSelectedText();
        return true;
    case EditUndo: edit->undo(); return true;
    case EditRedo: edit->redo(); return true;
    default: return false;
    }
}
