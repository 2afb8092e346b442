// The folders of the program's own files. The program folder is $SORVANTA_HOME when set, else the executable's
// folder while the user may write there (a build folder, an install of one's own). Installed where the user
// cannot write (/usr/local, /opt), the program keeps what it writes in the XDG folders instead: the settings and
// the other files it keeps beside itself in $XDG_CONFIG_HOME/sorvanta, the send logs in $XDG_STATE_HOME/sorvanta.
// Files the program ships ("charset.txt", "mime.def", language files) are read from the program folder first,
// then from beside the executable, then from the install's share folder. Every folder named here ends in "/".
#pragma once

#include <QString>
#include <QStringList>

struct ProgramFolders {
    QString own;    // settings, reopen list, "attach.idx", "filter.txt", ... (the program folder)
    QString logs;   // send logs and exported workbooks
    bool xdg = false;   // both are XDG folders, the program's own to make
};

// The rule from its inputs: sorvantaHome is $SORVANTA_HOME (empty when unset). The XDG folders follow
// $XDG_CONFIG_HOME and $XDG_STATE_HOME, or ~/.config and ~/.local/state where those are unset or relative.
ProgramFolders chooseProgramFolders(const QString& sorvantaHome, const QString& executableFolder,
                                    bool executableFolderWritable);

// The rule applied to this process; a chosen XDG folder is made (owner only) when missing.
QString programFolderPath();
QString programLogFolderPath();

// Where a shipped file is looked for, in order: the program folder, the executable's folder, the install's
// share folder (found from the executable's folder, so an install tree can move as a whole).
QStringList shippedFileFolders();

// A shipped file by name: the first folder of shippedFileFolders() that holds it; empty when none does.
QString shippedFilePath(const QString& name);
