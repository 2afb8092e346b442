// FolderEntryItem: see folder_entry_item.h.

#include "lists/common/folder_entry_item.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

FolderEntryItem::FolderEntryItem(QTreeWidget* view, const FolderEntry& entry)
    : QTreeWidgetItem(view), m_entry(entry)
{
    // Folders show only a name and an icon, and their size, date and time cells stay empty.
    setText(0, entry.name);
    setIcon(0, QApplication::style()->standardIcon(entry.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    if (!entry.folder) {
        setText(1, QString::number(entry.size));
        setText(2, entry.modified.toString(QStringLiteral("dd/MM/yyyy")));
        setText(3, entry.modified.toString(QStringLiteral("hh:mm")));
    }
}

bool FolderEntryItem::operator<(const QTreeWidgetItem& other) const
{
    // An item that is not a FolderEntryItem, or an item not yet in a view, falls back to the base
    // comparison of texts.
    const auto* entryItem = dynamic_cast<const FolderEntryItem*>(&other);
    const QTreeWidget* view = treeWidget();
    if (!entryItem || !view)
        return QTreeWidgetItem::operator<(other);
    const FolderEntry& that = entryItem->m_entry;
    if (m_entry.folder != that.folder) {
        // Descending order puts the greater first, so a folder must then count as the greater.
        const bool descending = view->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        // Ascending order: a folder answers true and so comes first. Descending order: a folder
        // answers false, which makes it the greater item, so a sort that puts greater items first
        // still shows it ahead of the files.
        return m_entry.folder != descending;
    }
    // The sort column is clamped to 0..3, so -1 (no sort column) maps to Name and a higher index
    // maps to Time.
    return folderEntryLess(m_entry, that, FolderEntryColumn(std::clamp(view->sortColumn(), 0, 3)));
}
