// Text-file decoding, line splitting and writing lines: see text_file.h.

#include "platform/text_file.h"

#include "platform/code_page.h"

#include <QFile>
#include <QStringDecoder>

// Checked without building the decoded text.
bool isValidUtf8(QByteArrayView bytes)
{
    // Lead bytes C2–DF take one trail byte, E0–EF two and F0–F4 three. C0, C1, F5–FF and a stray
    // continuation byte fail.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int trail = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (*p >= 0xC2 && *p <= 0xDF) {
            trail = 1;
        } else if (*p >= 0xE0 && *p <= 0xEF) {
            trail = 2;
            // The first trail byte's range is narrowed: at least A0 after E0 and at least 90 after
            // F0, which refuses overlong forms. It is at most 9F after ED, which refuses
            // surrogates, and at most 8F after F4, which refuses anything past U+10FFFF. Example:
            // ED A0 80 fails because A0 > 9F.
            low = *p == 0xE0 ? 0xA0 : 0x80;
            high = *p == 0xED ? 0x9F : 0xBF;
        } else if (*p >= 0xF0 && *p <= 0xF4) {
            trail = 3;
            low = *p == 0xF0 ? 0x90 : 0x80;
            high = *p == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // end - p <= trail catches a sequence cut off by the end of the bytes.
        if (end - p <= trail || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= trail; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += trail + 1;
    }
    return true;
}

namespace {

// About 1 MiB of code units or bytes per piece handed to the sink.
constexpr qsizetype kPieceSize = 1 << 20;

// The end of the line that starts at start: just after its CR LF, CR or LF, or the end of text.
template <typename View>
qsizetype lineEnd(View text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    if (end < text.size()) {
        // CR LF counts as one break. A lone CR or lone LF is one break too.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        ++end;
    }
    return end;
}

// UTF-16 text as UTF-8 pieces that end at line ends (never inside a surrogate pair).
void decodeUtf16Pieces(QStringView text, const Utf8PieceSink& sink)
{
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        // Whole lines are added until the piece reaches kPieceSize; a single longer line goes in
        // whole. Line breaks are not surrogates, so no pair is split.
        while (end < text.size() && end - start < kPieceSize)
            end = lineEnd(text, end);
        if (!sink(text.sliced(start, end - start).toUtf8()))
            return;
        start = end;
    }
}

bool emitRun(QByteArrayView run, bool utf8, int legacyPage, const Utf8PieceSink& sink)
{
    if (utf8)
        return sink(run);
    // fromRawData wraps the run without copying it before the code-page conversion.
    return sink(codepage::toUnicode(QByteArray::fromRawData(run.data(), run.size()), legacyPage).toUtf8());
}

// Lines grouped into runs of one kind (valid UTF-8 or legacy) of about kPieceSize bytes each.
void decodeLinePieces(QByteArrayView body, int legacyPage, const Utf8PieceSink& sink)
{
    qsizetype runStart = 0;
    bool runIsUtf8 = true;
    for (qsizetype start = 0; start < body.size();) {
        const qsizetype end = lineEnd(body, start);
        // Each line is checked on its own, so a file that mixes UTF-8 lines with legacy lines
        // decodes each line by its own kind.
        const bool lineIsUtf8 = isValidUtf8(body.sliced(start, end - start));
        if (start == runStart) {
            runIsUtf8 = lineIsUtf8;
        } else if (lineIsUtf8 != runIsUtf8 || end - runStart > kPieceSize) {
            if (!emitRun(body.sliced(runStart, start - runStart), runIsUtf8, legacyPage, sink))
                return;
            runStart = start;
            runIsUtf8 = lineIsUtf8;
        }
        start = end;
    }
    // The last run is emitted here, and the sink's answer no longer matters.
    if (runStart < body.size())
        emitRun(body.sliced(runStart), runIsUtf8, legacyPage, sink);
}

}  // namespace

int legacyCodePage()
{
    const int named = codepage::codePageFromName(qgetenv("SORVANTA_CODEPAGE"));
    // When SORVANTA_CODEPAGE is unset, unknown or unsupported, code page 1252 is used.
    return named != 0 && codepage::isSupported(named) ? named : 1252;
}

void decodeTextPieces(QByteArrayView bytes, const Utf8PieceSink& sink)
{
    decodeTextPieces(bytes, legacyCodePage(), sink);
}

void decodeTextPieces(QByteArrayView bytes, int legacyPage, const Utf8PieceSink& sink)
{
    // Only the FF FE mark is taken as UTF-16. body.size() / 2 drops an odd last byte.
    if (bytes.startsWith("\xFF\xFE")) {
        const QByteArrayView body = bytes.sliced(2);
        decodeUtf16Pieces(QStringView(reinterpret_cast<const QChar*>(body.data()), body.size() / 2), sink);
        return;
    }
    // A single leading UTF-8 mark is stripped; every line after it is judged by isValidUtf8.
    decodeLinePieces(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes, legacyPage, sink);
}

QString decodeText(QByteArrayView bytes)
{
    return decodeText(bytes, legacyCodePage());
}

QString decodeText(QByteArrayView bytes, int legacyPage)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QString(reinterpret_cast<const QChar*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    QString text;
    decodeTextPieces(bytes, legacyPage, [&](QByteArrayView utf8) {
        // textFromUtf8 keeps a piece's leading mark as U+FEFF, so a mark written doubled by
        // appendLine survives as one.
        text.append(textFromUtf8(utf8));
        return true;
    });
    return text;
}

QString textFromUtf8(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        // Example: "a\r\n\r\nb" gives "a", "", "b". A final break adds no empty line, and empty
        // text gives no lines.
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.mid(start, end - start));
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

namespace {

// One line as the files are written: UTF-8 and CR LF. A first line that starts with a byte-order mark gets one
// more, since reading back drops one mark.
void appendLine(QByteArray& bytes, const QString& line, bool first)
{
    if (first && line.startsWith(QChar(0xFEFF)))
        bytes.append("\xEF\xBB\xBF");
    bytes.append(line.toUtf8());
    bytes.append("\r\n", 2);
}

}  // namespace

QByteArray encodeLines(const QStringList& lines)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    // The estimate counts UTF-16 units plus 2 per line and 3 for a possible mark. Text that is not
    // ASCII still grows the array past it.
    bytes.reserve(size + 3);
    for (qsizetype i = 0; i < lines.size(); ++i)
        appendLine(bytes, lines[i], i == 0);
    return bytes;
}

std::optional<QString> readTextFile(const QString& path, QString* error)
{
    // No size bound is passed, so any regular file is read whole.
    const std::optional<QByteArray> bytes = readWholeFile(path, error);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes);
}

bool writeTextLines(const QString& path, const QStringList& lines, QString* error)
{
    return writeFileAtomically(path, encodeLines(lines), error);
}

bool writeTextLineStream(const QString& path, const TextLineSource& next, QString* error)
{
    constexpr qsizetype batchBytes = 1 << 20;
    AtomicFile file(path);
    // If the open fails, the loop is skipped and the final check reports file.errorString().
    bool written = file.open();
    QByteArray batch;
    bool first = true;
    while (written) {
        const std::optional<QString> line = next();
        if (!line)
            break;
        appendLine(batch, *line, first);
        first = false;
        // Lines are gathered into batches of about 1 MiB, so each write call carries many lines.
        if (batch.size() >= batchBytes) {
            written = file.write(batch) == batch.size();
            batch.clear();   // keeps its capacity
        }
    }
    // The last partial batch is written, and commit() is called only if every write stored its
    // full batch; a short write counts as failure.
    written = written && file.write(batch) == batch.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
