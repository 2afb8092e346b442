// DbMakerFileManager: see db_maker_files_pane.h. The entries come from folderEntries, every name ("*.*"),
// sub-folders first; the icon and details views share one model and one selection.

#include "lists/db_maker/db_maker_files_pane.h"

#include "controls/desktop_handler.h"
#include "core/base/widget_factory.h"
#include "core/dialogs/folder_places.h"
#include "core/base/window_host.h"
#include "core/dialogs/input_form.h"
#include "core/language/msg_language.h"
#include "lists/common/folder_listing.h"
#include "lists/db_maker/db_maker_messages.h"
#include "platform/message_box_flags.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The Yes/No question shown before files are deleted; only an IDYES answer goes on.
constexpr unsigned QuestionFlags = MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO;  // 8228

DbMakerFileManager::FileOpener& fileOpener()
{
    // A function-local static, made on first use and shared by every file manager. It stays empty
    // until setFileOpener fills it.
    static DbMakerFileManager::FileOpener opener;
    return opener;
}

}  // namespace

void DbMakerFileManager::setFileOpener(FileOpener opener)
{
    // Replaces the opener for every instance. An empty opener makes Run fall back to
    // QDesktopServices.
    fileOpener() = std::move(opener);
}

DbMakerFileManager::DbMakerFileManager(const TMsgLanguage* msl, QWidget* parent) : QWidget(parent), m_msl(msl)
{
    setObjectName("pnlFiles");
    auto* layout = new QVBoxLayout(this);
    buildFolders();
    buildEntries();
    auto* buttons = new QGridLayout;
    buildButtons();
    const QList<QPushButton*> all{sbMakeDir, sbRemoveDir, sbRename, sbDelete, sbView, sbRun, sbViewStyle};
    // Four buttons to a grid row: the first four fill row 0 and the remaining three fill row 1.
    for (int i = 0; i < all.size(); ++i)
        buttons->addWidget(all[i], i / 4, i % 4);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addWidget(lvLoc, 1);
    layout->addLayout(buttons);
    setViewStyle(3);
}

void DbMakerFileManager::buildFolders()
{
    DriveComboBox1 = named(new QComboBox(this), "DriveComboBox1");
    DriveComboBox1->setAccessibleName(tr("Drives"));   // the file manager's parts have no labels
    // Each place keeps its path as item data, which activation hands to setFolder.
    for (const FolderPlace& place : folderPlaces())
        DriveComboBox1->addItem(place.label, place.path);
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int index) { setFolder(DriveComboBox1->itemData(index).toString()); });
    m_folders = new QFileSystemModel(this);
    // Only folders are shown, rooted at "/". All columns but the name are hidden, so the tree
    // works as a folder list.
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath("/");
    DirectoryListBox1 = named(new QTreeView(this), "DirectoryListBox1");
    DirectoryListBox1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setAccessibleName(tr("Folders"));
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setFolder(m_folders->filePath(index)); });
}

void DbMakerFileManager::buildEntries()
{
    // One model feeds the icon list and the details tree. The details tree takes the icon list's
    // selection model, so a view switch keeps the selection and chosenEntries can read it from
    // either view.
    m_entries = new QStandardItemModel(this);
    lvLoc = named(new QStackedWidget(this), "lvLoc");
    m_entryIcons = named(new QListView(lvLoc), "lvLocIcons");
    m_entryIcons->setModel(m_entries);
    m_entryIcons->setAccessibleName(tr("Files"));
    m_entryIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_entryIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entryDetails = named(new QTreeView(lvLoc), "lvLocDetails");
    m_entryDetails->setModel(m_entries);
    m_entryDetails->setAccessibleName(tr("Files"));
    m_entryDetails->setRootIsDecorated(false);
    m_entryDetails->setSelectionModel(m_entryIcons->selectionModel());
    m_entryDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLoc->addWidget(m_entryIcons);
    lvLoc->addWidget(m_entryDetails);
    const auto enter = [this](const QModelIndex& index) {
        // Column 0 is read whatever column was double-clicked, as only the name item carries the
        // path and the folder flag. Double-clicking a file does nothing.
        const QStandardItem* item = m_entries->item(index.row(), 0);
        if (item && item->data(Qt::UserRole + 1).toBool())
            setFolder(item->data(Qt::UserRole).toString());
    };
    connect(m_entryIcons, &QListView::doubleClicked, this, enter);
    connect(m_entryDetails, &QTreeView::doubleClicked, this, enter);
}

void DbMakerFileManager::buildButtons()
{
    sbMakeDir = makeButton(this, "sbMakeDir", "MakeDir");
    sbRemoveDir = makeButton(this, "sbRemoveDir", "Remove Dir");
    sbRename = makeButton(this, "sbRename", "Rename");
    sbDelete = makeButton(this, "sbDelete", "Delete");
    sbView = makeButton(this, "sbView", "View");
    sbRun = makeButton(this, "sbRun", "Run");
    sbViewStyle = makeButton(this, "sbViewStyle", "Views");
    auto* views = named(new QMenu(sbViewStyle), "pmView");
    const char* const viewNames[] = {"Large icons", "Small icons", "List", "Details"};
    for (int tag = 0; tag < 4; ++tag)
        views->addAction(viewNames[tag], this, [this, tag] { setViewStyle(tag); });
    sbViewStyle->setMenu(views);
    connect(sbMakeDir, &QPushButton::clicked, this, &DbMakerFileManager::sbMakeDirClick);
    connect(sbRemoveDir, &QPushButton::clicked, this, &DbMakerFileManager::sbRemoveDirClick);
    connect(sbRename, &QPushButton::clicked, this, &DbMakerFileManager::sbRenameClick);
    connect(sbDelete, &QPushButton::clicked, this, &DbMakerFileManager::sbDeleteClick);
    connect(sbView, &QPushButton::clicked, this, &DbMakerFileManager::sbViewClick);
    connect(sbRun, &QPushButton::clicked, this, &DbMakerFileManager::sbRunClick);
}

void DbMakerFileManager::setFolder(const QString& folder)
{
    // The path is cleaned first, so the tree index and the listed paths use one spelling. The tree
    // is synced only when its model knows the path, but the entries are listed either way.
    m_folder = QDir::cleanPath(folder);
    const QModelIndex index = m_folders->index(m_folder);
    if (index.isValid()) {
        DirectoryListBox1->setCurrentIndex(index);
        DirectoryListBox1->scrollTo(index);
    }
    listFolder();
}

void DbMakerFileManager::listFolder()
{
    // clear() also drops the header labels, so they are set again on every listing.
    m_entries->clear();
    m_entries->setHorizontalHeaderLabels({"Name", "Size", "Date"});
    const QDir dir(m_folder);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const FolderEntry& entry : folderEntries(m_folder, QStringLiteral("*.*"))) {
        auto* name = new QStandardItem(entry.folder ? folderIcon : fileIcon, entry.name);
        // The full path goes in UserRole and the folder flag in UserRole+1; chosenEntries and the
        // double-click handler read these.
        name->setData(dir.filePath(entry.name), Qt::UserRole);
        name->setData(entry.folder, Qt::UserRole + 1);
        QList<QStandardItem*> row{name};
        // Folder rows carry only a name; file rows add the size and a dd/MM/yyyy date.
        if (!entry.folder)
            row << new QStandardItem(QString::number(entry.size))
                << new QStandardItem(entry.modified.toString("dd/MM/yyyy"));
        m_entries->appendRow(row);
    }
}

void DbMakerFileManager::setViewStyle(int tag)
{
    // Tag 3 shows the details tree. Tag 0 gives 32-pixel icons, tag 1 16-pixel icons, and tag 2 a
    // 16-pixel list.
    if (tag == 3) {
        lvLoc->setCurrentWidget(m_entryDetails);
        return;
    }
    lvLoc->setCurrentWidget(m_entryIcons);
    m_entryIcons->setViewMode(tag == 2 ? QListView::ListMode : QListView::IconMode);
    m_entryIcons->setIconSize(tag == 0 ? QSize(32, 32) : QSize(16, 16));
    m_entryIcons->setWrapping(true);
}

QStringList DbMakerFileManager::chosenEntries() const
{
    QStringList paths;
    // Paths are read from the name items of the rows that the shared selection model reports as
    // selected.
    for (const QModelIndex& index : m_entryIcons->selectionModel()->selectedRows(0))
        paths << m_entries->item(index.row(), 0)->data(Qt::UserRole).toString();
    return paths;
}

void DbMakerFileManager::sbMakeDirClick()
{
    QString name;
    // The dialog's result and an empty or blank name both end here without a change. The trimmed
    // name is what gets created.
    if (!InputFormExecute(m_msl->text(MsgCreateDirectory), m_msl->text(MsgNewDirectoryName), name, 255, false)
        || name.trimmed().isEmpty())
        return;
    // A failed mkdir is not reported; the listing simply shows no new folder.
    QDir(m_folder).mkdir(name.trimmed());
    m_folders->setRootPath("/");
    listFolder();
}

void DbMakerFileManager::sbRemoveDirClick()
{
    const QStringList chosen = chosenEntries();
    const QString folder = chosen.isEmpty() ? QString() : chosen.first();
    // Only the first chosen entry is tried. The same error box covers nothing chosen, a file
    // chosen, or a failed rmdir; QDir::rmdir removes only empty folders.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QDir().rmdir(folder))
        ShowMessageBox(m_msl->text(MsgCannotRemove), m_msl->text(MsgAttention), MB_OK | MB_ICONERROR);
    listFolder();
}

void DbMakerFileManager::sbRenameClick()
{
    const QStringList chosen = chosenEntries();
    if (chosen.isEmpty())
        return;
    QString name = QFileInfo(chosen.first()).fileName();
    // Starts from the current file name. A name with '/' is refused so the entry stays in the
    // current folder.
    if (!InputFormExecute(m_msl->text(MsgRename), m_msl->text(MsgNewName), name, 255, false) || name.isEmpty()
        || name.contains('/'))
        return;
    const QString target = QDir(m_folder).filePath(name);
    if (target != chosen.first() && !QFileInfo::exists(target))   // never over another file
        QFile::rename(chosen.first(), target);
    listFolder();
}

void DbMakerFileManager::sbDeleteClick()
{
    QStringList files;
    // Chosen folders are left out, so Delete removes files only.
    for (const QString& path : chosenEntries())
        if (!QFileInfo(path).isDir())
            files << path;
    if (files.isEmpty()
        || ShowMessageBox(m_msl->text(MsgSureDelete) + " " + files.join(", ") + "?", m_msl->text(MsgAttention),
                          QuestionFlags)
               != IDYES)
        return;
    for (const QString& path : files)
        QFile::remove(path);
    listFolder();
}

// The file as text, in the desktop's program for text/plain: an .html file shows its source.
void DbMakerFileManager::sbViewClick()
{
    const QStringList chosen = chosenEntries();
    if (chosen.isEmpty())
        return;
    // Only the first chosen entry opens. The three outcomes are opened, no program for text/plain,
    // and a failed open with its error shown.
    const HandlerOpenResult opened = openWithDefaultHandler(QStringLiteral("text/plain"), chosen.first());
    switch (opened.result) {
    case HandlerOpen::Opened:
        return;
    case HandlerOpen::NoHandler:
        ShowMessageBox(m_msl->text(MsgNoTextViewer), m_msl->text(MsgAttention), MB_OK | MB_ICONWARNING);
        return;
    case HandlerOpen::Failed:
        ShowMessageBox(opened.error, m_msl->text(MsgAttention), MB_OK | MB_ICONWARNING);
        return;
    }
}

void DbMakerFileManager::sbRunClick()
{
    const QStringList chosen = chosenEntries();
    if (chosen.isEmpty())
        return;
    // The path reaches the desktop as one argument, never through a shell.
    if (fileOpener())
        fileOpener()(chosen.first());
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(chosen.first()));
}
