// What a screen reader user meets as broken, found on a shown window: a visible edit, drop-down, spin box or
// list that has no name of its own (neither an accessible name nor a label whose buddy it is: a group box's
// title names the group, not each field in it), two fields of one window under the same name, a drop-down
// announced by its current item in place of its name, a drop-down whose current item a reader cannot learn (as
// its text, and as the selected row of its list), a check box or button without a name (or one of dots only),
// and frames listed to screen readers that never appear on the screen.
#pragma once

#include "tests/app/layout_faults.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace sorvanta::test {

// The fields a screen reader must name; the edit inside a drop-down or spin box is its owner's part.
inline bool isNamedField(const QWidget* widget)
{
    const QWidget* owner = widget->parentWidget();
    if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner))
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QListView*>(widget);
}

// The name a screen reader gives field: its accessible name, else the text of a label that Qt relates to it as
// its label (a label of the same parent whose buddy it is), without the mnemonic's "&".
inline QString ownName(QWidget* field)
{
    if (!field->accessibleName().trimmed().isEmpty())
        return field->accessibleName().trimmed();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    if (!accessible)
        return {};
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        if (qobject_cast<const QLabel*>(other->object()))
            return other->text(QAccessible::Name).trimmed();
    }
    return {};
}

// What a screen reader announces as widget's name.
inline QString announcedName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// Whether a reader learns box's current item: the text of box, and for a fixed box also the one selected row
// of its list. Empty when it does, else what it learns.
inline QString unreadableCurrentItem(QComboBox* box)
{
    const QString current = box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface* text = accessible ? accessible->textInterface() : nullptr;
    const QString told = text ? text->text(0, text->characterCount()) : QStringLiteral("no text");
    if (told != current)
        return QStringLiteral("its text is \"%1\"").arg(told);
    if (box->isEditable() || box->currentIndex() < 0)
        return {};
    QAccessibleInterface* list = accessible->child(0);
    QAccessibleInterface* row = list ? list->child(box->currentIndex()) : nullptr;
    if (!row || !row->state().selected)
        return QStringLiteral("its row in the list is not selected");
    return {};
}

// Whether a reader would hear name as no name: empty, or dots alone ("..." buttons).
inline bool isNoName(const QString& name)
{
    return name.trimmed().remove(QLatin1Char('.')).remove(QChar(0x2026)).isEmpty();
}

// A visible drop-down announced by its current item (as if that were its name) or whose current item cannot be
// read, and a visible check box or button that is announced without a name.
inline QStringList announcedNameFaults(const QWidget* window)
{
    QStringList faults;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        const QString current = box->currentText().trimmed();
        if (box->isVisible() && !current.isEmpty() && announcedName(box) == current)
            faults << QStringLiteral("announced by its current item \"%1\": ").arg(current) + widgetPath(box);
        const QString unread = box->isVisible() && !current.isEmpty() ? unreadableCurrentItem(box) : QString();
        if (!unread.isEmpty())
            faults << QStringLiteral("current item \"%1\" cannot be read, %2: ").arg(current, unread)
                          + widgetPath(box);
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // A table's select-all corner is part of the table, out of the tab order, as in every Qt table.
        if (button->inherits("QTableCornerButton"))
            continue;
        if (button->isVisible() && isNoName(announcedName(button)))
            faults << QStringLiteral("%1 without a name: ").arg(qobject_cast<QCheckBox*>(button) ? "check box" : "button")
                          + widgetPath(button);
    }
    return faults;
}

// Every visible field of window without a name, or with a name another field of the window has, and the
// fields announced under the wrong name or none.
inline QStringList accessibleNameFaults(const QWidget* window)
{
    QStringList faults = announcedNameFaults(window);
    QHash<QString, QString> fieldOfName;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !isNamedField(widget))
            continue;
        const QString name = ownName(widget);
        if (name.isEmpty()) {
            faults << QStringLiteral("no accessible name: ") + widgetPath(widget);
            continue;
        }
        if (fieldOfName.contains(name))
            faults << QStringLiteral("accessible name \"%1\" also names %2: ").arg(name, fieldOfName[name])
                          + widgetPath(widget);
        else
            fieldOfName.insert(name, widgetPath(widget));
    }
    return faults;
}

// The frames the application lists to screen readers that were never put on the screen (no window of the
// platform behind them), by their accessible names.
inline QStringList framesNeverShown()
{
    QStringList frames;
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; application && i < application->childCount(); ++i) {
        QAccessibleInterface* frame = application->child(i);
        const QObject* object = frame ? frame->object() : nullptr;
        const auto* window = qobject_cast<const QWindow*>(object);
        const auto* widget = qobject_cast<const QWidget*>(object);
        const bool created = window ? window->handle() != nullptr
                                    : widget && widget->testAttribute(Qt::WA_WState_Created);
        if (!created)
            frames << QStringLiteral("\"%1\" (%2)").arg(frame ? frame->text(QAccessible::Name) : QString(),
                                                    object ? object->metaObject()->className() : "no object");
    }
    return frames;
}

}  // namespace sorvanta::test
