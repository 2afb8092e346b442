// The list editor's working copy: see list_editor_model.h.

#include "lists/tools/list_editor_model.h"

#include "core/project/list_file.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"
#include "platform/string_list.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

ListEditorModel::ListEditorModel(const QString& listFileName, const QString& delimiter)
    : m_listFileName(listFileName)
    , m_delimiter(delimiter)
{
}

// The copy always has at least two rows, row 0 for titles and row 1 as a record, so a caller grid
// with only a title row still opens with one blank record. It is titled from the caller's column
// count, clamped to at least 1: a caller with 3 columns gives "Column 1" to "Column 3" and a
// column setting of 3.
void ListEditorModel::copyIn(const StringGrid& caller)
{
    m_grid = caller;
    if (m_grid.rowCount() < 2)
        m_grid.setRowCount(2);
    title(std::max(caller.columnCount(), 1));
    m_modified = false;   // the first titling is not an edit
}

// The caller's own row 0 is saved before the whole-grid assignment overwrites it, then put back,
// so the "Column n" titles never reach the caller. m_changed is never cleared again, so close()
// still answers true after any earlier save.
void ListEditorModel::copyBack(StringGrid& caller)
{
    const QStringList titles = caller.rowCells(0);   // the caller's row 0 is its own
    caller = m_grid;
    caller.setRowCells(0, titles);
    m_changed = true;
}

bool ListEditorModel::save(StringGrid& caller)
{
    // An unmodified copy leaves the caller untouched and answers false.
    if (!m_modified)
        return false;
    copyBack(caller);
    m_modified = false;
    return true;
}

bool ListEditorModel::close(StringGrid& caller)
{
    // close() answers m_changed, which is true if this write-back or any earlier save() happened.
    if (m_modified)
        copyBack(caller);
    return m_changed;
}

void ListEditorModel::title(int count)
{
    // A count of 0 or less still gives one column, titled "Column 1". The column count is set
    // before row 0 is filled so the title list matches the new width.
    m_columnSetting = std::max(count, 1);
    m_grid.setColumnCount(m_columnSetting);
    QStringList titles;   // row 0 set whole: cell by cell would re-encode the row once per column
    titles.reserve(m_columnSetting);
    for (int column = 0; column < m_columnSetting; ++column)
        titles.append(QStringLiteral("Column ") + QString::number(column + 1));
    m_grid.setRowCells(0, titles);
}

void ListEditorModel::setColumnCount(int count)
{
    title(count);
    m_modified = true;
}

// Each record row is scanned from its last cell down to just past the best column found so far, so
// a row can only raise the answer. The row loop stops early once every column is known to hold
// data. Example: row 1 is ["a","",""] and gives 1; row 2 is ["","","x"] and gives 3, so the answer
// is 3.
int ListEditorModel::columnsHoldingData() const
{
    int columns = 0;
    std::vector<QByteArrayView> cells;
    for (int row = 1; row < m_grid.rowCount() && columns < m_grid.columnCount(); ++row) {
        m_grid.rowUtf8(row, cells);
        for (int column = int(cells.size()); column > columns; --column) {
            if (!cells[std::size_t(column) - 1].isEmpty()) {
                columns = column;
                break;
            }
        }
    }
    return columns;
}

void ListEditorModel::newList()
{
    // Per the header, the result is a title row and a blank row 1; the "Column n" titles are not
    // rewritten here.
    m_grid.bulkChange([&] {
        m_grid.setRowCount(2);
        m_grid.setColumnCount(m_columnSetting);
        m_grid.clear();
    });
    m_modified = true;
}

ListFileOutcome ListEditorModel::open(const QString& fileName, const ReadProgress& progress)
{
    ListFileOutcome outcome;
    // The sweep runs even when fileName names no file, and that case falls through to newList.
    removeStaleTemporariesBeside(fileName);
    if (!QFileInfo(fileName).isFile()) {
        newList();
    } else {
        std::optional<QByteArray> bytes = readWholeFile(fileName, &outcome.error);
        // A read failure returns before the grid is touched, so the copy keeps its rows and
        // Modified keeps its value.
        if (!bytes)
            return {false, outcome.error, false};
        m_grid.bulkChange([&] {
            m_grid.setRowCount(1);
            m_grid.setColumnCount(1);
            m_grid.clear();
            // This wrapper passes each progress call on and remembers whether the caller asked to
            // stop; once set, stopped stays true. The rows read up to that point stay in the grid.
            const ReadProgress watched = [&](int linesRead) {
                const bool goOn = !progress || progress(linesRead);
                outcome.stopped = outcome.stopped || !goOn;
                return goOn;
            };
            appendDelimitedFileBytes(m_grid, *bytes, m_delimiter, watched);
            // The file's bytes are released before titling, once appendDelimitedFileBytes has
            // finished with them.
            bytes.reset();
            if (m_grid.rowCount() < 2)
                m_grid.setRowCount(2);
            title(m_grid.columnCount());   // the widest line's fields, so none is lost
        });
    }
    // This overrides the true that newList set for a missing file. Opening the list file itself is
    // not an edit, while any other file marks the copy modified, so closing writes it back.
    m_modified = fileName != m_listFileName;
    return outcome;
}

ListFileOutcome ListEditorModel::saveAs(const QString& fileName) const
{
    ListFileOutcome outcome;
    // saveAs is const, so it leaves Modified alone; it writes rows 1 and up as the header
    // describes.
    outcome.ok = SaveListFile(m_grid, fileName, m_delimiter, &outcome.error, &outcome.cellsChanged);
    return outcome;
}

int ListEditorModel::addRecord()
{
    // Example: with 5 rows the grid grows to 6 rows, and index 5 is answered for the caller to
    // select.
    m_grid.setRowCount(m_grid.rowCount() + 1);
    m_modified = true;
    return m_grid.rowCount() - 1;
}

void ListEditorModel::deleteRecord(int row)
{
    // With only one record, row 1 is blanked whatever row was passed. Otherwise only a record row
    // in range is removed, and row 0 or -1 is ignored. Both cases mark the copy modified.
    if (m_grid.rowCount() <= 2)
        m_grid.setRowCells(1, QStringList(m_grid.columnCount(), QString()));
    else if (row >= 1 && row < m_grid.rowCount())
        m_grid.removeRows(row);
    m_modified = true;
}

int ListEditorModel::takeExtractedLines(const QStringList& lines, int columnCount)
{
    int cellsChanged = 0;
    // The grid widens to columnCount first, and then to any line that has more items than that.
    if (columnCount > m_grid.columnCount())
        title(columnCount);
    // Only the first line may fill row 1, and only when the list is empty; every later line
    // appends a row through addRecord.
    bool fillFirstRow = isEmptyList(m_grid);
    StringList items;
    for (const QString& line : lines) {
        items.setCommaText(line);
        int row = 1;
        if (!fillFirstRow)
            row = addRecord();
        fillFirstRow = false;
        if (items.count() > m_grid.columnCount())
            title(items.count());
        QStringList cells;
        for (int i = 0; i < items.count(); ++i) {
            cells.append(items[i]);
            // Each item is flattened for the current delimiter, and the count of items that had to
            // change is summed for the answer.
            cellsChanged += flattenListCell(cells.back(), m_delimiter);
        }
        m_grid.setRowCells(row, cells);
    }
    m_modified = true;
    return cellsChanged;
}
