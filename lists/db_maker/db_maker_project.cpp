// DB Maker project files and hand-back: see db_maker_project.h.

#include "lists/db_maker/db_maker_project.h"

#include "lists/common/comma_text.h"
#include "platform/text_file.h"

#include <QFileInfo>

#include <array>

namespace {

// Every line is joined with this separator, and splitValues cuts at the same character.
const QString separator = QStringLiteral("|");

QString boxValue(bool checked)
{
    // A checked box is written as "1" and an unchecked one as an empty value; reading takes only
    // exactly "1" as checked.
    return checked ? QStringLiteral("1") : QString();
}

// Line 1 in file order; booleans and texts side by side, so reading and writing use one table.
struct LineOneValue {
    bool DbMakerSettings::*box = nullptr;
    QString DbMakerSettings::*text = nullptr;
};
const std::array<LineOneValue, 11> lineOne{{
    {nullptr, &DbMakerSettings::beginMarker},
    {nullptr, &DbMakerSettings::endMarker},
    {&DbMakerSettings::limitLength, nullptr},
    {nullptr, &DbMakerSettings::maxLength},
    {&DbMakerSettings::searchTable, nullptr},
    {&DbMakerSettings::tableMode, nullptr},
    {nullptr, &DbMakerSettings::tableNumber},
    {&DbMakerSettings::delimitedMode, nullptr},
    {nullptr, &DbMakerSettings::delimiter},
    {&DbMakerSettings::splitQuoted, nullptr},
    {&DbMakerSettings::severalAsOne, nullptr},
}};

// Values are cut at "|" and trimmed (empty inner values kept, one trailing "|" adds none).
QStringList splitValues(const QString& line)
{
    QStringList values;
    if (line.isEmpty())
        return values;
    values = line.split(QLatin1Char('|'));
    if (line.endsWith(QLatin1Char('|')))
        values.removeLast();
    for (QString& value : values)
        value = value.trimmed();
    return values;
}

bool cannotHold(const QString& value)
{
    // A "|" would split the value and shift those after it, and a value of blanks only would read
    // back empty; an empty value reads back as it is.
    return value.contains(QLatin1Char('|')) || (!value.isEmpty() && value.trimmed().isEmpty());
}

QString storable(const QString& value)
{
    // Drops every "|" so the line keeps its count of values: "a|b" is written as "ab".
    return QString(value).remove(QLatin1Char('|'));
}

}  // namespace

DbMakerSettings parseDbMakerProject(const QStringList& lines, const DbMakerSettings& defaults)
{
    DbMakerSettings settings = defaults;
    if (!lines.isEmpty()) {
        // The mask never holds "|", so a folder that does is still read whole.
        const QString& line = lines[0];
        // Cut at the last "|": "data|x|*.txt" gives folder "data|x" and mask "*.txt"; a line
        // without "|" is all folder, with mask "*.*".
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        settings.folder = (bar < 0 ? line : line.left(bar)).trimmed();
        settings.mask = bar < 0 ? QStringLiteral("*.*") : line.mid(bar + 1).trimmed();
    }
    if (lines.size() >= 2) {
        const QStringList values = splitValues(lines[1]);
        for (size_t i = 0; i < lineOne.size(); ++i) {
            const QString value = values.value(qsizetype(i));
            if (lineOne[i].box)
                settings.*lineOne[i].box = value == QLatin1String("1");
            else
                settings.*lineOne[i].text = value;
        }
    }
    // Field rows are replaced, not merged: a file of one or two lines leaves none.
    settings.fieldRows.clear();
    if (lines.size() >= 3) {
        for (qsizetype i = 2; i < lines.size(); ++i) {
            QStringList cells = splitValues(lines[i]);
            // Padding first lets first() take exactly DbMakerFieldCells cells; longer rows lose
            // their extra cells.
            while (cells.size() < DbMakerFieldCells)
                cells << QString();
            settings.fieldRows << cells.first(DbMakerFieldCells);
        }
    }
    return settings;
}

QStringList dbMakerProjectLines(const DbMakerSettings& settings)
{
    QStringList lines;
    // The folder is written with any "|" in it, since reading cuts the mask at the last "|".
    lines << settings.folder + separator + storable(settings.mask);
    QString settingsLine;
    for (const LineOneValue& value : lineOne)
        settingsLine += (value.box ? boxValue(settings.*value.box) : storable(settings.*value.text)) + separator;
    lines << settingsLine;
    for (const QStringList& row : settings.fieldRows) {
        // A row with a blank first cell is neither written nor checked by unstorableProjectValues.
        if (row.value(0).trimmed().isEmpty())
            continue;
        QStringList cells;
        for (int i = 0; i < DbMakerFieldCells; ++i)
            cells << storable(row.value(i));
        lines << cells.join(separator);
    }
    return lines;
}

QStringList unstorableProjectValues(const DbMakerSettings& settings, const QStringList& settingNames,
                                    const QStringList& columnTitles)
{
    QStringList named;
    // A "|" in the folder is read back whole (the mask is cut at the last "|"); blanks around it are not.
    if (!settings.folder.isEmpty() && settings.folder.trimmed().isEmpty())
        named << settingNames.value(0);
    if (cannotHold(settings.mask))
        named << settingNames.value(1);
    for (size_t i = 0; i < lineOne.size(); ++i)
        if (lineOne[i].text && cannotHold(settings.*lineOne[i].text))
            named << settingNames.value(qsizetype(i) + 2);
    for (const QStringList& row : settings.fieldRows) {
        if (row.value(0).trimmed().isEmpty())
            continue;
        for (int i = 0; i < DbMakerFieldCells; ++i)
            if (cannotHold(row.value(i)))
                named << columnTitles.value(i) + QStringLiteral(" (") + row.value(0).trimmed() + QLatin1Char(')');
    }
    return named;
}

bool loadDbMakerProject(const QString& path, DbMakerSettings& settings)
{
    const auto text = readTextFile(path);
    if (!text)
        return false;
    settings = parseDbMakerProject(splitLines(*text), settings);
    return true;
}

bool saveDbMakerProject(const QString& path, const DbMakerSettings& settings, QString* error)
{
    return writeTextLines(path, dbMakerProjectLines(settings), error);
}

QString dbMakerResultLine(const QStringList& rowWithFileName, QChar delimiter)
{
    // The delimiter goes before each later value, none at the end: {"f", "a", "b"} with ';' gives
    // "f;a;b".
    QString line = rowWithFileName.value(0);
    for (qsizetype i = 1; i < rowWithFileName.size(); ++i)
        line += delimiter + rowWithFileName[i];
    return line;
}

QString withDefaultExtension(const QString& path, const QString& extension)
{
    // Only the name part is tested, so a dot in a folder does not count: "dir.v2/list" becomes
    // "dir.v2/list.cnd" with ".cnd".
    return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + extension;
}

QString defaultResultFileName(const QString& resultFileName)
{
    // qMax keeps short names from giving a negative count: "run.cnd" gives "run.txt", and "ab"
    // gives ".txt".
    return resultFileName.left(qMax<qsizetype>(0, resultFileName.size() - 4)) + QStringLiteral(".txt");
}

void DbMakerHandBack::add(const QStringList& values)
{
    commaTexts << valuesCommaText(values);
    columnCount = qMax(columnCount, int(values.size()));
}
