// Table and delimited modes run over bytes read in pieces, their rows kept (a row without a value is passed
// over, as the engine passes it): shared by the piece-mode tests and the extraction fuzz target.
#pragma once

#include "lists/db_maker/db_maker_piece_modes.h"
#include "lists/db_maker/db_maker_table_pieces.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace sorvanta::test {

struct PieceRun {
    QList<QStringList> rows;
    int rowsCut = 0;
};

// Bytes read maxRead at a time into a buffer that slides by pieceSize.
struct PieceSizes {
    qsizetype maxRead;
    qsizetype pieceSize;
};

template <typename ReadRows>
PieceRun runInPieces(QByteArrayView bytes, PieceSizes sizes, bool table, ReadRows readRows)
{
    MemoryByteSource source(bytes, sizes.maxRead);
    SlidingBuffer buffer(sizes.pieceSize, table);
    buffer.reset(&source);
    PieceRun run;
    const PieceModeRowSink sink = [&](const QStringList& row) {
        if (!row.isEmpty())   // a row without a value
            run.rows << row;
        return true;
    };
    run.rowsCut = readRows(buffer, sink).rowsCut;
    return run;
}

inline PieceRun tableInPieces(QByteArrayView bytes, int number, PieceSizes sizes,
                              qsizetype holdLimit = DbMakerRecordHoldLimit)
{
    return runInPieces(bytes, sizes, true, [&](SlidingBuffer& buffer, const PieceModeRowSink& sink) {
        return tableRowsInPieces(buffer, number, sink, holdLimit);
    });
}

inline PieceRun delimitedInPieces(QByteArrayView bytes, DelimitedRule rule, PieceSizes sizes,
                                  qsizetype holdLimit = DbMakerRecordHoldLimit)
{
    return runInPieces(bytes, sizes, false, [&](SlidingBuffer& buffer, const PieceModeRowSink& sink) {
        return delimitedRowsInPieces(buffer, ';', rule, sink, holdLimit);
    });
}

}  // namespace sorvanta::test
