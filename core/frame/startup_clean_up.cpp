// The start-up sweep: see startup_clean_up.h.

#include "core/frame/startup_clean_up.h"

#include "core/frame/reopen_list.h"
#include "core/settings/ini_info.h"
#include "platform/program_folder.h"
#include "platform/stale_temporaries.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Builds the list from the folders in the settings plus a reopen list loaded here on its own,
// since no window holds one yet; several projects in one folder add that folder several times.
QStringList foldersTheProgramWrites()
{
    QStringList folders = {programFolderPath(), programLogFolderPath(), DefaultIniInfo.PathPro};
    ReopenList reopen;
    reopen.load();
    for (const QString& project : reopen.paths())
        folders.append(QFileInfo(project).absolutePath());
    // Each path is cleaned first so that spellings such as "a/b/" and "a/b" become one string,
    // which lets removeDuplicates drop the repeats and sweep each folder only once.
    for (QString& folder : folders)
        folder = QDir::cleanPath(folder);
    folders.removeDuplicates();
    return folders;
}

}  // namespace

QStringList RemoveStaleTemporariesAtStartUp()
{
    QStringList removed;
    for (const QString& folder : foldersTheProgramWrites()) {
        for (const QString& name : removeStaleTemporaries(folder))
            removed.append(folder + QLatin1Char('/') + name);
    }
    return removed;
}
