// Opening files for reading without ever waiting on one or reading without end: only a regular file (or a link
// to one) is opened. A named pipe would hold open() until a writer comes and then hand out what that writer
// sends, a device such as the zero device hands out bytes without end, a socket cannot be read as a file: each is
// refused with the writer's wording (notRegularFileReason), and readOptionalFile reads one as missing.
// The type is checked before the open, so that no device is opened at all, and again on the open descriptor
// (opened with O_NONBLOCK, which is then cleared), so that a rename in between changes nothing.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <limits>
#include <optional>

// "not a regular file (a device, a named pipe or a socket)": the reason of every reader and of the writer.
QString notRegularFileReason();

// The descriptor of the regular file at path, opened for reading (close-on-exec, blocking again), or -1 with
// *error set to the system's reason or notRegularFileReason(). For readers that keep their own descriptor.
int openRegularFileDescriptor(const QString& path, QString* error = nullptr);

// Opens file (by its fileName()) for reading; false, with *error set to the system's reason or
// notRegularFileReason(), when it is missing, unreadable or not a regular file. The open file reads through the
// checked descriptor, so its fileName() answers empty from then on: callers name the file themselves.
bool openRegularFile(QFile& file, QString* error = nullptr);

// The file's bytes, or nullopt with *error set. A file of more than maximumSize bytes is refused, where its format
// has a bound; a file too large for the memory that can be had is refused with the system's reason, never
// aborting the program.
std::optional<QByteArray> readWholeFile(const QString& path, QString* error = nullptr,
                                        qint64 maximumSize = std::numeric_limits<qint64>::max());
// The same for a file that may be missing: one that is missing or not a regular file reads as missing (nullopt,
// *error untouched); *error is set only when the file exists and cannot be read.
std::optional<QByteArray> readOptionalFile(const QString& path, QString* error = nullptr);
