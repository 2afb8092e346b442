// The file browser's folder work: see folder_listing.h.

#include "lists/common/folder_listing.h"

#include "platform/file_mask.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool nameLess(const FolderEntry& a, const FolderEntry& b)
{
    // Case is ignored first, and only names that are equal without case fall back to the
    // case-sensitive compare. For example, "README" comes before "Readme" because 'E' is below
    // 'e'.
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
}

// The value column orders by, when the entry has one there.
template <typename Value>
bool valueLess(const FolderEntry& a, const FolderEntry& b, const Value& valueOf)
{
    const auto valueA = valueOf(a);
    const auto valueB = valueOf(b);
    // The name decides only when the values are equal, so two files of the same size still have a
    // fixed order.
    if (valueA != valueB)
        return valueA < valueB;
    return nameLess(a, b);
}

}  // namespace

bool folderEntryLess(const FolderEntry& a, const FolderEntry& b, FolderEntryColumn column)
{
    // A folder compared with anything is ordered by name. Keeping folders ahead of files is left
    // to the caller.
    if (a.folder || b.folder)
        return nameLess(a, b);
    switch (column) {
    case FolderEntryColumn::Name:
        return nameLess(a, b);
    case FolderEntryColumn::Size:
        return valueLess(a, b, [](const FolderEntry& e) { return e.size; });
    case FolderEntryColumn::Date:
        return valueLess(a, b, [](const FolderEntry& e) { return e.modified.toMSecsSinceEpoch(); });
    case FolderEntryColumn::Time:
        // Only the time of day counts, so a file modified at 09:00 on any day sorts before one
        // modified at 10:00 on any other day.
        return valueLess(a, b, [](const FolderEntry& e) { return e.modified.time().msecsSinceStartOfDay(); });
    }
    Q_UNREACHABLE();
}

std::vector<FolderEntry> folderEntries(const QString& folder, const QString& mask)
{
    std::vector<FolderEntry> folders, files;
    std::error_code error;
    // The first error ends the loop, including a folder that cannot be opened. Whatever was read
    // up to that point is still returned, and the directory iterator never yields "." or "..".
    for (fs::directory_iterator it(fs::path(folder.toStdString()), error), end; !error && it != end;
         it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        std::error_code ignored;
        // This test follows links, so a link to a folder is listed as a folder. An error while
        // reading the type counts as not a directory.
        if (it->is_directory(ignored)) {
            folders.push_back({name, true, 0, {}});
        } else if (matchesFileMask(name, mask)) {
            const QFileInfo info(folder + u'/' + name);
            // A size is taken only when QFileInfo sees a file; otherwise the size is 0.
            files.push_back({name, false, info.isFile() ? info.size() : 0, info.lastModified()});
        }
    }
    std::sort(folders.begin(), folders.end(), nameLess);
    std::sort(files.begin(), files.end(), nameLess);
    // The files go after every folder, so folders come first and each group stays sorted by
    // nameLess.
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

void countEntries(const QStringList& paths, int& files, int& folders)
{
    files = folders = 0;
    for (const QString& path : paths) {
        std::error_code error;
        const fs::path entry(path.toStdString());
        // symlink_status does not follow links, so a link to a folder counts as one file. So does
        // a path that does not exist.
        if (!fs::is_directory(fs::symlink_status(entry, error))) {
            ++files;
            continue;
        }
        ++folders;
        // The folder itself counts once. The walk does not enter linked folders, and it stops at
        // the first error, which leaves the counts partial.
        for (fs::recursive_directory_iterator it(entry, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            ++(fs::is_directory(it->symlink_status(ignored)) ? folders : files);
        }
    }
}

bool removeEntries(const QStringList& paths, QString* error)
{
    for (const QString& path : paths) {
        std::error_code failure;
        fs::remove_all(fs::path(path.toStdString()), failure);   // removes a link itself, never its target
        // The first failure ends the loop: earlier paths are already removed and later ones are
        // left untouched.
        if (failure) {
            if (error)
                *error = path + QStringLiteral(" : ") + QString::fromStdString(failure.message());
            return false;
        }
    }
    return true;
}
