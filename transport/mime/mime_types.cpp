// The MIME-type registry of mime_types.h: record layout, built-in rows, look-ups and the viewer start.

#include "transport/mime/mime_types.h"

#include "platform/code_page.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Record layout: each text is a length byte followed by room for its characters.
struct Field {
    // Position of the field's length byte; the text itself starts one byte later.
    int offset;
    // Most bytes the text may take; a stored length above it is clamped on reading, so the text
    // never runs into the next field.
    int capacity;
};
// The type's length byte is at 0 and its text fills bytes 1 to 40, so the flag byte follows at 41.
constexpr Field kTypeField{0, 40};
constexpr int kFlagOffset = 41;
// Length at 42 and text in bytes 43 to 72, so the viewer's length byte at 73 follows right after.
constexpr Field kDescriptionField{42, 30};
// Up to 255 bytes, the most a single length byte can count; the text fills bytes 74 to 328.
constexpr Field kViewerField{73, 255};
// Three bytes, 330 to 332: ListedTypeForFile likewise compares at most three characters after the
// last dot.
constexpr Field kExtensionField{329, 3};

// What TypeForFile answers when no record's extension matches the file name.
const QString kOctetStream = QStringLiteral("application/octet-stream");

struct BuiltInRow {
    const char* mimeType;
    const char* extension;
    const char* description;
};

// Row order gives record numbers: octet-stream is number 1, whose flag ViewerFlag never reports.
// The two Excel rows share one type, so IndexOfType finds only the first of them.
constexpr BuiltInRow kBuiltInRows[] = {
    {"application/octet-stream", "", "Unknown file format"},
    {"image/gif", "gif", "CIS Graphic Interchange Format"},
    {"image/jpeg", "jpg", "JPEG graphic format"},
    {"image/tiff", "tif", "Tagged Image File Format"},
    {"message/rfc822", "", "RFC 822 Format message"},
    {"message/partial", "", "Partial RFC 822 message"},
    {"message/news", "", "Usenet News message format"},
    {"video/mpeg", "mpg", "MPEG video format"},
    {"video/quicktime", "mov", "Apple QuickTime video"},
    {"audio/basic", "au", "Sun music format"},
    {"application/postscript", "ps", "Postscript document"},
    {"application/rtf", "rtf", "Rich Text Format"},
    {"application/wordperfect5.1", "wpd", "WordPerfect 5.1 Document"},
    {"application/pdf", "pdf", "Adobe Portable Document Format"},
    {"application/msword", "doc", "Microsoft Word Document"},
    {"application/zip", "zip", "ZIP compressed archive"},
    {"text/plain", "txt", "Plain text document"},
    {"text/enriched", "", "Enriched text format"},
    {"text/richtext", "", "Rich Text document"},
    {"text/html", "htm", "HTML document"},
    {"image/x-bitmap", "bmp", "Microsoft Bitmap Image"},
    {"video/x-msvideo", "avi", "Microsoft video format"},
    {"audio/x-wave", "wav", "Microsoft wave sound"},
    {"application/vnd.ms-excel", "xls", "Microsoft Excel"},
    {"application/vnd.ms-excel", "xlt", "Microsoft Excel"},
};

// The text in the ANSI code page, cut by whole characters to the field's capacity.
void writeText(QByteArray& record, Field field, QString text)
{
    QByteArray bytes = codepage::fromUnicode(text, codepage::ansiCodePage());
    // Drops one character at a time from the end and encodes again, so a multibyte character is
    // never cut in half; e.g. 45 one-byte characters in the 40-byte type field lose their last 5.
    while (bytes.size() > field.capacity) {
        text.chop(1);
        bytes = codepage::fromUnicode(text, codepage::ansiCodePage());
    }
    // The length fits the byte because no capacity is larger than 255.
    record[field.offset] = char(bytes.size());
    // The record must already be full size, as encodeRecord makes it; replacing as many bytes as
    // are inserted keeps its size unchanged.
    record.replace(field.offset + 1, bytes.size(), bytes);
}

QString readText(QByteArrayView record, Field field)
{
    // A damaged length byte larger than the capacity is clamped, so the slice stays inside its own
    // field.
    const int length = std::min(int(static_cast<unsigned char>(record[field.offset])), field.capacity);
    return codepage::toUnicode(record.sliced(field.offset + 1, length).toByteArray(), codepage::ansiCodePage());
}

}  // namespace

TMimeManager::TMimeManager(const QString& fileName) : m_fileName(fileName)
{
    // A file that exists is only read; only a missing file gets the built-in rows written to disk.
    if (QFileInfo::exists(fileName))
        load();
    else
        createWithBuiltInRows();
}

// A file that cannot be read whole keeps its whole records in the table and is left as it is on disk:
// rewriting it would destroy the user's rows.
void TMimeManager::load()
{
    QFile file(m_fileName);
    QByteArray bytes;
    // When the file cannot be opened, bytes stays empty and the table falls back to the built-in
    // rows.
    if (openRegularFile(file))
        bytes = file.read(qint64(kRecordSize) * kMaxRecords);
    // A partial record at the end is ignored; e.g. bytes worth two and a half records give two
    // records.
    const qsizetype whole = bytes.size() / kRecordSize;
    for (qsizetype i = 0; i < whole; ++i)
        m_records.append(decodeRecord(QByteArrayView(bytes).sliced(i * kRecordSize, kRecordSize)));
    // Built-in rows from an empty or unreadable file stay in memory only; the file on disk is not
    // rewritten.
    if (m_records.isEmpty())
        m_records = builtInRecords();
}

void TMimeManager::createWithBuiltInRows()
{
    m_records = builtInRecords();
    QByteArray bytes;
    bytes.reserve(m_records.size() * kRecordSize);
    for (const MimeTypeRecord& record : std::as_const(m_records))
        bytes.append(encodeRecord(record));
    writeFileAtomically(m_fileName, bytes);              // a read-only folder still leaves the table usable
}

QList<MimeTypeRecord> TMimeManager::builtInRecords()
{
    QList<MimeTypeRecord> records;
    for (const BuiltInRow& row : kBuiltInRows)
        records.append({QString::fromLatin1(row.mimeType), 0, QString::fromLatin1(row.description), QString(),
                        QString::fromLatin1(row.extension)});
    return records;
}

QByteArray TMimeManager::encodeRecord(const MimeTypeRecord& record)
{
    // Zero-filled, so the unused bytes of each field stay 0, and writeText can replace bytes in
    // place.
    QByteArray bytes(kRecordSize, '\0');
    writeText(bytes, kTypeField, record.mimeType);
    // Stored as one byte: decodeRecord reads it back as 0 to 255.
    bytes[kFlagOffset] = char(record.flag);
    writeText(bytes, kDescriptionField, record.description);
    writeText(bytes, kViewerField, record.viewer);
    writeText(bytes, kExtensionField, record.extension);
    return bytes;
}

MimeTypeRecord TMimeManager::decodeRecord(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() == kRecordSize);
    return {readText(bytes, kTypeField), static_cast<quint8>(bytes[kFlagOffset]), readText(bytes, kDescriptionField),
            readText(bytes, kViewerField), readText(bytes, kExtensionField)};
}

int TMimeManager::IndexOfType(const QString& mimeType) const
{
    // Matching ignores case, and the first match wins; the number is 1-based so that 0 can mean
    // not found.
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].mimeType.compare(mimeType, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QString TMimeManager::TypeForFile(const QString& fileName) const
{
    const QString listed = ListedTypeForFile(fileName);
    return listed.isEmpty() ? kOctetStream : listed;
}

QString TMimeManager::ListedTypeForFile(const QString& fileName) const
{
    // The name after the last '/'; with no '/', lastIndexOf gives -1 and the whole text is kept.
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // At most three characters after the last dot are compared, so "page.html" matches the "htm"
    // row. A name ending in a dot has an empty extension and gets no type.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1, 3);
    if (extension.isEmpty())
        return QString();
    // Records with no extension never match, and the first match in table order wins.
    for (const MimeTypeRecord& record : m_records)
        if (!record.extension.isEmpty() && record.extension.compare(extension, Qt::CaseInsensitive) == 0)
            return record.mimeType;
    return QString();
}

int TMimeManager::ViewerFlag(const QString& mimeType) const
{
    const int number = IndexOfType(mimeType);
    // Record number 1 is left out along with unknown types, and both give 0.
    return number >= 2 ? m_records[number - 1].flag : 0;
}

bool TMimeManager::ViewFile(const QString& fileName, const QString& mimeType) const
{
    const int number = IndexOfType(mimeType);
    if (number == 0)
        return false;
    // A viewer stored in the record comes first; only an empty one makes the system association be
    // tried.
    QString program = m_records[number - 1].viewer;
    if (program.isEmpty())
        program = AssociatedProgram(fileName);
    if (program.isEmpty())
        return false;
    // The program gets the file as its only argument and runs detached; the result tells only
    // whether it started.
    return QProcess::startDetached(program, {fileName});
}

QString TMimeManager::AssociatedProgram(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return QString();
    // The file's type plays no part here: any existing file gets the path of xdg-open from PATH,
    // or an empty text when none is found.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}
