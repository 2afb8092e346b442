// The insert-table dialog.

#include "core/editor/tables_dialog.h"

#include "core/base/widget_factory.h"
#include "core/base/window_host.h"
#include "core/editor/custom_colour_file.h"
#include "core/editor/html_colours.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Reads every custom colour slot of the colour dialog, slot 0 first, into a list of
// CustomColourCount colours. The same snapshot is both the fallback handed to the file reader and
// the data written back to the file.
QList<QColor> dialogCustomColours()
{
    QList<QColor> colours;
    for (int slot = 0; slot < CustomColourCount; ++slot)
        colours << QColorDialog::customColor(slot);
    return colours;
}

}  // namespace

std::optional<QColor> ChooseHtmlColour(QWidget* parent)
{
    // Always starts at white and always uses Qt's own dialog widget rather than the platform's,
    // whatever colour the edit already holds.
    QColorDialog dialog(Qt::white, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancel and a closed window both give nullopt, so the selected colour is read only after
    // acceptance.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void LoadDialogCustomColours(const QString& fileName)
{
    // The current slots go in as the fallback, so a file that cannot be read leaves each slot as
    // it was. The loop indexes colours[slot] for every slot, so the returned list must hold at
    // least CustomColourCount colours.
    const QList<QColor> colours = ReadCustomColourFile(fileName, dialogCustomColours());
    for (int slot = 0; slot < CustomColourCount; ++slot)
        QColorDialog::setCustomColor(slot, colours[slot]);
}

void StoreDialogCustomColours(const QString& fileName)
{
    // WriteCustomColourFile answers a message on failure and nullopt on success. Only a failure
    // shows the warning box; nothing is retried and the caller is not told.
    if (const std::optional<QString> failure = WriteCustomColourFile(fileName, dialogCustomColours()))
        ShowMessageBox(*failure, QStringLiteral("Error"), MB_OK | MB_ICONWARNING);
}

T_Tables::T_Tables(const QString& colourFileBase, QWidget* parent)
    : QDialog(parent), m_colourFileBase(colourFileBase)
{
    setObjectName(QStringLiteral("_Tables"));
    setWindowTitle(tr("Define tables parameters"));
    auto* group = named(new QGroupBox(tr("Tabel Parameters")), "GroupBox1");
    auto* form = new QFormLayout(group);
    // The ranges are rows and columns 1 to 99 starting at 1, width 1 to 100 starting at 10, and
    // line size 1 to 100 starting at 1. With a lower bound of 1, a table or border of size zero
    // cannot be entered.
    seRows = addSpin("seRows", 1, 99, 1);
    seCols = addSpin("seCols", 1, 99, 1);
    seWidth = addSpin("seWidth", 1, 100, 10);
    seBorder = addSpin("seBorder", 1, 100, 1);
    // Each label is its field's buddy, so that screen readers name the field and not only the group.
    form->addRow(makeFieldLabel(seRows, tr("Rows"), "Label1"), seRows);
    form->addRow(makeFieldLabel(seCols, tr("Cols"), "Label2"), seCols);
    form->addRow(makeFieldLabel(seWidth, tr("Width"), "Label3"), seWidth);
    form->addRow(makeFieldLabel(seBorder, tr("Line size"), "Label4"), seBorder);
    // Each colour row bundles where its line edit is stored, its widget names, its caption and a
    // tag from 1 to 3. editOfTag maps the tag back to the edit, and ColourButtonClick puts it into
    // the colour file's name.
    const struct { QLineEdit** edit; const char* name; const char* label; const char* button; QString caption; int tag; } colours[] = {
        {&eLine, "eLine", "Label5", "sbLine", tr("Line colour"), 1},
        {&eLight, "eLight", "Label6", "sbLight", tr("Line light colour"), 2},
        {&eDark, "eDark", "Label7", "sbDark", tr("Line Dark colour"), 3},
    };
    for (const auto& colour : colours) {
        *colour.edit = makeEdit(this, colour.name);
        auto* button = makeToolButton(this, colour.button, QStringLiteral("..."));
        button->setProperty("Tag", colour.tag);
        button->setAccessibleName(tr("Choose %1").arg(colour.caption));   // "..." alone tells a reader nothing
        // The tag is copied out because the lambda captures by value: the colours array is local
        // and is gone once the constructor returns.
        const int tag = colour.tag;
        connect(button, &QToolButton::clicked, this, [this, tag] { ColourButtonClick(tag); });
        auto* row = new QHBoxLayout;
        // Stretch factor 1 gives the edit all the spare width, so the "..." button keeps its own
        // size.
        row->addWidget(*colour.edit, 1);
        row->addWidget(button);
        form->addRow(makeFieldLabel(*colour.edit, colour.caption, colour.label), row);
    }
    // Only the line colour has a default, black. The light and dark colours start empty and reach
    // TableParameters as empty strings unless a colour is chosen.
    eLine->setText(QStringLiteral("#000000"));
    InsertButton = makeButton(this, "InsertButton", tr("Insert"));
    CloseButton = makeButton(this, "CloseButton", tr("Close"));
    // Insert accepts and Close rejects; TablesExecute turns that result into table text or
    // nullopt.
    connect(InsertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(InsertButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    WindowHost::requestTranslation(this);
}

// The range is set before the value. A new QSpinBox allows only 0 to 99, so setting 100 first
// would clamp it to 99.
QSpinBox* T_Tables::addSpin(const char* name, int minimum, int maximum, int value)
{
    auto* spin = named(new QSpinBox(this), name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QLineEdit* T_Tables::editOfTag(int tag) const
{
    // Any tag other than 1 or 2 maps to eDark, including 0 and tags above 3.
    return tag == 1 ? eLine : tag == 2 ? eLight : eDark;
}

TableParameters T_Tables::parameters() const
{
    // The values are read from the widgets as they stand: the colours are the edits' texts exactly
    // as typed, with no check here.
    TableParameters table;
    table.rows = seRows->value();
    table.columns = seCols->value();
    table.width = seWidth->value();
    table.border = seBorder->value();
    table.lineColour = eLine->text();
    table.lightColour = eLight->text();
    table.darkColour = eDark->text();
    return table;
}

void T_Tables::ColourButtonClick(int tag)
{
    // With colourFileBase "tbl" and tag 3, the file is "tbl3.hcr". Each button therefore keeps its
    // own set of custom colours.
    const QString colourFile = m_colourFileBase + QString::number(tag) + QStringLiteral(".hcr");
    // The file is loaded into the dialog's slots before the dialog opens. The slots are written
    // back only after a colour is chosen, so Cancel leaves the file untouched, although the slots
    // keep what was loaded.
    LoadDialogCustomColours(colourFile);
    const std::optional<QColor> colour = ChooseHtmlColour(this);
    if (!colour)
        return;
    // Overwrites whatever the edit held with the chosen colour as HtmlColourText formats it.
    editOfTag(tag)->setText(HtmlColourText(*colour));
    StoreDialogCustomColours(colourFile);
}

std::optional<QString> TablesExecute(QWidget* parent, const QString& colourFileBase)
{
    // The dialog lives on the stack, so its parameters must be read, as below, before the function
    // returns and destroys it.
    T_Tables dialog(colourFileBase, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TableText(dialog.parameters());
}
