// DbMakerResultModel: see db_maker_result_model.h. The stores are deques, which grow block by block: a large
// run never copies what it already holds into a larger buffer, so the peak stays near the rows' own size.

#include "lists/db_maker/db_maker_result_model.h"

#include <algorithm>

DbMakerResultModel::DbMakerResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void DbMakerResultModel::clear(const QString& firstCaption)
{
    beginResetModel();
    // Swapping with an empty deque hands the old blocks to a temporary that frees them, rather
    // than clearing the size only.
    std::deque<char>().swap(m_text);
    std::deque<quint64>().swap(m_cellEnds);
    std::deque<quint64>().swap(m_rowFirstCells);
    std::deque<quint32>().swap(m_rowFiles);
    m_fileNames.clear();
    // One caption and one shown column, set inside the reset so views see no rows.
    m_captions = QStringList{firstCaption};
    m_shownRows = 0;
    m_shownColumns = 1;
    endResetModel();
}

void DbMakerResultModel::append(const QString& fileName, const QStringList& values, const QStringList& fieldNames)
{
    // Column c is captioned fieldNames[c - 1] or its number: three values with two field names
    // give firstCaption, both names and "3".
    while (m_captions.size() < values.size() + 1) {
        const int column = int(m_captions.size());
        m_captions << fieldNames.value(column - 1, QString::number(column));
    }
    // Names are stored once per run of consecutive rows of the same file; a file that returns
    // after another is stored again.
    if (m_fileNames.isEmpty() || m_fileNames.last() != fileName)
        m_fileNames << fileName;
    m_rowFiles.push_back(quint32(m_fileNames.size() - 1));
    // The row's first value is the count of values so far; a row without values thus holds none.
    m_rowFirstCells.push_back(m_cellEnds.size());
    for (const QString& value : values) {
        const QByteArray bytes = value.toUtf8();
        m_text.insert(m_text.end(), bytes.cbegin(), bytes.cend());
        // Ends are cumulative, so each value starts where the previous one ends (cellStart).
        m_cellEnds.push_back(m_text.size());
    }
}

void DbMakerResultModel::publish()
{
    // Only growth is announced, and nothing is signalled when there is nothing new.
    if (m_captions.size() > m_shownColumns) {
        beginInsertColumns(QModelIndex(), m_shownColumns, int(m_captions.size()) - 1);
        m_shownColumns = int(m_captions.size());
        endInsertColumns();
    }
    const int stored = int(storedRows());
    if (stored > m_shownRows) {
        beginInsertRows(QModelIndex(), m_shownRows, stored - 1);
        m_shownRows = stored;
        endInsertRows();
    }
}

QString DbMakerResultModel::fileName(qsizetype row) const
{
    return m_fileNames.value(m_rowFiles[size_t(row)]);
}

quint64 DbMakerResultModel::rowEndCell(qsizetype row) const
{
    return size_t(row) + 1 < m_rowFirstCells.size() ? m_rowFirstCells[size_t(row) + 1] : m_cellEnds.size();
}

// The first maximum bytes of a value (all of it when maximum is negative).
QByteArray DbMakerResultModel::cellBytes(quint64 cell, qsizetype maximum) const
{
    const quint64 start = cellStart(cell);
    quint64 length = m_cellEnds[cell] - start;
    if (maximum >= 0)
        length = std::min<quint64>(length, quint64(maximum));
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    std::copy_n(m_text.begin() + qsizetype(start), qsizetype(length), bytes.data());
    return bytes;
}

QStringList DbMakerResultModel::values(qsizetype row) const
{
    QStringList result;
    for (quint64 cell = m_rowFirstCells[size_t(row)], end = rowEndCell(row); cell < end; ++cell)
        result << QString::fromUtf8(cellBytes(cell, -1));
    return result;
}

QString DbMakerResultModel::displayText(qsizetype row, int column) const
{
    if (column == 0)
        return fileName(row);
    // Column c shows the row's value c - 1; a row with fewer values shows empty cells.
    const quint64 cell = m_rowFirstCells[size_t(row)] + quint64(column - 1);
    if (cell >= rowEndCell(row))
        return QString();
    // A character takes at most 4 bytes: these bytes hold more than DisplayLength characters if the value does.
    constexpr qsizetype shownBytes = 4 * qsizetype(DisplayLength) + 4;
    const bool whole = m_cellEnds[cell] - cellStart(cell) <= quint64(shownBytes);
    // 4004 bytes hold at least 1001 whole characters, so a value cut here decodes to over
    // DisplayLength UTF-16 units and is shortened below, never showing a character split at the
    // cut.
    QString text = QString::fromUtf8(cellBytes(cell, shownBytes));
    if (whole && text.size() <= DisplayLength)
        return text;
    // When unit 999 is the first half of a surrogate pair, cutting at 1000 would split the pair,
    // so 999 are kept.
    const qsizetype kept = text[DisplayLength - 1].isHighSurrogate() ? DisplayLength - 1 : DisplayLength;
    return text.left(kept) + QChar(0x2026);   // never half of a character outside the first plane
}

int DbMakerResultModel::rowCount(const QModelIndex& parent) const
{
    // Views see the shown rows, not the stored ones, so rows appear only at publish().
    return parent.isValid() ? 0 : m_shownRows;
}

int DbMakerResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownColumns;
}

QVariant DbMakerResultModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shownRows)
        return QVariant();
    return displayText(index.row(), index.column());
}

QVariant DbMakerResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return m_captions.value(section);
}
