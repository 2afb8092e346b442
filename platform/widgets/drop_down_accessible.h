// What screen readers learn of a drop-down box: its name is its own accessible name or its label's text (the
// label whose buddy it is), its value the current item. Qt's own interface for drop-downs on Linux gives the
// current item as the name, so every box was announced as "English(en)" or ";" instead of what it chooses.
// The current item is also the box's text (the text interface, which AT-SPI offers as the box's value), and its
// row of the popup list is selected, opened or not, so readers that look there find it too. Everything else is
// as Qt's: the role, the popup list and the edit as children, the show-menu and press actions.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

class DropDownAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DropDownAccessible(QComboBox* box);

    // Puts this interface in place of Qt's for every drop-down of the application; later calls do nothing.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text interface: the current item, read-only, without a caret or a selection of its own.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* box() const;
    QList<QWidget*> parts() const;   // the popup list, and the edit of an editable box
    QString currentItem() const;
};
