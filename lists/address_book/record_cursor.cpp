// The record cursor: see record_cursor.h.

#include "lists/address_book/record_cursor.h"

// The store is acquired here, so every cursor owns one reference from construction. It is given
// back in the destructor; copying is deleted so a reference is never released twice.
TcsvFile::TcsvFile(const QString& fileName, RecordKind kind, int ownerId)
    : Kind(kind), OwnerId(ownerId), Store(acquireLowFile(fileName, kind, ownerId))
{
}

TcsvFile::~TcsvFile()
{
    Release(Store);
}

void TcsvFile::First()
{
    RecNo = 1;
    Load();
}

// At Eof it returns true and leaves RecNo where it is; otherwise it moves one line, loads it, and
// reports whether that move ran past the last line.
bool TcsvFile::Next()
{
    if (Eof())
        return true;
    ++RecNo;
    Load();
    return Eof();
}

bool TcsvFile::Eof() const
{
    // An empty store is Eof even at RecNo 1.
    return Count() == 0 || RecNo > Count();
}

int TcsvFile::Count() const
{
    return Store->Count();
}

int TcsvFile::MaxId() const
{
    return Store->MaxId;
}

// RecNo counts from 1, so store index i becomes RecNo i + 1.
bool TcsvFile::Locate(int id)
{
    const int index = Store->IndexOfId(0, id);
    if (index < 0)
        return false;
    RecNo = index + 1;
    Load();
    return State == CursorState::Loaded;
}

// State goes back to Idle first, so a RecNo out of range leaves the cursor Idle with Line and the
// record unchanged. Parse runs only for a line that exists.
void TcsvFile::Load()
{
    State = CursorState::Idle;
    if (Store->GetLine(RecNo - 1, Line)) {
        Parse();
        State = CursorState::Loaded;
    }
}
