// Golden messages for both composers: the messages of one run, each after a line naming its number and
// whether it went in UTF-8, compared byte for byte with tests/transport/data/golden/<name>.txt. With
// SORVANTA_WRITE_GOLDEN=1 in the environment the file is written instead (for a deliberate change of the
// bytes on the wire), and the test fails so that such a run is never taken for a pass.
#pragma once

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

namespace sorvanta::test {

struct GoldenMessage {
    QByteArray bytes;
    bool utf8Fallback = false;
};

// The readers of a golden run, one for every charset case of a name: ASCII, Latin-1, Cyrillic, Polish, CJK and
// emoji, then ASCII again. Their mail domains alternate between the two given, so a relay run has two domains.
struct GoldenReader {
    QString address;
    QString name;
};

inline QList<GoldenReader> goldenReaders(const QString& domain, const QString& otherDomain)
{
    return {
        {"ann@" + domain, QStringLiteral("Ann Lee")},
        {"juergen@" + domain, QStringLiteral("J\u00fcrgen M\u00fcller")},
        {"moskva@" + otherDomain, QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430")},
        {"lodz@" + otherDomain, QStringLiteral("\u0141\u00f3d\u017a")},
        {"tokyo@" + domain, QStringLiteral("\u65e5\u672c\u8a9e")},
        {"fan@" + otherDomain, QStringLiteral("\U0001F600 Fan")},
        {"bob@" + domain, QStringLiteral("Bob")},
    };
}

// A text of a golden run for one reader: "{name}" stands for the reader's name.
inline QString mergedForReader(const QString& text, const GoldenReader& reader)
{
    return QString(text).replace(QStringLiteral("{name}"), reader.name);
}

inline QStringList mergedForReader(const QStringList& lines, const GoldenReader& reader)
{
    QStringList result;
    for (const QString& line : lines)
        result << mergedForReader(line, reader);
    return result;
}

inline QByteArray goldenText(const QList<GoldenMessage>& messages)
{
    QByteArray text;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        text += "==== message " + QByteArray::number(i) + (messages[i].utf8Fallback ? " in UTF-8" : "") + "\r\n";
        text += messages[i].bytes;
    }
    return text;
}

// The first line where two texts part, with its number, for a readable failure.
inline std::string firstDifference(const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray a = want.value(i, "<none>");
        const QByteArray b = got.value(i, "<none>");
        if (a != b)
            return "line " + std::to_string(i + 1) + "\n  golden: " + a.toStdString() + "\n  now:    " + b.toStdString();
    }
    return "no difference";
}

inline void expectGoldenMessages(const QString& name, const QList<GoldenMessage>& messages)
{
    const QString path = sourcePath(QStringLiteral("transport/data/golden/") + name + QStringLiteral(".txt"));
    const QByteArray actual = goldenText(messages);
    if (qEnvironmentVariableIntValue("SORVANTA_WRITE_GOLDEN") == 1) {
        writeFileBytes(path, actual);
        FAIL() << "golden file written: " << path.toStdString();
    }
    const QByteArray expected = readFileBytes(path);
    EXPECT_TRUE(expected == actual) << name.toStdString() << ": " << firstDifference(expected, actual);
}

}  // namespace sorvanta::test
