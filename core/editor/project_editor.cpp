// The project editor: see project_editor.h. The close question, the placeholders, the edit masks and the tool
// follow-ups are decided by functions that need no window (editor_close_question.h, placeholder_insert.h,
// edit_mask.h, editor_tools.h); this file wires them to the controls.

#include "core/editor/project_editor.h"

#include "core/base/widget_factory.h"
#include "core/project/attachment_icons.h"
#include "core/project/attachment_item_delegate.h"
#include "core/project/attachments.h"
#include "core/base/close_query.h"
#include "core/editor/edit_mask.h"
#include "core/editor/editor_close_question.h"
#include "core/editor/editor_tools.h"
#include "core/editor/html_editor_page.h"
#include "core/settings/ini_info.h"
#include "core/project/list_file.h"
#include "core/base/window_host.h"
#include "core/language/msg_language.h"
#include "core/editor/placeholder_drag.h"
#include "core/editor/placeholder_insert.h"
#include "core/sending/sending_window.h"
#include "core/project/project_attachments.h"
#include "core/project/project_editor_messages.h"
#include "core/project/project_files.h"
#include "core/base/user_messages.h"
#include "platform/widgets/colour_contrast.h"
#include "platform/widgets/editing_area.h"
#include "platform/widgets/focused_editor.h"
#include "platform/widgets/safe_text_edit.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/string_grid_view.h"
#include "platform/text_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// Points at the one editor form while it is open. The constructor sets it; FormClose and the
// destructor clear it. The hooks at the end test it to tell whether an editor is open.
TNewMod2MessageForm* NewMod2MessageForm = nullptr;

namespace {

// The two items of BoxTypeMes, in that order. BoxTypeMesChange compares the current text with
// kHtmlFormat to set ProjectIniInfo.Html.
const QString kTextFormat = QStringLiteral("text");
const QString kHtmlFormat = QStringLiteral("html");

// A layout for owner without margins: the rows and parts of the window sit flush.
template <class Layout>
Layout* bareLayout(QWidget* owner)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The label of field (its buddy, so that screen readers name the field after it), laid out before it.
void addFieldWithLabel(QBoxLayout* layout, const char* name, const QString& text, QWidget* field, int stretch = 0)
{
    layout->addWidget(makeFieldLabel(field, text, name));
    layout->addWidget(field, stretch);
}

// Fills box with items and selects index when it is one of them, else the first item (nothing when empty).
void refillBox(QComboBox* box, const QStringList& items, int index)
{
    // The box is cleared and refilled with its signals blocked, so slots on index changes never
    // see the passing empty state.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    // An index outside the items falls back to the first. For example, index 5 with 3 titles
    // selects 0, and an empty list selects -1.
    box->setCurrentIndex(index >= 0 && index < items.size() ? index : (items.isEmpty() ? -1 : 0));
}

}  // namespace

TNewMod2MessageForm::TNewMod2MessageForm(QWidget* parent)
    : QWidget(parent), msl(new TMsgLanguage(this, ProjectEditorMessages())), m_grid(6, 9)
{
    setObjectName(QStringLiteral("NewMod2MessageForm"));
    // Closing destroys the form, and the destructor then clears NewMod2MessageForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(msl->text(MsgMessage));
    buildControls();
    buildMemoMenu();
    connectControls();
    installDrags();
    // The form becomes the global only after every control exists and is wired up.
    NewMod2MessageForm = this;
}

TNewMod2MessageForm::~TNewMod2MessageForm()
{
    // m_grid is a member, destroyed before QWidget's destructor deletes the grid view. The view is
    // detached first so it keeps no pointer to a dead grid.
    sg1->setGrid(nullptr);
    // FormClose may have cleared the global already, or another form may hold it; only this form's
    // own entry is cleared.
    if (NewMod2MessageForm == this)
        NewMod2MessageForm = nullptr;
}

// ---- controls ----

QToolButton* TNewMod2MessageForm::addButton(const char* name, const QString& caption, int tag)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    // The Tag is the tool code that connectControls sends as the lParam of WM_TOOLCOMMAND when the
    // button is clicked.
    button->setProperty("Tag", tag);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);   // speed buttons: the focused control stays focused
    return button;
}

void TNewMod2MessageForm::buildControls()
{
    sg1 = new StringGridView;
    sg1->setObjectName(QStringLiteral("sg1"));
    sg1->setDefaultColumnWidth(200);
    sg1->setDefaultRowHeight(17);
    sg1->setGrid(&m_grid);
    // The hidden check box holds the modified flag: modified() and setModified() only read and
    // write its state.
    cbModi = new QCheckBox(tr("Modified"), this);
    cbModi->setObjectName(QStringLiteral("cbModi"));
    cbModi->setVisible(false);

    auto* message = new QWidget;
    auto* messageLayout = bareLayout<QVBoxLayout>(message);
    messageLayout->addWidget(buildMergeRows());
    messageLayout->addWidget(buildPages(), 1);
    messageLayout->addWidget(buildAttachmentRow());

    auto* listPart = new QWidget;
    auto* listLayout = bareLayout<QVBoxLayout>(listPart);
    listLayout->addWidget(sg1, 1);
    listLayout->addWidget(buildListOptionsRow());

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(listPart);
    splitter->addWidget(message);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildToolRow());
    layout->addWidget(splitter, 1);
}

QWidget* TNewMod2MessageForm::buildToolRow()
{
    auto* row = new QWidget;
    auto* layout = bareLayout<QHBoxLayout>(row);
    sbOpenAB = addButton("sbOpenAB", tr("Import List"), ToolImportWizard);
    sbEditAB = addButton("sbEditAB", tr("Edit List"), ToolEditList);
    SpeedButton9 = addButton("SpeedButton9", tr("Unsubscribe"), ToolFilterList);
    SpeedButton9->setToolTip(tr("Filter Mailing List,  Remove Duplicates"));
    SpeedButton5 = addButton("SpeedButton5", tr("Verify List"), ToolVerifyList);
    SpeedButton8 = addButton("SpeedButton8", tr("Send Mailing List"));
    ExplorerButton1 = makeExplorerButton(this, "ExplorerButton1", tr("Close"), "close");
    for (QToolButton* button : {sbOpenAB, sbEditAB, SpeedButton9, SpeedButton5, SpeedButton8})
        layout->addWidget(button);
    layout->addStretch(1);
    layout->addWidget(ExplorerButton1);
    return row;
}

QWidget* TNewMod2MessageForm::buildListOptionsRow()
{
    auto* row = new QWidget;
    auto* layout = bareLayout<QHBoxLayout>(row);
    SectionSymbol = makeDropDown(nullptr, "SectionSymbol");
    SectionSymbol->addItems(DelimiterItems());
    addFieldWithLabel(layout, "Label1", tr("Field delimiter"), SectionSymbol);
    BoxTypeMes = makeDropDown(nullptr, "BoxTypeMes");
    BoxTypeMes->addItems({kTextFormat, kHtmlFormat});
    addFieldWithLabel(layout, "Label2", tr("Message format"), BoxTypeMes);
    ComboBox3 = makeDropDown(nullptr, "ComboBox3");
    addFieldWithLabel(layout, "Label3", tr("Email address in"), ComboBox3);
    layout->addStretch(1);
    lblCount = new QLabel;
    lblCount->setObjectName(QStringLiteral("lblCount"));
    layout->addWidget(lblCount);
    return row;
}

QWidget* TNewMod2MessageForm::buildMergeRows()
{
    auto* rows = new QWidget;
    auto* layout = bareLayout<QVBoxLayout>(rows);
    auto* subjectRow = new QHBoxLayout;
    SubjectEdt = new QLineEdit;
    SubjectEdt->setObjectName(QStringLiteral("SubjectEdt"));
    addFieldWithLabel(subjectRow, "Label4", tr("Subject"), SubjectEdt, 1);
    layout->addLayout(subjectRow);

    auto* mergeRow = new QHBoxLayout;
    ComboBox2 = makeDropDown(nullptr, "ComboBox2");
    addFieldWithLabel(mergeRow, "Label5", tr("Select fields for mail merge"), ComboBox2);
    SpeedButton7 = addButton("SpeedButton7", tr("Insert"));
    mergeRow->addWidget(SpeedButton7);
    mergeRow->addStretch(1);
    layout->addLayout(mergeRow);
    return rows;
}

QWidget* TNewMod2MessageForm::buildPages()
{
    pcl = new QTabWidget;
    pcl->setObjectName(QStringLiteral("pcl"));
    pcl->setTabPosition(QTabWidget::South);
    // Page 0 holds the plain text editor and page 1 the HTML page. BoxTypeMesChange picks between
    // them.
    tsMsg = new QWidget;
    tsMsg->setObjectName(QStringLiteral("tsMsg"));
    Memo1 = new SafeTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAcceptRichText(false);
    Memo1->setReadOnly(true);   // editable only while it has the focus
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setAccessibleName(tr("Plain Text Editor"));   // named as its page: no label stands beside it
    keepLinesVisible(Memo1);
    (new QVBoxLayout(tsMsg))->addWidget(Memo1);
    tsHtml = new QWidget;
    tsHtml->setObjectName(QStringLiteral("tsHtml"));
    htmlPage = new HtmlEditorPage(this);
    // Any change the HTML page reports counts as a change of the project.
    connect(htmlPage, &HtmlEditorPage::projectModified, this, [this] { setModified(true); });
    (new QVBoxLayout(tsHtml))->addWidget(htmlPage);
    pcl->addTab(tsMsg, tr("Plain Text Editor"));
    pcl->addTab(tsHtml, tr("WYSIWYG HTML Editor"));
    // The tab bar stays hidden until BoxTypeMesChange shows it for the HTML format, so a plain
    // text project shows only its text.
    pcl->tabBar()->setVisible(false);
    return pcl;
}

QWidget* TNewMod2MessageForm::buildAttachmentRow()
{
    auto* row = new QWidget;
    auto* layout = bareLayout<QHBoxLayout>(row);
    cbAtt = makeDropDown(nullptr, "cbAtt");
    addFieldWithLabel(layout, "Label6", tr("Attachment path in the field"), cbAtt);
    AttachmentsLB = makeDropDown(nullptr, "AttachmentsLB");
    AttachmentsLB->setItemDelegate(new AttachmentItemDelegate(AttachmentsLB));
    AttachmentsLB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    AttachmentsLB->setMinimumContentsLength(40);
    addFieldWithLabel(layout, "Label7", tr("Attachments:"), AttachmentsLB, 1);
    SpeedButton4 = addButton("SpeedButton4", QStringLiteral("..."));
    SpeedButton4->setAccessibleName(tr("Attachment chooser"));   // its caption alone would be read as "..."
    layout->addWidget(SpeedButton4);
    return row;
}

void TNewMod2MessageForm::buildMemoMenu()
{
    puMemo = new QMenu(this);
    puMemo->setObjectName(QStringLiteral("puMemo"));
    // Each entry names the member to fill, its object name, its caption and its edit command. The
    // command's value is also the bit that WMEditState tests in the mask.
    struct Item { QAction** action; const char* name; QString caption; int tag; };
    const Item items[] = {
        {&miCut, "miCut", tr("Cut"), EditCut},         {&miCopy, "miCopy", tr("Copy"), EditCopy},
        {&miPaste, "miPaste", tr("Paste"), EditPaste}, {&miDelete, "miDelete", tr("Delete"), EditDelete},
        {&miUndo, "miUndo", tr("Undo"), EditUndo},     {&miRedo, "miRedo", tr("Redo"), EditRedo},
    };
    for (const Item& item : items) {
        *item.action = puMemo->addAction(item.caption);
        (*item.action)->setObjectName(QLatin1String(item.name));
        (*item.action)->setData(item.tag);
        (*item.action)->setShortcuts(FocusedEditor::standardKey(FocusedEditor::Command(item.tag)));
        // The command is posted, not run here. WMEditCommand applies it later to whichever widget
        // has the focus then.
        connect(*item.action, &QAction::triggered, this,
                [this, tag = item.tag] { WindowMessage::post(this, WM_EDITCOMMAND, tag); });
    }
    // Just before the menu shows, its items are enabled from Memo1's state as EditMask reports it
    // with its second argument true.
    connect(puMemo, &QMenu::aboutToShow, this, [this] { WMEditState(EditMask(Memo1, true)); });
    // Every item starts disabled until a state arrives.
    WMEditState(0);
}

void TNewMod2MessageForm::connectControls()
{
    // The four list tools share one path: each sends WM_TOOLCOMMAND with its Tag in lParam, and
    // WMToolCommand sends the code on to runListTool.
    for (QToolButton* tool : {sbOpenAB, sbEditAB, SpeedButton9, SpeedButton5})
        connect(tool, &QToolButton::clicked, this,
                [this, tool] { WindowMessage::send(this, WM_TOOLCOMMAND, 0, tool->property("Tag").toInt()); });
    connect(SpeedButton8, &QToolButton::clicked, this, &TNewMod2MessageForm::SpeedButton8Click);
    connect(ExplorerButton1, &QAbstractButton::clicked, this, &TNewMod2MessageForm::ExplorerButton1Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TNewMod2MessageForm::SpeedButton7Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TNewMod2MessageForm::SpeedButton4Click);
    connect(SectionSymbol, &QComboBox::activated, this, &TNewMod2MessageForm::SectionSymbolChange);
    connect(BoxTypeMes, &QComboBox::activated, this, &TNewMod2MessageForm::BoxTypeMesChange);
    connect(pcl, &QTabWidget::currentChanged, this, &TNewMod2MessageForm::pclChange);
    for (QComboBox* box : {ComboBox3, cbAtt})
        connect(box, &QComboBox::activated, this, [this] { setModified(true); });
    connect(SubjectEdt, &QLineEdit::textChanged, this, [this] { setModified(true); });
    // Every text change marks the project modified and refreshes the edit state, since undo, cut
    // and copy may have changed with it.
    connect(Memo1, &QTextEdit::textChanged, this, [this] {
        setModified(true);
        sendEditState();
    });
    connect(Memo1, &QTextEdit::selectionChanged, this, &TNewMod2MessageForm::sendEditState);
    connect(Memo1, &QTextEdit::undoAvailable, this, &TNewMod2MessageForm::sendEditState);
    connect(Memo1, &QTextEdit::redoAvailable, this, &TNewMod2MessageForm::sendEditState);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { puMemo->popup(Memo1->viewport()->mapToGlobal(at)); });
    connect(sg1, &QAbstractItemView::doubleClicked, this, &TNewMod2MessageForm::sg1DblClick);
    // The filter on Memo1 sees its focus changes, which switch read-only off and on.
    Memo1->installEventFilter(this);
}

void TNewMod2MessageForm::installDrags()
{
    // Dragging from the grid carries the placeholder of the current column. Column 0 stands in
    // when there is no current column (-1).
    new PlaceholderDragStarter(sg1->viewport(), PlaceholderSource::ListGrid,
                               [this] { return ColumnPlaceholder(std::max(sg1->currentColumn(), 0)); });
    new PlaceholderDragStarter(ComboBox2, PlaceholderSource::MergeChooser,
                               [this] { return ChooserPlaceholder(ComboBox2->currentText()); }, true,
                               [this] { ComboBox2->showPopup(); });
    // Drops are caught by filters. The subject takes grid drags and the plain editor's viewport
    // takes chooser drags, as dropOnSubject and dropOnPlainEditor check.
    SubjectEdt->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
}

// ---- the modified flag and the caption ----

bool TNewMod2MessageForm::modified() const
{
    return cbModi->isChecked();
}

void TNewMod2MessageForm::setModified(bool modified)
{
    cbModi->setChecked(modified);
}

QString TNewMod2MessageForm::caption() const
{
    return msl->text(MsgMessage) + QStringLiteral(" - ") + ProjectIniInfo.ProjectName;
}

// ---- filling from the project ----

void TNewMod2MessageForm::FillFromProject()
{
    selectDelimiter(ProjectIniInfo.SectionSymbol);
    // Setting the subject and the text both mark the project modified. Those marks and the one
    // from BoxTypeMesChange are undone by setModified(false) at the end.
    SubjectEdt->setText(ProjectIniInfo.Subject);
    LoadListIntoGrid(ProjectFilePath(listExtension));
    // The body is split by splitLines and joined with plain '\n', the line end the editor uses.
    Memo1->setPlainText(splitLines(ReadPlainBody()).join(QLatin1Char('\n')));
    Memo1->setFocus();
    Memo1->moveCursor(QTextCursor::Start);
    BoxTypeMes->setCurrentText(ProjectIniInfo.Html ? kHtmlFormat : kTextFormat);
    // The page is reset before BoxTypeMesChange, because switching to the HTML page runs
    // pclChange, which shows the page for the first time.
    htmlPage->resetForProject();
    BoxTypeMesChange();
    // If the HTML page was current already, setCurrentWidget changes nothing and pclChange does
    // not run, so the page is shown for the first time here.
    if (ProjectIniInfo.Html)
        showHtmlPageFirstTime();
    // Posted: the attachment box fills from ProjectAttachments once the event loop runs.
    WindowMessage::post(this, WM_ATTACHFILE);
    setWindowTitle(caption());
    setModified(false);   // new or opened, a project has no changes until the user makes one
}

void TNewMod2MessageForm::selectDelimiter(const QString& delimiter)
{
    const QSignalBlocker quiet(SectionSymbol);
    // A delimiter whose name is not among the items gives findText -1, which leaves the box with
    // nothing selected.
    SectionSymbol->setCurrentIndex(SectionSymbol->findText(DelimiterName(delimiter)));
}

void TNewMod2MessageForm::LoadListIntoGrid(const QString& fileName)
{
    // A load asked for while another runs is dropped, not queued.
    if (m_listLoader.busy())
        return;
    // Disabled for the whole load, so no control can start a second command.
    setEnabled(false);   // the load pumps events: no command may touch the grid meanwhile
    const ListLoadResult result =
        m_listLoader.load(m_grid, fileName, ProjectIniInfo.SectionSymbol, msl->text(MsgLoadAddressBook));
    // A list read in part (an error, or Stop) must not replace the whole file on the next save.
    m_listUnread = !result.readError.isEmpty() || result.stopped;
    // One record read into a grid that counts as empty marks a blank record. WMListChanged then
    // shows 1 instead of the grid's own count.
    m_blankRecordRead = result.records == 1 && isEmptyList(m_grid);
    setEnabled(true);
    fillColumnBoxes();
}

// Steps after the grid got its titles: the column boxes, the column choices and the record count.
void TNewMod2MessageForm::fillColumnBoxes()
{
    const QStringList titles = ListColumnTitles(m_grid);
    // The saved column choices are clamped to the new number of titles before the boxes use them
    // as indexes.
    ClampColumnChoices(int(titles.size()), ProjectIniInfo.Column, ProjectIniInfo.ColumnA);
    refillBox(ComboBox3, titles, ProjectIniInfo.Column);
    // The merge chooser starts on the email column.
    refillBox(ComboBox2, titles, ProjectIniInfo.Column);
    // The attachment box has "None" in front, so its index runs one ahead of the titles: ColumnA 0
    // means no attachment column and 1 means the first column.
    refillBox(cbAtt, QStringList(tr("None")) + titles, ProjectIniInfo.ColumnA);
    postRecordCount();
}

void TNewMod2MessageForm::RetitleList()
{
    setModified(true);
    TitleListColumns(m_grid);
    fillColumnBoxes();
}

void TNewMod2MessageForm::postRecordCount()
{
    WindowMessage::post(this, WM_LISTCHANGED);
}

// ---- the user messages ----

bool TNewMod2MessageForm::event(QEvent* event)
{
    WindowMessage* message = WindowMessage::from(event);
    if (!message)
        return QWidget::event(event);
    if (m_listLoader.busy()) {   // the load pumps events; the command (a save too) runs once the list is in
        // The same message, with both parameters, is posted again. It comes back on a later pass
        // of the loop, again and again, until the load is over.
        WindowMessage::post(this, message->msg, message->wParam, message->lParam);
        return true;
    }
    switch (message->msg) {
    case WM_SAVEPROJECT: WMSaveProject(message->wParam); break;
    case WM_ATTACHFILE: WMAttachFile(); break;
    case WM_TOOLCOMMAND: WMToolCommand(message->lParam); break;
    case WM_LISTCHANGED: WMListChanged(); break;
    case WM_EDITSTATE: WMEditState(int(message->wParam)); break;
    case WM_EDITCOMMAND: WMEditCommand(int(message->wParam)); break;
    default: return QWidget::event(event);
    }
    return true;
}

void TNewMod2MessageForm::WMSaveProject(qintptr wParam)
{
    // A wParam of 1 asks for Save As, and any other value for a plain save.
    SaveProject(wParam == 1);
}

void TNewMod2MessageForm::WMAttachFile()
{
    AttachmentsLB->clear();
    for (const AttachmentRecord& record : std::as_const(ProjectAttachments)) {
        AttachmentsLB->addItem(attachmentIcon(record.mimeType), AttachmentCaption(record));
        // Each item keeps its file path under PathRole; attachmentPaths reads the paths back for
        // the save.
        AttachmentsLB->setItemData(AttachmentsLB->count() - 1, record.filePath, AttachmentItemDelegate::PathRole);
    }
    const bool any = AttachmentsLB->count() > 0;
    // With no attachments, the box is disabled and its button colour becomes the readable silver,
    // so it shows as empty.
    AttachmentsLB->setCurrentIndex(any ? 0 : -1);
    AttachmentsLB->setEnabled(any);
    QPalette colours = AttachmentsLB->palette();
    colours.setColor(QPalette::Button, any ? palette().color(QPalette::Window)
                                           : readableSilver(palette(), QPalette::ButtonText));
    AttachmentsLB->setPalette(colours);
}

void TNewMod2MessageForm::WMToolCommand(qintptr code)
{
    // The list tools are the codes from ToolImportAddressBook to ToolVerifyList, so the range
    // depends on the order of the ToolCode values.
    if (code >= ToolImportAddressBook && code <= ToolVerifyList)
        runListTool(ToolCode(code));
    else if (code == ToolHtmlImportLoaded)
        htmlPage->ImportLoaded();
    else if (code == ToolHtmlPageLoaded) {
        htmlPage->PageLoaded();
        // A loaded page changes DocumentReady, so the import menu's state is posted again.
        postImportHtmlMenuState();
    }
    else if (code == ToolImportHtml)
        htmlPage->OpenCommand();
}

void TNewMod2MessageForm::WMListChanged()
{
    // A blank record read counts as one, even though the grid reports none.
    const int records = m_blankRecordRead ? 1 : listRecordCount(m_grid);
    lblCount->setText(QString::number(records) + QStringLiteral(" records"));
}

void TNewMod2MessageForm::WMEditState(int mask)
{
    // Each action's data is its own bit. A mask with only the EditCopy bit enables Copy and
    // disables the other five.
    for (QAction* item : {miCut, miCopy, miPaste, miDelete, miUndo, miRedo})
        item->setEnabled((mask & item->data().toInt()) != 0);
}

void TNewMod2MessageForm::WMEditCommand(int command)
{
    // The focused widget receives the command, so the same menu serves the plain editor, the
    // subject and the HTML page.
    PerformEditCommand(focusWidget(), command);
}

// ---- the list tools ----

void TNewMod2MessageForm::runListTool(ToolCode code)
{
    ToolRequest request;
    request.parent = this;
    request.listGrid = &m_grid;
    // A local copy: a tool may change the delimiter through the pointer, and only the list
    // editor's follow-up takes the new value into the project.
    QString delimiter = ProjectIniInfo.SectionSymbol;
    request.delimiter = &delimiter;
    if (code == ToolVerifyList) {
        request.emailColumn = ComboBox3->currentIndex();
        // Verification runs only with a defined email column; otherwise a message asks for one and
        // nothing runs.
        if (!EmailColumnDefined(request.emailColumn, m_grid.columnCount())) {
            messageBox(this, msl->text(MsgDefineEmailColumn), msl->text(MsgInfo), MB_OK | MB_ICONINFORMATION);
            return;
        }
    } else if (code == ToolEditList) {
        // Only the list editor gets the list file's path.
        request.listFileName = ProjectFilePath(listExtension);
    }
    const bool changed = runGuarded(code, request);
    if (changed) {
        // After a change the grid holds the whole list, so a save writes it in full again.
        m_listUnread = false;   // the grid is the user's list now
        m_blankRecordRead = false;
    }
    // FollowUpOfTool turns the tool and its outcome into the steps below, and the same delimiter
    // copy goes along.
    applyToolFollowUp(FollowUpOfTool(code, changed), delimiter);
    if (changed)
        refreshSendingWindow();
}

// A sending window copied the list's rows into its results: it makes them anew from the changed list (when it
// is not sending; a run under way refreshes before its next start).
void TNewMod2MessageForm::refreshSendingWindow()
{
    WindowMessage::post(WindowHost::mainWindow(), WM_REFRESHSEND);
}

// A tool's failure must not cross the event loop. The grid may be half changed then: it counts as changed, so
// the boxes follow it and closing asks before anything is lost.
bool TNewMod2MessageForm::runGuarded(ToolCode code, ToolRequest& request)
{
    try {
        return code == ToolVerifyList ? RunVerification(request) : runTool(code, request);
    } catch (const std::exception& failure) {
        messageBox(this, QString::fromLocal8Bit(failure.what()), msl->text(MsgAttention), MB_OK | MB_ICONERROR);
        return true;
    }
}

void TNewMod2MessageForm::applyToolFollowUp(const ToolFollowUp& followUp, const QString& delimiter)
{
    // The email column is reset before RetitleList, because RetitleList refills the boxes from
    // ProjectIniInfo.Column.
    if (followUp.emailColumnFirst)
        ProjectIniInfo.Column = 0;
    if (followUp.retitleList)
        RetitleList();
    if (followUp.listEditorWriteBack)
        takeListEditorWriteBack(delimiter);
    if (followUp.markModified)
        setModified(true);
    if (followUp.postRecordCount)
        postRecordCount();
}

void TNewMod2MessageForm::takeListEditorWriteBack(const QString& delimiter)
{
    // The list editor hands back the delimiter's name; the project stores the symbol for that
    // name.
    ProjectIniInfo.SectionSymbol = DelimiterFromName(delimiter);
    selectDelimiter(ProjectIniInfo.SectionSymbol);
    TitleListColumns(m_grid);
    const QStringList titles = ListColumnTitles(m_grid);
    // Unlike fillColumnBoxes, these refills keep the current choices: an index past the new titles
    // falls back to the first.
    refillBox(ComboBox3, titles, ComboBox3->currentIndex());
    refillBox(ComboBox2, titles, ComboBox2->currentIndex());
    setModified(true);
}

void TNewMod2MessageForm::sg1DblClick()
{
    // A double-click opens the list editor through the same message as the Edit List button, and
    // the count is refreshed afterwards.
    WindowMessage::send(this, WM_TOOLCOMMAND, 0, ToolEditList);
    postRecordCount();
}

// ---- list options ----

void TNewMod2MessageForm::SectionSymbolChange()
{
    const QString listFile = ProjectFilePath(listExtension);
    // DecideDelimiterChange decides from the old delimiter, the chosen name, whether the list file
    // exists and whether the project has changes.
    const DelimiterChange change = DecideDelimiterChange(ProjectIniInfo.SectionSymbol, SectionSymbol->currentText(),
                                                         QFileInfo(listFile).isFile(), modified());
    switch (change) {
    case DelimiterChange::Unchanged:
        return;
    case DelimiterChange::Set:
        ProjectIniInfo.SectionSymbol = DelimiterFromName(SectionSymbol->currentText());
        setModified(true);
        return;
    case DelimiterChange::AskFirst:
        if (ShowMessageBox(msl->text(MsgReloadListQuestion), msl->text(MsgConfirm), MB_YESNO | MB_ICONQUESTION)
            != IDYES) {
            // No puts the box back on the project's delimiter, with signals blocked, so this slot
            // does not run again.
            selectDelimiter(ProjectIniInfo.SectionSymbol);
            return;
        }
        // Yes goes on to the reload below with the new delimiter.
        [[fallthrough]];
    case DelimiterChange::SetAndReload:
        ProjectIniInfo.SectionSymbol = DelimiterFromName(SectionSymbol->currentText());
        // The list is read again with the new delimiter. A sending window then has to rebuild the
        // rows it copied.
        LoadListIntoGrid(listFile);
        setModified(true);
        refreshSendingWindow();
        return;
    }
}

void TNewMod2MessageForm::BoxTypeMesChange()
{
    // ProjectIniInfo.Html follows the box here, at the user's choice and also when FillFromProject
    // sets it.
    ProjectIniInfo.Html = BoxTypeMes->currentText() == kHtmlFormat;
    pcl->tabBar()->setVisible(ProjectIniInfo.Html);
    // When the page is already current there is no change and pclChange does not run.
    pcl->setCurrentWidget(ProjectIniInfo.Html ? tsHtml : tsMsg);   // a changed page runs pclChange
    setModified(true);
}

void TNewMod2MessageForm::pclChange()
{
    if (pcl->currentWidget() == tsHtml) {
        showHtmlPageFirstTime();
        htmlPage->focusPage();
    } else {
        Memo1->setFocus();
    }
    postImportHtmlMenuState();
}

// "Import message from html file" is enabled exactly while the HTML page is shown with a page loaded.
void TNewMod2MessageForm::postImportHtmlMenuState()
{
    const bool enabled = pcl->currentWidget() == tsHtml && htmlPage->DocumentReady();
    WindowMessage::post(WindowHost::mainWindow(), WM_TOOLCOMMAND, RequestImportHtmlMenuState, enabled ? 1 : 0);
}

// ---- the HTML body ----

void TNewMod2MessageForm::showHtmlPageFirstTime()
{
    // The memo's lines are joined with "\r\n" and handed to the HTML page for its first showing;
    // what the page does with them is up to HtmlEditorPage.
    htmlPage->showFirstTime(Memo1->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")));
}

bool TNewMod2MessageForm::htmlBodyModified()
{
    return htmlPage->HtmlModified();
}

// ---- placeholders ----

void TNewMod2MessageForm::SpeedButton7Click()
{
    InsertFocus focus;
    focus.subjectFocused = SubjectEdt->hasFocus();
    focus.plainEditorFocused = Memo1->hasFocus();
    focus.plainPageShown = pcl->currentWidget() == tsMsg;
    // The engine's input widget lies inside htmlPage, so focus anywhere within the page counts as
    // the HTML editor.
    focus.htmlEditorFocused = htmlPage->isAncestorOf(focusWidget());
    focus.htmlPageShown = pcl->currentWidget() == tsHtml;
    // ChooseInsertTarget picks the target from the focus facts above, and the placeholder for the
    // chooser's current text goes there.
    const QString placeholder = ChooserPlaceholder(ComboBox2->currentText());
    switch (ChooseInsertTarget(focus)) {
    case InsertTarget::Subject: SubjectEdt->insert(placeholder); break;
    case InsertTarget::PlainEditor: Memo1->insertPlainText(placeholder); break;
    case InsertTarget::HtmlEditor: htmlPage->insertPlaceholder(placeholder); break;
    case InsertTarget::None: break;
    }
}

bool TNewMod2MessageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::FocusIn)
        Memo1Enter();
    else if (watched == Memo1 && event->type() == QEvent::FocusOut
             && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        Memo1Exit();
    else if (watched == SubjectEdt)
        return dropOnSubject(event) || QWidget::eventFilter(watched, event);
    else if (watched == Memo1->viewport())
        return dropOnPlainEditor(event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

// The subject takes a column dragged from the grid: the caret goes to the drop point, 5 pixels a character.
bool TNewMod2MessageForm::dropOnSubject(QEvent* event)
{
    const std::optional<QString> placeholder = acceptPlaceholderDrag(event, PlaceholderSource::ListGrid);
    if (!placeholder)
        return false;
    if (event->type() == QEvent::Drop) {
        const int x = static_cast<QDropEvent*>(event)->position().toPoint().x();
        SubjectEdt->setCursorPosition(SubjectDropPosition(x, int(SubjectEdt->text().size())));
        SubjectEdt->insert(*placeholder);
    }
    // True for the drag's enter and move events too, so the subject accepts the drag before the
    // drop.
    return true;
}

// The plain editor takes the merge-field chooser's placeholder: line y / 14, character x / 4 of the drop.
bool TNewMod2MessageForm::dropOnPlainEditor(QEvent* event)
{
    const std::optional<QString> placeholder = acceptPlaceholderDrag(event, PlaceholderSource::MergeChooser);
    if (!placeholder)
        return false;
    if (event->type() == QEvent::Drop) {
        QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
        const QPoint at = static_cast<QDropEvent*>(event)->position().toPoint();
        // InsertAtDropPoint changes the list of lines in place from the drop's x and y.
        InsertAtDropPoint(lines, at.x(), at.y(), *placeholder);
        QTextCursor all(Memo1->document());
        all.select(QTextCursor::Document);
        // Replacing the whole document through one cursor makes the drop a single undo step.
        all.insertText(lines.join(QLatin1Char('\n')));   // one undo step
    }
    return true;
}

// ---- the plain editor's edit state ----

void TNewMod2MessageForm::Memo1Enter()
{
    Memo1->setReadOnly(false);
    sendEditState();
}

void TNewMod2MessageForm::Memo1Exit()
{
    Memo1->setReadOnly(true);
    // Posted with mask 0, so every menu item is disabled once Memo1 loses the focus.
    WindowMessage::post(this, WM_EDITSTATE, 0);
}

void TNewMod2MessageForm::sendEditState()
{
    WindowMessage::send(this, WM_EDITSTATE, EditMask(Memo1));
}

// ---- attachments, sending, saving ----

void TNewMod2MessageForm::SpeedButton4Click()
{
    // Nothing changes unless AttachmentExecute returns true. Then the project is marked modified
    // and the box is refilled.
    if (!AttachmentExecute())
        return;
    setModified(true);
    WindowMessage::post(this, WM_ATTACHFILE);
}

QStringList TNewMod2MessageForm::attachmentPaths() const
{
    QStringList paths;
    for (int i = 0; i < AttachmentsLB->count(); ++i)
        paths << AttachmentsLB->itemData(i, AttachmentItemDelegate::PathRole).toString();
    return paths;
}

bool TNewMod2MessageForm::SaveProject(bool saveAs)
{
    ProjectContent content;
    content.subject = SubjectEdt->text();
    content.column = ComboBox3->currentIndex();
    content.columnA = cbAtt->currentIndex();
    content.attachmentPaths = attachmentPaths();
    content.list = &m_grid;
    // A list read only in part keeps its file on the next save, instead of being replaced by the
    // grid.
    content.keepListFile = m_listUnread;
    content.plainBody = Memo1->toPlainText();
    content.htmlModified = htmlBodyModified();
    // The HTML body is written by the HTML page itself, when SaveMailProject asks for it under the
    // file name it chooses.
    content.writeHtmlBody = [this](const QString& fileName, QString*) { return htmlPage->SaveHtmlSource(fileName); };
    // The state goes in and comes back out: SaveMailProject may change both IsNew and the modified
    // flag, and both are taken back below.
    ProjectEditorState state{IsNew, modified()};
    const bool saved = SaveMailProject(saveAs, content, state, msl->items(),
                                       [this](const QString& title, const QString& fileName) -> std::optional<QString> {
        QFileDialog dialog(this, title);
        dialog.setObjectName(QStringLiteral("SaveProjectDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({tr("Eml (*.eml)"), tr("All (*)")});
        dialog.selectFile(fileName);
        // Cancelling, or accepting with no file, gives nullopt.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }, [](const QString& text, const QString& caption) { ShowMessageBox(text, caption, MB_ICONINFORMATION); });
    IsNew = state.isNew;
    setModified(state.modified);
    setWindowTitle(caption());
    return saved;
}

void TNewMod2MessageForm::SpeedButton8Click()
{
    // Sending starts only after the project saved.
    if (!SaveProject(false))
        return;
    // The email column is cleaned in the grid itself before the sending window gets the grid.
    CleanEmailColumn(m_grid, ComboBox3->currentIndex());
    QStringList columnTitles;
    // The chooser's items are the list's column titles, in column order.
    for (int i = 0; i < ComboBox2->count(); ++i)
        columnTitles << ComboBox2->itemText(i);
    ShowSendWindow(&m_grid, columnTitles);
    postRecordCount();
}

// ---- closing ----

void TNewMod2MessageForm::ExplorerButton1Click()
{
    closeWindow();
}

void TNewMod2MessageForm::closeWindow()
{
    // Inside the MDI area the sub-window is closed, so its frame goes along with the form.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool TNewMod2MessageForm::FormCloseQuery()
{
    // While a list loads, the form refuses to close.
    if (m_listLoader.busy())
        return false;
    if (htmlPage->HtmlEdited())
        setModified(true);   // edits of the HTML source count as changes of the project
    CloseQuestion question;
    question.ask = [this] {
        return messageBox(this, msl->text(MsgSaveChanges), msl->text(MsgConfirm), MB_YESNOCANCEL | MB_ICONQUESTION);
    };
    question.save = [this] { return SaveProject(false); };
    // EditorMayClose weighs the modified flag and the changed options; it may ask the question and
    // save through the callbacks.
    return EditorMayClose(modified(), ProjectIniInfo.OptionsChanged, question);
}

// Every sending window is asked to close; false when one of them refuses.
bool TNewMod2MessageForm::closeSendingWindows()
{
    return WindowHost::closeChildrenOfClass(sendingWindowClassName);
}

void TNewMod2MessageForm::closeEvent(QCloseEvent* event)
{
    // A query only asks whether closing may happen, and closes nothing.
    if (isCloseQueryOnly(event)) {
        event->setAccepted(FormCloseQuery());
        return;
    }
    if (m_closed || isCloseAtExit(event)) {   // at exit the question was answered already
        // FormClose runs only once, even when this event follows an earlier close.
        if (!m_closed)
            FormClose();
        event->accept();
        return;
    }
    // The project's own question comes first and the sending windows second. Either refusing keeps
    // the editor open.
    if (!FormCloseQuery() || !closeSendingWindows()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TNewMod2MessageForm::FormClose()
{
    // m_closed keeps a later close event from running FormClose again.
    m_closed = true;
    if (!IsNew) {
        const QString projectFile = ProjectFilePath(projectExtension);
        // The path goes as the address of a local string, so the main window must read it before
        // the send returns.
        WindowMessage::send(WindowHost::mainWindow(), WM_TOOLCOMMAND, RequestAddToReopenList,
                            reinterpret_cast<qintptr>(&projectFile));
    }
    if (NewMod2MessageForm == this)
        NewMod2MessageForm = nullptr;
    WindowMessage::post(WindowHost::mainWindow(), WM_UPDATEMENUS);
}

// ---- OpenProject's hooks ----

namespace {

QMdiSubWindow* editorSubWindow()
{
    // The form's parent is its MDI sub-window only when it is hosted in the MDI area.
    return NewMod2MessageForm ? qobject_cast<QMdiSubWindow*>(NewMod2MessageForm->parentWidget()) : nullptr;
}

bool createEditor(bool isNew)
{
    auto* editor = new TNewMod2MessageForm;
    editor->IsNew = isNew;
    if (QMdiArea* area = WindowHost::mdiArea()) {
        // The sub-window becomes the form's parent, which editorSubWindow relies on.
        QMdiSubWindow* sub = area->addSubWindow(editor);
        // Never squeezed below its editing areas' least height: the MDI area scrolls a larger editor.
        if (QLayout* frame = sub->layout())
            frame->setSizeConstraint(QLayout::SetMinimumSize);
        QObject::connect(sub, &QMdiSubWindow::aboutToActivate, editor, [editor] {
            WindowMessage::post(WindowHost::mainWindow(), WM_UPDATEMENUS);
            editor->postImportHtmlMenuState();   // after the menu state, which disables it
        });
        WindowHost::requestTranslation(editor);
        sub->showMaximized();
    } else {
        editor->show();
    }
    // Every new editor starts on the plain text page; FillFromProject switches to the HTML page
    // when the project is HTML.
    editor->pcl->setCurrentWidget(editor->tsMsg);
    return true;
}

}  // namespace

void InstallProjectEditor()
{
    ProjectEditorHooks hooks;
    hooks.isOpen = [] { return NewMod2MessageForm != nullptr; };
    // Asking to close takes the same path as the Close button, questions included.
    hooks.askToClose = [] { NewMod2MessageForm->ExplorerButton1Click(); };
    hooks.bringToFront = [] {
        if (QMdiSubWindow* sub = editorSubWindow(); sub && WindowHost::mdiArea())
            WindowHost::mdiArea()->setActiveSubWindow(sub);
    };
    hooks.create = createEditor;
    // The flag passed in is not used; FillFromProject reads everything from ProjectIniInfo.
    hooks.fillFromProject = [](bool) { NewMod2MessageForm->FillFromProject(); };
    SetProjectEditorHooks(std::move(hooks));
}
