// The keyword filter's model: see keyword_filter.h.

#include "lists/tools/keyword_filter.h"

#include "core/project/list_file.h"
#include "lists/tools/folded_value_set.h"
#include "lists/tools/substring_matcher.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"
#include "platform/string_grid_delimited.h"

namespace {

// matchingRows reports progress at rows 4096, 8192, … and once at the end.
constexpr int kProgressRows = 4096;

void appendCellsWithSemicolons(QByteArray& out, const StringGrid& grid, int row, std::vector<QByteArrayView>& cells)
{
    // Cells past the end of the views written are left empty but still get their ';'. Cells "a"
    // and "b" write "a;b;\r\n".
    grid.rowUtf8(row, cells);
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (std::size_t(column) < cells.size())
            out.append(cells[std::size_t(column)]);
        out.append(';');
    }
    out.append("\r\n");
}

QString withExtension(const QString& chosen, const QString& extension)
{
    // "list" becomes "list.del", while "list.DEL" is kept.
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

}  // namespace

KeywordMatcher::KeywordMatcher(const StringGrid& keywords, int keywordColumn, KeywordMatch mode)
    : m_mode(mode)
{
    // Only one matcher is built, and matches picks it by m_mode. Exact mode uses full folding;
    // Contains mode compares the bytes as they are.
    if (mode == KeywordMatch::Exact)
        m_exact = std::make_unique<FoldedValueSet>(CaseFolding::Full);
    else
        m_contains = std::make_unique<SubstringMatcher>();
    // Row 0 holds the titles and is skipped. Empty keywords are added too, so in Exact mode an
    // empty keyword matches empty cells.
    for (int row = 1; row < keywords.rowCount(); ++row) {
        const QByteArrayView keyword = keywords.cellUtf8(keywordColumn, row);
        if (m_exact)
            m_exact->insert(keyword);
        else
            m_contains->addPattern(keyword);
    }
    // finish() is called once, after every pattern has been added and before any matches call.
    if (m_contains)
        m_contains->finish();
}

KeywordMatcher::~KeywordMatcher() = default;

bool KeywordMatcher::matches(QByteArrayView cellUtf8) const
{
    return m_mode == KeywordMatch::Exact ? m_exact->contains(cellUtf8) : m_contains->matches(cellUtf8);
}

KeywordFileResult loadKeywordFile(StringGrid& keywords, const QString& fileName, QChar delimiter)
{
    KeywordFileResult result;
    // A read error is kept in result, but loading goes on with no bytes. The grid then gets its
    // blank row like a missing file.
    removeStaleTemporariesBeside(fileName);
    QString error;
    const QByteArray bytes = readOptionalFile(fileName, &error).value_or(QByteArray());
    if (!error.isEmpty())
        result = {false, error};
    keywords.bulkChange([&] {
        // The grid is reset to one row and one column before the file's rows are appended. At
        // least two rows are kept, so one blank keyword row always exists. Row 0 then gets the
        // titles.
        keywords.setRowCount(1);
        keywords.setColumnCount(1);
        keywords.clear();
        appendDelimitedFileBytes(keywords, bytes, QStringView(&delimiter, 1));
        if (keywords.rowCount() < 2)
            keywords.setRowCount(2);
        TitleListColumns(keywords);
    });
    return result;
}

QByteArray keywordFileBytes(const StringGrid& keywords)
{
    QByteArray out;
    std::vector<QByteArrayView> cells;
    for (int row = 1; row < keywords.rowCount(); ++row)
        appendCellsWithSemicolons(out, keywords, row, cells);
    return out;
}

QString keywordFileSaveName(const QString& chosen)
{
    return withExtension(chosen, QStringLiteral(".txt"));
}

QString removedRowsFileName(const QString& chosen)
{
    return withExtension(chosen, QStringLiteral(".del"));
}

std::vector<bool> matchingRows(const StringGrid& list, int listColumn, const KeywordMatcher& matcher,
                               const FilterProgress& progress)
{
    // Index 0 is the title row and always stays false.
    std::vector<bool> marked(std::size_t(list.rowCount()), false);
    for (int row = 1; row < list.rowCount(); ++row) {
        if (progress && row % kProgressRows == 0)
            progress(row);
        marked[std::size_t(row)] = matcher.matches(list.cellUtf8(listColumn, row));
    }
    if (progress)
        progress(list.rowCount() - 1);
    return marked;
}

StringGrid takeMarkedRows(StringGrid& list, const std::vector<bool>& marked)
{
    // The removed grid has no title row and no fixed row, so the marked rows fill it from row 0.
    StringGrid removed(list.columnCount(), 0);
    removed.setFixedRows(0);
    std::vector<QByteArrayView> cells;
    for (int row = 1; row < list.rowCount() && std::size_t(row) < marked.size(); ++row) {
        if (!marked[std::size_t(row)])
            continue;
        list.rowUtf8(row, cells);
        removed.appendRowUtf8(cells);
    }
    // The title row is never removed, even when marked[0] is true.
    std::vector<bool> notTitles = marked;
    if (!notTitles.empty())
        notTitles[0] = false;
    list.removeMarkedRows(notTitles);
    if (list.rowCount() < 2)
        list.setRowCount(2);
    return removed;
}

QByteArray removedRowsBytes(const StringGrid& removed)
{
    QByteArray out;
    std::vector<QByteArrayView> cells;
    // Starts at row 0 because the removed grid has no title row.
    for (int row = 0; row < removed.rowCount(); ++row)
        appendCellsWithSemicolons(out, removed, row, cells);
    return out;
}
