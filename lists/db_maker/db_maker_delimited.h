// The delimited-text mode of DB Maker: each line of a file split into values by one of three rules.
// The other splitters follow other rules on purpose: platform/string_grid_delimited.h (the list file, no
// quoting), lists/import/delimited_records.h (the import wizard's quoted fields) and lists/common/comma_text.h
// (CommaText).
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

enum class DelimitedRule {
    Plain,          // values trimmed, empty inner values kept, a trailing delimiter adds no value
    SeveralAsOne,   // a run of delimiters is one; values untrimmed; a trailing delimiter adds an empty value
    QuoteAware,     // a value in double quotes keeps its delimiters; values trimmed
};

QStringList splitDelimitedLine(const QString& line, QChar delimiter, DelimitedRule rule);
