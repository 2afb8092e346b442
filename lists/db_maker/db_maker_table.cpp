// HTML table mode: see db_maker_table.h.

#include "lists/db_maker/db_maker_table.h"

#include "lists/db_maker/db_maker_field.h"

namespace {

// The region [from, limit) of lowered between an opening tag and the close that matches it.
struct Region {
    qsizetype contentStart = 0;   // just after the opening tag's name
    qsizetype contentEnd = 0;     // at the matching close, or the limit when it is missing
    qsizetype next = 0;           // where a search for the next sibling goes on
};

// The close of the element opened at open, counting nested openings of the same kind.
Region matchRegion(QByteArrayView whole, qsizetype open, QByteArrayView openTag, QByteArrayView closeTag,
                   qsizetype limit)
{
    const QByteArrayView lowered = whole.first(limit);   // no search runs past the enclosing element
    // The content starts right after the tag's name, so attributes and the tag's ">" belong to it.
    // For "<td class=x>ab</td>", the content is " class=x>ab", and cellText's leading-">" rule
    // drops the " class=x>" part.
    const qsizetype contentStart = open + openTag.size();
    qsizetype nextOpen = lowered.indexOf(openTag, contentStart);
    qsizetype nextClose = lowered.indexOf(closeTag, contentStart);
    // Depth counts unclosed openings of this kind. For "<tr><tr></tr></tr>", the inner "<tr"
    // raises depth to 2, the first "</tr>" lowers it to 1, and the second ends the region at
    // offset 12.
    int depth = 1;
    for (;;) {
        // With no close before the limit, the element runs to the limit and the sibling search
        // resumes there, so nothing more is found.
        if (nextClose < 0)
            return {contentStart, limit, limit};
        // An opening seen before the next close nests one level deeper. Only the opening search
        // moves on, and the same close is tested again.
        if (nextOpen >= 0 && nextOpen < nextClose) {
            ++depth;
            nextOpen = lowered.indexOf(openTag, nextOpen + openTag.size());
            continue;
        }
        if (--depth == 0)
            return {contentStart, nextClose, nextClose + closeTag.size()};
        nextClose = lowered.indexOf(closeTag, nextClose + closeTag.size());
    }
}

// The children of one kind in [from, limit), each ending at its matching close.
QList<Region> childRegions(QByteArrayView whole, qsizetype from, qsizetype limit, QByteArrayView openTag,
                           QByteArrayView closeTag)
{
    const QByteArrayView lowered = whole.first(limit);
    QList<Region> regions;
    qsizetype position = from;
    for (;;) {
        const qsizetype open = lowered.indexOf(openTag, position);
        if (open < 0)
            return regions;
        // Each sibling search resumes past the matched close, so rows or cells nested inside a
        // child are never listed as siblings.
        const Region region = matchRegion(whole, open, openTag, closeTag, limit);
        regions << region;
        position = region.next;
    }
}

}  // namespace

QByteArray cellText(QByteArrayView cell)
{
    QByteArray plain;
    plain.reserve(cell.size());
    for (char c : cell)
        if (c != '\r' && c != '\n' && c != '\t')
            plain += c;
    QByteArray untagged;
    untagged.reserve(plain.size());
    qsizetype position = 0;
    const qsizetype firstOpen = plain.indexOf('<');
    const qsizetype firstClose = plain.indexOf('>');
    // A ">" before any "<" (or with no "<" at all) ends the leftover of the opening tag, whose
    // attributes and ">" fall inside the content.
    if (firstClose >= 0 && (firstOpen < 0 || firstClose < firstOpen))
        position = firstClose + 1;
    while (position < plain.size()) {
        const qsizetype open = plain.indexOf('<', position);
        if (open < 0) {
            untagged += QByteArrayView(plain).sliced(position);
            break;
        }
        untagged += QByteArrayView(plain).sliced(position, open - position);
        const qsizetype close = plain.indexOf('>', open);
        if (close < 0)
            break;   // an unclosed "<" cuts the value
        position = close + 1;
    }
    // "&nbsp" is found in a lowered copy, so "&NBSP" matches too, while the bytes copied come from
    // untagged at the same offsets.
    const QByteArray lowered = lowerAscii(untagged);
    QByteArray value;
    value.reserve(untagged.size());
    position = 0;
    for (;;) {
        const qsizetype entity = lowered.indexOf("&nbsp", position);
        if (entity < 0) {
            value += QByteArrayView(untagged).sliced(position);
            return value;
        }
        value += QByteArrayView(untagged).sliced(position, entity - position);
        // 5 is the length of "&nbsp". A following ";" is skipped as well, but a missing one is not
        // required.
        position = entity + 5;
        if (position < untagged.size() && untagged[position] == ';')
            ++position;
    }
}

QList<QStringList> htmlTableRows(QByteArrayView text, QByteArrayView lowered, int tableNumber)
{
    QList<QStringList> rows;
    if (tableNumber < 1)
        return rows;
    // Starting at -5 makes the first search begin at 0. Each later one begins 5 bytes past the
    // previous hit; a first hit at 10 means the second is looked for from 15.
    qsizetype table = -5;
    for (int found = 0; found < tableNumber; ++found) {
        table = lowered.indexOf("<table", table + 5);
        if (table < 0)
            return rows;
    }
    // The table runs to its matching "</table" (nested tables counted) or to the end of the text.
    const Region body = matchRegion(lowered, table, "<table", "</table", lowered.size());
    for (const Region& row : childRegions(lowered, body.contentStart, body.contentEnd, "<tr", "</tr>"))
        if (auto values = htmlRowValues(text, lowered, row.contentStart, row.contentEnd, false))
            rows << *values;
    return rows;
}

std::optional<QStringList> htmlRowValues(QByteArrayView text, QByteArrayView lowered, qsizetype contentStart,
                                         qsizetype contentEnd, bool dropUnclosedCell)
{
    QList<Region> cells = childRegions(lowered, contentStart, contentEnd, "<td", "</td>");
    // A cell whose region ends exactly at contentEnd found no close before it, so the row was cut
    // inside that cell.
    if (dropUnclosedCell && !cells.isEmpty() && cells.last().contentEnd == contentEnd)
        cells.removeLast();
    QStringList values;
    bool anyValue = false;
    for (const Region& cell : cells) {
        const QByteArray value = cellText(text.sliced(cell.contentStart, cell.contentEnd - cell.contentStart));
        // Values still count when decodeFieldValue turns them empty, because the test is on the
        // raw cell text.
        anyValue = anyValue || !value.isEmpty();
        values << decodeFieldValue(value);
    }
    return anyValue ? std::optional(values) : std::nullopt;
}
