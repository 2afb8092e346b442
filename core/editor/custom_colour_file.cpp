// Custom colours between the colour dialog and ".hcr" files.

#include "core/editor/custom_colour_file.h"

#include "core/editor/html_colours.h"
#include "platform/text_file.h"

#include <QFileInfo>

namespace {

constexpr qint64 kLargestColourFile = 64 * 1024;   // sixteen short lines; anything bigger is not ours

}  // namespace

QList<QColor> ReadCustomColourFile(const QString& fileName, const QList<QColor>& current)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kLargestColourFile)
        return current;
    const std::optional<QString> text = readTextFile(fileName);
    if (!text)
        return current;
    return ParseCustomColours(*text, current);
}

std::optional<QString> WriteCustomColourFile(const QString& fileName, const QList<QColor>& colours)
{
    QString error;
    if (writeTextLines(fileName, splitLines(CustomColoursText(colours)), &error))
        return std::nullopt;
    return fileName + QStringLiteral(" : ") + error;
}
