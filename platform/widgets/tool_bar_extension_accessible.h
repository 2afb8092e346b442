// What screen readers learn of the ">>" button a tool bar shows when the window is too narrow for all its
// buttons: a button named "More tools" (or its own accessible name) that shows the rest, expanded while it does.
// Qt's own interface announced it as a check box without a name, since the button toggles and has only an arrow.
#pragma once

#include <QAccessibleWidget>

class QToolButton;

class ToolBarExtensionAccessible : public QAccessibleWidget {
public:
    explicit ToolBarExtensionAccessible(QToolButton* button);

    // Puts this interface in place of Qt's for every tool bar's extension button; later calls do nothing.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QToolButton* button() const;
};
