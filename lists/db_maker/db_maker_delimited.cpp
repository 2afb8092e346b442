// Delimited lines: see db_maker_delimited.h.

#include "lists/db_maker/db_maker_delimited.h"

namespace {

// Leading and trailing blanks and control characters (everything up to U+0020) removed.
QString trimBlanks(const QString& text)
{
    // first walks forward and last walks backward, so a text made only of blanks ends with first
    // == last and gives an empty text.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// The list rule: values trimmed, empty inner values kept, one trailing delimiter adds no value.
QStringList splitPlain(const QString& line, QChar delimiter)
{
    QStringList values;
    if (line.isEmpty())
        return values;
    // split keeps empty parts, so "a;;b" gives three values, the middle one empty.
    values = line.split(delimiter);
    // Only one trailing part is dropped: "a;b;" gives a and b, while "a;b;;" gives a, b and one
    // empty value.
    if (line.endsWith(delimiter))
        values.removeLast();
    for (QString& value : values)
        value = trimBlanks(value);
    return values;
}

QStringList splitSeveralAsOne(const QString& line, QChar delimiter)
{
    QStringList values;
    qsizetype position = 0;
    for (;;) {
        const qsizetype at = line.indexOf(delimiter, position);
        if (at < 0) {
            // With no delimiter left, the rest of the line is the last value. An empty line
            // therefore gives one empty value.
            values << line.mid(position);
            return values;
        }
        // A leading delimiter run gives an empty first value, so ";;a" gives "" and "a".
        values << line.mid(position, at - position);
        position = at;
        while (position < line.size() && line[position] == delimiter)
            ++position;
        // A run that reaches the end adds exactly one empty value, so "a;;;" gives "a" and "".
        if (position == line.size()) {
            values << QString();
            return values;
        }
    }
}

QStringList splitQuoteAware(const QString& line, QChar delimiter)
{
    QStringList values;
    qsizetype position = 0;
    while (position < line.size()) {
        // Only spaces are skipped before checking for a quote, so with a tab before it the quote
        // stays part of the value.
        while (position < line.size() && line[position] == QLatin1Char(' '))
            ++position;
        if (position == line.size()) {
            values << QString();   // blanks after the last delimiter
            break;
        }
        qsizetype delimiterAt = -1;
        if (line[position] == QLatin1Char('"')) {
            // The first quote after the opening one closes the value, and there is no
            // doubled-quote escape. An unclosed quote takes the rest of the line.
            const qsizetype close = line.indexOf(QLatin1Char('"'), position + 1);
            const qsizetype valueEnd = close < 0 ? line.size() : close;
            values << trimBlanks(line.mid(position + 1, valueEnd - position - 1));
            // Text between the closing quote and the next delimiter is dropped, so "a;b"x;c gives
            // "a;b" and "c".
            delimiterAt = close < 0 ? -1 : line.indexOf(delimiter, close + 1);
        } else {
            delimiterAt = line.indexOf(delimiter, position);
            const qsizetype valueEnd = delimiterAt < 0 ? line.size() : delimiterAt;
            values << trimBlanks(line.mid(position, valueEnd - position));
        }
        // A line that ends right after a delimiter gives no trailing value, because the loop
        // condition fails first. "a;" gives only "a", while "a; " also gives an empty value.
        if (delimiterAt < 0)
            break;
        position = delimiterAt + 1;
    }
    return values;
}

}  // namespace

QStringList splitDelimitedLine(const QString& line, QChar delimiter, DelimitedRule rule)
{
    switch (rule) {
    case DelimitedRule::Plain:
        return splitPlain(line, delimiter);
    case DelimitedRule::SeveralAsOne:
        return splitSeveralAsOne(line, delimiter);
    case DelimitedRule::QuoteAware:
        return splitQuoteAware(line, delimiter);
    }
    Q_UNREACHABLE();
}
