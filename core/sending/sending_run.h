// SendingRun: the state one sending window shares between its two paths: the result grid (row status =
// SendRowStatus), the window's message texts, the counters of the status bar, the row last handed to the
// external server, the Stop request and the series counters. Good, Bad and Unknown are the rows of those
// states at every moment: counted from the rows when rows are prepared, re-marked or removed, and moved
// with each row's change during a run; every other row is still to be sent, so the four add up to the
// total.
#pragma once

#include "core/sending/send_engine.h"
#include "platform/string_grid.h"

#include <QStringList>

struct SendingRun {
    explicit SendingRun(TSeriesObj& seriesObject = SeriesObj) : series(seriesObject) {}
    Q_DISABLE_COPY_MOVE(SendingRun)

    StringGrid results{resultColumnCount, 2};
    QStringList texts = sendingWindowTexts();
    TSeriesObj& series;         // the project's series setting and its counters
    int CurrentRow = 0;         // external path: the row last handed over; start row - 1 before a run
    bool StopFlag = false;
    int Waiting = 0;            // messages handed over and not yet answered
    int Good = 0;
    int Bad = 0;
    int Unknown = 0;            // rows whose message the server may have (rowUnknown)
    bool utf8Fallback = false;  // a message went in UTF-8 because the charset lacks some of its characters

    QString text(int index) const { return texts.value(index); }
    // The rows of the list; none for an empty list (its one blank row).
    int totalRows() const;
    // The rows still to send: waiting, or under way.
    int rowsToSend() const { return totalRows() - Good - Bad - Unknown; }
    // Good, Bad and Unknown counted from the rows.
    void recount();
    // A row's status changed from one state to another: the counters follow it.
    void countChange(int from, int to);
    // A row under way ended in status.
    void countResult(int status) { countChange(rowSending, status); }

private:
    int* counterOf(int status);
};
