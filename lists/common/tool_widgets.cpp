// Shared pieces of the list tools' windows: see tool_widgets.h.

#include "lists/common/tool_widgets.h"

#include "core/base/text_helpers.h"
#include "core/base/window_host.h"
#include "platform/message_box_flags.h"

#include <QComboBox>

QComboBox* makeSectionSymbolBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("SectionSymbol"));
    // The order of these items fixes their indexes, and ";" sits at index 9.
    for (const char* item : {",", ".", "/", "\\", "|", "+", "=", "-", ":", ";", "<", ">", "@", "!", "~", "#", "$",
                             "%", "^", "&", "*", "(", ")", "{", "}"})
        box->addItem(QLatin1String(item));
    // Index 9 selects ";", the same character that sectionSymbol falls back to.
    box->setCurrentIndex(9);
    return box;
}

QChar sectionSymbol(const QComboBox* box)
{
    const QString text = box->currentText();
    // Only the first character is used. An empty current text, for example when nothing is
    // selected, gives ";".
    return text.isEmpty() ? QChar(u';') : text.front();
}

QFileDialog* makeFileDialog(QWidget* parent, const char* name, const QString& title, QFileDialog::AcceptMode mode,
                            const QString& filter)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(filter);
    // Qt's own dialog is forced in place of the platform one, so the dialog is an ordinary widget
    // that can be found by its object name.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

QString runFileDialog(QFileDialog* dialog, const QString& startFile)
{
    if (!startFile.isEmpty())
        dialog->selectFile(startFile);
    // An accepted dialog with no selected file is treated like Cancel, so callers only need to
    // check for an empty text.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    // When several files are selected, only the first one is returned.
    return dialog->selectedFiles().constFirst();
}

void reportFileProblem(const QString& fileName, const QString& reason, const QString& caption)
{
    ShowMessageBox(fileName + QStringLiteral(" : ") + reason, caption, MB_ICONWARNING);
}

void reportFlattenedCells(int count, const QString& text, const QString& caption)
{
    // Nothing is shown for a count of zero or less. arg fills %1 with the count, so a count of 3
    // puts "3" in the message.
    if (count > 0)
        ShowMessageBox(text.arg(count), caption, MB_OK | MB_ICONINFORMATION);
}
