// SafePaste: see safe_paste.h.

#include "platform/widgets/safe_paste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace SafePaste {

namespace {

// These are matched against a data object's list of formats.
const QString plainFormat = QStringLiteral("text/plain");
const QString htmlFormat = QStringLiteral("text/html");

// Pastes into line edits with a copy of the clipboard's text, in place of Qt's own paste.
class LineEditPasteFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Both events are taken: the override so that no shortcut claims the key, the press to do
        // the paste.
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        auto* edit = key ? qobject_cast<QLineEdit*>(watched) : nullptr;
        // Read-only edits and every other key pass on to Qt unchanged.
        if (!edit || edit->isReadOnly() || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        event->accept();   // the override taken, no menu shortcut gets the key
        // The paste happens on the press alone, so one key press pastes once.
        if (event->type() == QEvent::KeyPress)
            pasteInto(edit);
        // The event is consumed, so Qt's own paste never runs.
        return true;
    }
};

}  // namespace

bool offersText(const QMimeData* source, bool richText)
{
    if (!source)
        return false;
    const QStringList formats = source->formats();
    // Only the list of formats is read; the data is not fetched.
    return formats.contains(plainFormat) || (richText && formats.contains(htmlFormat));
}

std::unique_ptr<QMimeData> copyOf(const QMimeData* source, bool richText)
{
    if (!source)
        return nullptr;
    const QStringList formats = source->formats();   // the owner is asked once what it offers
    const bool hasText = formats.contains(plainFormat);
    const bool hasHtml = richText && formats.contains(htmlFormat);
    if (!hasText && !hasHtml)
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    // Text and HTML are each fetched once. If the owner gives nothing, the copy holds empty
    // strings and no paste follows.
    if (hasText)
        copy->setText(source->text());
    if (hasHtml)
        copy->setHtml(source->html());
    return copy;
}

std::unique_ptr<QMimeData> clipboardCopy(QClipboard::Mode mode, bool richText)
{
    return copyOf(QGuiApplication::clipboard()->mimeData(mode), richText);
}

void pasteInto(QLineEdit* edit)
{
    const std::unique_ptr<QMimeData> copy = clipboardCopy(QClipboard::Clipboard, false);
    // Empty text inserts nothing, so the selection and the content stay as they are.
    if (copy && !copy->text().isEmpty())
        edit->insert(copy->text());
}

void install()
{
    // The static makes the install happen once; the filter is a child of qApp.
    static const bool installed = (qApp->installEventFilter(new LineEditPasteFilter(qApp)), true);
    Q_UNUSED(installed);
}

}  // namespace SafePaste
