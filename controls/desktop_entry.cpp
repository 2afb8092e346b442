// Desktop entries: see desktop_entry.h.

#include "controls/desktop_entry.h"

#include "controls/desktop_exec.h"
#include "platform/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Upper bound of 1,048,576 bytes: readDesktopEntryExec refuses a larger file and never reads past
// this many bytes.
constexpr qint64 maximumEntrySize = 1 << 20;

// Messages are looked up in the "TGoToWeb" translation context, so they share that context's
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("TGoToWeb", text);
}

// qEnvironmentVariable gives an empty string for an unset variable, so an unset and an empty
// variable both fall back.
QString environmentOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

}  // namespace

// The order is the search precedence that findDesktopEntry keeps: the data home first, then each
// data dir in turn. With neither variable set this gives ~/.local/share/applications,
// /usr/local/share/applications and /usr/share/applications. Empty parts such as those in "a::b"
// are skipped.
QStringList applicationFolders()
{
    const QString dataHome = environmentOr("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"));
    const QString dataDirs = environmentOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    QStringList folders{dataHome + QLatin1String("/applications")};
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders += dir + QLatin1String("/applications");
    return folders;
}

// Besides the suffix there must be a name, so ".desktop" alone fails on size 8.
// "vendor-app.desktop" passes; ".x.desktop" and "a/b.desktop" fail.
bool isDesktopFileId(const QString& id)
{
    return id.endsWith(QLatin1String(".desktop")) && id.size() > 8 && !id.startsWith(QLatin1Char('.'))
        && !id.contains(QLatin1Char('/'));
}

namespace {

// The entry whose id, relative to folder, is id: "vendor-name.desktop" may be "vendor/name.desktop" (each
// "/" of the path becomes "-" in the id). A file of the whole name comes first, then sub-folders from the
// shortest prefix; only folders that exist are entered, so the search ends within the id's length.
QString findEntryUnder(const QString& folder, const QString& id)
{
    const QString path = folder + QLatin1Char('/') + id;
    if (QFileInfo(path).isFile())
        return path;
    // "a-b-c.desktop" tries folder "a" with "b-c.desktop", then folder "a-b" with "c.desktop".
    // Inside "a" the recursion tries "b-c.desktop" and then "b/c.desktop". Starting at dash > 0
    // keeps a leading dash from naming an empty folder.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString subfolder = folder + QLatin1Char('/') + id.left(dash);
        // The remainder must itself be a valid id. "a-.desktop" never enters "a", because its
        // remainder ".desktop" fails.
        if (!isDesktopFileId(id.mid(dash + 1)) || !QFileInfo(subfolder).isDir())
            continue;
        const QString found = findEntryUnder(subfolder, id.mid(dash + 1));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

}  // namespace

// An invalid id returns empty without touching the file system; otherwise the first folder that
// holds the entry wins.
QString findDesktopEntry(const QString& id)
{
    if (!isDesktopFileId(id))
        return {};
    for (const QString& folder : applicationFolders()) {
        const QString path = findEntryUnder(folder, id);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

DesktopEntryExec desktopEntryExec(const QByteArray& contents)
{
    bool inMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header, such as "[Desktop Action x]", ends the main group, so an
            // Exec key there is ignored.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The key is trimmed, so "Exec = x" counts, while a localised "Exec[de]" does not match.
        if (!inMainGroup || equals < 0 || QStringView(line).left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        const QString exec = unescapeDesktopValue(QStringView(line).mid(equals + 1).trimmed());
        // The first Exec line decides: when it is empty after unescaping, later Exec lines are not
        // consulted.
        if (exec.isEmpty())
            return {{}, tr("The desktop entry has an empty Exec line.")};
        return {exec, {}};
    }
    return {{}, tr("The desktop entry has no Exec line.")};
}

DesktopEntryExec readDesktopEntryExec(const QString& path)
{
    QFile file(path);
    QString error;
    if (!openRegularFile(file, &error))
        return {{}, tr("%1: the desktop entry cannot be read (%2).").arg(path, error)};
    // The size is checked before reading; the read at the next step is capped as well.
    if (file.size() > maximumEntrySize)
        return {{}, tr("%1: the desktop entry is too large.").arg(path)};
    DesktopEntryExec result = desktopEntryExec(file.read(maximumEntrySize));
    // Parse errors get "path: " in front, matching the open and size errors above.
    if (!result.error.isEmpty())
        result.error = path + QLatin1String(": ") + result.error;
    return result;
}
