// DB Maker's table mode over a file read in pieces: the rows of the chosen HTML table as the whole text gives
// them, one row held at a time, so a table of any size gives every row. The table's matching end is looked
// for ahead of its rows, so a row counts only where it starts inside the table. A row longer than the hold
// limit gives the cells that close within its first holdLimit bytes and is counted as cut.
#pragma once

#include "lists/db_maker/db_maker_piece_modes.h"

// The rows of the number-th HTML table (from 1) of the buffer's file; none when it has fewer tables.
PieceModeResult tableRowsInPieces(SlidingBuffer& buffer, int number, const PieceModeRowSink& sink,
                                  qsizetype holdLimit = DbMakerRecordHoldLimit);
