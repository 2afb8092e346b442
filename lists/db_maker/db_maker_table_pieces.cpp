// Table mode in pieces: see db_maker_table_pieces.h. The whole-text rules are kept: the table runs to its
// matching "</table" (nested tables counted) or the end of the file, a row from "<tr" to its matching "</tr>"
// (nested rows counted) or the table's end, and no tag counts past the table's end. No tag can overlap
// another, so a tag that starts before the table's end lies wholly inside it.

#include "lists/db_maker/db_maker_table_pieces.h"

#include "lists/db_maker/db_maker_table.h"

#include <algorithm>
#include <optional>

namespace {

constexpr QByteArrayView TableOpen = "<table";
constexpr QByteArrayView TableClose = "</table";
constexpr QByteArrayView RowOpen = "<tr";
constexpr QByteArrayView RowClose = "</tr>";

// The offset of the number-th "<table" (each search going on 5 bytes past the last hit, as the whole-text
// search does), held from there on; nothing when the file has fewer tables.
std::optional<qint64> findTable(SlidingBuffer& buffer, int number)
{
    qint64 table = -5;
    for (int found = 0; found < number; ++found) {
        qint64 from = table + 5;
        for (;;) {
            const qsizetype at = buffer.lowered(from, buffer.end()).indexOf(TableOpen);
            if (at >= 0) {
                table = from + at;
                break;
            }
            from = std::max(from, buffer.end() - TableOpen.size() + 1);
            if (!buffer.readMore(from))
                return std::nullopt;
        }
    }
    return table;
}

// The earlier of the next opening and closing tag in bytes from `from`.
struct Tag {
    qsizetype at = 0;
    bool opens = false;
    qsizetype end(QByteArrayView open, QByteArrayView close) const { return at + (opens ? open : close).size(); }
};
std::optional<Tag> nextTag(QByteArrayView bytes, qsizetype from, QByteArrayView open, QByteArrayView close)
{
    const qsizetype opening = bytes.indexOf(open, from);
    const qsizetype closing = bytes.indexOf(close, from);
    if (opening < 0 && closing < 0)
        return std::nullopt;
    if (opening >= 0 && (closing < 0 || opening < closing))
        return Tag{opening, true};
    return Tag{closing, false};
}

class TableRows {
public:
    TableRows(SlidingBuffer& buffer, qint64 contentStart, const PieceModeRowSink& sink, qsizetype holdLimit)
        : m_buffer(buffer), m_contentStart(contentStart), m_endScan(contentStart), m_sink(sink),
          m_holdLimit(holdLimit)
    {
    }

    PieceModeResult run()
    {
        for (qint64 position = m_contentStart; !m_result.stopped;) {
            const auto open = nextRowOpen(position);
            if (!open)
                break;
            position = takeRow(*open);
        }
        return m_result;
    }

private:
    // Follows the table's nesting over the bytes held, until its matching close (or the end of the file).
    void scanForEnd()
    {
        if (m_end >= 0)
            return;
        const QByteArrayView held = m_buffer.lowered(m_endScan, m_buffer.end());
        qsizetype from = 0;
        while (const auto tag = nextTag(held, from, TableOpen, TableClose)) {
            from = tag->end(TableOpen, TableClose);
            if (tag->opens) {
                ++m_depth;
            } else if (--m_depth == 0) {
                m_end = m_endScan + tag->at;
                return;
            }
        }
        if (m_buffer.atEnd())
            m_end = m_buffer.end();
        else
            m_endScan = std::max(m_endScan + from, m_buffer.end() - TableClose.size() + 1);
    }

    // Tags before this lie inside the table.
    qint64 insideUntil() const { return m_end >= 0 ? m_end : m_endScan; }

    bool readMore(qint64 keep) { return m_buffer.readMore(m_end >= 0 ? keep : std::min(keep, m_endScan)); }

    // The next "<tr" at or after position inside the table.
    std::optional<qint64> nextRowOpen(qint64 position)
    {
        for (;;) {
            scanForEnd();
            const qsizetype at = m_buffer.lowered(position, m_buffer.end()).indexOf(RowOpen);
            if (at >= 0 && position + at < insideUntil())
                return position + at;
            if (m_end >= 0)
                return std::nullopt;
            position = at >= 0 ? position + at : std::max(position, m_buffer.end() - RowOpen.size() + 1);
            readMore(position);   // at the end of the file, the next look finds the table's end
        }
    }

    // Reads the row that opens at open up to its matching close, or the table's end; hands out its values;
    // answers where the next row is looked for. The row is held until it ends, or until the hold limit: a
    // longer row gives the cells closed within its first holdLimit bytes, and only its nesting is followed on.
    qint64 takeRow(qint64 open)
    {
        const qint64 windowEnd = open + m_holdLimit;
        qint64 scan = open + RowOpen.size();
        int depth = 1;
        bool cut = false;
        std::optional<QStringList> cutValues;
        for (;;) {
            scanForEnd();
            const qint64 viewEnd = cut ? m_buffer.end() : std::min(m_buffer.end(), windowEnd);
            const QByteArrayView held = m_buffer.lowered(scan, std::max(scan, viewEnd));
            qsizetype from = 0;
            bool undecided = false;   // a tag where the table's end is not yet known
            while (const auto tag = nextTag(held, from, RowOpen, RowClose)) {
                if (scan + tag->at >= insideUntil()) {
                    if (m_end >= 0)
                        return finishRow(open, m_end, m_end, cut, cutValues);
                    undecided = true;
                    break;
                }
                from = tag->end(RowOpen, RowClose);
                if (tag->opens)
                    ++depth;
                else if (--depth == 0)
                    return finishRow(open, scan + tag->at, scan + from, cut, cutValues);
            }
            if (m_end >= 0 && m_end <= viewEnd)
                return finishRow(open, m_end, m_end, cut, cutValues);
            const qint64 resume = scan + (undecided ? from : std::max(from, held.size() - RowClose.size() + 1));
            if (!cut && !undecided && viewEnd == windowEnd && (m_end >= 0 || m_endScan >= windowEnd)) {
                cut = true;
                cutValues = htmlRowValues(m_buffer.text(open, windowEnd), m_buffer.lowered(open, windowEnd),
                                          RowOpen.size(), m_holdLimit, true);
            } else {
                readMore(cut ? std::max(resume, m_buffer.begin()) : open);
            }
            scan = std::max(scan, resume);
        }
    }

    qint64 finishRow(qint64 open, qint64 contentEnd, qint64 next, bool cut, const std::optional<QStringList>& cutValues)
    {
        const std::optional<QStringList> values =
            cut ? cutValues
                : htmlRowValues(m_buffer.text(open, contentEnd), m_buffer.lowered(open, contentEnd), RowOpen.size(),
                                contentEnd - open, false);
        m_result.rowsCut += cut ? 1 : 0;
        if (!m_sink(values.value_or(QStringList())))
            m_result.stopped = true;
        return next;
    }

    SlidingBuffer& m_buffer;
    qint64 m_contentStart;
    qint64 m_endScan;    // no table close starts before this
    qint64 m_end = -1;   // where the table's content ends, once known
    int m_depth = 1;
    const PieceModeRowSink& m_sink;
    qsizetype m_holdLimit;
    PieceModeResult m_result;
};

}  // namespace

PieceModeResult tableRowsInPieces(SlidingBuffer& buffer, int number, const PieceModeRowSink& sink,
                                  qsizetype holdLimit)
{
    const auto table = number < 1 ? std::nullopt : findTable(buffer, number);
    if (!table)
        return {};
    return TableRows(buffer, *table + TableOpen.size(), sink, holdLimit).run();
}
