// Delimited mode in pieces: see db_maker_piece_modes.h.

#include "lists/db_maker/db_maker_piece_modes.h"

#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads on until the buffer holds limit bytes from `from` or the file ends.
void holdFrom(SlidingBuffer& buffer, qint64 from, qint64 limit)
{
    while (buffer.end() - from < limit && buffer.readMore(from)) {
    }
}

// The bytes without a multi-byte UTF-8 character the end may have cut, so that a window of a line that is
// UTF-8 stays UTF-8 (only the value the window cuts, which is left out, loses a character).
QByteArrayView withoutCutCharacter(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    for (int i = 0; i < 3 && end > 0 && (uchar(bytes[end - 1]) & 0xC0) == 0x80; ++i)
        --end;
    if (end > 0 && uchar(bytes[end - 1]) >= 0xC0)
        --end;
    return bytes.first(end);
}

bool anyValue(const QStringList& values)
{
    return std::any_of(values.begin(), values.end(), [](const QString& value) { return !value.isEmpty(); });
}

class DelimitedReader {
public:
    DelimitedReader(SlidingBuffer& buffer, QChar delimiter, DelimitedRule rule, const PieceModeRowSink& sink,
                    qsizetype holdLimit)
        : m_buffer(buffer), m_delimiter(delimiter), m_rule(rule), m_sink(sink), m_holdLimit(holdLimit)
    {
    }

    PieceModeResult run()
    {
        holdFrom(m_buffer, 0, 2);
        m_utf16 = m_buffer.text(0, m_buffer.end()).startsWith("\xFF\xFE");
        m_unit = m_utf16 ? 2 : 1;
        m_holdLimit -= m_holdLimit % m_unit;
        for (qint64 start = m_utf16 ? 2 : 0;;) {
            holdFrom(m_buffer, decodeFrom(start), start - decodeFrom(start) + 1);
            if (start >= m_buffer.end())
                return m_result;
            const qint64 end = pieceEnd(start);
            const bool taken = end < 0 ? takeCutLine(start) : takeLines(decodeFrom(start), end);
            if (!taken) {
                m_result.stopped = true;
                return m_result;
            }
            start = end < 0 ? nextLine(start + m_holdLimit) : end;
        }
    }

private:
    // An 8-bit piece after the first is decoded with the line end before it, which only adds an empty line
    // (and empty lines give no row): so a piece that happens to start with FF FE or EF BB BF is not taken for
    // a marked file.
    qint64 decodeFrom(qint64 start) const { return m_utf16 || start == 0 ? start : start - 1; }

    // The end of the next piece of lines from start (a line start): just after the last line break within a
    // piece's length, else within the hold limit; the end of the file when the rest fits the hold limit; -1
    // when the line at start runs on past the hold limit.
    qint64 pieceEnd(qint64 start)
    {
        const qint64 bound = start + m_holdLimit + m_unit;   // a line of holdLimit bytes and its break
        const qint64 preferred = start + std::min(m_buffer.pieceSize(), m_holdLimit) + m_unit;
        for (;;) {
            const qint64 end = m_buffer.end();
            if (m_buffer.atEnd() && end - start <= m_holdLimit)
                return end;
            qsizetype last = lastBreak(m_buffer.text(start, std::min(end, preferred)));
            if (last < 0)
                last = lastBreak(m_buffer.text(start, std::min(end, bound)));
            if (last >= 0)
                return start + last + m_unit;
            if (end >= bound || m_buffer.atEnd())
                return -1;
            m_buffer.readMore(decodeFrom(start));
        }
    }

    // Just after the first line break at or after from (a unit's start), reading on and dropping what is passed
    // over; the end of the file when none follows.
    qint64 nextLine(qint64 from)
    {
        for (qint64 position = from;;) {
            const qint64 end = position + (m_buffer.end() - position) / m_unit * m_unit;
            const qsizetype at = firstBreak(m_buffer.text(position, end));
            if (at >= 0)
                return position + at + m_unit;
            position = end;
            if (!m_buffer.readMore(position))
                return m_buffer.end();
        }
    }

    // The offset of the last (first) CR or LF unit of bytes, or -1.
    qsizetype lastBreak(QByteArrayView bytes) const
    {
        if (!m_utf16)
            return std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        for (qsizetype at = bytes.size() / 2 * 2 - 2; at >= 0; at -= 2)
            if (isUtf16Break(bytes, at))
                return at;
        return -1;
    }

    qsizetype firstBreak(QByteArrayView bytes) const
    {
        if (!m_utf16) {
            const qsizetype lf = bytes.indexOf('\n'), cr = bytes.indexOf('\r');
            return lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
        }
        for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
            if (isUtf16Break(bytes, at))
                return at;
        return -1;
    }

    static bool isUtf16Break(QByteArrayView bytes, qsizetype at)
    {
        return bytes[at + 1] == 0 && (bytes[at] == '\n' || bytes[at] == '\r');
    }

    QString decode(QByteArrayView bytes) const
    {
        if (!m_utf16)
            return decodeText(bytes);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
        return text;
    }

    bool takeLines(qint64 from, qint64 to)
    {
        for (const QString& line : splitLines(decode(m_buffer.text(from, to)))) {
            const QStringList values = splitDelimitedLine(line, m_delimiter, m_rule);
            if (!m_sink(anyValue(values) ? values : QStringList()))
                return false;
        }
        return true;
    }

    // A line longer than the hold limit: the values that end within its first holdLimit bytes. A character
    // that is no delimiter is put after them, so the value the limit cuts is always the last, and left out.
    bool takeCutLine(qint64 start)
    {
        ++m_result.rowsCut;
        QByteArrayView window = m_buffer.text(decodeFrom(start), start + m_holdLimit);
        if (!m_utf16)
            window = withoutCutCharacter(window);
        const QStringList lines = splitLines(decode(window));
        const QChar closer = m_delimiter == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
        QStringList values = splitDelimitedLine(lines.value(lines.size() - 1) + closer, m_delimiter, m_rule);
        if (!values.isEmpty())
            values.removeLast();
        return m_sink(anyValue(values) ? values : QStringList());
    }

    SlidingBuffer& m_buffer;
    QChar m_delimiter;
    DelimitedRule m_rule;
    const PieceModeRowSink& m_sink;
    qsizetype m_holdLimit;
    bool m_utf16 = false;
    qsizetype m_unit = 1;
    PieceModeResult m_result;
};

}  // namespace

PieceModeResult delimitedRowsInPieces(SlidingBuffer& buffer, QChar delimiter, DelimitedRule rule,
                                      const PieceModeRowSink& sink, qsizetype holdLimit)
{
    return DelimitedReader(buffer, delimiter, rule, sink, holdLimit).run();
}
