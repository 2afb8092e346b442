// The colour dialog's custom colours kept in an ".hcr" file (its form: html_colours.h). The background
// colour and the insert-table dialog's colour buttons read the file before the dialog and write it after; the
// dialog's side is tables_dialog.h (DialogCustomColours).
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The colours of the file, starting from current; a missing, oversized or unreadable file leaves them.
QList<QColor> ReadCustomColourFile(const QString& fileName, const QList<QColor>& current);
// Writes colours; nullopt when written, else the text that tells the user ("<file> : <system's reason>").
std::optional<QString> WriteCustomColourFile(const QString& fileName, const QList<QColor>& colours);
