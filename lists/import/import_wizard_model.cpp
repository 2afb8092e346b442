// The import wizard's model: see import_wizard_model.h.

#include "lists/import/import_wizard_model.h"

#include "dbase/read_only_table.h"
#include "lists/import/import_splitters.h"
#include "lists/import/import_text_file.h"

#include <QFileInfo>

namespace {

// Indexed by step - 1.
constexpr ImportStepFacts StepTable[] = {
    {ImportPage::File, " 1 / 4", false, true},
    {ImportPage::Source, " 2 / 4", true, true},
    {ImportPage::FixedWidth, " 3 / 4", true, true},
    {ImportPage::Delimited, " 3 / 4", true, true},
    {ImportPage::Import, " 4 / 4", true, false},
};

}  // namespace

// Compares only the text after the last dot, lower-cased, so "LIST.DBF" counts as a table and
// "list.dbf.txt" does not.
bool hasTableExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("dbf") || suffix == QLatin1String("db");
}

// Opens a local table only to learn whether it opens read-only; the answer is that open call's
// reason, empty on success.
QString tableOpenError(const QString& fileName)
{
    TDbf table;
    return openTableReadOnly(table, fileName);
}

// StepTable is indexed by step − 1, so steps 1..5 map to rows 0..4. Steps 3 and 4 both show " 3 /
// 4" because a source visits only one of them. Once the import ran, Back is disabled whatever the
// table says.
ImportStepFacts ImportWizardModel::facts() const
{
    ImportStepFacts facts = StepTable[m_step - 1];
    facts.backEnabled = facts.backEnabled && !m_imported;
    return facts;
}

// The range check guards the StepTable lookup in facts(): a step outside 1..5 would index past the
// table.
void ImportWizardModel::setStep(int step)
{
    Q_ASSERT(step >= 1 && step <= 5);
    m_step = step;
}

// The preview table is closed even when the name is rejected. Retyping the same name keeps the
// decided kind and the remembered table error, so enterSource does not decide or open again.
bool ImportWizardModel::chooseFile(const QString& typedName)
{
    closeTable();
    if (typedName.isEmpty() || !QFileInfo(typedName).isFile())
        return false;
    if (typedName != m_fileName) {
        m_kind = ImportKind::Undecided;
        m_tableError.clear();
    }
    m_fileName = typedName;
    setStep(2);
    return true;
}

// The kind is decided once per file. For example, "a.dbf" that fails to open stores its reason,
// becomes Delimited and is read as text; if that reading fails too, readText answers the table's
// reason. A table gets an empty text, and is closed before reopening because an earlier visit to
// step 2 may have left it open.
QString ImportWizardModel::enterSource()
{
    if (m_kind == ImportKind::Undecided) {
        m_tableError = hasTableExtension(m_fileName) ? tableOpenError(m_fileName) : QString();
        m_kind = hasTableExtension(m_fileName) && m_tableError.isEmpty() ? ImportKind::Table : ImportKind::Delimited;
    }
    if (!isTable())
        return readText();
    m_text = std::make_shared<ImportText>();
    closeTable();
    return openTableReadOnly(m_previewTable, m_fileName);
}

QString ImportWizardModel::readText()
{
    m_text.reset();   // the old text goes before the new one is read
    ImportTextFile file = readImportTextFile(m_fileName, m_dos);
    m_text = std::move(file.text);
    if (file.ok)
        return QString();
    // A damaged table is no text either: the table layer's reason says more than the text reader's.
    return m_tableError.isEmpty() ? file.error : m_tableError;
}

// The flag is stored for a table too, but only text is reread.
QString ImportWizardModel::setDos(bool dos)
{
    m_dos = dos;
    return isTable() ? QString() : readText();
}

// Reads the record count of the open preview table, so this is only meaningful at step 2. The
// count is clamped: 0 records gives 1, and a count above int's range gives INT_MAX.
int ImportWizardModel::startRowMaximum()
{
    if (!isTable())
        return m_text->lineCount();
    return int(std::clamp<qint64>(m_previewTable.RecordCount(), 1, std::numeric_limits<int>::max()));
}

// A table's kind never changes here; a start row of 0 or below becomes 1.
void ImportWizardModel::keepSourceChoices(bool delimited, int startRow)
{
    if (!isTable())
        m_kind = delimited ? ImportKind::Delimited : ImportKind::FixedWidth;
    m_startRow = std::max(startRow, 1);
}

void ImportWizardModel::leaveSource(bool delimited, int startRow)
{
    closeTable();
    keepSourceChoices(delimited, startRow);
    setStep(isTable() ? 5 : m_kind == ImportKind::Delimited ? 4 : 3);
}

int ImportWizardModel::fixedWidth() const
{
    return m_text->longestLine();
}

// The mask is refitted each time step 3 is shown, because the Dos choice may have changed the
// longest line.
void ImportWizardModel::enterFixedWidth()
{
    m_mask = fitBreakMask(m_mask, fixedWidth());
}

void ImportWizardModel::toggleBreakAfter(int column)
{
    m_mask = toggleBreak(m_mask, column);
}

void ImportWizardModel::leaveFixedWidth()
{
    setStep(5);
}

int ImportWizardModel::shownDelimiterBits() const
{
    if (m_delimiterBits != 0)
        return m_delimiterBits;
    const bool csv = QFileInfo(m_fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    return csv ? int(DelimiterComma) : int(DelimiterSemicolon);
}

// Only the first character of otherText is kept; an empty text leaves the previous character.
void ImportWizardModel::keepDelimiters(int bits, const QString& otherText)
{
    m_delimiterBits = bits;
    if (!otherText.isEmpty())
        m_other = otherText.front();
}

void ImportWizardModel::leaveDelimiters(int bits, const QString& otherText)
{
    keepDelimiters(bits, otherText);
    setStep(5);
}

TextCut ImportWizardModel::textCut() const
{
    TextCut cut;
    cut.fixedWidth = m_kind == ImportKind::FixedWidth;
    cut.delimiters = delimiterCharacters(m_delimiterBits, m_other);
    cut.consecutiveAsOne = (m_delimiterBits & DelimiterConsecutiveAsOne) != 0;
    cut.mask = m_mask;
    return cut;
}

// The flag is set before the import, so a failed import also counts as run, and later calls answer
// the stored result.
ImportResult ImportWizardModel::runImport(StringGrid& grid, const ImportProgress& progress)
{
    if (m_imported)
        return m_result;
    m_imported = true;
    if (isTable())
        m_result = importTable(grid, m_fileName, m_startRow, progress, m_listDelimiter);
    else
        m_result = importText(grid, text(), m_startRow, textCut(), progress, m_listDelimiter);
    return m_result;
}

// From step 5, this returns to whichever page led there. That page depends on the kind, so a table
// goes straight back to step 2.
void ImportWizardModel::back()
{
    if (m_imported)
        return;
    closeTable();
    switch (m_step) {
    case 1: return;
    case 2: setStep(1); return;
    case 3:
    case 4: setStep(2); return;
    case 5: setStep(isTable() ? 2 : m_kind == ImportKind::Delimited ? 4 : 3); return;
    }
    Q_UNREACHABLE();
}
