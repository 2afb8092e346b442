// Clean-up of the file writer's temporaries, at start-up and in the folder of a list or a project as it is opened:
// on a file system without unnamed temporaries, a program killed between a write and its rename leaves one
// (".<name>.sorvanta-tmp-XXXXXX", owner-only, maybe holding passwords, as large as a list); elsewhere only a kill
// in the instant between naming the temporary and the rename does. Only the
// writer's own names are touched, only regular files of this user, and only those no running writer holds
// locked; everything else stays.
#pragma once

#include <QString>
#include <QStringList>

// Removes the stale temporaries directly in folder; answers their names.
QStringList removeStaleTemporaries(const QString& folder);
// The same in the folder of file, as a list or a project there is opened: a save killed in a folder that no
// start-up sweep looks at (any folder a list was saved to) leaves its temporary there.
QStringList removeStaleTemporariesBeside(const QString& file);
