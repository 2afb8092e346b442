// DbMakerFileManager: DB Maker's small file manager, the panel "pnlFiles" at the window's left. Places, the folder
// tree and the folder's entries (lists/common/folder_listing.h), and buttons that make, remove, rename and
// delete entries, show a file as text or open it with the desktop. The folder it shows is the run's folder.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QFileSystemModel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class TMsgLanguage;

class DbMakerFileManager : public QWidget {
    Q_OBJECT

public:
    // msl: the window's message list (db_maker_messages.h), for the prompts and boxes.
    DbMakerFileManager(const TMsgLanguage* msl, QWidget* parent = nullptr);

    QComboBox* DriveComboBox1;        // places: root, home, mounted volumes
    QTreeView* DirectoryListBox1;     // the folder tree
    QStackedWidget* lvLoc;            // the folder's entries: icons and list, or details
    QPushButton* sbMakeDir;
    QPushButton* sbRemoveDir;
    QPushButton* sbRename;
    QPushButton* sbDelete;
    QPushButton* sbView;
    QPushButton* sbRun;
    QPushButton* sbViewStyle;         // its menu sets the view of lvLoc (tags 0-3)

    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }

    // Handlers, named after their components.
    void sbMakeDirClick();
    void sbRemoveDirClick();
    void sbRenameClick();
    void sbDeleteClick();
    void sbViewClick();
    void sbRunClick();
    void setViewStyle(int tag);

    // Opens a file with the desktop (Run); tests record instead. nullptr restores the desktop.
    using FileOpener = std::function<void(const QString& path)>;
    static void setFileOpener(FileOpener opener);

private:
    void buildFolders();
    void buildEntries();
    void buildButtons();
    void listFolder();
    QStringList chosenEntries() const;

    const TMsgLanguage* m_msl;
    QString m_folder;
    QFileSystemModel* m_folders;
    QStandardItemModel* m_entries;
    QListView* m_entryIcons;
    QTreeView* m_entryDetails;
};
