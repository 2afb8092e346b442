// Folder walk: see db_maker_walk.h.

#include "lists/db_maker/db_maker_walk.h"

#include "platform/file_mask.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

bool isExcludedFile(const QString& fileName, WalkExclusion exclusion)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot has no extension and is never excluded.
    if (dot < 0)
        return false;
    // The extension keeps its dot and is lower-cased: "Data.CND" gives ".cnd".
    const QString extension = fileName.mid(dot).toLower();
    if (exclusion == WalkExclusion::TableMode)
        return extension == QLatin1String(".cnd");
    // This is a substring test on the list, so any extension occurring in it matches, e.g. ".co"
    // inside ".com|".
    return QStringLiteral(".cnd|.exe|.com|.pdf|.arj|.zip|.lha|").contains(extension);
}

QString displayFileName(const fs::path& path)
{
    // The native bytes of the last path part are decoded with QFile's local file-name encoding.
    return QFile::decodeName(QByteArray::fromStdString(path.filename().native()));
}

FolderWalk::FolderWalk(const QString& folder, const QString& mask, WalkExclusion exclusion)
    : m_mask(mask.trimmed().isEmpty() ? QStringLiteral("*.*") : mask), m_exclusion(exclusion)
{
    QString root = folder;
    // Trailing "/" or "\" are chopped, but a one-character root such as "/" is kept.
    while (root.size() > 1 && (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'))))
        root.chop(1);
    // An empty folder queues nothing, so the first nextFile call returns nullopt.
    if (!root.isEmpty())
        m_pendingFolders.emplace_back(QFile::encodeName(root).toStdString());
}

std::optional<fs::path> FolderWalk::nextFile()
{
    // Loops because a folder can give no matching files; reading it still queues its sub-folders
    // for later turns.
    while (m_files.empty()) {
        if (m_pendingFolders.empty())
            return std::nullopt;
        const fs::path folder = std::move(m_pendingFolders.front());
        m_pendingFolders.pop_front();
        readFolder(folder);
    }
    fs::path file = std::move(m_files.front());
    m_files.pop_front();
    return file;
}

void FolderWalk::readFolder(const fs::path& folder)
{
    struct stat info {};
    // stat follows links. The (device, inode) pair identifies the folder, and a failed insert
    // means it was read before.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || !m_seenFolders.insert({info.st_dev, info.st_ino}).second)
        return;
    std::error_code error;
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return;
    std::vector<fs::directory_entry> listed;
    // An error during listing keeps the entries read so far.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        listed.push_back(*entries);
    }
    // Sorting by path puts each folder's files and sub-folders in name order.
    std::sort(listed.begin(), listed.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : listed) {
        std::error_code kindError;
        // is_symlink tests the link itself, while is_directory follows it, so only links that lead
        // to folders are skipped.
        if (entry.is_symlink(kindError) && entry.is_directory(kindError))
            continue;   // links to folders are not followed
        if (entry.is_directory(kindError)) {
            // Sub-folders go to the back of the queue, after every folder already pending, which
            // makes the walk breadth-first.
            m_pendingFolders.push_back(entry.path());
            continue;
        }
        const QString name = displayFileName(entry.path());
        if (matchesFileMask(name, m_mask) && !isExcludedFile(name, m_exclusion))
            m_files.push_back(entry.path());
    }
}
