// Custom colours between the colour dialog and ".hcr" files.

#include "core/editor/custom_colour_file.h"

#include "core/editor/html_colours.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

namespace {

constexpr qint64 kLargestColourFile = 64 * 1024;   // sixteen short lines; anything bigger is not ours

}  // namespace

QList<QColor> ReadCustomColourFile(const QString& fileName, const QList<QColor>& current)
{
    const std::optional<QByteArray> bytes = readWholeFile(fileName, nullptr, kLargestColourFile);
    if (!bytes)
        return current;
    return ParseCustomColours(decodeText(*bytes), current);
}

std::optional<QString> WriteCustomColourFile(const QString& fileName, const QList<QColor>& colours)
{
    QString error;
    if (writeTextLines(fileName, splitLines(CustomColoursText(colours)), &error))
        return std::nullopt;
    return fileName + QStringLiteral(" : ") + error;
}
