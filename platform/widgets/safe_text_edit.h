// A text edit whose every paste (key, menu, middle button, drop) inserts a fresh copy of the data it is given
// (SafePaste::copyOf), never the clipboard's own data object, whose owner may have gone in the meantime.
#pragma once

#include <QTextEdit>

class SafeTextEdit : public QTextEdit {
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
