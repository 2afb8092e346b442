// ToolDialog: see tool_dialog.h.

#include "lists/common/tool_dialog.h"

#include "core/base/widget_factory.h"
#include "core/base/window_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>

namespace {

constexpr qint64 kPumpIntervalMilliseconds = 5;

}  // namespace

ToolDialog::ToolDialog(QWidget* parent)
    : QDialog(parent)
{
    // The timer starts at construction, so a pumpEvents call within 5 ms of creating the dialog
    // does nothing.
    m_sincePump.start();
}

void ToolDialog::setBusy(bool busy)
{
    m_busy = busy;
    // findChildren searches recursively, so buttons nested in layouts or group boxes are switched
    // as well.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setEnabled(!busy);
}

void ToolDialog::pumpEvents()
{
    // With a 5 ms interval, a loop that calls this for every row processes events at most about
    // 200 times a second.
    if (m_sincePump.elapsed() < kPumpIntervalMilliseconds)
        return;
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

QPushButton* ToolDialog::makeButton(const char* name, const QString& caption)
{
    return ::makeButton(this, name, caption);
}

void ToolDialog::requestTranslation()
{
    WindowHost::requestTranslation(this);
}

void ToolDialog::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        // Ignoring the event keeps the window open, because processEvents inside a running loop
        // could otherwise deliver a Close.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ToolDialog::reject()
{
    // Escape and Cancel both reach reject, so they too do nothing while the dialog is busy.
    if (!m_busy)
        QDialog::reject();
}

QWidget* toolParent(QWidget* given)
{
    // The active window can itself be null when no window of the application has focus.
    return given ? given : QApplication::activeWindow();
}
