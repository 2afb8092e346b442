// SendingRun's counters: see sending_run.h.

#include "core/sending/sending_run.h"

#include <algorithm>

int SendingRun::totalRows() const
{
    // Two rows with a blank address in row 1 is the grid fillResultGrid leaves for an empty list,
    // so it counts as none; otherwise every row but the title row counts.
    const bool emptyList = results.rowCount() == 2 && results.cell(colEmail, 1).isEmpty();
    return emptyList ? 0 : std::max(0, results.rowCount() - 1);
}

void SendingRun::recount()
{
    Good = Bad = Unknown = 0;
    const int rows = totalRows();
    // Each row counts as a change from waiting, so only good, bad and unknown rows raise a
    // counter.
    for (int row = 1; row <= rows; ++row)
        countChange(rowWaiting, results.rowStatus(row));
}

void SendingRun::countChange(int from, int to)
{
    if (int* counter = counterOf(from))
        --*counter;
    if (int* counter = counterOf(to))
        ++*counter;
}

int* SendingRun::counterOf(int status)
{
    switch (status) {
    case rowGood:
        return &Good;
    case rowBad:
        return &Bad;
    case rowUnknown:
        return &Unknown;
    default:
        // No counter moves for these states, so changing between waiting and under way leaves the
        // counters as they are.
        return nullptr;                                  // waiting or under way: still to send
    }
}
