// TfFas and DbMakerExecute: see db_maker_window.h. Runs pump events through the engine's hook behind a busy
// guard; Stop sets the flag the engine reads; the unattended mode runs and closes through queued calls.

#include "lists/db_maker/db_maker_window.h"

#include "core/base/widget_factory.h"
#include "core/base/window_host.h"
#include "core/dialogs/grid_export.h"
#include "core/language/msg_language.h"
#include "lists/db_maker/db_maker_field.h"
#include "lists/db_maker/db_maker_files_pane.h"
#include "lists/db_maker/db_maker_messages.h"
#include "lists/db_maker/db_maker_result_model.h"
#include "platform/message_box_flags.h"
#include "platform/text_file.h"
#include "platform/widgets/form_units.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned InformationFlags = MB_TASKMODAL | MB_ICONINFORMATION;   // 8256
constexpr unsigned QuestionFlags = MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO;  // 8228
constexpr int UniqueColumn = 8;
// Rows taken between two looks at the event loop while the engine delivers many at once (a table, the lines
// of a piece): a few milliseconds of work.
constexpr int RowsPerPump = 2048;
// Widths of the nine field columns in form units, converted to pixels by formWidth with the grid's
// font.
constexpr int FieldColumnWidths[DbMakerFieldCells] = {65, 74, 59, 84, 91, 85, 80, 63, 40};

// A function-local static, so one chooser is shared by every window. While it is empty, chooseFile
// uses the Qt dialogs.
TfFas::FileChooser& fileChooser()
{
    static TfFas::FileChooser chooser;
    return chooser;
}

// Two filter entries: "*.txt" under the condition-files text, then "*.*" under the all-files text.
QString fileFilter(const TMsgLanguage& msl)
{
    return msl.text(MsgConditionFiles) + " (*.txt);;" + msl.text(MsgAllFiles) + " (*.*)";
}

}  // namespace

void TfFas::setFileChooser(FileChooser chooser)
{
    // Replaces the shared chooser for all later chooseFile calls; an empty chooser brings the Qt
    // dialogs back.
    fileChooser() = std::move(chooser);
}

TfFas::TfFas(QWidget* parent)
    : QDialog(parent), msl(new TMsgLanguage(this, dbMakerMessages()))
{
    setObjectName("fFas");
    setWindowTitle("DB Maker");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    pnlWait = named(new QWidget(this), "pnlWait");
    auto* waitLayout = new QHBoxLayout(pnlWait);
    waitLayout->addWidget(named(new QLabel("   Please wait ...", pnlWait), "lbWait"));
    sbWaitStop = makeButton(pnlWait, "sbWaitStop", "Stop");
    waitLayout->addWidget(sbWaitStop);
    connect(sbWaitStop, &QPushButton::clicked, this, &TfFas::sbStopClick);
    // The wait panel stays hidden unless startUnattended shows it.
    pnlWait->hide();

    auto* main = named(new QSplitter(Qt::Vertical, this), "spMain");
    auto* top = named(new QSplitter(Qt::Horizontal, main), "spTop");
    // fileManager must exist before setFolder and folder() are called, both below and by
    // currentSettings.
    fileManager = new DbMakerFileManager(msl);
    top->addWidget(fileManager);
    top->addWidget(buildSettings());
    main->addWidget(top);
    main->addWidget(buildResults());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlWait);
    layout->addWidget(main);
    // Runs after buildSettings has made sgItem, leaving one blank field row.
    resetFieldGrid({});
    setFolder(QDir::homePath());
    WindowHost::requestTranslation(this);
}

QWidget* TfFas::buildSettings()
{
    auto* panel = named(new QWidget, "pnlSettings");
    auto* layout = new QVBoxLayout(panel);
    auto* markers = new QGridLayout;
    // Default texts here and below match the DbMakerSettings defaults.
    eMask = named(new QLineEdit("*.*", panel), "eMask");
    eBegin = named(new QLineEdit(panel), "eBegin");
    eEnd = named(new QLineEdit(panel), "eEnd");
    cbL = named(new QCheckBox("Maximal Record Length (bytes)", panel), "cbL");
    eL = named(new QLineEdit("1000000", panel), "eL");
    setWidthInCharacters(eMask, 20);
    setWidthInCharacters(eL, 10);
    markers->setColumnStretch(1, 1);
    markers->addWidget(makeFieldLabel(eMask, "File mask", "lbMask"), 0, 0);
    markers->addWidget(eMask, 0, 1, Qt::AlignLeft);
    markers->addWidget(makeFieldLabel(eBegin, "Record begin", "lbBegin"), 1, 0);
    markers->addWidget(eBegin, 1, 1);
    markers->addWidget(makeFieldLabel(eEnd, "Record end", "lbEnd"), 2, 0);
    markers->addWidget(eEnd, 2, 1);
    markers->addWidget(cbL, 3, 0);
    markers->addWidget(eL, 3, 1, Qt::AlignLeft);
    eL->hide();
    // Values whose caption is their check box or radio button, which cannot be a buddy.
    eL->setAccessibleName(cbL->text());
    // eL is shown only while cbL is checked.
    connect(cbL, &QCheckBox::toggled, eL, &QWidget::setVisible);
    layout->addLayout(markers);

    cbIn = named(new QCheckBox("Search table inside record", panel), "cbIn");
    layout->addWidget(cbIn);
    pnlIn = named(new QWidget(panel), "pnlIn");
    auto* table = new QGridLayout(pnlIn);
    rbT = named(new QRadioButton("Find HTML Table Number", pnlIn), "rbT");
    eT = named(new QLineEdit("1", pnlIn), "eT");
    rbD = named(new QRadioButton("Find Text Delimited Data", pnlIn), "rbD");
    eD = named(new QLineEdit(";", pnlIn), "eD");
    eD->setMaxLength(1);
    cb2_1 = named(new QCheckBox("Apply several delimiters as single", pnlIn), "cb2_1");
    // rbSplit is a check box that stays hidden, yet its state still goes into the settings and the
    // project.
    rbSplit = named(new QCheckBox("Do not split fields if there are symbols in \"..\"", pnlIn), "rbSplit");
    rbSplit->hide();
    // Table mode starts chosen, as DbMakerSettings::tableMode starts true.
    rbT->setChecked(true);
    setWidthInCharacters(eT, 5);
    setWidthInCharacters(eD, 3);
    eT->setAccessibleName(rbT->text());
    eD->setAccessibleName(rbD->text());
    table->setColumnStretch(2, 1);   // the short values keep short boxes
    table->addWidget(rbT, 0, 0);
    table->addWidget(eT, 0, 1);
    table->addWidget(rbD, 1, 0);
    table->addWidget(eD, 1, 1);
    table->addWidget(cb2_1, 2, 0, 1, 2);
    table->addWidget(rbSplit, 3, 0, 1, 2);
    layout->addWidget(pnlIn);

    pnlF = named(new QWidget(panel), "pnlF");
    auto* fields = new QVBoxLayout(pnlF);
    sgItem = named(new QTableWidget(0, DbMakerFieldCells, pnlF), "sgItem");
    for (int column = 0; column < DbMakerFieldCells; ++column) {
        // Column titles come from consecutive message ids starting at MsgFieldName, one per field
        // cell.
        sgItem->setHorizontalHeaderItem(column, new QTableWidgetItem(msl->text(MsgFieldName + column)));
    }
    // The form's widths, widened where a title needs more (a larger font, a longer translation).
    for (int column = 0; column < DbMakerFieldCells; ++column)
        sgItem->setColumnWidth(column,
                               std::max(formWidth(FieldColumnWidths[column], sgItem->fontMetrics()),
                                        sgItem->horizontalHeader()->sectionSizeHint(column)));
    sgItem->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgItem, &QTableWidget::cellDoubleClicked, this, &TfFas::sgItemToggleUnique);
    buildFieldMenu();
    auto* rowButtons = new QHBoxLayout;
    sbAddRow = makeButton(pnlF, "sbAddRow", "Add row (field)");
    sbDeleteRow = makeButton(pnlF, "sbDeleteRow", "Delete row (field)");
    connect(sbAddRow, &QPushButton::clicked, this, &TfFas::sbAddRowClick);
    connect(sbDeleteRow, &QPushButton::clicked, this, &TfFas::sbDeleteRowClick);
    rowButtons->addWidget(sbAddRow);
    rowButtons->addWidget(sbDeleteRow);
    fields->addWidget(sgItem);
    fields->addLayout(rowButtons);
    layout->addWidget(pnlF, 1);
    pnlIn->hide();
    // The table options and the field grid take turns: only one is visible, depending on cbIn.
    connect(cbIn, &QCheckBox::toggled, this, [this](bool on) {
        pnlIn->setVisible(on);
        pnlF->setVisible(!on);
    });
    return panel;
}

void TfFas::buildFieldMenu()
{
    pmField = named(new QMenu(sgItem), "pmField");
    const char* const edits[] = {"Add", "Insert", "Delete", "Clear all"};
    for (int tag = 0; tag < 4; ++tag)
        pmField->addAction(edits[tag], this, [this, tag] { pmFieldEditClick(tag); });
    pmField->addSeparator();
    const char* const finds[] = {"Find E-Mail", "Find URL", "Find Domain"};
    QList<QAction*> findActions;
    for (int tag = 1; tag <= 3; ++tag)
        findActions << pmField->addAction(finds[tag - 1], this, [this, tag] { pmFieldFindClick(tag); });
    connect(sgItem, &QWidget::customContextMenuRequested, this, [this, findActions](const QPoint& at) {
        // The find actions write into column 1, the record-begin cell of a field, so they are
        // enabled only when that column is current.
        const bool beginColumn = sgItem->currentColumn() == 1;
        for (QAction* action : findActions)
            action->setEnabled(beginColumn);
        pmField->popup(sgItem->viewport()->mapToGlobal(at));
    });
}

QWidget* TfFas::buildResults()
{
    auto* panel = named(new QWidget, "pnlResults");
    auto* layout = new QVBoxLayout(panel);
    m_results = new DbMakerResultModel(this);
    lvRes = named(new QTreeView(panel), "lvRes");
    lvRes->setModel(m_results);
    lvRes->setRootIsDecorated(false);
    lvRes->setUniformRowHeights(true);
    // Sets the list's captions, beginning with the files caption.
    clearResults();
    auto* buttons = new QHBoxLayout;
    sbFas = makeButton(panel, "sbFas", "Extract Data");
    sbStop = makeButton(panel, "sbStop", "Stop");
    sbStop->setEnabled(false);
    sbExcel = makeButton(panel, "sbExcel", "Export to MS Excel");
    // "&&" shows one literal "&" instead of marking a shortcut.
    sbApply = makeButton(panel, "sbApply", "Apply && Exit");
    sbLoadProject = makeButton(panel, "sbLoadProject", "Load project");
    sbSaveProject = makeButton(panel, "sbSaveProject", "Save project as...");
    sbSaveResults = makeButton(panel, "sbSaveResults", "Save results");
    ExplorerButton1 = makeExplorerButton(panel, "ExplorerButton1", "Close", "close");
    eRz = named(new QLineEdit(";", panel), "eRz");
    eRz->setMaxLength(1);
    setWidthInCharacters(eRz, 3);   // one character
    eRz->setAccessibleName(tr("Field delimiter"));   // among the buttons, without a label
    // Run tag 0 marks a run started by the button, the only kind that ends with the completed
    // message.
    connect(sbFas, &QPushButton::clicked, this, [this] { sbFasClick(0); });
    connect(sbStop, &QPushButton::clicked, this, &TfFas::sbStopClick);
    connect(sbExcel, &QPushButton::clicked, this, &TfFas::sbExcelClick);
    connect(sbApply, &QPushButton::clicked, this, &TfFas::sbApplyClick);
    connect(sbLoadProject, &QPushButton::clicked, this, &TfFas::sbLoadProjectClick);
    connect(sbSaveProject, &QPushButton::clicked, this, &TfFas::sbSaveProjectClick);
    connect(sbSaveResults, &QPushButton::clicked, this, &TfFas::sbSaveResultsClick);
    // Close goes through reject, which during a run only stops it and closes afterwards.
    connect(ExplorerButton1, &TExplorerButton::clicked, this, &QDialog::reject);
    for (QWidget* widget : QList<QWidget*>{sbFas, sbStop, sbExcel, sbApply, sbLoadProject, sbSaveProject,
                                           sbSaveResults, eRz, ExplorerButton1})
        buttons->addWidget(widget);
    layout->addWidget(lvRes, 1);
    layout->addLayout(buttons);
    return panel;
}

// ---- modes ------------------------------------------------------------------------------------------------

void TfFas::startInteractive(const QString& projectFileName)
{
    // The result file name starts as the project name; sbSaveResultsClick derives its default from
    // it.
    m_projectFileName = m_resultFileName = projectFileName;
    LoadProject();
    setWindowState(Qt::WindowMaximized);
}

void TfFas::startUnattended(const QString& projectFileName)
{
    m_unattended = true;
    m_projectFileName = m_resultFileName = projectFileName;
    LoadProject();
    // Frameless and on top. Only the wait panel is left visible among the direct children, and the
    // window is centred on the primary screen.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setVisible(child == pnlWait);
    pnlWait->show();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Queued, so the run starts once exec has entered its event loop. Tag 1 keeps the completed
    // message from showing.
    QMetaObject::invokeMethod(this, [this] { sbFasClick(1); }, Qt::QueuedConnection);
}

// ---- runs -------------------------------------------------------------------------------------------------

void TfFas::sbFasClick(int runTag)
{
    // A second click can arrive while showRowsAndPump or sbStopClick process events; without this
    // guard the run would be entered twice.
    if (m_running)
        return;   // a click arriving while events are pumped
    m_running = true;
    m_stop = false;
    sbFas->setEnabled(false);
    sbApply->setEnabled(false);
    sbStop->setEnabled(true);
    // settings is captured by reference in the row callback and lives until runDbMaker returns.
    const DbMakerSettings settings = currentSettings();
    QStringList fieldNames;
    for (const DbMakerField& field : fieldsFromRows(settings.fieldRows))
        fieldNames << field.name;
    clearResults();
    DbMakerCallbacks callbacks;
    // Unattended runs without table search hand their rows straight back instead of filling the
    // list.
    const bool handBackRows = m_unattended && !settings.searchTable;
    callbacks.row = [&](const DbMakerRow& row) {
        if (m_stop)
            return;   // Stop was clicked while the engine delivers a table or a piece's lines
        if (handBackRows)
            m_handBack.add(row.values);
        else
            addResultRow(row, settings.searchTable ? QStringList() : fieldNames);
    };
    callbacks.pump = [this] { showRowsAndPump(); };
    // The engine reads m_stop through this pointer, so sbStopClick and closing can end the run
    // between rows.
    callbacks.stop = &m_stop;
    m_rowsSincePump = 0;
    const DbMakerRunResult result = runDbMaker(settings, callbacks);
    // Publishes the rows taken since the last pump.
    m_results->publish();
    if (result.noFields) {
        // The unattended window is frameless and stays on top, so it is hidden before the message
        // box appears.
        if (m_unattended)
            hide();
        ShowMessageBox(msl->text(MsgNoFields), msl->text(MsgAdjustProject), InformationFlags);
        m_stop = true;
    }
    finishRun(result, runTag);
}

// "Completed", and below it what the run could not take whole: files it could not read, values and rows it cut.
QString TfFas::completedText(const DbMakerRunResult& result) const
{
    QString text = msl->text(MsgCompleted);
    if (result.filesSkipped > 0)
        text += "\n\n" + msl->text(MsgFilesSkipped).replace("%d", QString::number(result.filesSkipped));
    if (result.valuesCut > 0)
        text += "\n\n" + msl->text(MsgValuesCut).replace("%d", QString::number(result.valuesCut));
    if (result.rowsCut > 0)
        text += "\n\n" + msl->text(MsgRowsCut).replace("%d", QString::number(result.rowsCut));
    return text;
}

void TfFas::finishRun(const DbMakerRunResult& result, int runTag)
{
    // A run without fields counts as stopped, so no completed message follows the no-fields one.
    const bool stopped = result.stopped || result.noFields;
    sbFas->setEnabled(true);
    sbApply->setEnabled(true);
    sbStop->setEnabled(false);
    m_running = false;
    if (!stopped && runTag == 0)
        ShowMessageBox(completedText(result), msl->text(MsgExtract), InformationFlags);
    m_stop = false;
    // Queued so done runs after this click has returned. Unattended runs accept, while a close
    // asked for during a run rejects. Either way done saves the project in interactive mode.
    if (m_unattended || m_closeAfterRun)
        QMetaObject::invokeMethod(this, [this] { done(m_unattended ? QDialog::Accepted : QDialog::Rejected); },
                                  Qt::QueuedConnection);
}

void TfFas::sbStopClick()
{
    // Processing events here lets the engine's next pump see the flag and any queued clicks.
    m_stop = true;
    QCoreApplication::processEvents();
}

void TfFas::addResultRow(const DbMakerRow& row, const QStringList& fieldNames)
{
    m_results->append(row.fileName, row.values, fieldNames);
    // Every RowsPerPump rows, the list is published and events are handled, so Stop stays
    // responsive during long runs.
    if (++m_rowsSincePump >= RowsPerPump)
        showRowsAndPump();
}

// The rows taken so far go into the list, then the window handles its events (Stop among them).
void TfFas::showRowsAndPump()
{
    m_rowsSincePump = 0;
    m_results->publish();
    QCoreApplication::processEvents();
}

QList<QStringList> TfFas::resultRows() const
{
    QList<QStringList> rows;
    for (qsizetype row = 0; row < m_results->storedRows(); ++row)
        rows << (QStringList{m_results->fileName(row)} + m_results->values(row));
    return rows;
}

void TfFas::clearResults()
{
    m_results->clear(msl->text(MsgFiles));
}

// ---- results ----------------------------------------------------------------------------------------------

void TfFas::sbApplyClick()
{
    // Apply replaces whatever was handed back with the list's values, without file names. accept
    // then goes through done, which saves the project.
    m_handBack = DbMakerHandBack();
    for (qsizetype row = 0; row < m_results->storedRows(); ++row)
        m_handBack.add(m_results->values(row));
    accept();
}

void TfFas::sbExcelClick()
{
    // The captions form the first sheet row, followed by the result rows.
    QList<QStringList> rows{m_results->captions()};
    rows << resultRows();
    SheetRows sheet = sheetRowsOf(rows);
    sheet.sheetName = QStringLiteral("Results");
    ExportToSpreadsheet(sheet, msl->text(MsgExcelNotFound), msl->text(MsgExtract));
}

void TfFas::sbSaveResultsClick()
{
    const QString chosen = chooseFile(true, defaultResultFileName(m_resultFileName));
    if (chosen.isEmpty())
        return;
    // The chosen name is remembered even when the list is empty and nothing is written.
    m_resultFileName = withDefaultExtension(chosen, QStringLiteral(".txt"));
    if (m_results->storedRows() == 0 || !mayWrite(m_resultFileName))
        return;
    const QString delimiter = eRz->text();
    // The first character of eRz separates the fields, or ";" when it is empty.
    const QChar separator = delimiter.isEmpty() ? QChar(';') : delimiter[0];
    qsizetype row = 0;   // the lines are made and written one at a time: the list never stands in memory twice
    const TextLineSource nextLine = [&]() -> std::optional<QString> {
        if (row == m_results->storedRows())
            return std::nullopt;
        // values is read before fileName(row++), so both belong to the same row, and the increment
        // moves on to the next line.
        const QStringList values = m_results->values(row);
        return dbMakerResultLine(QStringList{m_results->fileName(row++)} + values, separator);
    };
    QString error;
    if (!writeTextLineStream(m_resultFileName, nextLine, &error))
        ShowMessageBox(m_resultFileName + " : " + error, msl->text(MsgAttention), MB_OK | MB_ICONERROR);
}

// True when path does not exist yet or the user agrees to replace it.
bool TfFas::mayWrite(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return ShowMessageBox(msl->text(MsgReplaceFile).replace("%s", path), msl->text(MsgAttention), QuestionFlags)
           == IDYES;
}

QString TfFas::chooseFile(bool save, const QString& start)
{
    const QString filter = fileFilter(*msl);
    // When a chooser is set, it answers instead of the Qt dialogs.
    if (fileChooser())
        return fileChooser()(save, start, filter);
    // Replacing is asked by mayWrite, the same for every file the window writes.
    return save ? QFileDialog::getSaveFileName(this, QString(), start, filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite)
                : QFileDialog::getOpenFileName(this, QString(), start, filter);
}

// ---- projects ---------------------------------------------------------------------------------------------

DbMakerSettings TfFas::currentSettings() const
{
    DbMakerSettings settings;
    settings.folder = folder();
    settings.mask = eMask->text();
    settings.beginMarker = eBegin->text();
    settings.endMarker = eEnd->text();
    settings.limitLength = cbL->isChecked();
    settings.maxLength = eL->text();
    settings.searchTable = cbIn->isChecked();
    settings.tableMode = rbT->isChecked();
    settings.tableNumber = eT->text();
    settings.delimitedMode = rbD->isChecked();
    settings.delimiter = eD->text();
    settings.splitQuoted = rbSplit->isChecked();
    settings.severalAsOne = cb2_1->isChecked();
    // Only non-blank grid rows are stored; see fieldGridRows.
    settings.fieldRows = fieldGridRows();
    return settings;
}

void TfFas::applySettings(const DbMakerSettings& settings)
{
    // An empty folder keeps the one already shown.
    if (!settings.folder.isEmpty())
        setFolder(settings.folder);
    eMask->setText(settings.mask);
    eBegin->setText(settings.beginMarker);
    eEnd->setText(settings.endMarker);
    cbL->setChecked(settings.limitLength);
    eL->setVisible(settings.limitLength);
    eL->setText(settings.maxLength);
    cbIn->setChecked(settings.searchTable);
    // Auto-exclusion is switched off so that both buttons can be left unchecked. If a project sets
    // both modes, table mode wins.
    rbT->setAutoExclusive(false);   // a project may choose neither
    rbD->setAutoExclusive(false);
    rbT->setChecked(settings.tableMode);
    rbD->setChecked(settings.delimitedMode && !settings.tableMode);
    rbT->setAutoExclusive(true);
    rbD->setAutoExclusive(true);
    eT->setText(settings.tableNumber);
    eD->setText(settings.delimiter);
    rbSplit->setChecked(settings.splitQuoted);
    cb2_1->setChecked(settings.severalAsOne);
    resetFieldGrid(settings.fieldRows);
}

void TfFas::LoadProject()
{
    // Loading begins from the window's current settings, and they are replaced only when the load
    // reports success.
    DbMakerSettings settings = currentSettings();
    if (loadDbMakerProject(m_projectFileName, settings))
        applySettings(settings);
}

void TfFas::SaveProject()
{
    const DbMakerSettings settings = currentSettings();
    QStringList settingNames{"Folder", eMask->objectName(), eBegin->objectName(), eEnd->objectName(), "",
                             cbL->text(), "", "", rbT->text(), "", rbD->text()};
    QStringList titles;
    for (int column = 0; column < DbMakerFieldCells; ++column)
        titles << msl->text(MsgFieldName + column);
    // Values the project file cannot hold are listed in a warning, but the save still goes ahead.
    const QStringList lost = unstorableProjectValues(settings, settingNames, titles);
    if (!lost.isEmpty())
        ShowMessageBox(msl->text(MsgCannotStore) + "\n" + lost.join("\n"), msl->text(MsgAttention),
                       MB_OK | MB_ICONWARNING);
    QString error;
    if (!saveDbMakerProject(m_projectFileName, settings, &error))
        ShowMessageBox(m_projectFileName + " : " + error, msl->text(MsgAttention), MB_OK | MB_ICONERROR);
    QCoreApplication::processEvents();
}

void TfFas::sbLoadProjectClick()
{
    const QString chosen = chooseFile(false, m_projectFileName);
    if (chosen.isEmpty())
        return;
    DbMakerSettings settings = currentSettings();
    if (loadDbMakerProject(chosen, settings))
        applySettings(settings);   // the caller's project file name stays
    // The list is cleared whether the load worked or not.
    clearResults();
}

void TfFas::sbSaveProjectClick()
{
    const QString chosen = chooseFile(true, m_projectFileName);
    if (chosen.isEmpty())
        return;
    const QString path = withDefaultExtension(chosen, QStringLiteral(".cnd"));
    // Replacing is asked only for a file other than the current project, which is saved over
    // without asking.
    if (path != m_projectFileName && !mayWrite(path))
        return;
    m_projectFileName = path;
    SaveProject();
}

// ---- field grid -------------------------------------------------------------------------------------------

void TfFas::resetFieldGrid(const QList<QStringList>& rows)
{
    // Setting the count to 0 first drops the old items. The grid then always keeps at least one
    // row, so an empty list gives one blank row.
    sgItem->setRowCount(0);
    sgItem->setRowCount(int(qMax<qsizetype>(1, rows.size())));
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < DbMakerFieldCells; ++column)
            sgItem->setItem(row, column, new QTableWidgetItem(rows[row].value(column)));
}

QList<QStringList> TfFas::fieldGridRows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < sgItem->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < DbMakerFieldCells; ++column)
            cells << (sgItem->item(row, column) ? sgItem->item(row, column)->text() : QString());
        // Rows whose cells are all empty are left out, so a blank grid gives no rows.
        if (!cells.join(QString()).isEmpty())
            rows << cells;
    }
    return rows;
}

int TfFas::selectedFieldRow() const
{
    // Without a current row (-1), row 0 is used.
    return qMax(0, sgItem->currentRow());
}

void TfFas::sbAddRowClick()
{
    int row = sgItem->rowCount() - 1;
    // A lone blank row is reused instead of a new one being added. With three rows, row index 3 is
    // added and named "Column 4".
    const bool blankOnly = sgItem->rowCount() == 1 && fieldGridRows().isEmpty();
    if (!blankOnly)
        sgItem->setRowCount(++row + 1);
    sgItem->setItem(row, 0, new QTableWidgetItem(msl->text(MsgColumn) + " " + QString::number(row + 1)));
    sgItem->setCurrentCell(row, 0);
}

void TfFas::sbDeleteRowClick()
{
    pmFieldEditClick(2);
}

void TfFas::pmFieldEditClick(int tag)
{
    const int row = selectedFieldRow();
    switch (tag) {
    case 0:   // Add
        sgItem->setRowCount(sgItem->rowCount() + 1);
        sgItem->setCurrentCell(sgItem->rowCount() - 1, 0);
        break;
    case 1:   // Insert after the selected row
        // Inserts below the selected row, or below row 0 when none is selected.
        sgItem->insertRow(row + 1);
        sgItem->setCurrentCell(row + 1, 0);
        break;
    case 2:   // Delete; the only row is blanked
        if (sgItem->rowCount() > 1)
            sgItem->removeRow(row);
        else
            resetFieldGrid({});
        break;
    case 3:   // Clear all
        resetFieldGrid({});
        break;
    }
}

void TfFas::pmFieldFindClick(int tag)
{
    // Entry 0 is unused; tags 1 to 3 index the keywords.
    static const char* const keywords[] = {"", "^Find@", "^FindUrl", "^FindDomain"};
    if (tag < 1 || tag > 3)
        return;
    const int row = selectedFieldRow();
    const QTableWidgetItem* cell = sgItem->item(row, 1);
    // An existing begin value is replaced only after the user answers yes.
    if (cell && !cell->text().isEmpty()
        && ShowMessageBox(msl->text(MsgFindNotEmpty) + "\n\r" + msl->text(MsgReplace), msl->text(MsgAttention),
                          QuestionFlags)
               != IDYES)
        return;
    sgItem->setItem(row, 1, new QTableWidgetItem(keywords[tag]));
}

void TfFas::sgItemToggleUnique(int row, int column)
{
    if (column != UniqueColumn || row < 0)
        return;
    const QTableWidgetItem* cell = sgItem->item(row, column);
    const bool marked = cell && !cell->text().isEmpty();
    // Double-clicking clears a marked unique cell, or fills an empty one with the yes text.
    sgItem->setItem(row, column, new QTableWidgetItem(marked ? QString() : msl->text(MsgYes)));
}

// ---- folder ---------------------------------------------------------------------------------------------

void TfFas::setFolder(const QString& folder)
{
    fileManager->setFolder(folder);
}

QString TfFas::folder() const
{
    return fileManager->folder();
}

// ---- closing ----------------------------------------------------------------------------------------------

void TfFas::closeEvent(QCloseEvent* event)
{
    if (m_running) {   // the run stops first; the window closes when it has
        m_stop = true;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and the Close button come here. During a run, the window stops the run and lets finishRun
// close it.
void TfFas::reject()
{
    if (m_running) {
        m_stop = true;
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}

void TfFas::done(int result)
{
    // In interactive mode, every way of closing (apply, close, the window's own close) saves the
    // project.
    if (!m_unattended)
        SaveProject();
    QDialog::done(result);
}

bool DbMakerExecute(const QString& projectFileName, QStringList& results, int& columnCount, bool unattended)
{
    TfFas window(WindowHost::mainWindow());
    // Pending events are handled before the window starts.
    QCoreApplication::processEvents();
    if (unattended)
        window.startUnattended(projectFileName);
    else
        window.startInteractive(projectFileName);
    const int answer = window.exec();
    // done skipped saving in unattended mode, so the project is saved here.
    if (unattended)
        window.SaveProject();
    // Interactive runs hand back only after Apply; unattended runs hand back whatever the run
    // collected.
    if (!unattended && answer != QDialog::Accepted)
        return false;
    results = window.handBack().commaTexts;
    columnCount = window.handBack().columnCount;
    // True only when the hand-back holds at least one text.
    return !results.isEmpty();
}
