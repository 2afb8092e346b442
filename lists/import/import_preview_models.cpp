// The import wizard's preview models: see import_preview_models.h.

#include "lists/import/import_preview_models.h"

#include "lists/import/import_text_file.h"
#include "platform/string_grid_delimited.h"
#include "platform/text_file.h"

namespace {

// Cuts a text longer than PreviewCellLimit to its first PreviewCellLimit characters and appends
// three dots, so one long cell cannot widen the preview without bound; shorter texts come back as
// they are.
QString shownText(const QString& text)
{
    return text.size() > PreviewCellLimit ? text.left(PreviewCellLimit) + QStringLiteral("...") : text;
}

// A model without text counts as having zero lines, so every count and row check below also covers
// a null source.
int lineCountOf(const std::shared_ptr<const ImportText>& text)
{
    return text ? text->lineCount() : 0;
}

}  // namespace

// Swapping the text inside the reset means attached views never pair the old row count with the
// new text.
void TextLinesModel::setText(std::shared_ptr<const ImportText> text)
{
    beginResetModel();
    m_text = std::move(text);
    endResetModel();
}

int TextLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lineCountOf(m_text);
}

int TextLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

// The rowCount check also rejects every index while the text is null, so m_text is only
// dereferenced once set; column 0 shows the 1-based line number, so row 0 reads 1.
QVariant TextLinesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    if (index.column() == 0)
        return index.row() + 1;
    return shownText(m_text->line(index.row()));
}

void DelimitedPreviewModel::setSource(std::shared_ptr<const ImportText> text, int startRow, const QString& delimiters,
                                      bool consecutiveAsOne, const QString& listDelimiter)
{
    beginResetModel();
    // The old reader refers to the old text, so it goes before m_text lets that text go.
    m_reader.reset();
    m_text = std::move(text);
    if (m_text)
        m_reader = std::make_unique<DelimitedRecordReader>(*m_text, delimiters, consecutiveAsOne);
    m_listDelimiter = listDelimiter.toUtf8();
    m_recordLines.clear();
    // startRow is 1-based and clamped: 0 or 1 start at line index 0, 3 at index 2. Filling the
    // cache with {} leaves key 0, which no row+1 key can match.
    m_nextLine = std::max(startRow, 1) - 1;
    m_columnCount = 0;
    m_cache.fill({});
    endResetModel();
    fetchMore(QModelIndex());
}

bool DelimitedPreviewModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_reader && m_nextLine < lineCountOf(m_text);
}

// Reads on to the next FetchRecords records; the columns grow to the widest record read.
void DelimitedPreviewModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<int> lines;
    int widest = m_columnCount;
    // Stops after FetchRecords records with cells or at the end of the text; empty lines move
    // m_nextLine on but are not counted.
    while (m_nextLine < m_text->lineCount() && lines.size() < std::size_t(FetchRecords)) {
        const int first = m_nextLine;
        // read answers the lines a record took, so a quoted field over three lines moves
        // m_nextLine by 3.
        m_nextLine += m_reader->read(first);
        if (m_reader->cells().empty())
            continue;   // an empty line
        lines.push_back(first);
        widest = std::max(widest, int(m_reader->cells().size()));
    }
    if (widest > m_columnCount) {
        beginInsertColumns(QModelIndex(), m_columnCount, widest - 1);
        m_columnCount = widest;
        endInsertColumns();
    }
    if (lines.empty())
        return;
    // Each row keeps its record's first line, so cellsOfRow can read the record again later.
    const int firstRow = int(m_recordLines.size());
    beginInsertRows(QModelIndex(), firstRow, firstRow + int(lines.size()) - 1);
    m_recordLines.insert(m_recordLines.end(), lines.begin(), lines.end());
    endInsertRows();
}

int DelimitedPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_recordLines.size());
}

int DelimitedPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

// The record of a row read again, flattened as the import flattens it; the last rows asked for are kept.
const QStringList& DelimitedPreviewModel::cellsOfRow(int row) const
{
    // Rows share slots by modulo, so rows r and r plus the cache size evict each other; keys are
    // row+1 so an unused slot never matches.
    auto& cached = m_cache[std::size_t(row) % m_cache.size()];
    if (cached.first == row + 1)
        return cached.second;
    // The reader's cells stay valid only until its next read, so they become QStrings at once.
    m_reader->read(m_recordLines[std::size_t(row)]);
    QStringList cells;
    QByteArray flattened;
    for (const QByteArrayView cell : m_reader->cells())
        cells.append(textFromUtf8(flattenListCell(cell, m_listDelimiter, flattened) ? QByteArrayView(flattened) : cell));
    cached = {row + 1, cells};
    return cached.second;
}

QVariant DelimitedPreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // value gives an empty string for columns beyond this record's own cells, since columns follow
    // the widest record.
    return shownText(cellsOfRow(index.row()).value(index.column()));
}

void FixedWidthModel::setSource(std::shared_ptr<const ImportText> text, int width, const QString& mask)
{
    beginResetModel();
    m_text = std::move(text);
    m_width = width;
    m_mask = mask;
    endResetModel();
}

void FixedWidthModel::setMask(const QString& mask)
{
    m_mask = mask;
    // Only the break marks change, so BreakRole is signalled over the whole grid; with width 0
    // there is no cell to signal.
    if (m_width > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_width - 1), {BreakRole});
}

int FixedWidthModel::rowCount(const QModelIndex& parent) const
{
    // The extra row is the ruler in row 0; text line i shows in row i+1.
    return parent.isValid() ? 0 : lineCountOf(m_text) + 1;
}

int FixedWidthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_width;
}

QVariant FixedWidthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_width)
        return {};
    const int column = index.column();
    // A '1' in the mask marks a break after that column; columns past the mask's end have none.
    if (role == BreakRole)
        return column < m_mask.size() && m_mask[column] == u'1';
    if (role != Qt::DisplayRole)
        return {};
    // Only every tenth ruler cell carries a number: column index 9 shows 10.
    if (index.row() == 0)
        return (column + 1) % 10 == 0 ? QVariant(column + 1) : QVariant();
    const QString line = m_text->line(index.row() - 1);
    return column < line.size() ? QVariant(QString(line[column])) : QVariant();
}
