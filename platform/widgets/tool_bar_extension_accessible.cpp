// ToolBarExtensionAccessible: see tool_bar_extension_accessible.h.

#include "platform/widgets/tool_bar_extension_accessible.h"

#include <QCoreApplication>
#include <QToolButton>

namespace {

// Every other object gets nullptr, which leaves its interface to the other factories and to Qt.
QAccessibleInterface* extensionInterface(const QString&, QObject* object)
{
    auto* button = qobject_cast<QToolButton*>(object);
    // Qt's tool bar layout names the button it makes so.
    if (!button || button->objectName() != QLatin1String("qt_toolbar_ext_button"))
        return nullptr;
    return new ToolBarExtensionAccessible(button);
}

}  // namespace

// Gives the extension button the plain button role.
ToolBarExtensionAccessible::ToolBarExtensionAccessible(QToolButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

void ToolBarExtensionAccessible::install()
{
    // The static's comma expression installs the factory once; later calls do nothing.
    static const bool installed = (QAccessible::installFactory(extensionInterface), true);
    Q_UNUSED(installed);
}

QToolButton* ToolBarExtensionAccessible::button() const
{
    // The cast holds because the constructor only takes a QToolButton.
    return static_cast<QToolButton*>(object());
}

QString ToolBarExtensionAccessible::text(QAccessible::Text t) const
{
    // Every text but the name, and a name that is already set, comes from the base class
    // unchanged.
    const QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty())
        return own;
    // The fallback goes through the translator under this class's context.
    return QCoreApplication::translate("ToolBarExtensionAccessible", "More tools");
}

QAccessible::State ToolBarExtensionAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The button is always reported as expandable, and its expanded state follows whether it is
    // checked.
    state.expandable = true;
    state.expanded = button()->isChecked();
    return state;
}

QStringList ToolBarExtensionAccessible::actionNames() const
{
    // Press comes first, followed by the base class's own actions.
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ToolBarExtensionAccessible::doAction(const QString& actionName)
{
    // Press clicks the button, so its signals fire as they would for a mouse click; every other
    // action goes to the base class.
    if (actionName == pressAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
