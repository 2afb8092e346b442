// The main window: see main_form.h.

#include "core/base/widget_factory.h"
#include "core/frame/main_form.h"

#include "core/dialogs/about_form.h"
#include "core/base/close_query.h"
#include "core/settings/accounts.h"
#include "core/project/attachment_manager.h"
#include "core/settings/ini_info.h"
#include "core/language/language_file.h"
#include "core/language/language_menu.h"
#include "core/editor/project_editor.h"
#include "core/language/msg_language.h"
#include "core/preferences/preferences_form.h"
#include "core/project/project_files.h"
#include "core/base/text_helpers.h"
#include "core/base/window_host.h"
#include "core/base/tool_commands.h"
#include "core/base/user_messages.h"
#include "platform/program_folder.h"
#include "platform/widgets/drop_down_accessible.h"
#include "platform/widgets/file_dialog_names.h"
#include "platform/widgets/focused_editor.h"
#include "platform/widgets/safe_paste.h"
#include "platform/widgets/tool_bar_extension_accessible.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/render_window_hider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// Points at the live main window. The constructor sets it, and the destructor clears it only if it
// still points at that same instance.
TMainForm* MainForm = nullptr;

namespace {

// Indexes into the main window's msl.
enum MainMessage {
    // Each value is the position of its text in mainMessages() and so the index msl->text takes.
    // Reordering either list without the other shows the wrong message.
    MsgFileNotFound = 0,
    MsgAttention = 1,
    MsgOpenProject = 2,
    MsgNoConnection = 3,
    MsgError = 4,
    MsgQuit = 5,
    MsgRelaunch = 6,
};

// These English texts are handed to TMsgLanguage. msl then looks them up by MainMessage index.
QStringList mainMessages()
{
    return {
        QStringLiteral("File not found"),
        QStringLiteral("Attention"),
        QStringLiteral("Open Project"),
        QStringLiteral("No Internet connection.."),
        QStringLiteral("Error"),
        QStringLiteral("Do you want to quit the program?"),
        QStringLiteral("Relaunch program, use main menu \"Edit/HTML Class Registration\" !"),
    };
}

// Each edit tag is a single bit, so one mask can hold several commands. WMEditState tests each
// item's tag against such a mask, and FormShow tests a combined set.
enum EditTag { EditCut = 1, EditCopy = 2, EditPaste = 4, EditDelete = 8, EditUndo = 16, EditRedo = 32 };

// The Window menu's items by tag.
enum WindowTag { WindowTile = 1, WindowCascade, WindowCloseAll, WindowArrangeIcons, WindowNext, WindowPrevious };


// "/tmp" gives "/tmp/" and "/tmp/" stays as it is. An empty string gives "/".
QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// The folder part of a path, its last "/" included ("" when there is none).
QString folderPart(const QString& path)
{
    // Without a slash, lastIndexOf gives -1 and left(0) is empty. "a/b/c.eml" has its last slash
    // at index 3, so the result is left(4), which is "a/b/".
    return path.left(path.lastIndexOf('/') + 1);
}

// A menu caption shows "&" as a mnemonic mark; a path must show as it is.
QString menuCaption(const QString& text)
{
    // "R&D/x.eml" becomes "R&&D/x.eml", which the menu shows as "R&D/x.eml" with no underlined
    // letter.
    return QString(text).replace('&', QLatin1String("&&"));
}

}  // namespace

QString helpFilePath()
{
    const QString shipped = shippedFilePath(QStringLiteral("merge.hlp"));
    // The shipped path wins. An empty answer falls back to merge.hlp in the program folder whether
    // or not it exists; Help1Click checks that.
    return shipped.isEmpty() ? ProgramFolder() + QStringLiteral("merge.hlp") : shipped;
}

TMainForm::TMainForm(const CommandLineRequest& commandLine, QWidget* parent)
    : QMainWindow(parent),
      msl(new TMsgLanguage(this, mainMessages())),
      m_mdiArea(new QMdiArea(this)),
      m_img(QStringLiteral(":/images/background.png")),
      m_commandLine(commandLine)
{
    MainForm = this;
    // The host gets pointers to m_commandLine and m_openFileName, not copies, so it sees every
    // later change to them. Both are members and live exactly as long as this window.
    WindowHost::registerMainWindow(this, m_mdiArea, &m_commandLine, &m_openFileName);
    new RenderWindowHider(this);   // the HTML page's scene window is no frame for screen readers
    SafePaste::install();   // line edits paste a copy of the clipboard, never its own data object
    DropDownAccessible::install();   // drop-downs named after their labels, not their current items
    FileDialogNames::install();      // and so are those of Qt's file dialogs
    ToolBarExtensionAccessible::install();   // the tool bar's ">>" a named button, not a nameless check box
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Sorvanta"));
    resize(900, 640);

    // The Open dialog starts in the projects' folder (the program folder holds only the program's own files).
    m_openFileName = DefaultIniInfo.PathPro.isEmpty() ? ProgramFolder() : withTrailingSlash(DefaultIniInfo.PathPro);

    m_mdiArea->setObjectName(QStringLiteral("ClientArea"));
    // A child taller or wider than the area (the editor at 144 DPI on a 768-pixel screen) can be scrolled to.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A missing or unloadable image leaves the MDI area's default background.
    if (!m_img.isNull())
        m_mdiArea->setBackground(QBrush(m_img));   // tiled from the top-left corner
    setCentralWidget(m_mdiArea);

    buildMenus();
    buildToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // rebuildReopenMenu fills m_reopenMenu, which buildFileMenu creates, so loading and rebuilding
    // must follow buildMenus.
    m_reopenList.load();
    rebuildReopenMenu();
    InstallProjectEditor();
    (new TAttachmentManager(this))->Loaded();   // keeps "attach.idx" in the program folder

    // These are posted, not called, so the menus and edit items are set once the event loop runs.
    // The edit-state message starts from an empty mask.
    WindowMessage::post(this, WM_UPDATEMENUS);
    WindowMessage::post(this, WM_EDITSTATE, 0);
    // Every focus change recomputes the edit items without asking the clipboard; updateEditItems
    // explains why.
    connect(qApp, &QApplication::focusChanged, this,
            [this] { updateEditItems(FocusedEditor::ClipboardQuestion::Skipped); });
    // The empty Language submenu made by buildAboutMenu is found here by its object name "miLang",
    // so it must exist before this line.
    BuildLanguageMenu(findChild<QMenu*>(QStringLiteral("miLang")), this);
}

TMainForm::~TMainForm()
{
    // Closing the children below moves the focus; the edit items are gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Cleared only if the global still names this window, so another window that has taken the
    // global is not wiped.
    if (MainForm == this)
        MainForm = nullptr;
    WindowHost::unregisterMainWindow(this);
}

// ---- menus and tool bar ----

QAction* TMainForm::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// An item with the desktop's key sequences for key (all of them: a platform may bind more than one).
QAction* TMainForm::addItem(QMenu* menu, const char* name, const QString& caption, QKeySequence::StandardKey key)
{
    // setShortcuts replaces the single empty shortcut set by the first overload with every binding
    // the platform gives for key.
    QAction* action = addItem(menu, name, caption);
    action->setShortcuts(key);
    return action;
}

// Items that exist for the language files but are never shown and do nothing.
void TMainForm::addHiddenItem(QMenu* menu, const char* name, const QString& caption)
{
    // Hidden items keep their object names and captions but have no connection, so triggering one
    // does nothing.
    addItem(menu, name, caption)->setVisible(false);
}

void TMainForm::buildMenus()
{
    // The menu bar shows the menus in this order, left to right, because each builder appends its
    // menu.
    buildFileMenu();
    buildEditMenu();
    buildToolsMenu();
    buildWindowMenu();
    buildAboutMenu();
}

void TMainForm::buildFileMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("&File"));
    menu->setObjectName(QStringLiteral("File1"));
    connect(addItem(menu, "NewMessagesimple1", tr("New Project"), QKeySequence::New), &QAction::triggered, this,
            &TMainForm::NewMessagesimple1Click);
    connect(addItem(menu, "OpenMailMergeProject1", tr("Open Project"), QKeySequence::Open), &QAction::triggered,
            this, &TMainForm::OpenMailMergeProject1Click);
    // The Reopen submenu's items are made by rebuildReopenMenu, not here.
    m_reopenMenu = menu->addMenu(tr("Reopen"));
    m_reopenMenu->setObjectName(QStringLiteral("Reopen1"));
    m_miSave = addItem(menu, "miSave", tr("Save Project"), QKeySequence::Save);
    // Save and Save As share miSaveClick, which passes tag 0 or 1 on as WM_SAVEPROJECT's argument.
    // The tool bar's buttons use the same tags.
    connect(m_miSave, &QAction::triggered, this, [this] { miSaveClick(0); });
    m_miSaveAs = addItem(menu, "miSaveAs", tr("Save Project As"), QKeySequence::SaveAs);
    connect(m_miSaveAs, &QAction::triggered, this, [this] { miSaveClick(1); });
    m_miClose = addItem(menu, "miClose", tr("Close Project"));
    connect(m_miClose, &QAction::triggered, this, &TMainForm::miCloseClick);
    // The attach item is connected but hidden. Its shortcut text goes through tr, so a translation
    // can change the key.
    QAction* attach = addItem(menu, "OpenAttachment1", tr("Attach File"), QKeySequence(tr("Ctrl+A")));
    attach->setVisible(false);
    connect(attach, &QAction::triggered, this, &TMainForm::OpenAttachment1Click);
    addHiddenItem(menu, "EditFilterMailingList1", tr("Edit / Filter Mailing List"));
    addHiddenItem(menu, "SendImmediately1", tr("Send Immediately"));
    addHiddenItem(menu, "TestSMTPServerExample1", tr("Test - SMTP Server Example"));
    menu->addSeparator();
    // Exit closes the window, which runs closeEvent's questions like any other close.
    connect(addItem(menu, "Exit1", tr("E&xit"), QKeySequence(tr("Ctrl+Q"))), &QAction::triggered, this,
            &QWidget::close);
}

void TMainForm::buildEditMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("&Edit"));
    menu->setObjectName(QStringLiteral("Edit1"));
    // Keys named for the program stay; Delete and Redo take the desktop's.
    struct Item { const char* name; QString caption; int tag; QList<QKeySequence> shortcuts; };
    const Item items[] = {
        {"Cut1", tr("Cut"), EditCut, {QKeySequence(tr("Ctrl+X"))}},
        {"Copy1", tr("Copy"), EditCopy, {QKeySequence(tr("Ctrl+C"))}},
        {"Paste1", tr("Paste"), EditPaste, {QKeySequence(tr("Ctrl+V"))}},
        {"Delete1", tr("Delete"), EditDelete, QKeySequence::keyBindings(QKeySequence::Delete)},
        {"Undo1", tr("Undo"), EditUndo, {QKeySequence(tr("Ctrl+Z"))}},
        {"Redo1", tr("Redo"), EditRedo, QKeySequence::keyBindings(QKeySequence::Redo)},
    };
    // Opening the menu is the only place that asks the clipboard, so Paste is judged fresh just
    // before it can be chosen.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateEditItems(FocusedEditor::ClipboardQuestion::Asked); });
    for (const Item& item : items) {
        QAction* action = addItem(menu, item.name, item.caption);
        action->setShortcuts(item.shortcuts);
        // The data holds the item's bit tag, which WMEditState reads back to decide whether the
        // item is enabled.
        action->setData(item.tag);
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { EditItemClick(tag); });
        m_editItems << action;
    }
    menu->addSeparator();
    m_miImporthtml = addItem(menu, "miImporthtml", tr("Import message from html file"));
    m_miImporthtml->setData(5);
    connect(m_miImporthtml, &QAction::triggered, this, &TMainForm::miImporthtmlClick);
    addHiddenItem(menu, "SelectAll1", tr("Select All"));
    addHiddenItem(menu, "Findtext1", tr("Find text"));
    addItem(menu, "Findagain1", tr("Find again"), QKeySequence(Qt::Key_F3))->setVisible(false);
    addHiddenItem(menu, "HTMLClassRegistration1", tr("HTML Class Registration"));
}

void TMainForm::buildToolsMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("Tools"));
    menu->setObjectName(QStringLiteral("Tools1"));
    struct Item { const char* name; QString caption; ToolCode code; };
    const Item items[] = {
        {"miEdit", tr("Edit list"), ToolEditList},
        {"miFilter", tr("Unsubscribe / Filter"), ToolFilterList},
        {"miImport", tr("Import list"), ToolImportWizard},
        {"miImportTL", tr("Import from Trellion"), ToolImportAddressBook},
        {"miVerify", tr("Verify List"), ToolVerifyList},
    };
    for (const Item& item : items) {
        QAction* action = addItem(menu, item.name, item.caption);
        // The data stores the tool code as an int, and the lambda captures the code itself for
        // ToolItemClick.
        action->setData(int(item.code));
        connect(action, &QAction::triggered, this, [this, code = item.code] { ToolItemClick(code); });
        // WMUpdateMenus enables or disables every item in m_listTools together from one flag.
        m_listTools << action;
    }
    menu->addSeparator();
    m_miPrOptions = addItem(menu, "miPrOptions", tr("Project Options"));
    connect(m_miPrOptions, &QAction::triggered, this, &TMainForm::miPrOptionsClick);
    connect(addItem(menu, "Preferences1", tr("Default Options")), &QAction::triggered, this,
            &TMainForm::Preferences1Click);
}

void TMainForm::buildWindowMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("&Window"));
    menu->setObjectName(QStringLiteral("Window1"));
    // Only the menu's title is hidden: its actions stay enabled and reachable through the window,
    // as shown below.
    menu->menuAction()->setVisible(false);
    struct Item { const char* name; QString caption; int tag; QKeySequence shortcut; };
    const Item items[] = {
        {"Tile1", tr("&Tile"), WindowTile, {}},
        {"Cascade1", tr("&Cascade"), WindowCascade, {}},
        {"CloseAll1", tr("Close &All"), WindowCloseAll, {}},
        {"ArrangeIcons1", tr("Arrange Icons"), WindowArrangeIcons, {}},
        {"Next1", tr("&Next"), WindowNext, QKeySequence(Qt::Key_F6)},
        {"Previous1", tr("&Previous"), WindowPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F6)},
    };
    for (const Item& item : items) {
        QAction* action = addItem(menu, item.name, item.caption, item.shortcut);
        action->setData(item.tag);
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { WindowItemClick(tag); });
        addAction(action);   // the menu is hidden: its short cuts work through the window
    }
}

void TMainForm::buildAboutMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("&About"));
    menu->setObjectName(QStringLiteral("About1"));
    connect(addItem(menu, "About2", tr("&About")), &QAction::triggered, this, &TMainForm::About2Click);
    connect(addItem(menu, "Help1", tr("Help"), QKeySequence::HelpContents), &QAction::triggered, this,
            &TMainForm::Help1Click);
    menu->addMenu(tr("Language"))->setObjectName(QStringLiteral("miLang"));   // filled by BuildLanguageMenu
}

QToolButton* TMainForm::addToolButton(QToolBar* bar, const char* name, const QString& caption, const char* icon)
{
    // The button is parented to the window before the bar takes it. The icon name "new" gives
    // ":/images/new.png".
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(icon))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

void TMainForm::buildToolBar()
{
    QToolBar* bar = addToolBar(tr("Tool bar"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The bar is fixed in place. Its buttons show their text under a 24 by 24 icon.
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    connect(addToolButton(bar, "sbNew", tr("New"), "new"), &QToolButton::clicked, this,
            &TMainForm::NewMessagesimple1Click);
    connect(addToolButton(bar, "sbOpen", tr("Open"), "open"), &QToolButton::clicked, this,
            &TMainForm::OpenMailMergeProject1Click);
    m_sbSave = addToolButton(bar, "sbSave", tr("Save"), "save");
    connect(m_sbSave, &QToolButton::clicked, this, [this] { miSaveClick(0); });
    m_sbSaveAs = addToolButton(bar, "sbSaveAs", tr("Save as"), "saveas");
    connect(m_sbSaveAs, &QToolButton::clicked, this, [this] { miSaveClick(1); });
    m_sbPrOptions = addToolButton(bar, "sbPrOptions", tr("Project Options"), "projectoptions");
    connect(m_sbPrOptions, &QToolButton::clicked, this, &TMainForm::miPrOptionsClick);
    connect(addToolButton(bar, "sbOptions", tr("Default Options"), "options"), &QToolButton::clicked, this,
            &TMainForm::Preferences1Click);
    bar->addSeparator();
    // Exit comes from makeExplorerButton rather than addToolButton, but it closes through the same
    // path as File, Exit.
    auto* exitButton = makeExplorerButton(this, "ExplorerButton1", tr("Exit"), "exit");
    bar->addWidget(exitButton);
    connect(exitButton, &QAbstractButton::clicked, this, &QWidget::close);
}

// ---- the reopen list ----

void TMainForm::rebuildReopenMenu()
{
    // clear drops the previous items, so each rebuild starts empty. The new items follow the order
    // of m_reopenList.paths().
    m_reopenMenu->clear();
    for (const QString& path : m_reopenList.paths()) {
        QAction* action = m_reopenMenu->addAction(menuCaption(path));
        // The data keeps the path as it is, while the caption carries the doubled ampersands.
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { ReopenItemClick(path); });
    }
    // The submenu is disabled while the list is empty, so an empty Reopen cannot be opened.
    m_reopenMenu->menuAction()->setEnabled(!m_reopenList.isEmpty());
}

void TMainForm::AddToReopenList(const QString& path)
{
    m_reopenList.add(path);
    rebuildReopenMenu();
}

void TMainForm::ReopenItemClick(const QString& path)
{
    // Set before the check, so even a missing file moves the next Open dialog to its folder, if
    // that folder exists. A missing file stays in the list.
    m_openFileName = path;
    if (!QFileInfo(path).isFile()) {
        messageBox(this, msl->text(MsgFileNotFound) + QStringLiteral(" : ") + path, msl->text(MsgAttention),
                   MB_OK | MB_ICONQUESTION);
        return;
    }
    // The path is added to the list again before opening; openProject's result is not used.
    AddToReopenList(path);
    openProject(path, false);
}

// ---- the user-message table ----

bool TMainForm::event(QEvent* event)
{
    // Events that are not WindowMessages, and message codes not listed below, go to QMainWindow.
    // Handled codes return true.
    WindowMessage* message = WindowMessage::from(event);
    if (!message)
        return QMainWindow::event(event);
    switch (message->msg) {
    case WM_UPDATEMENUS: WMUpdateMenus(); break;
    case WM_TOOLCOMMAND: WMToolCommand(message->wParam, message->lParam); break;
    case WM_TRANSLATE: WMTranslate(message->wParam, message->lParam); break;
    case WM_LISTCHANGED: WMListChanged(); break;
    case WM_REFRESHSEND: WMRefreshSend(); break;
    case WM_EDITSTATE: WMEditState(int(message->wParam)); break;
    default: return QMainWindow::event(event);
    }
    return true;
}

void TMainForm::WMUpdateMenus()
{
    // menuStateFor derives every flag from which kind of child is active. The save buttons follow
    // their own flag rather than the menu items' projectCommands flag.
    const MenuState state = menuStateFor(activeChild());
    for (QAction* action : {m_miClose, m_miSave, m_miSaveAs, m_miPrOptions})
        action->setEnabled(state.projectCommands);
    m_sbPrOptions->setEnabled(state.projectCommands);
    m_sbSave->setEnabled(state.saveButtons);
    m_sbSaveAs->setEnabled(state.saveButtons);
    for (QAction* action : m_listTools)
        action->setEnabled(state.listTools);
    m_miImporthtml->setEnabled(state.importHtml);
}

void TMainForm::WMToolCommand(qintptr request, qintptr argument)
{
    switch (request) {
    case RequestAddToReopenList:
        // The argument carries a pointer to a QString; a null pointer is ignored.
        if (const auto* path = reinterpret_cast<const QString*>(argument))
            AddToReopenList(*path);
        break;
    case RequestImportHtmlMenuState:
        // An argument of 1 enables the import item; any other value disables it.
        m_miImporthtml->setEnabled(argument == 1);
        break;
    default:
        break;
    }
}

void TMainForm::WMTranslate(qintptr which, qintptr window)
{
    // which 0 translates the given window, but only with a non-null pointer. which 1 translates
    // every open window. Any other value does nothing.
    if (which == 0 && window)
        TranslateForm(reinterpret_cast<QWidget*>(window));
    else if (which == 1)
        TranslateOpenWindows(this, m_mdiArea);
}

void TMainForm::WMListChanged()
{
    // Forwarded to the first project editor in creation order, not necessarily the active child.
    WindowMessage::post(projectEditor(), WM_LISTCHANGED);
}

void TMainForm::WMRefreshSend()
{
    WindowMessage::post(firstChildOfClass(sendingWindowClassName), WM_REFRESHSEND);
}

void TMainForm::WMEditState(int mask)
{
    // Each item is enabled by testing its own bit tag against the mask.
    for (QAction* action : m_editItems)
        action->setEnabled(editItemEnabled(mask, action->data().toInt()));
}

// The edit items follow the text field that has the focus (none enabled without one): refreshed when the
// focus moves and before the menu opens, as selection and clipboard change in between. Only the opening menu
// asks the clipboard: a question on every focus change used up an owner that serves one request before the
// paste came.
void TMainForm::updateEditItems(FocusedEditor::ClipboardQuestion clipboard)
{
    WMEditState(FocusedEditor::commandMask(QApplication::focusWidget(), clipboard));
}

// ---- MDI children ----

QWidget* TMainForm::activeChildWidget() const
{
    // The current sub-window stays current while another top-level window has the focus, as an active
    // MDI child does.
    const QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    // Gives null when the MDI area has no current sub-window.
    return sub ? sub->widget() : nullptr;
}

ActiveChild TMainForm::activeChild() const
{
    const QWidget* child = activeChildWidget();
    // The project-editor class is tested first; a child of neither class counts as None.
    if (isWindowOfClass(child, projectEditorClassName))
        return ActiveChild::ProjectEditor;
    if (isWindowOfClass(child, sendingWindowClassName))
        return ActiveChild::SendingWindow;
    return ActiveChild::None;
}

QWidget* TMainForm::activeProjectEditor() const
{
    return activeChild() == ActiveChild::ProjectEditor ? activeChildWidget() : nullptr;
}

QWidget* TMainForm::firstChildOfClass(const char* className) const
{
    const int index = FindMdiChild(m_mdiArea, QLatin1String(className));
    // The index is used on the creation-order list, so FindMdiChild must count in that same order.
    // A negative index means no such child.
    return index < 0 ? nullptr : m_mdiArea->subWindowList(QMdiArea::CreationOrder).at(index)->widget();
}

QWidget* TMainForm::projectEditor() const
{
    return firstChildOfClass(projectEditorClassName);
}

// ---- commands ----

void TMainForm::NewMessagesimple1Click()
{
    const QString folder = m_openFileName.isEmpty() ? DefaultIniInfo.PathPro : folderPart(m_openFileName);
    const QString pattern = withTrailingSlash(folder) + QStringLiteral("*.eml");
    openProject(pattern, true);
    // Kept whatever openProject answers, so the next New or Open starts in that same folder.
    m_openFileName = pattern;
}

QFileDialog* TMainForm::openMailProjectDialog()
{
    // The dialog is built once and reused. It is parented to this window, so it is deleted with
    // it.
    if (OpenMailProject)
        return OpenMailProject;
    OpenMailProject = new QFileDialog(this);
    OpenMailProject->setObjectName(QStringLiteral("OpenMailProject"));
    OpenMailProject->setOption(QFileDialog::DontUseNativeDialog);
    OpenMailProject->setFileMode(QFileDialog::ExistingFile);
    OpenMailProject->setNameFilters({tr("Eml (*.eml)"), tr("All (*)")});
    return OpenMailProject;
}

void TMainForm::OpenMailMergeProject1Click()
{
    // An empty m_openFileName gives "", which is not a folder, so the dialog then starts in the
    // program folder.
    QString folder = folderPart(m_openFileName);
    if (!QFileInfo(folder).isDir())
        folder = ProgramFolder();
    QFileDialog* dialog = openMailProjectDialog();
    dialog->setWindowTitle(msl->text(MsgOpenProject));
    dialog->setDirectory(folder);
    // Reset to the first filter, Eml, on every open, whatever was chosen last time.
    dialog->selectNameFilter(dialog->nameFilters().constFirst());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString chosen = dialog->selectedFiles().constFirst();
    // The file joins the reopen list before it is opened, even if opening then fails.
    AddToReopenList(chosen);
    openProject(chosen, false);
    m_openFileName = chosen;
}

void TMainForm::miSaveClick(int tag)
{
    // Acts only when the active child is a project editor. send, unlike post, delivers the message
    // before this returns.
    if (QWidget* editor = activeProjectEditor())
        WindowMessage::send(editor, WM_SAVEPROJECT, tag);
}

void TMainForm::miCloseClick()
{
    QWidget* editor = activeProjectEditor();
    if (!editor)
        return;
    // Every sending window is closed first, then the editor's own sub-window.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (isWindowOfClass(sub->widget(), sendingWindowClassName))
            sub->close();
    // Closes the sub-window frame, not only the widget. An editor that is not inside a sub-window
    // is left open.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget()))
        sub->close();
}

void TMainForm::OpenAttachment1Click()
{
    WindowMessage::post(activeProjectEditor(), WM_ATTACHFILE);
}

// A command acts on the text field that has the focus, wherever it is; without one it goes to the editor, which
// acts on its own focused text.
void TMainForm::EditItemClick(int tag)
{
    // When the focused field handles the command itself, the items are refreshed because the
    // selection or the clipboard may have changed. Otherwise the command goes to the active
    // project editor.
    if (FocusedEditor::perform(QApplication::focusWidget(), tag))
        updateEditItems(FocusedEditor::ClipboardQuestion::Skipped);
    else
        WindowMessage::post(activeProjectEditor(), WM_EDITCOMMAND, tag);
}

void TMainForm::miImporthtmlClick()
{
    // Goes to the first project editor with wParam 0 and the tool code as lParam, the same form
    // ToolItemClick uses.
    WindowMessage::post(projectEditor(), WM_TOOLCOMMAND, 0, ToolImportHtml);
}

void TMainForm::ToolItemClick(int tag)
{
    WindowMessage::post(projectEditor(), WM_TOOLCOMMAND, 0, tag);
}

void TMainForm::miPrOptionsClick()
{
    const ActiveChild active = activeChild();
    if (active == ActiveChild::None)
        return;
    // The child is taken before the dialog runs, and its sender fields change only when
    // runPreferences reports success and a sending window was active.
    QWidget* child = activeChildWidget();
    if (runPreferences(PreferencesMode::Project) && active == ActiveChild::SendingWindow)
        takeSenderFromAccount(child);
}

// The sending window's sender fields follow the project's account; with no account they stay as they are.
void TMainForm::takeSenderFromAccount(QWidget* sendingWindow)
{
    // With no accounts, nothing changes. Only the fields found by the names "eEMail" and "eName"
    // are set.
    if (Accounts.Count() == 0)
        return;
    const tAccountObj& account = accountInUse(ProjectIniInfo);
    if (auto* address = sendingWindow->findChild<QLineEdit*>(QStringLiteral("eEMail")))
        address->setText(account.ReturnAddress);
    if (auto* name = sendingWindow->findChild<QLineEdit*>(QStringLiteral("eName")))
        name->setText(account.Name);
}

void TMainForm::Preferences1Click()
{
    runPreferences(PreferencesMode::Default);
    // Overwritten whether or not the dialog was accepted, so the next Open starts in the default
    // projects folder.
    m_openFileName = DefaultIniInfo.PathPro + QStringLiteral("*.eml");
}

void TMainForm::WindowItemClick(int tag)
{
    switch (tag) {
    case WindowTile: m_mdiArea->tileSubWindows(); break;
    case WindowCascade: m_mdiArea->cascadeSubWindows(); break;
    case WindowCloseAll: m_mdiArea->closeAllSubWindows(); break;
    case WindowArrangeIcons: arrangeIcons(); break;
    case WindowNext: m_mdiArea->activateNextSubWindow(); break;
    case WindowPrevious: m_mdiArea->activatePreviousSubWindow(); break;
    default: break;
    }
}

// Lines the minimised children up along the bottom edge of the client area, left to right.
void TMainForm::arrangeIcons()
{
    // Placement starts at the viewport's bottom-left corner, and each minimised child sits with
    // its bottom edge on place.y. In a 600 by 400 viewport, children 200 wide and 30 high go to
    // (0,370), (200,370) and (400,370). The fourth would end at 800, so the row moves up and it
    // lands at (0,340).
    QPoint place(0, m_mdiArea->viewport()->height());
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        // The first child in a row never wraps, so a child wider than the viewport is still
        // placed, starting at x 0.
        if (place.x() > 0 && place.x() + sub->width() > m_mdiArea->viewport()->width())
            place = QPoint(0, place.y() - sub->height());
        sub->move(place.x(), place.y() - sub->height());
        place.rx() += sub->width();
    }
}

void TMainForm::About2Click()
{
    AboutExecute(this);
}

void TMainForm::Help1Click()
{
    const QString path = helpFilePath();
    // The same message appears when the file is missing and when the desktop cannot open it.
    if (!QFileInfo(path).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messageBox(this, msl->text(MsgFileNotFound) + QStringLiteral(" : ") + path, msl->text(MsgAttention),
                   MB_OK | MB_ICONINFORMATION);
}

bool TMainForm::openProject(const QString& path, bool isNew)
{
    const OpenProjectOutcome outcome = OpenProject(path, isNew);
    // Only EditorNotCreated shows the relaunch hint; other failures say nothing here. True is
    // returned only for Opened.
    if (outcome == OpenProjectOutcome::EditorNotCreated)
        messageBox(this, msl->text(MsgRelaunch), msl->text(MsgAttention), MB_OK | MB_ICONINFORMATION);
    return outcome == OpenProjectOutcome::Opened;
}

bool TMainForm::runPreferences(PreferencesMode mode)
{
    return PreferencesExecute(mode == PreferencesMode::Default ? SettingsScope::Default : SettingsScope::Project);
}

// The command line's project is opened as Open opens it (any other name, or a project file that does not exist,
// gives a new project in its folder), so that the verification starts on that project's list and settings.
void TMainForm::createCommandLineEditor()
{
    const QString& fileName = m_commandLine.fileName;
    const bool isProjectFile =
        fileName.endsWith(QLatin1String(projectExtension), Qt::CaseInsensitive) && QFileInfo(fileName).isFile();
    const bool opened = isProjectFile ? openProject(fileName, false)
                                      : openProject(folderPart(fileName) + QStringLiteral("*.eml"), true);
    // Verification is posted only when the project opened and the command line asked for it; the
    // message goes to NewMod2MessageForm.
    if (opened && m_commandLine.startVerification)
        WindowMessage::post(NewMod2MessageForm, WM_TOOLCOMMAND, 0, ToolVerifyList);
}

// ---- showing and closing ----

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown limits FormShow to the first show, so showing the window again runs nothing twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (m_commandLine.createEditor) {
        m_openFileName = m_commandLine.fileName;
        // The zero timer runs the open from the event loop after this show event has returned. The
        // edit items below are then left as they are.
        QTimer::singleShot(0, this, &TMainForm::createCommandLineEditor);
        return;
    }
    // Cut, Copy, Paste and Undo start disabled, while Delete and Redo keep the state they have.
    for (QAction* action : m_editItems)
        if (action->data().toInt() & (EditCut | EditCopy | EditPaste | EditUndo))
            action->setEnabled(false);
}

// Each child's own close query runs first, as an MDI frame's close asks its children; it only asks, so a child
// stays as it was when the program goes on running.
bool TMainForm::childrenAgreeToClose()
{
    // Stops at the first child that refuses, so the children after it are not asked.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        CloseQueryEvent query;
        // A sub-window without a widget is asked directly.
        QCoreApplication::sendEvent(sub->widget() ? sub->widget() : sub, &query);
        if (!query.isAccepted())
            return false;
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The children are asked before the quit question, so a refusal closes nothing and asks
    // nothing more.
    if (!childrenAgreeToClose()
        || messageBox(this, msl->text(MsgQuit), msl->text(MsgAttention), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
               != IDYES) {
        event->ignore();
        return;
    }
    closeChildrenAtExit();
    QString error;
    // A failed save is reported with the list's file path and the reason, but the window still
    // closes.
    if (!m_reopenList.save(&error))
        messageBox(this, ReopenList::filePath() + QStringLiteral(" : ") + error, msl->text(MsgError),
                   MB_OK | MB_ICONERROR);
    event->accept();
}

// Every child closes for real now, without asking again, so that the open project reaches the reopen list
// before the list is written.
void TMainForm::closeChildrenAtExit()
{
    // Every child gets the exit close, with no check of whether it accepted.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        ExitCloseEvent close;
        QCoreApplication::sendEvent(sub->widget() ? sub->widget() : sub, &close);
    }
}
