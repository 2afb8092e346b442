// Work that might hang or eat memory without end (a read of a named pipe or of a device), run in a forked child
// so that the test itself always ends: the child's report (any bytes) comes back through a pipe, a child that has
// not finished when the bound passes is killed, and outside sanitizer builds the child may take only a limited
// amount of memory more than the test had. The bound is for a loaded machine, never an expectation: a child that
// finishes ends the wait at once.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace sorvanta::test {

struct ChildRun {
    bool finished = false;   // false: killed at the bound (the work hung)
    bool crashed = false;    // ended by a signal of its own (an abort, a fault)
    QByteArray report;       // what the work answered
    // "finished", "hung" or "crashed", then the report: one text for a test's expectation.
    QString summary() const;
};

ChildRun runInBoundedChild(const std::function<QByteArray()>& work, int boundMs = 20000);

}  // namespace sorvanta::test
