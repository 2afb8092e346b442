// Names for the drop-downs of Qt's own file dialog: it captions its folder and type boxes with labels that are
// not their buddies, so screen readers announced both without a name. Each caption is made its box's buddy.
#pragma once

class QFileDialog;

namespace FileDialogNames {

// Makes the captions of dialog's folder and type boxes their buddies.
void nameDropDowns(QFileDialog* dialog);
// Names the boxes of every file dialog of the application as it shows, those of QFileDialog's static functions
// too; later calls do nothing.
void install();

}  // namespace FileDialogNames
