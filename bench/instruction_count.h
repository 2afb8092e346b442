// User-space instructions per message, counted by valgrind's callgrind (package valgrind), for the benchmarks
// that compare a sender of ours with postfix's smtp-source: no machine load changes them. A command runs
// under callgrind twice, for a small and a larger number of messages; the difference of the two counts over
// the difference of the numbers is the cost of one more message, start-up and set-up left out alike for both
// programs. Child processes are not counted.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace bench {

// The instructions callgrind counted for one run of program, or nothing when it did not run to a good end.
inline std::optional<double> countedInstructions(const QString& program, const QStringList& arguments)
{
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::SeparateChannels);
    valgrind.start("valgrind", QStringList{"--tool=callgrind", "--callgrind-out-file=/dev/null", program} + arguments);
    if (!valgrind.waitForFinished(-1) || valgrind.exitStatus() != QProcess::NormalExit || valgrind.exitCode() != 0)
        return std::nullopt;
    static const QRegularExpression collected(QStringLiteral("Collected : ([0-9]+)"));
    const QRegularExpressionMatch match = collected.match(QString::fromLocal8Bit(valgrind.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// Instructions of one more message: arguments(count) are the program's arguments for count messages.
inline std::optional<double> instructionsPerMessage(const QString& program,
                                                    const std::function<QStringList(int count)>& arguments,
                                                    int fewer = 500, int more = 1500)
{
    const std::optional<double> small = countedInstructions(program, arguments(fewer));
    const std::optional<double> large = countedInstructions(program, arguments(more));
    if (!small || !large)
        return std::nullopt;
    return (*large - *small) / (more - fewer);
}

}  // namespace bench
