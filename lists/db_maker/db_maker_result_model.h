// DbMakerResultModel: DB Maker's result rows (a file name and its values) behind the result list lvRes. The
// texts live as UTF-8 in one byte store with an end offset per value, so a row costs little more than its own
// text, whatever the number of rows. Rows are stored at once and shown to views in batches (publish), so a run
// that delivers many rows between two looks at the event loop does not update the list row by row. A value
// longer than DisplayLength characters is shown shortened; values() always gives it whole.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>

class DbMakerResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int DisplayLength = 1000;

    explicit DbMakerResultModel(QObject* parent = nullptr);

    // Empties the list and its columns; the first column is captioned firstCaption.
    void clear(const QString& firstCaption);
    // Stores a row. A row with more values than there are columns adds columns, captioned by fieldNames or,
    // past them, by their numbers. Views see the row at the next publish().
    void append(const QString& fileName, const QStringList& values, const QStringList& fieldNames);
    // Shows the rows and columns stored since the last call.
    void publish();

    qsizetype storedRows() const { return qsizetype(m_rowFiles.size()); }
    QString fileName(qsizetype row) const;
    QStringList values(qsizetype row) const;   // whole, in field order
    const QStringList& captions() const { return m_captions; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    quint64 cellStart(quint64 cell) const { return cell == 0 ? 0 : m_cellEnds[cell - 1]; }
    quint64 rowEndCell(qsizetype row) const;
    QByteArray cellBytes(quint64 cell, qsizetype maximum) const;
    QString displayText(qsizetype row, int column) const;

    std::deque<char> m_text;             // every value, UTF-8, one after another
    std::deque<quint64> m_cellEnds;      // where each value ends in m_text
    std::deque<quint64> m_rowFirstCells; // each row's first value
    std::deque<quint32> m_rowFiles;      // each row's file, an index into m_fileNames
    QStringList m_fileNames;
    QStringList m_captions;
    int m_shownRows = 0;
    int m_shownColumns = 0;
};
