// Program folder lookup: see program_folder.h.

#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path (the XDG base directory rules ignore
// relative ones), else its default below the home folder.
QString xdgBaseFolder(const char* variable, const QString& belowHome)
{
    const QString named = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(named))
        return withSlash(named);
    return withSlash(QDir::homePath() + u'/' + belowHome);
}

QString executableFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return withSlash(folder.isEmpty() ? QDir::currentPath() : folder);
}

// access() asks with the process's own rights, so root may write anywhere but on a read-only mount.
bool writableFolder(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

ProgramFolders currentFolders()
{
    const QString executable = executableFolder();
    return chooseProgramFolders(qEnvironmentVariable("SORVANTA_HOME"), executable, writableFolder(executable));
}

// The XDG folders are the program's alone: made on first use, for the owner only (the settings hold
// passwords). The executable's folder and $SORVANTA_HOME are the user's to make.
QString made(const QString& folder)
{
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

}  // namespace

ProgramFolders chooseProgramFolders(const QString& sorvantaHome, const QString& executableFolder,
                                    bool executableFolderWritable)
{
    if (!sorvantaHome.isEmpty())
        return {withSlash(sorvantaHome), withSlash(sorvantaHome) + QStringLiteral("logs/")};
    if (executableFolderWritable)
        return {withSlash(executableFolder), withSlash(executableFolder) + QStringLiteral("logs/")};
    return {xdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("sorvanta/"),
            xdgBaseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("sorvanta/logs/"), true};
}

QString programFolderPath()
{
    const ProgramFolders folders = currentFolders();
    return folders.xdg ? made(folders.own) : folders.own;
}

QString programLogFolderPath()
{
    const ProgramFolders folders = currentFolders();
    return folders.xdg ? made(folders.logs) : folders.logs;
}

QStringList shippedFileFolders()
{
    const QString executable = executableFolder();
    QStringList folders = {programFolderPath(), executable,
                           withSlash(QDir::cleanPath(executable + QLatin1String(SORVANTA_DATA_FOLDER_FROM_PROGRAM)))};
    folders.removeDuplicates();
    return folders;
}

QString shippedFilePath(const QString& name)
{
    for (const QString& folder : shippedFileFolders()) {
        const QString path = folder + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
