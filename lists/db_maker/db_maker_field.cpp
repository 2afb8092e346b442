// DB Maker field search: see db_maker_field.h. Pattern look-ups and stop-character scans remember where they
// ended, so a search that steps through many hits of a large record reads each byte a bounded number of times.

#include "lists/db_maker/db_maker_field.h"

#include "platform/code_page.h"
#include "platform/text_file.h"

#include <array>

namespace {

using StopTable = std::array<bool, 256>;

// Stop characters of the keyword scans: ' " ; blank > < =, every byte below 33 and every byte from 128 up.
StopTable makeStopTable(QByteArrayView extra)
{
    // Every entry starts false. The loop then marks every byte below 33, blank included, and every
    // byte from 128 up, so each byte of a multi-byte UTF-8 character also ends a scan.
    StopTable table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c < 33 || c >= 128;
    for (char c : QByteArrayView("'\";><="))
        table[uchar(c)] = true;
    for (char c : extra)
        table[uchar(c)] = true;
    return table;
}

const StopTable commonStops = makeStopTable("");
const StopTable emailBackwardStops = makeStopTable(":/");
const StopTable domainForwardStops = makeStopTable("/");

// The 21 word separators of "Number of words".
StopTable makeWordSeparators()
{
    // TAB, CR and LF are not separators here, unlike in the stop tables, so a word runs on across
    // a line break.
    StopTable table{};
    for (char c : QByteArrayView(" '\":;,.()[]!?=+-*<>/\\"))
        table[uchar(c)] = true;
    return table;
}
const StopTable wordSeparators = makeWordSeparators();

// Lower-case patterns, as the records and the begin texts are searched ASCII-lowered.
constexpr QByteArrayView httpPattern = "http://";
constexpr QByteArrayView hrefPattern = "href=";
constexpr QByteArrayView wwwPattern = "www.";
constexpr QByteArrayView atPattern = "@";

// The next occurrence of one pattern at or after a position; positions asked for only grow.
class NextOccurrence {
public:
    NextOccurrence() = default;
    NextOccurrence(QByteArrayView text, QByteArrayView pattern) : m_text(text), m_pattern(pattern) {}

    qsizetype from(qsizetype position)
    {
        // The last answer is reused while position lies between the last search start and the hit
        // it found. With no hit, it is reused for any later position. Example: from(0) finds 50,
        // so from(10) returns 50 without searching, while from(51) searches again from 51. A
        // position before the last start searches afresh.
        if (m_searchedFrom < 0 || position < m_searchedFrom || (m_found >= 0 && m_found < position)) {
            m_searchedFrom = position;
            m_found = m_text.indexOf(m_pattern, position);
        }
        return m_found;
    }
    QByteArrayView pattern() const { return m_pattern; }

private:
    QByteArrayView m_text;
    QByteArrayView m_pattern;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// Line breaks: the earliest of "\r\n", "<br>\r\n" and "<br>", within a limit.
class LineBreaks {
public:
    explicit LineBreaks(QByteArrayView text) : m_text(text), m_crlf(text, "\r\n"), m_br(text, "<br>") {}

    // The position just after the next break at or after position that ends by limit, or -1.
    qsizetype after(qsizetype position, qsizetype limit)
    {
        // Both finders are asked with the same growing positions, so each keeps its remembered
        // hit. A "<br>" and a "\r\n" can never start at one position, so there is no tie.
        const qsizetype crlf = m_crlf.from(position);
        const qsizetype br = m_br.from(position);
        if (br >= 0 && (crlf < 0 || br < crlf)) {
            qsizetype end = br + 4;
            // "<br>\r\n" counts as one break only when the "\r\n" also ends by limit. Example: in
            // "a<br>\r\nb" from 0, the break ends at 7, but with limit 6 it ends at 5.
            if (m_text.sliced(end).startsWith("\r\n") && end + 2 <= limit)
                end += 2;
            return end <= limit ? end : -1;
        }
        return crlf >= 0 && crlf + 2 <= limit ? crlf + 2 : -1;
    }

private:
    QByteArrayView m_text;
    NextOccurrence m_crlf;
    NextOccurrence m_br;
};

// Steps through the hits of one keyword kind in a record. An e-mail scan looks for "@" alone; any
// other kind looks for the three URL patterns. Backward and forward scans remember where they
// ended, so hits close together share the bytes already read.
class KeywordScan {
public:
    KeywordScan(QByteArrayView record, KeywordKind kind) : m_record(record), m_kind(kind)
    {
        if (kind == KeywordKind::Email) {
            m_finders[m_finderCount++] = NextOccurrence(record, atPattern);
        } else {
            for (QByteArrayView pattern : {httpPattern, hrefPattern, wwwPattern})
                m_finders[m_finderCount++] = NextOccurrence(record, pattern);
        }
    }

    // The next hit at or after position whose value is neither empty nor the bare pattern.
    std::optional<KeywordHit> next(qsizetype position)
    {
        for (;;) {
            qsizetype hit = -1;
            QByteArrayView pattern;
            for (int i = 0; i < m_finderCount; ++i) {   // the pattern listed first wins a tie
                NextOccurrence& finder = m_finders[i];
                const qsizetype at = finder.from(position);
                if (at >= 0 && (hit < 0 || at < hit)) {
                    hit = at;
                    pattern = finder.pattern();
                }
            }
            if (hit < 0)
                return std::nullopt;
            const FieldSpan span = spanAt(hit, pattern);
            // The position moves past this hit before the value is checked, so a rejected hit is
            // never looked at again.
            position = hit + 1;
            const QByteArrayView value = m_record.sliced(span.start, span.end - span.start);
            if (!value.isEmpty() && value != pattern)
                return KeywordHit{hit, span};
        }
    }

private:
    FieldSpan spanAt(qsizetype hit, QByteArrayView pattern)
    {
        qsizetype start = hit;
        if (pattern == hrefPattern) {
            start = hit + hrefPattern.size();
            while (start < m_record.size() && (m_record[start] == ' ' || m_record[start] == '"'))
                ++start;
        } else if (pattern != httpPattern) {
            start = backwardStart(hit, m_kind == KeywordKind::Email ? emailBackwardStops : commonStops);
        }
        if (m_kind == KeywordKind::Domain && m_record.sliced(start).startsWith(httpPattern))
            return {start, forwardStop(start + httpPattern.size(), 1, domainForwardStops)};
        return {start, forwardStop(start, 0, commonStops)};
    }

    // The first byte after the last stop character before hit. A scan that reaches the previous hit ends
    // where that one ended, as nothing between them stops it.
    qsizetype backwardStart(qsizetype hit, const StopTable& stops)
    {
        qsizetype start = hit;
        while (start > 0 && !stops[uchar(m_record[start - 1])]) {
            --start;
            // When the scan reaches the previous hit, every byte between the two hits is a
            // non-stop, so the previous start holds. Example: in "ab@c@d" the first "@" starts at
            // 0; the second scan steps to 2, the first hit, and takes 0 too.
            if (start <= m_lastHit) {
                start = m_lastStart;
                break;
            }
        }
        m_lastHit = hit;
        m_lastStart = start;
        return start;
    }

    // The first stop character at or after position, or the record's end.
    qsizetype forwardStop(qsizetype position, int cache, const StopTable& stops)
    {
        ForwardCache& remembered = m_forward[cache];
        // A position inside the last scanned stretch has no stop before that stretch's end, so the
        // remembered stop is the answer.
        if (remembered.from >= 0 && position >= remembered.from && position <= remembered.stop)
            return remembered.stop;
        qsizetype stop = position;
        while (stop < m_record.size() && !stops[uchar(m_record[stop])])
            ++stop;
        remembered = {position, stop};
        return stop;
    }

    struct ForwardCache {
        qsizetype from = -1;
        qsizetype stop = -1;
    };

    QByteArrayView m_record;
    KeywordKind m_kind;
    std::array<NextOccurrence, 3> m_finders;
    int m_finderCount = 0;
    // A previous hit of -1 means none yet, so the shortcut in backwardStart cannot fire on the
    // first hit.
    qsizetype m_lastHit = -1;
    qsizetype m_lastStart = 0;
    std::array<ForwardCache, 2> m_forward;
};

KeywordKind keywordKind(QByteArrayView alternative)
{
    // Compared with lowered text, as the begin text is lowered, so "^Find@" in the grid matches
    // here.
    if (alternative == "^find@")
        return KeywordKind::Email;
    if (alternative == "^findurl")
        return KeywordKind::Url;
    if (alternative == "^finddomain")
        return KeywordKind::Domain;
    return KeywordKind::Nothing;
}

int cellNumber(const QStringList& cells, int index, int fallback)
{
    bool ok = false;
    // A blank or non-numeric cell gives the fallback. A negative number is kept as given.
    const int value = cells.value(index).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The start just after the occurrence-th occurrence of begin, or -1.
qsizetype literalStart(QByteArrayView record, QByteArrayView begin, int occurrence)
{
    if (occurrence < 1)
        return -1;
    qsizetype position = 0;
    // Matches never overlap: each search starts after the previous match. Example: with begin "a",
    // occurrence 2 in "axaxa" finds 0 and then 2, and returns 3.
    for (int found = 0; found < occurrence; ++found) {
        const qsizetype at = record.indexOf(begin, position);
        if (at < 0)
            return -1;
        position = at + begin.size();
    }
    return position;
}

// Moves the end before the separator that ends the words-th word; the start skips leading separators.
void applyWords(QByteArrayView record, int words, FieldSpan& span)
{
    // Example: for the span "  one, two three" with words 2, the start moves to "one", the first
    // word ends at ',', the second at ' ', and the span becomes "one, two". If fewer words end
    // before span.end, the end is kept.
    qsizetype at = span.start;
    while (at < span.end && wordSeparators[uchar(record[at])])
        ++at;
    span.start = at;
    int counted = 0;
    while (at < span.end) {
        while (at < span.end && !wordSeparators[uchar(record[at])])
            ++at;
        if (at >= span.end)
            return;
        if (++counted == words) {
            span.end = at;
            return;
        }
        while (at < span.end && wordSeparators[uchar(record[at])])
            ++at;
    }
}

}  // namespace

QByteArray lowerAscii(QByteArrayView bytes)
{
    QByteArray lowered(bytes.size(), Qt::Uninitialized);
    const char* from = bytes.data();
    char* to = lowered.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = from[i];
        // Bytes from 128 up are copied unchanged, so UTF-8 sequences keep their length.
        to[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
    return lowered;
}

std::optional<DbMakerField> fieldFromCells(const QStringList& cells)
{
    if (cells.value(0).trimmed().isEmpty())
        return std::nullopt;
    DbMakerField field;
    // The name is kept as written; only the emptiness test uses the trimmed name.
    field.name = cells.value(0);
    field.begin = lowerAscii(cells.value(1).toUtf8());
    field.end = lowerAscii(cells.value(2).toUtf8());
    // The begin text is split at "^+", each piece keeping its '^'. Example: "^find@^+^findurl"
    // gives Email and then Url. An unknown piece gives Nothing, and the search skips it, so a
    // begin made only of unknown pieces finds nothing.
    if (field.begin.startsWith('^')) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype joint = field.begin.indexOf("^+", from);
            const qsizetype until = joint < 0 ? field.begin.size() : joint;
            field.keywords << keywordKind(QByteArrayView(field.begin).sliced(from, until - from));
            if (joint < 0)
                break;
            from = joint + 2;
        }
    }
    field.occurrence = cellNumber(cells, 3, 1);
    field.symbols = cellNumber(cells, 4, 0);
    field.words = cellNumber(cells, 5, 0);
    field.lines = cellNumber(cells, 6, 0);
    field.lineNumber = cellNumber(cells, 7, 0);
    // Any non-empty ninth cell, even "0", marks the field unique.
    field.unique = !cells.value(8).isEmpty();
    return field;
}

QList<DbMakerField> fieldsFromRows(const QList<QStringList>& rows)
{
    QList<DbMakerField> fields;
    for (const QStringList& row : rows)
        if (auto field = fieldFromCells(row))
            fields << *field;
    return fields;
}

std::optional<FieldSpan> searchKeywords(QByteArrayView record, const QList<KeywordKind>& keywords,
                                        int occurrence)
{
    std::optional<FieldSpan> best;
    if (occurrence < 1)
        return best;
    for (KeywordKind kind : keywords) {
        if (kind == KeywordKind::Nothing)
            continue;
        KeywordScan scan(record, kind);
        std::optional<KeywordHit> hit = scan.next(0);
        // Occurrences are counted within one kind. The kind whose occurrence-th hit starts
        // earliest gives the span.
        for (int hits = 1; hit && hits < occurrence; ++hits)
            hit = scan.next(hit->at + 1);
        if (hit && (!best || hit->span.start < best->start))   // the alternative listed first wins a tie
            best = hit->span;
    }
    return best;
}

std::optional<FieldSpan> searchField(QByteArrayView record, const DbMakerField& field)
{
    if (!field.keywords.isEmpty())
        return searchKeywords(record, field.keywords, field.occurrence);
    // The steps run in a fixed order: begin, end text, line number, lines, symbols, words. Each
    // step narrows the span left by the one before.
    FieldSpan span{0, record.size()};
    if (!field.begin.isEmpty()) {
        span.start = literalStart(record, field.begin, field.occurrence);
        if (span.start < 0)
            return std::nullopt;
    }
    const bool numeric = field.symbols > 0 || field.words > 0 || field.lines > 0 || field.lineNumber > 0;
    // Without an end text, a field with no number set ends at the first blank after its start. A
    // field with any number set runs to the record's end before the numbers cut it.
    const QByteArrayView endText = !field.end.isEmpty() ? QByteArrayView(field.end)
                                   : numeric            ? QByteArrayView()
                                                        : QByteArrayView(" ");
    if (!endText.isEmpty()) {
        // The end text is searched from the start itself, so it may match at once and give an
        // empty value. If it is not found, the span runs to the record's end.
        const qsizetype at = record.indexOf(endText, span.start);
        if (at >= 0)
            span.end = at;
    }
    LineBreaks breaks(record);
    // Line number N skips N-1 breaks inside the span; a span with fewer breaks finds nothing.
    // Example: line number 3 starts after the second break.
    for (int line = 1; line < field.lineNumber; ++line) {
        span.start = breaks.after(span.start, span.end);
        if (span.start < 0)
            return std::nullopt;
    }
    if (field.lines > 0) {
        qsizetype at = span.start;
        // Keeps the first lines with their breaks. If fewer breaks than lines lie in the span, the
        // end stays where it was.
        for (int line = 0; line < field.lines && at >= 0; ++line)
            at = breaks.after(at, span.end);
        if (at >= 0)
            span.end = at;
    }
    // Symbols counts bytes of the record.
    if (field.symbols > 0 && span.end - span.start > field.symbols)
        span.end = span.start + field.symbols;
    if (field.words > 0)
        applyWords(record, field.words, span);
    return span;
}

void forEachKeywordHit(QByteArrayView record, KeywordKind kind, qsizetype from,
                       const std::function<bool(const KeywordHit& hit)>& take)
{
    if (kind == KeywordKind::Nothing)
        return;
    KeywordScan scan(record, kind);
    while (const auto hit = scan.next(from)) {
        if (!take(*hit))
            return;
        // Resumes one byte past the pattern found, matching how searchKeywords counts occurrences.
        from = hit->at + 1;
    }
}

QString decodeFieldValue(QByteArrayView bytes)
{
    QByteArray value;
    // CR, LF and TAB are dropped before decoding, so a value that spans lines comes out as one
    // line.
    value.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r' && c != '\n' && c != '\t')
            value += c;
    // A value that happens to begin with FF FE is not UTF-16: only whole files carry that mark.
    if (value.startsWith("\xFF\xFE"))
        return codepage::toUnicode(value, legacyCodePage());
    return decodeText(value);
}
