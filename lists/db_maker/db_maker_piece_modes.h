// DB Maker's table and delimited modes over a file read in pieces: the rows are those the whole text gives,
// however large the file or table. A line (a table row: see db_maker_table_pieces.h) is held whole up to the
// hold limit; a longer one gives the values that end within its first holdLimit bytes, the value the limit
// cuts and those after it are left out, and the row is counted as cut.
#pragma once

#include "lists/db_maker/db_maker_delimited.h"
#include "lists/db_maker/db_maker_pieces.h"
#include "lists/db_maker/db_maker_record_stream.h"

#include <QStringList>

#include <functional>

// Told each row, and an empty list for each row or line that gives no value (so that a long stretch of them
// still reaches the caller's Stop); answers false to stop.
using PieceModeRowSink = std::function<bool(const QStringList& row)>;

// What one file gave besides its rows.
struct PieceModeResult {
    bool stopped = false;   // the sink answered false
    int rowsCut = 0;        // lines or table rows longer than the hold limit, cut there
};

// The rows of the buffer's file, each line decoded by the program's text rule (UTF-16 after FF FE, line by
// line otherwise) and split (lines without a value give none).
PieceModeResult delimitedRowsInPieces(SlidingBuffer& buffer, QChar delimiter, DelimitedRule rule,
                                      const PieceModeRowSink& sink, qsizetype holdLimit = DbMakerRecordHoldLimit);
