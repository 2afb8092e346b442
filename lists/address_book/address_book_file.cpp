// One address book: see address_book_file.h.

#include "lists/address_book/address_book_file.h"

#include "lists/address_book/book_list_file.h"

// First places the cursor at the first record at once, so callers can test Eof or read Record
// without moving it.
TABookFile::TABookFile(const QString& folder, int bookId)
    : TcsvFile(bookFilePath(folder, bookId), KindBook, bookId), Folder(folder)
{
    First();
}

void TABookFile::Clear()
{
    AbookClear(Record);
}

void TABookFile::Parse()
{
    AbookParseLine(Record, Line);
}

QString bookFilePath(const QString& folder, int bookId)
{
    // The base name comes from the folder's book list; ".abk" is added before recordFilePath
    // resolves it in folder.
    return recordFilePath(folder, BookFileName(folder, bookId) + QStringLiteral(".abk"));
}
