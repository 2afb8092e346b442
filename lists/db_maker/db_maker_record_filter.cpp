// Record filter: see db_maker_record_filter.h.

#include "lists/db_maker/db_maker_record_filter.h"

#include <algorithm>

namespace {

QList<QByteArray> patternsOf(KeywordKind kind)
{
    // The texts are lowercase because they are compared with the lowered buffer; Url and Domain
    // share theirs.
    switch (kind) {
    case KeywordKind::Email: return {"@"};
    case KeywordKind::Url:
    case KeywordKind::Domain: return {"http://", "href=", "www."};
    case KeywordKind::Nothing: return {};
    }
    Q_UNREACHABLE();
}

bool hasLetter(QByteArrayView text)
{
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

}  // namespace

RecordFilter::RecordFilter(const QList<DbMakerField>& fields, const SlidingBuffer& buffer) : m_buffer(buffer)
{
    QList<QByteArray> texts;
    for (const DbMakerField& field : fields) {
        // A field with keywords is found by their patterns instead of its begin text; one with
        // neither can give a value anywhere.
        if (!field.keywords.isEmpty()) {
            for (KeywordKind kind : field.keywords)
                texts << patternsOf(kind);
        } else if (field.begin.isEmpty()) {
            m_always = true;
        } else {
            texts << field.begin;
        }
    }
    for (const QByteArray& text : texts) {
        m_longest = std::max(m_longest, text.size());
        // Each distinct text is kept once, so two fields sharing a begin text cost one search.
        if (std::none_of(m_patterns.begin(), m_patterns.end(), [&](const Pattern& p) { return p.text == text; }))
            m_patterns << Pattern{text};
    }
}

void RecordFilter::restart()
{
    for (Pattern& pattern : m_patterns)
        pattern = Pattern{pattern.text};
}

qint64 RecordFilter::nextOccurrence(Pattern& pattern, qint64 from)
{
    // Reused when the earlier search began at or before from and either hit at or after it or
    // reached the current end without a hit; searched from 100 with a hit at 250, from 180 gives
    // 250 unsearched.
    const bool known = pattern.searchedFrom >= 0 && pattern.searchedFrom <= from
                       && (pattern.found >= from || (pattern.found < 0 && pattern.searchedTo == m_buffer.end()));
    if (!known) {
        const qsizetype at = m_buffer.lowered(from, m_buffer.end()).indexOf(pattern.text);
        pattern.searchedFrom = from;
        pattern.searchedTo = m_buffer.end();
        pattern.found = at < 0 ? -1 : from + at;
    }
    return pattern.found;
}

bool RecordFilter::occursIn(Pattern& pattern, const RecordStream::Record& record)
{
    Q_ASSERT(!record.longRecord);   // not held: the long-record search has its values
    const qint64 end = record.start + record.length;
    // The record lies inside a stretch already searched without a hit, even if the buffer has
    // since grown and nextOccurrence would search again.
    const bool knownAbsent = pattern.found < 0 && pattern.searchedFrom >= 0 && pattern.searchedFrom <= record.start
                             && end <= pattern.searchedTo;
    if (knownAbsent)
        return false;
    const qint64 found = nextOccurrence(pattern, record.start);
    // The hit must end within the record: for start 0, length 10 and "@", a hit at 9 counts and
    // one at 10 does not.
    return found >= 0 && found + pattern.text.size() <= end;
}

qint64 RecordFilter::nextCandidate(qint64 from)
{
    qint64 first = -1;
    for (Pattern& pattern : m_patterns) {
        const qint64 found = nextOccurrence(pattern, from);
        if (found >= 0 && (first < 0 || found < first))
            first = found;
    }
    return first;
}

bool RecordFilter::mayHaveValue(const RecordStream::Record& record)
{
    if (m_always)
        return true;
    for (Pattern& pattern : m_patterns)
        if (occursIn(pattern, record))
            return true;
    return false;
}

bool searchesNeedLowering(const QList<DbMakerField>& fields, QByteArrayView beginMarker, QByteArrayView endMarker)
{
    if (hasLetter(beginMarker) || hasLetter(endMarker))
        return true;
    for (const DbMakerField& field : fields) {
        const bool literalBegin = field.keywords.isEmpty();
        // The begin text of a keyword field is not searched, so only its patterns are tested for
        // letters.
        if ((literalBegin && hasLetter(field.begin)) || hasLetter(field.end) || field.lines > 0
            || field.lineNumber > 1)
            return true;
        for (KeywordKind kind : field.keywords)
            for (const QByteArray& pattern : patternsOf(kind))
                if (hasLetter(pattern))
                    return true;
    }
    return false;
}
