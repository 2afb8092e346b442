// The book list: see book_list_file.h.

#include "lists/address_book/book_list_file.h"

#include "core/base/text_helpers.h"
#include "lists/address_book/record_values.h"

namespace {

const QString kDefaultBook = QStringLiteral("Default");

// A name that stays a file inside the folder.
bool safeBaseName(const QString& name)
{
    // Rejects names that could point outside the folder, and the empty name, which names no file.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.unicode() < ' ')
            return false;
    return true;
}

}  // namespace

// The list is always opened with owner 0. First loads record 1 when the list has any lines; an
// empty list leaves the cursor Idle.
TListABFile::TListABFile(const QString& folder) : TcsvFile(bookListPath(folder), KindBookList, 0)
{
    First();
}

void TListABFile::Clear()
{
    Id = 0;
    Strings.fill(QString());
}

// Field 0 is the id; fields 1-6 fill Strings[0..5]. Any further fields are ignored, and missing
// ones stay empty after Clear.
void TListABFile::Parse()
{
    Clear();
    const QStringList fields = splitTextItems(QLatin1Char('^'), Line);
    if (!fields.isEmpty())
        Id = readRecordInteger(fields.at(0));
    for (int i = 1; i < std::min<int>(int(fields.size()), 7); ++i)
        Strings[i - 1] = EscapeCaret(fields.at(i), false);
}

QString bookListPath(const QString& folder)
{
    return recordFilePath(folder, QStringLiteral("ListAB.lab"));
}

// Example: bookId 0 gives "Default" without opening the list. An id that is found but whose name
// is ".." or "a/b" also gives "Default".
QString BookFileName(const QString& folder, int bookId)
{
    if (bookId <= 0)
        return kDefaultBook;
    // This cursor shares the list's store with any other open cursor on the same file and gives
    // its reference back when it goes out of scope.
    TListABFile list(folder);
    if (!list.Locate(bookId))
        return kDefaultBook;
    const QString name = list.BaseName();
    return safeBaseName(name) ? name : kDefaultBook;
}
