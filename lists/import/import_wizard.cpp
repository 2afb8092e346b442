// The import wizard's window: see import_wizard.h.

#include "lists/import/import_wizard.h"

#include "core/base/text_helpers.h"
#include "core/base/tool_commands.h"
#include "core/base/widget_factory.h"
#include "core/base/window_host.h"
#include "core/language/msg_language.h"
#include "dbase/dbf_table_model.h"
#include "lists/import/fixed_width_ruler.h"
#include "lists/import/import_preview_models.h"
#include "lists/import/import_splitters.h"
#include "lists/common/tool_widgets.h"
#include "platform/string_grid.h"
#include "platform/message_box_flags.h"
#include "platform/window_message.h"
#include "platform/widgets/grid_sizing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indices into wizardMessages; the enum and the list must keep the same order.
enum WizardText { MsgStep = 0, MsgCaption = 1, MsgImported = 2, MsgCellsFlattened = 3 };

QStringList wizardMessages()
{
    return {"Import Wizard:  Step", "Import Wizard", "%1 records imported.",
            FlattenedCellsImportedText};
}

// Preview grids are read-only and show no row numbers of their own.
QTableView* makeGridView(QWidget* parent, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    return view;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QRadioButton* makeRadioButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

// Every widget and all four preview models are made here; buildPages lays them out, and the first
// step appears only once Run posts WM_SHOWSTEP.
T_ImpVznLoad::T_ImpVznLoad(StringGrid& grid, const QString& listDelimiter, QWidget* parent)
    : ToolDialog(parent),
      msl(new TMsgLanguage(this, wizardMessages())),
      pcWizard(new QStackedWidget(this)),
      eFile(new QLineEdit(this)),
      SpeedButton5(makeButton("SpeedButton5", QStringLiteral("..."))),
      opDlg(makeFileDialog(this, "opDlg", tr("Define file name for import"), QFileDialog::AcceptOpen, QString())),
      lFileName(new QLabel(this)),
      rbDB(makeRadioButton(this, "rbDB", tr("DBF File"))),
      rbRzd(makeRadioButton(this, "rbRzd", tr("Delimited"))),
      rbFix(makeRadioButton(this, "rbFix", tr("Fixed width"))),
      udLine(new QSpinBox(this)),
      cbFF(new QComboBox(this)),
      pcPreview(new QStackedWidget(this)),
      sg1(makeGridView(this, "sg1")),
      dbg(makeGridView(this, "dbg")),
      sgFix(makeGridView(this, "sgFix")),
      cbDC(makeCheckBox(this, "cbDC", tr("Semicolon"))),
      cbC(makeCheckBox(this, "cbC", tr("Comma"))),
      cbTab(makeCheckBox(this, "cbTab", tr("Tab"))),
      cbSpace(makeCheckBox(this, "cbSpace", tr("Space"))),
      cbOther(makeCheckBox(this, "cbOther", tr("Other"))),
      eS(new QLineEdit(this)),
      cbOne(makeCheckBox(this, "cbOne", tr("Treat consecutive delimiters as one"))),
      sgRzd(makeGridView(this, "sgRzd")),
      lResult(new QLabel(this)),
      bbBack(makeButton("bbBack", tr("< Back"))),
      bbNext(makeButton("bbNext", tr("Next >"))),
      bbExit(makeButton("bbExit", tr("Exit"))),
      m_grid(grid),
      m_linesModel(new TextLinesModel(this)),
      m_tableModel(new DbfTableModel(this)),
      m_fixedModel(new FixedWidthModel(this)),
      m_delimitedModel(new DelimitedPreviewModel(this))
{
    setObjectName(QStringLiteral("ImpVznLoad"));
    // The model keeps the list delimiter; the delimited preview gets it back from
    // m_model.listDelimiter().
    m_model.setListDelimiter(listDelimiter);
    setWindowTitle(tr("Addressbook Import Wizard"));
    opDlg->setNameFilters({tr("All files (*)"), tr("Text files (*.txt)"), tr("CSV files (*.csv)"),
                           tr("DBase files (*.dbf)"), tr("Address book files (*.abk)")});
    eFile->setObjectName(QStringLiteral("eFile"));
    udLine->setObjectName(QStringLiteral("udLine"));
    cbFF->setObjectName(QStringLiteral("cbFF"));
    cbFF->addItems({tr("Windows (ANSI)"), tr("Dos")});
    eS->setObjectName(QStringLiteral("eS"));
    // eS holds the single "Other" delimiter character.
    eS->setMaxLength(1);
    // Space is the default delimiter until showDelimiters sets the boxes from the model.
    cbSpace->setChecked(true);
    sg1->setModel(m_linesModel);
    dbg->setModel(m_tableModel);
    sgFix->setModel(m_fixedModel);
    sgFix->setItemDelegate(new FixedWidthRulerDelegate(sgFix));
    sgFix->setShowGrid(false);
    sgFix->horizontalHeader()->hide();
    // Columns one "W" wide give each text column one character's width; the minimum of 1 lets a
    // section shrink that far.
    sgFix->horizontalHeader()->setMinimumSectionSize(1);
    sgFix->horizontalHeader()->setDefaultSectionSize(sgFix->fontMetrics().horizontalAdvance(u'W'));
    sgRzd->setModel(m_delimitedModel);
    // Rows one line of the font high; the previews' columns as wide as their texts (a text file's whole line).
    new GridSizing(sg1, {0, 1}, -1);
    new GridSizing(dbg, {GridSizing::everyColumn}, -1);
    new GridSizing(sgRzd, {GridSizing::everyColumn}, -1);
    new GridSizing(sgFix, {}, -1);
    buildPages();
    requestTranslation();
    resize(640, 480);

    connect(SpeedButton5, &QPushButton::clicked, this, &T_ImpVznLoad::SpeedButton5Click);
    connect(bbNext, &QPushButton::clicked, this, &T_ImpVznLoad::bbNextClick);
    connect(bbBack, &QPushButton::clicked, this, &T_ImpVznLoad::bbBackClick);
    connect(bbExit, &QPushButton::clicked, this, &T_ImpVznLoad::accept);
    // showSource sets cbFF with its signals blocked, so only a change by the user rereads the
    // file.
    connect(cbFF, &QComboBox::currentIndexChanged, this, &T_ImpVznLoad::cbFFChange);
    for (QCheckBox* box : {cbDC, cbC, cbTab, cbSpace, cbOther, cbOne})
        connect(box, &QCheckBox::toggled, this, &T_ImpVznLoad::DelimiterChange);
    connect(eS, &QLineEdit::textChanged, this, &T_ImpVznLoad::DelimiterChange);
    // A click on any cell, the ruler row included, toggles the break after that cell's column.
    connect(sgFix, &QTableView::clicked, this, [this](const QModelIndex& index) { sgFixClick(index.column()); });
}

T_ImpVznLoad::~T_ImpVznLoad()
{
    // Leaves the table model without a pointer to the model's preview table when the window goes
    // away.
    detachPreviewTable();
}

void T_ImpVznLoad::buildPages()
{
    tsFile = buildFilePage();
    ts2 = buildSourcePage();
    tsFix = buildFixedWidthPage();
    tsRzd = buildDelimitedPage();
    tsImport = buildImportPage();
    // In the order of ImportPage.
    for (QWidget* page : {tsFile, ts2, tsFix, tsRzd, tsImport})
        pcWizard->addWidget(page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget* button : {bbBack, bbNext, bbExit})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcWizard);
    layout->addLayout(buttons);
}

QWidget* T_ImpVznLoad::buildFilePage()
{
    auto* page = named(new QWidget(this), "tsFile");
    SpeedButton5->setAccessibleName(opDlg->windowTitle());   // "..." alone tells a screen reader nothing
    auto* row = new QHBoxLayout;
    row->addWidget(eFile);
    row->addWidget(SpeedButton5);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeFieldLabel(eFile, tr("File name")));
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget* T_ImpVznLoad::buildSourcePage()
{
    auto* page = named(new QWidget(this), "ts2");
    pcPreview->addWidget(sg1);
    pcPreview->addWidget(dbg);
    auto* options = new QGridLayout;
    options->addWidget(rbDB, 0, 0);
    options->addWidget(rbRzd, 0, 1);
    options->addWidget(rbFix, 0, 2);
    options->addWidget(makeFieldLabel(udLine, tr("Start import at row")), 1, 0);
    options->addWidget(udLine, 1, 1);
    options->addWidget(makeFieldLabel(cbFF, tr("File origin")), 2, 0);
    options->addWidget(cbFF, 2, 1);
    options->setColumnStretch(3, 1);   // the room the window has beyond the options stays empty
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lFileName);
    layout->addLayout(options);
    layout->addWidget(pcPreview);
    return page;
}

QWidget* T_ImpVznLoad::buildFixedWidthPage()
{
    auto* page = named(new QWidget(this), "tsFix");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Click on the ruler or the text to set or clear a column break"), page));
    layout->addWidget(sgFix);
    return page;
}

QWidget* T_ImpVznLoad::buildDelimitedPage()
{
    auto* page = named(new QWidget(this), "tsRzd");
    setWidthInCharacters(eS, 3);   // one character
    eS->setAccessibleName(cbOther->text());   // the "Other" delimiter, named after its box
    auto* boxes = new QHBoxLayout;
    for (QWidget* box : std::initializer_list<QWidget*>{cbDC, cbC, cbTab, cbSpace, cbOther, eS})
        boxes->addWidget(box);
    boxes->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(boxes);
    layout->addWidget(cbOne);
    layout->addWidget(sgRzd);
    return page;
}

QWidget* T_ImpVznLoad::buildImportPage()
{
    auto* page = named(new QWidget(this), "tsImport");
    lResult->setObjectName(QStringLiteral("lResult"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lResult);
    layout->addStretch();
    return page;
}

// The first step is posted before exec, so it is shown once the dialog's event loop runs;
// afterwards the preview table is detached and then closed.
int T_ImpVznLoad::Run()
{
    postStep();
    const int result = exec();
    detachPreviewTable();
    m_model.previewTable().Close();
    return result;
}

bool T_ImpVznLoad::event(QEvent* event)
{
    // WM_SHOWSTEP is the only message handled here; every other event goes to ToolDialog.
    if (const WindowMessage* message = WindowMessage::from(event); message && message->msg == WM_SHOWSTEP) {
        WMShowStep();
        return true;
    }
    return ToolDialog::event(event);
}

void T_ImpVznLoad::postStep()
{
    // Every step change goes through this posted message, so a page is built after the click that
    // asked for it has returned.
    WindowMessage::post(this, WM_SHOWSTEP);
}

void T_ImpVznLoad::WMShowStep()
{
    const ImportStepFacts facts = m_model.facts();
    setWindowTitle(msl->text(MsgStep) + QLatin1String(facts.captionSuffix));
    // The page index is the ImportPage value, which relies on buildPages adding the pages in that
    // order.
    pcWizard->setCurrentIndex(int(facts.page));
    showButtons();
    switch (facts.page) {
    case ImportPage::File: return;
    case ImportPage::Source: showSource(); return;
    case ImportPage::FixedWidth: showFixedWidth(); return;
    case ImportPage::Delimited: showDelimiters(); return;
    // Showing the import page runs the import itself.
    case ImportPage::Import: runImport(); return;
    }
}

void T_ImpVznLoad::showButtons()
{
    const ImportStepFacts facts = m_model.facts();
    bbBack->setEnabled(facts.backEnabled);
    bbNext->setEnabled(facts.nextEnabled);
}

void T_ImpVznLoad::reportProblem(const QString& reason)
{
    // The warning reads as the file name, " : ", then the reason.
    ShowMessageBox(m_model.fileName() + QStringLiteral(" : ") + reason, msl->text(MsgCaption), MB_ICONWARNING);
}

void T_ImpVznLoad::SpeedButton5Click()
{
    // A typed existing file preselects that file; a typed path whose folder exists opens the
    // dialog in that folder; otherwise the dialog keeps its own start.
    const QFileInfo typed(eFile->text());
    QString start;
    if (!eFile->text().isEmpty() && typed.isFile())
        start = typed.absoluteFilePath();
    else if (!eFile->text().isEmpty() && typed.absoluteDir().exists())
        opDlg->setDirectory(typed.absolutePath());
    const QString chosen = runFileDialog(opDlg, start);
    if (!chosen.isEmpty())
        eFile->setText(chosen);
}

void T_ImpVznLoad::bbNextClick()
{
    // The table preview is detached before the model leaves the step, so it never points at a
    // table the model changes.
    detachPreviewTable();
    switch (m_model.step()) {
    case 1:
        // When chooseFile fails the wizard stays on step 1 and no step is posted.
        if (!m_model.chooseFile(eFile->text()))
            return;
        break;
    case 2: m_model.leaveSource(rbRzd->isChecked(), udLine->value()); break;
    case 3: m_model.leaveFixedWidth(); break;
    case 4: m_model.leaveDelimiters(checkedDelimiterBits(), eS->text()); break;
    // Step 5 is the last; Next has nothing further to do.
    case 5: return;
    }
    postStep();
}

void T_ImpVznLoad::bbBackClick()
{
    detachPreviewTable();
    // Going back keeps the choices of steps 2 and 4 without checking them, so they show again on
    // return.
    if (m_model.step() == 2)
        m_model.keepSourceChoices(rbRzd->isChecked(), udLine->value());
    else if (m_model.step() == 4)
        m_model.keepDelimiters(checkedDelimiterBits(), eS->text());
    m_model.back();
    postStep();
}

void T_ImpVznLoad::detachPreviewTable()
{
    m_tableModel->setDataSet(nullptr);
}

// The previews let go of the text before it is read again, so two copies of a large file never meet.
void T_ImpVznLoad::detachPreviewText()
{
    m_linesModel->setText(nullptr);
    m_fixedModel->setSource(nullptr, 0, QString());
    m_delimitedModel->setSource(nullptr, 1, QString(), false, QString());
}

void T_ImpVznLoad::showSource()
{
    lFileName->setText(m_model.fileName());
    detachPreviewText();
    // An error sends the wizard back one step after the problem is shown.
    const QString error = m_model.enterSource();
    if (!error.isEmpty()) {
        reportProblem(error);
        m_model.back();
        postStep();
        return;
    }
    {
        // Blocking signals keeps this from running cbFFChange and rereading the file.
        const QSignalBlocker blocker(cbFF);
        cbFF->setCurrentIndex(m_model.dos() ? 1 : 0);
    }
    // A DBF table allows only the DBF choice, a text file only the text kinds.
    rbDB->setEnabled(m_model.isTable());
    rbRzd->setEnabled(!m_model.isTable());
    rbFix->setEnabled(!m_model.isTable());
    if (m_model.isTable()) {
        rbDB->setChecked(true);
        m_tableModel->setDataSet(&m_model.previewTable());
        pcPreview->setCurrentWidget(dbg);
        udLine->setRange(1, m_model.startRowMaximum());
        udLine->setEnabled(true);
    } else {
        (m_model.kind() == ImportKind::FixedWidth ? rbFix : rbRzd)->setChecked(true);
        showTextSource();
    }
    // Set after the range, so QSpinBox clamps the start row into it.
    udLine->setValue(m_model.startRow());
}

void T_ImpVznLoad::showTextSource()
{
    m_linesModel->setText(m_model.sharedText());
    pcPreview->setCurrentWidget(sg1);
    const int lineCount = m_model.startRowMaximum();
    // An empty file gives the range 0 to 0 and a disabled spinner; otherwise rows run from 1 to
    // the line count.
    udLine->setRange(lineCount > 0 ? 1 : 0, lineCount);
    udLine->setEnabled(lineCount > 0);
}

void T_ImpVznLoad::cbFFChange()
{
    // The previews release the text before the model rereads it in the other encoding; after an
    // error the lines are still shown.
    detachPreviewText();
    const QString error = m_model.setDos(cbFF->currentIndex() != 0);
    if (!error.isEmpty())
        reportProblem(error);
    if (!m_model.isTable())
        showTextSource();
}

void T_ImpVznLoad::showFixedWidth()
{
    m_model.enterFixedWidth();
    m_fixedModel->setSource(m_model.sharedText(), m_model.fixedWidth(), m_model.breakMask());
}

void T_ImpVznLoad::sgFixClick(int column)
{
    m_model.toggleBreakAfter(column);
    // Only the mask changes, so the preview repaints its breaks without reading the text again.
    m_fixedModel->setMask(m_model.breakMask());
}

void T_ImpVznLoad::showDelimiters()
{
    const int bits = m_model.shownDelimiterBits();
    const std::pair<QCheckBox*, int> boxes[] = {{cbDC, DelimiterSemicolon}, {cbC, DelimiterComma},
                                                {cbTab, DelimiterTab},      {cbSpace, DelimiterSpace},
                                                {cbOther, DelimiterOther},  {cbOne, DelimiterConsecutiveAsOne}};
    for (const auto& [box, bit] : boxes) {
        // Each box is set with signals blocked, so the preview is rebuilt once, by the
        // DelimiterChange call below, not once per box.
        const QSignalBlocker blocker(box);
        box->setChecked((bits & bit) != 0);
    }
    {
        const QSignalBlocker blocker(eS);
        // A null QChar, meaning no "Other" delimiter, shows as an empty field.
        eS->setText(m_model.otherDelimiter().isNull() ? QString() : QString(m_model.otherDelimiter()));
    }
    DelimiterChange();
}

int T_ImpVznLoad::checkedDelimiterBits() const
{
    int bits = 0;
    // The same box-to-bit table as in showDelimiters; the two must agree.
    const std::pair<const QCheckBox*, int> boxes[] = {{cbDC, DelimiterSemicolon}, {cbC, DelimiterComma},
                                                      {cbTab, DelimiterTab},      {cbSpace, DelimiterSpace},
                                                      {cbOther, DelimiterOther},  {cbOne, DelimiterConsecutiveAsOne}};
    for (const auto& [box, bit] : boxes)
        if (box->isChecked())
            bits |= bit;
    return bits;
}

void T_ImpVznLoad::DelimiterChange()
{
    const int bits = checkedDelimiterBits();
    // The Other bit is taken out because delimiterCharacters takes one QChar; eS's text is added
    // instead, and an empty eS adds nothing.
    QString delimiters = delimiterCharacters(bits & ~DelimiterOther, QChar());
    if (bits & DelimiterOther)
        delimiters += eS->text();
    // Every change rebuilds the delimited preview from the model's start row.
    m_delimitedModel->setSource(m_model.sharedText(), m_model.startRow(), delimiters,
                                (bits & DelimiterConsecutiveAsOne) != 0, m_model.listDelimiter());
}

void T_ImpVznLoad::runImport()
{
    ImportResult result;
    runBusy([&] {
        // The progress callback ignores its count and calls pumpEvents.
        result = m_model.runImport(m_grid, [this](int) { pumpEvents(); });
    });
    showButtons();   // the busy guard enabled every button again
    QString report = msl->text(MsgImported).arg(result.rowsWritten);
    // The flattened-cells line is added only when some cell was changed.
    if (result.cellsChanged > 0)
        report += u'\n' + msl->text(MsgCellsFlattened).arg(result.cellsChanged);
    lResult->setText(report);
    // The count of rows written is shown even when the import failed, with the reason in a
    // warning.
    if (!result.ok)
        reportProblem(result.error);
}

bool ImportWizardExecute(StringGrid& grid, const QString& listDelimiter, QWidget* parent)
{
    T_ImpVznLoad window(grid, listDelimiter, toolParent(parent));
    // Exit is connected to accept, so leaving by Exit counts as Accepted.
    return window.Run() == QDialog::Accepted;
}

void registerImportWizardTool()
{
    setToolFunction(ToolImportWizard, [](ToolRequest& request) {
        // A request without a list grid gives false and opens no wizard.
        return request.listGrid && ImportWizardExecute(*request.listGrid, listDelimiterOf(request), request.parent);
    });
}
