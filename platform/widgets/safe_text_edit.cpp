// SafeTextEdit: see safe_text_edit.h.

#include "platform/widgets/safe_text_edit.h"

#include "platform/widgets/safe_paste.h"

#include <QMimeData>

bool SafeTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // A plain-text edit does not count HTML-only data as pasteable.
    return SafePaste::offersText(source, acceptRichText());
}

void SafeTextEdit::insertFromMimeData(const QMimeData* source)
{
    // A null copy means nothing is offered that the edit takes, so nothing is inserted.
    if (const std::unique_ptr<QMimeData> copy = SafePaste::copyOf(source, acceptRichText()))
        QTextEdit::insertFromMimeData(copy.get());
}
