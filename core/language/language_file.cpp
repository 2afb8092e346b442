// Interface language files: see language_file.h.

#include "core/language/language_file.h"

#include "core/settings/ini_info.h"
#include "core/language/language_built_texts.h"
#include "core/language/language_properties.h"
#include "core/base/text_helpers.h"
#include "platform/file_mask.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <optional>

namespace {

// Stands for a line break inside a file entry: encodeLineBreaks writes it and ParseLanguageLine
// turns it back into "\n".
const QString lineBreakMark = QStringLiteral("~~");

QString encodeLineBreaks(QString text)
{
    // CR LF is replaced before a lone LF; the other order would leave a stray CR before each "~~".
    return text.replace(QLatin1String("\r\n"), lineBreakMark).replace('\n', lineBreakMark);
}

// Anything that is not a number becomes -1, which targetOf's range check rejects: "Items.x.Text"
// and a missing index both give -1.
int indexOrMinusOne(const QString& text)
{
    bool ok = false;
    const int index = text.toInt(&ok);
    return ok ? index : -1;
}

// Another window inside this one (a dialog, an MDI child) has its own section; a menu does not.
bool isOtherWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    // An MDI sub-window is not a top-level window, so it is checked by type; popups such as menus
    // stay part of the window that owns them.
    return widget
           && (qobject_cast<const QMdiSubWindow*>(widget) || (widget->isWindow() && widget->windowType() != Qt::Popup));
}

// Qt's own parts of composite widgets are named "qt_..."; nameless objects cannot be addressed by a file.
bool hasComponentName(const QObject* object)
{
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

void collectComponents(const QObject* parent, QList<QObject*>& components)
{
    // Depth-first, a parent before its children; another window is skipped with all its children,
    // while a nameless child is still searched, so a named widget inside an unnamed container is
    // found.
    for (QObject* child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        if (hasComponentName(child))
            components << child;
        collectComponents(child, components);
    }
}

// The components window owns, in creation order.
QList<QObject*> ownedComponents(const QWidget* window)
{
    QList<QObject*> components;
    collectComponents(window, components);
    return components;
}

// Matches ignore letter case; with duplicate names the first in creation order wins.
QObject* findComponent(const QList<QObject*>& components, const QString& name)
{
    for (QObject* component : components)
        if (component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

// Where line points, when it points at a text the file may change: a string only while it is non-empty, a line
// or an item only within the list.
std::optional<LanguageTarget> targetOf(QWidget* window, const QList<QObject*>& components, const LanguageLine& line)
{
    // "Self.Caption" is matched exactly, before any component is looked up, and addresses the
    // window title.
    if (line.component == QLatin1String("Self") && line.property == QLatin1String("Caption"))
        return LanguageTarget{window, windowCaptionProperty(), 0};
    QObject* component = findComponent(components, line.component);
    const std::optional<LanguageProperty> property =
        component ? findLanguageProperty(component, line.property) : std::nullopt;
    // An unknown component or property makes the entry skipped, never an error.
    if (!property)
        return std::nullopt;
    const QStringList values = property->read(component);
    switch (property->kind) {
    case LanguagePropertyKind::Text:
        // A text left empty by the code stays empty, whatever the file says.
        if (values.value(0).isEmpty())
            return std::nullopt;
        return LanguageTarget{component, *property, 0};
    case LanguagePropertyKind::Collection:
        // A collection entry must carry the property's own subproperty name (any case); it then
        // falls through to the same index check as a list of lines.
        if (line.subproperty.compare(QLatin1String(property->subproperty), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        [[fallthrough]];
    case LanguagePropertyKind::Lines:
        // For three values only indexes 0 to 2 are taken; "Lines.3" or a missing index (-1) is
        // skipped.
        if (line.index < 0 || line.index >= values.size())
            return std::nullopt;
        return LanguageTarget{component, *property, line.index};
    }
    Q_UNREACHABLE();
}

void writeTemplateEntries(IniFile& file, const QString& section, const QObject* component)
{
    // Keys are built as "name.property", e.g. "btnOk.Caption", with ".i" and ".subproperty" added
    // for lines and items.
    const QString name = component->objectName() + '.';
    for (const LanguageProperty& property : languageProperties(component)) {
        const QString key = name + QLatin1String(property.name);
        const QStringList values = property.read(component);
        switch (property.kind) {
        case LanguagePropertyKind::Text:
            // An empty text or one that is only "-" is not written.
            if (!values.value(0).isEmpty() && values.value(0) != QLatin1String("-"))
                file.writeString(section, key, encodeLineBreaks(values.value(0)));
            break;
        case LanguagePropertyKind::Lines:
            // Empty lines are left out but the others keep their own index, so the numbers in the
            // file may have gaps.
            for (int i = 0; i < values.size(); ++i)
                if (!values[i].isEmpty())
                    file.writeString(section, key + '.' + QString::number(i), encodeLineBreaks(values[i]));
            break;
        case LanguagePropertyKind::Collection:
            // Collection items are written even when empty, keyed "name.property.i.subproperty".
            for (int i = 0; i < values.size(); ++i)
                file.writeString(section, key + '.' + QString::number(i) + '.' + QLatin1String(property.subproperty),
                                 encodeLineBreaks(values[i]));
            break;
        }
    }
}

QStringList filesOf(const QString& folder)
{
    // Hidden and system files are listed as well, sorted by name, so the case-insensitive scan
    // picks in a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// "<language>.lan" in folder in whatever letter case it exists; empty when it does not.
QString languageFileIn(const QString& folder, const QString& language)
{
    const QString wanted = language + QStringLiteral(".lan");
    // folder is joined as it is, so it must end with a separator; the exact name is tried first
    // and the folder is listed only when that fails.
    if (QFileInfo(folder + wanted).isFile())
        return folder + wanted;
    for (const QString& fileName : filesOf(folder))
        if (fileName.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + fileName;
    return {};
}

// The template is written, so it stays in the program folder even where a shipped one exists.
QString languageTemplatePath()
{
    const QString found = languageFileIn(ProgramFolder(), QLatin1String(templateLanguage));
    // Without a file, the name in the template's own letter case in the program folder.
    return found.isEmpty() ? ProgramFolder() + QLatin1String(templateLanguage) + QStringLiteral(".lan") : found;
}

}  // namespace

LanguageLine ParseLanguageLine(const QString& line)
{
    LanguageLine parsed;
    // The key ends at the first "=", so a "=" inside the value is kept; without one every field
    // stays empty and index -1.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return parsed;
    const QString key = line.left(equals);
    parsed.value = line.mid(equals + 1).replace(lineBreakMark, QStringLiteral("\n"));
    parsed.component = key.section('.', 0, 0);
    const QString rest = key.section('.', 1);
    // "btnOk.Caption=OK" stops here: component btnOk, property Caption, index -1.
    if (!rest.contains('.')) {
        parsed.property = rest;
        return parsed;
    }
    // "lbItems.Items.2.Text=A~~B" gives property Items, index 2, subproperty Text and value
    // "A\nB"; the subproperty keeps any further dots.
    parsed.property = rest.section('.', 0, 0);
    const QString tail = rest.section('.', 1);
    parsed.index = indexOrMinusOne(tail.section('.', 0, 0));
    if (tail.contains('.'))
        parsed.subproperty = tail.section('.', 1);
    return parsed;
}

QString languageSection(const QWidget* window)
{
    // The name comes from the meta-object, so a subclass without its own Q_OBJECT shares its base
    // class's section.
    return QString::fromLatin1(window->metaObject()->className()).toUpper();
}

void LoadLanguage(QWidget* window, const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        // The file is only made empty here; nothing is applied on this call.
        writeFileAtomically(fileName, {});
        return;
    }
    const IniFile file(fileName);
    const QList<QObject*> components = ownedComponents(window);
    // Entries are applied in file order, so a later entry for the same text overwrites an earlier
    // one.
    for (const QString& entry : file.sectionValues(languageSection(window))) {
        const LanguageLine line = ParseLanguageLine(entry);
        if (const std::optional<LanguageTarget> target = targetOf(window, components, line)) {
            // Kept before setValue, since after it the built text would be lost.
            keepBuiltText(window, *target);
            target->setValue(line.value);
        }
    }
}

bool WriteLanguageTemplate(QWidget* window, const QString& fileName, QString* error)
{
    IniFile file(fileName);
    const QString section = languageSection(window);
    // The caption is written even when empty, unlike the component texts.
    file.writeString(section, QStringLiteral("Self.Caption"), encodeLineBreaks(window->windowTitle()));
    for (const QObject* component : ownedComponents(window))
        writeTemplateEntries(file, section, component);
    // Nothing reaches the disk before updateFile.
    return file.updateFile(error);
}

QStringList ListLanguageFiles()
{
    const QString templateName = QLatin1String(templateLanguage) + QStringLiteral(".lan");
    QStringList names;
    for (const QString& folder : shippedFileFolders()) {
        for (const QString& fileName : filesOf(folder)) {
            // The name is the file name without its four-character extension; a file called just
            // ".lan" gives an empty name and is dropped.
            const QString name = fileName.chopped(4).toLower();
            if (matchesFileMask(fileName, QStringLiteral("*.lan")) && fileName.toLower() != templateName
                && !name.isEmpty())
                names << name;
        }
    }
    names.sort();
    // Names are lower-cased first, so "German.lan" and "german.lan" in two folders give one entry.
    names.removeDuplicates();
    return names;
}

QString languageFilePath(const QString& language)
{
    // Folders are searched in the order shippedFileFolders gives them.
    for (const QString& folder : shippedFileFolders()) {
        const QString found = languageFileIn(folder, language);
        if (!found.isEmpty())
            return found;
    }
    // This path may not exist; LoadLanguage then creates it empty.
    return ProgramFolder() + language + QStringLiteral(".lan");
}

void TranslateForm(QWidget* window)
{
    // The template is written only while template writing is on and the chosen language is the
    // template itself; a failed write only warns, and the translation goes on.
    if (DefaultIniInfo.LangInit && DefaultIniInfo.LangFile == QLatin1String(templateLanguage)) {
        QString error;
        if (!WriteLanguageTemplate(window, languageTemplatePath(), &error))
            qWarning("language template not written: %s", qUtf8Printable(error));
    }
    if (DefaultIniInfo.LangOn)
        LoadLanguage(window, languageFilePath(DefaultIniInfo.LangFile));
    window->update();
}

// Going back to the built texts first means a language never shows through another one chosen after it.
void TranslateOpenWindows(QWidget* mainWindow, const QMdiArea* area)
{
    QList<QWidget*> windows;
    // Sub-windows without a widget are skipped; the main window comes last.
    for (const QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            windows << sub->widget();
    windows << mainWindow;
    for (QWidget* window : windows) {
        // Restored before loading, so texts the new language does not name fall back to the built
        // ones.
        RestoreBuiltTexts(window);
        if (DefaultIniInfo.LangOn)
            LoadLanguage(window, languageFilePath(DefaultIniInfo.LangFile));
        window->update();
    }
}
