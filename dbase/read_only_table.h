// Opening a dBase table read-only, as the list import and its wizard do: a table that cannot be opened
// (EDbfError) gives the error's text instead of an exception.
#pragma once

#include <QString>

class TDbf;

// Names table after fileName, makes it read-only and opens it; empty when it opened, else why it did not.
QString openTableReadOnly(TDbf& table, const QString& fileName);
