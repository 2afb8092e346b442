// T_Tables: the insert-table dialog "Define tables parameters". "Insert" answers the table text (table_text.h),
// "Close" nothing. Each colour button opens the colour dialog with the custom colours of
// colourFileBase + its Tag + ".hcr" and writes them back when a colour is chosen.
#pragma once

#include "core/editor/table_text.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class T_Tables : public QDialog {
    Q_OBJECT

public:
    explicit T_Tables(const QString& colourFileBase, QWidget* parent = nullptr);

    QSpinBox* seRows;
    QSpinBox* seCols;
    QSpinBox* seWidth;
    QSpinBox* seBorder;
    QLineEdit* eLine;
    QLineEdit* eLight;
    QLineEdit* eDark;
    QPushButton* InsertButton;
    QPushButton* CloseButton;

    TableParameters parameters() const;
    void ColourButtonClick(int tag);

private:
    QSpinBox* addSpin(const char* name, int minimum, int maximum, int value);
    QLineEdit* editOfTag(int tag) const;

    QString m_colourFileBase;
};

// Runs the dialog modally: the table text on "Insert", nullopt on "Close".
std::optional<QString> TablesExecute(QWidget* parent, const QString& colourFileBase);
// The colour dialog as the HTML page uses it: full, starting at white. nullopt when cancelled.
std::optional<QColor> ChooseHtmlColour(QWidget* parent);
// The colour dialog's custom colours from an ".hcr" file before it runs (a missing or unreadable file leaves
// them), and into the file after; a file that cannot be written is named to the user with the system's reason.
void LoadDialogCustomColours(const QString& fileName);
void StoreDialogCustomColours(const QString& fileName);
