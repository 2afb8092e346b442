// Opening a table read-only: see read_only_table.h.

#include "dbase/read_only_table.h"

#include "dbase/dbf.h"
#include "dbase/dbf_error.h"

// Only EDbfError is caught; any other exception from Open reaches the caller, and the table stays
// named and read-only either way.
QString openTableReadOnly(TDbf& table, const QString& fileName)
{
    table.setTableName(fileName);
    table.setReadOnly(true);
    try {
        table.Open();
    } catch (const EDbfError& failure) {
        return failure.message();
    }
    return QString();
}
