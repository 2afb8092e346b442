// FileDialogNames: see file_dialog_names.h.

#include "platform/widgets/file_dialog_names.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>

#include <utility>

namespace FileDialogNames {

namespace {

// Installed on the application, so it sees the events of every object.
class ShowFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This acts on every show of any file dialog, not only the first. A dialog without these
        // named children changes nothing.
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                nameDropDowns(dialog);
        // Returning false lets the show event go on as usual.
        return false;
    }
};

}  // namespace

void nameDropDowns(QFileDialog* dialog)
{
    // Each pair is the object name of a caption and of the box it describes in Qt's widget-based
    // file dialog.
    const std::pair<const char*, const char*> captioned[] = {{"lookInLabel", "lookInCombo"},
                                                             {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto& [label, field] : captioned) {
        auto* caption = dialog->findChild<QLabel*>(QLatin1String(label));
        auto* dropDown = dialog->findChild<QComboBox*>(QLatin1String(field));
        // A missing child skips the pair, and a caption that already has a buddy keeps it.
        if (caption && dropDown && !caption->buddy())
            caption->setBuddy(dropDown);
    }
}

void install()
{
    // The filter is a child of qApp and lives as long as the application; the static makes later
    // calls do nothing.
    static const bool installed = (qApp->installEventFilter(new ShowFilter(qApp)), true);
    Q_UNUSED(installed);
}

}  // namespace FileDialogNames
