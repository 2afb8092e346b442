// The import wizard's line splitters: see import_splitters.h.

#include "lists/import/import_splitters.h"

namespace {

constexpr QChar BreakMark = u'1';

}  // namespace

QString delimiterCharacters(int bits, QChar other)
{
    QString characters;
    if (bits & DelimiterSemicolon)
        characters += u';';
    if (bits & DelimiterComma)
        characters += u',';
    if (bits & DelimiterTab)
        characters += u'\t';
    if (bits & DelimiterSpace)
        characters += u' ';
    if ((bits & DelimiterOther) && !other.isNull())
        characters += other;
    return characters;
}

// Each field runs from start through the next "1" of the mask, or to the mask's end; e.g. mask "
// 1   " on line "abcdef" gives "abc" then "def". A field that starts past the line's end is empty,
// and mid clips one that runs over it.
QStringList splitFixedWidthLine(QStringView line, QStringView mask)
{
    QStringList fields;
    for (qsizetype start = 0; start < mask.size();) {
        const qsizetype mark = mask.indexOf(BreakMark, start);
        const qsizetype end = mark < 0 ? mask.size() : mark + 1;
        fields.append(start < line.size() ? line.mid(start, end - start).toString() : QString());
        start = end;
    }
    return fields;
}

QString fitBreakMask(const QString& mask, int width)
{
    // A negative width counts as zero; e.g. a mask of 5 characters and width 8 keeps all 5 and
    // adds 3 blanks, while width 3 keeps the first 3.
    const int kept = int(std::min<qsizetype>(mask.size(), std::max(width, 0)));
    return mask.left(kept) + QString(std::max(width, 0) - kept, u' ');
}

QString toggleBreak(const QString& mask, int column)
{
    if (column < 0 || column >= mask.size())
        return mask;
    QString toggled = mask;
    // Any character but "1" counts as no break and becomes "1"; a "1" becomes a blank.
    toggled[column] = toggled[column] == BreakMark ? u' ' : BreakMark;
    return toggled;
}
