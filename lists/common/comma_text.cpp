// Comma texts of rows: see comma_text.h.

#include "lists/common/comma_text.h"

#include "platform/string_list.h"

// Each value is added in its order, so the comma text lists the values left to right as given.
QString valuesCommaText(const QStringList& values)
{
    StringList list;
    for (const QString& value : values)
        list.add(value);
    return list.commaText();
}

// The same string-list class that writes a comma text also parses it here, so both directions
// follow one set of rules.
QStringList commaTextValues(const QString& commaText)
{
    StringList list;
    list.setCommaText(commaText);
    return list.toStringList();
}
