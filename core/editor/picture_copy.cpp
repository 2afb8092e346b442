// Copies pictures into the project's picture folder.

#include "core/editor/picture_copy.h"

#include "core/editor/picture_paths.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <functional>

namespace {

// Files are compared 64 KiB at a time, so neither picture has to be held in memory whole.
constexpr qint64 kCompareChunk = 64 * 1024;

// True only when both files open as regular files, have the same size and match chunk by chunk. A
// file that cannot be opened never counts as the same, so it is never reused.
bool sameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!openRegularFile(a) || !openRegularFile(b) || a.size() != b.size())
        return false;
    // The sizes are equal, so both files reach their end together. Each pass reads the next chunk
    // of each file, and the first chunk that differs ends the loop.
    while (!a.atEnd()) {
        if (a.read(kCompareChunk) != b.read(kCompareChunk))
            return false;
    }
    return true;
}

// The size is checked before readAll, so a file of another length is never read.
bool holdsBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return openRegularFile(file) && file.size() == bytes.size() && file.readAll() == bytes;
}

// canonicalFilePath is empty for a path that does not exist, so two missing paths never count as
// one file. Links and ".." parts resolve to the same canonical path.
bool sameFile(const QString& first, const QString& second)
{
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

QString pictureText(const char* text)
{
    return QCoreApplication::translate("PictureCopy", text);
}

// folder + "/" + a free form of name (or the existing file reusable accepts), made by write when it is new.
std::optional<QString> placePicture(const QString& folder, const QString& name,
                                    const std::function<bool(const QString& path)>& reusable,
                                    const std::function<bool(const QString& target)>& write, QString* error)
{
    const std::optional<QString> free = FreePictureName(folder, name, reusable);
    if (!free) {
        if (error)
            *error = pictureText("No free file name for %1").arg(name);
        return std::nullopt;
    }
    const QString target = folder + u'/' + *free;
    if (QFileInfo::exists(target))   // the picture itself, or one with the same bytes
        return target;
    // The name may carry folder parts of its own, so the target's own folder is made, not only
    // folder.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        if (error)
            *error = pictureText("Cannot make the folder %1").arg(QFileInfo(target).absolutePath());
        return std::nullopt;
    }
    // write reports its own failure; WritePictureBytes passes the error text in its lambda, so
    // nothing is set here.
    if (!write(target))
        return std::nullopt;
    return target;
}

}  // namespace

// Only a local address of an existing file is copied. The target may be the source itself or a
// file with the same bytes; then the existing path comes back and no second copy is made. With no
// error text, every failure is just nullopt.
std::optional<QString> CopyPictureInto(const QString& address, const QString& folder, const QString& relativeName)
{
    const std::optional<QString> source = LocalPathOfAddress(address);
    if (!source || !QFileInfo(*source).isFile())
        return std::nullopt;
    const auto reusable = [&source](const QString& path) {
        return sameFile(path, *source) || sameBytes(path, *source);
    };
    const auto copy = [&source](const QString& target) { return copyFileAtomically(*source, target); };
    return placePicture(folder, relativeName, reusable, copy, nullptr);
}

std::optional<QString> CopyPictureToFolder(const QString& address, const QString& folder)
{
    const std::optional<QString> source = LocalPathOfAddress(address);
    if (!source)
        return std::nullopt;
    // The file keeps the last segment of its local path: "/pics/logo.png" goes in as "logo.png".
    return CopyPictureInto(address, folder, source->mid(source->lastIndexOf(u'/') + 1));
}

std::optional<QString> WritePictureBytes(const QByteArray& bytes, const QString& folder, const QString& name,
                                         QString* error)
{
    // An existing file that holds exactly these bytes is reused instead of written again.
    const auto same = [&bytes](const QString& path) { return holdsBytes(path, bytes); };
    const auto write = [&bytes, error](const QString& target) { return writeFileAtomically(target, bytes, error); };
    return placePicture(folder, name, same, write, error);
}

std::optional<QString> CopyDataPicture(const QString& address, const QString& folder)
{
    // Decoding stops at kLargestPicture. The name is "picture" followed by whatever
    // PictureExtensionOfType gives for the decoded media type.
    const std::optional<DataPicture> picture = DecodeDataAddress(address, kLargestPicture);
    if (!picture)
        return std::nullopt;
    return WritePictureBytes(picture->bytes, folder, QStringLiteral("picture") + PictureExtensionOfType(picture->mediaType));
}

QStringList ImportPictures(const QStringList& sources, const QString& baseFolder, const QString& pictureFolder)
{
    // One entry per source, in the same order. Local files are copied under their
    // ImportedPicturePart and data: addresses are written out. Anything else, and any copy that
    // failed, stays as given, and a copied picture becomes a fully encoded file URL.
    QStringList result;
    for (const QString& source : sources) {
        const std::optional<QString> path = LocalPathOfAddress(source);
        std::optional<QString> copy;
        if (path)
            copy = CopyPictureInto(source, pictureFolder, ImportedPicturePart(baseFolder, *path));
        else if (source.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
            copy = CopyDataPicture(source, pictureFolder);
        result << (copy ? QUrl::fromLocalFile(*copy).toString(QUrl::FullyEncoded) : source);
    }
    return result;
}
