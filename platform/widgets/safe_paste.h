// Paste that never hands a field the clipboard's own data object. Under X11 that object asks the clipboard's
// owner anew on every question; once the owner has quit (or served its one request) it offers no format at all,
// and Qt 6.4's text edits crash on such an object. So a paste takes the clipboard's data once, copies what the
// field accepts (the text; the HTML too for a rich-text field) into a fresh object and inserts that. An owner
// that has gone or does not answer gives an empty copy: nothing is pasted.
#pragma once

#include <QClipboard>

#include <memory>

class QLineEdit;
class QMimeData;

namespace SafePaste {

// Whether source offers what a field takes (text; HTML for a rich-text field), by its list of formats alone.
bool offersText(const QMimeData* source, bool richText);
// What source offers that a field can take, as a fresh object; nullptr when source is null or offers nothing.
std::unique_ptr<QMimeData> copyOf(const QMimeData* source, bool richText);
// The same of the clipboard's content in mode, asked once.
std::unique_ptr<QMimeData> clipboardCopy(QClipboard::Mode mode, bool richText);
// Pastes a copy of the clipboard's text into edit as its own paste would (over the selection, within its
// validator and length); nothing when the clipboard offers no text.
void pasteInto(QLineEdit* edit);
// Takes the paste key (and Shift+Insert) of every line edit of the application and pastes a copy of the
// clipboard's text in its place; later calls do nothing. Text edits paste through SafeTextEdit.
void install();

}  // namespace SafePaste
