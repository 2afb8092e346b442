// The shared line stores: see line_store.h.

#include "lists/address_book/line_store.h"

#include "lists/address_book/record_values.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Owns every open store. Cursors keep only raw pointers, which stay valid until Release erases the
// store's entry.
std::vector<std::unique_ptr<TLowFile>>& openStores()
{
    static std::vector<std::unique_ptr<TLowFile>> stores;
    return stores;
}

// The store key: a cleaned absolute path, so "books/./a.abk" and "books/a.abk" share one store.
// Paths that differ only in letter case do not.
QString fullFileName(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// The file's lines (CR, LF or CR LF), decoded by the program's text rule: line by line, so one stray byte
// spoils one line, not the whole file.
QStringList decodeLines(const QByteArray& bytes)
{
    return splitLines(decodeText(bytes));
}

// The folders are made first so that writing the empty file can succeed. On failure, error says
// which step failed.
bool createEmptyFile(const QString& fileName, QString& error)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("cannot create the folder ") + info.absolutePath();
        return false;
    }
    return writeFileAtomically(fileName, {}, &error);
}

}  // namespace

// Lines are appended to what the store already holds, and MaxId only grows; callers start from an
// empty store.
void loadRecordLines(TLowFile& store, const QByteArray& bytes)
{
    const QStringList lines = decodeLines(bytes);
    store.Lines.reserve(lines.size());
    store.Ids.reserve(lines.size());
    for (const QString& line : lines) {
        int id = 0;
        // ParseLineId needs a positive integer before the first caret, so "0^x", "abc^x" and a
        // line without "^" are all dropped.
        if (!ParseLineId(line, id))
            continue;   // no valid id: dropped
        store.Lines.append(line);
        store.Ids.append(id);
        store.MaxId = std::max(store.MaxId, id);
    }
}

bool TLowFile::GetLine(int index, QString& line) const
{
    if (index < 0 || index >= Count())
        return false;
    line = Lines.at(index);
    return true;
}

// A linear scan from start, which is clamped to 0. With duplicate ids, the first one at or after
// start wins.
int TLowFile::IndexOfId(int start, int id) const
{
    for (int index = std::max(start, 0); index < Count(); ++index)
        if (Ids.at(index) == id)
            return index;
    return -1;
}

// FileName is set before anything is read, so a store whose load failed still matches its key in
// acquireLowFile.
std::unique_ptr<TLowFile> LowFileCreate(const QString& fileName, RecordKind kind)
{
    auto store = std::make_unique<TLowFile>();
    store->Kind = kind;
    store->FileName = fullFileName(fileName);
    removeStaleTemporariesBeside(fileName);
    if (QFileInfo::exists(fileName)) {
        const std::optional<QByteArray> bytes = readWholeFile(fileName, &store->loadError);
        // A read failure leaves loadError set, Loaded false and no lines; the store is still
        // returned, never null.
        if (!bytes)
            return store;
        loadRecordLines(*store, *bytes);
    } else if (!createEmptyFile(fileName, store->loadError)) {
        return store;
    }
    store->Loaded = true;
    return store;
}

const std::vector<std::unique_ptr<TLowFile>>& OpenLowFiles()
{
    return openStores();
}

// A store is reused only when kind, owner and cleaned full name all match. A store that failed to
// load is reused as it is until its last release.
TLowFile* acquireLowFile(const QString& fileName, RecordKind kind, int ownerId)
{
    const QString wanted = fullFileName(fileName);
    std::vector<std::unique_ptr<TLowFile>>& stores = openStores();
    auto found = std::find_if(stores.begin(), stores.end(), [&](const std::unique_ptr<TLowFile>& store) {
        return store->Kind == kind && store->OwnerId == ownerId && store->FileName == wanted;
    });
    TLowFile* store = nullptr;
    if (found != stores.end()) {
        store = found->get();
    } else {
        // The new store starts with RefCount 0; the increment below makes it 1 for this caller.
        stores.push_back(LowFileCreate(wanted, kind));
        store = stores.back().get();
        store->OwnerId = ownerId;
    }
    ++store->RefCount;
    return store;
}

// A null store is ignored. When the count reaches 0, erasing the unique_ptr frees the store, and
// every pointer to it is dangling.
void Release(TLowFile* store)
{
    if (!store || --store->RefCount > 0)
        return;
    std::vector<std::unique_ptr<TLowFile>>& stores = openStores();
    std::erase_if(stores, [store](const std::unique_ptr<TLowFile>& open) { return open.get() == store; });
}

// An exact match is preferred. Otherwise the first entry of the folder listing that matches
// without regard to case is used. When nothing matches, the exact path is returned, so a later
// LowFileCreate creates the file under that spelling.
QString recordFilePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return exact;
}
