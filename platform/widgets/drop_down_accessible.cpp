// DropDownAccessible: see drop_down_accessible.h.

#include "platform/widgets/drop_down_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// Selects box's current row in its popup list, as showing the popup would.
void selectCurrentRow(const QComboBox* box)
{
    // The popup's selection model can be missing, and a row that is already selected is left alone
    // so that no selection-changed signal fires for nothing.
    QItemSelectionModel* selection = box->view()->selectionModel();
    // The index uses the box's model column and root index, so it names the same cell the popup
    // list shows for the current item; a current index of -1 gives an invalid index.
    const QModelIndex current = box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    if (!selection || selection->isSelected(current))
        return;
    // With no current item (an empty box, or one set to -1), the list keeps no stale row selected.
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}

// The list's selection follows box's current item from now on (once per box).
void followCurrentItem(QComboBox* box)
{
    // The flag lives on the box itself, so a second interface made for the same box finds it set
    // and adds no second connection.
    static const char followed[] = "sorvantaSelectionFollows";
    // This runs on every call, even for a box already followed, so each new interface starts with
    // the list in step.
    selectCurrentRow(box);
    if (box->property(followed).toBool())
        return;
    box->setProperty(followed, true);
    // With box as the context object, the connection goes when box is destroyed, so the captured
    // pointer is never called after that.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { selectCurrentRow(box); });
}

// Qt asks each installed factory for every object that needs an interface; nullptr for anything
// but a combo box leaves the choice to the other factories and to Qt.
QAccessibleInterface* dropDownInterface(const QString&, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new DropDownAccessible(box) : nullptr;
}

}  // namespace

DropDownAccessible::DropDownAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
{
    followCurrentItem(box);
}

void DropDownAccessible::install()
{
    // The static's initializer runs once: the comma expression installs the factory, then yields
    // true to fill the static.
    static const bool installed = (QAccessible::installFactory(dropDownInterface), true);
    Q_UNUSED(installed);
}

QComboBox* DropDownAccessible::box() const
{
    // The cast holds because the constructor only takes a QComboBox.
    return static_cast<QComboBox*>(object());
}

QString DropDownAccessible::currentItem() const
{
    // An editable box's edit can hold typed text that matches no item; that text is what a reader
    // gets as the value.
    return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
}

QList<QWidget*> DropDownAccessible::parts() const
{
    // The list comes first and the edit second: child(0) is always the list, and indexOfChild
    // counts in the same order.
    QList<QWidget*> parts{box()->view()};
    if (box()->isEditable() && box()->lineEdit())
        parts << box()->lineEdit();
    return parts;
}

int DropDownAccessible::childCount() const
{
    return int(parts().size());
}

QAccessibleInterface* DropDownAccessible::child(int index) const
{
    selectCurrentRow(box());   // a model reset or a new model loses the list's selection without a signal
    const QList<QWidget*> widgets = parts();
    return index >= 0 && index < widgets.size() ? QAccessible::queryAccessibleInterface(widgets[index]) : nullptr;
}

int DropDownAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A child whose widget is not one of the parts gets -1 from indexOf, the same answer as a null
    // child.
    return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QString DropDownAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Value)
        return QAccessibleWidget::text(t);   // the name: the accessible name, else the buddy label's text
    return currentItem();
}

QStringList DropDownAccessible::actionNames() const
{
    // Both names lead to the same toggle in doAction.
    return {showMenuAction(), pressAction()};
}

void DropDownAccessible::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // The popup is closed when its list is showing and opened otherwise.
    if (box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}

void* DropDownAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Every other interface type, such as actions, is answered by the base class.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void DropDownAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString DropDownAccessible::text(int startOffset, int endOffset) const
{
    const QString item = currentItem();
    // A negative or too-large end means the text's end. For item "English": text(2, -1) takes end
    // 7 and gives "glish"; text(9, 3) bounds the start to 3 and gives "".
    if (endOffset < 0 || endOffset > item.size())
        endOffset = int(item.size());
    startOffset = qBound(0, startOffset, endOffset);
    return item.mid(startOffset, endOffset - startOffset);
}

int DropDownAccessible::characterCount() const
{
    return int(currentItem().size());
}

QString DropDownAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // No attributes, reported as one run that covers the whole text.
    return {};
}
