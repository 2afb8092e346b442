// The picture dialog's preview of one file: see picture_preview.h.

#include "core/editor/picture_preview.h"

#include "platform/regular_file.h"
#include "platform/widgets/jpeg_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A preview reads the whole JPEG file into memory; bigger files are not pictures anyone mails.
constexpr qint64 kLargestJpegFile = 64 * 1024 * 1024;
// Qt's readers refuse pictures whose decoded form needs more than this.
constexpr int kImageReaderLimitMb = 256;

// There is no QObject here, so this local tr translates in the "PicturePreview" context itself.
QString tr(const char* text)
{
    return QCoreApplication::translate("PicturePreview", text);
}

QString sizeText(QSize size)
{
    return tr("%1 x %2 pixels").arg(size.width()).arg(size.height());
}

bool isMetafile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("emf") || suffix == QLatin1String("wmf");
}

PicturePreview withNote(PicturePreview preview, const QString& note)
{
    // With a known size the text reads, for example, "640 x 480 pixels" and then the note on the
    // next line. Without one it is the note alone.
    preview.text = preview.size.isValid() ? sizeText(preview.size) + u'\n' + note : note;
    return preview;
}

// The picture is only ever scaled down: a 1600 x 1200 picture in a 200 x 200 box becomes 200 x
// 150, and a smaller one stays as it is. The text keeps the full size.
PicturePreview fitted(QImage image, QSize size, QSize box)
{
    PicturePreview preview;
    preview.size = size;
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview.image = image;
    preview.text = sizeText(size);
    return preview;
}

PicturePreview previewJpeg(QFile& file, QSize box)
{
    // The size is checked before readAll, so a file this large is never read into memory.
    if (file.size() > kLargestJpegFile)
        return withNote({}, tr("The file is too large to preview."));
    const JpegPicture picture = readJpeg(file.readAll(), box);
    if (picture.error != JpegPicture::Error::None) {
        PicturePreview preview;
        preview.size = picture.size;
        return withNote(preview, picture.errorString);
    }
    PicturePreview preview = fitted(picture.image, picture.size, box);
    // A picture that decoded only in part is still shown, with a note saying so.
    return picture.complete ? preview : withNote(preview, tr("The picture is damaged: shown as far as it goes."));
}

// The reader gets the name's suffix as its first guess, as it would from the name.
PicturePreview previewOther(QFile& file, const QString& path, QSize box)
{
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    reader.setAutoTransform(true);
    // The limit is in megabytes of decoded picture, not in bytes of the file.
    reader.setAllocationLimit(kImageReaderLimitMb);
    if (!reader.canRead()) {
        if (isMetafile(path))
            return withNote({}, tr("No preview: metafiles cannot be shown here, but the picture can be inserted."));
        return withNote({}, tr("No preview: %1").arg(reader.errorString()));
    }
    // The size is read before decoding. Under a 90-degree turn, width and height swap so the text
    // matches the picture as shown: 3000 x 4000 stored reads 4000 x 3000.
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    const QImage image = reader.read();
    if (image.isNull()) {
        PicturePreview preview;
        preview.size = size;
        return withNote(preview, reader.errorString());
    }
    // When the reader could not tell the size beforehand, the decoded picture's own size stands
    // in.
    return fitted(image, size.isValid() ? size : image.size(), box);
}

bool startsLikeJpeg(QFile& file)
{
    // peek does not move the read position, so the JPEG or the other reader still gets the file
    // from its start.
    return looksLikeJpeg(file.peek(3));
}

}  // namespace

PicturePreview PreviewPicture(const QString& path, QSize box)
{
    QFile file(path);
    // An empty path, or a path that is not a regular file, gives an empty preview with no text.
    if (path.isEmpty() || !openRegularFile(file))
        return {};
    return startsLikeJpeg(file) ? previewJpeg(file, box) : previewOther(file, path, box);
}
