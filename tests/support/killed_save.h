// A save killed between its write and its rename: a forked child writes size bytes through the file writer
// (platform/atomic_file.h) over path and is killed before it commits. Where the writer makes named temporaries
// (ScopedNamedTemporaries in force before the call), the child leaves one beside path, as a killed program would.
#pragma once

#include <QString>

namespace sorvanta::test {

void killSaveBeforeRename(const QString& path, qint64 size);
// The same with named temporaries forced, as on a file system without unnamed ones: answers the path of the
// temporary the killed save left beside path (empty when it left none).
QString leaveStaleTemporary(const QString& path);

}  // namespace sorvanta::test
