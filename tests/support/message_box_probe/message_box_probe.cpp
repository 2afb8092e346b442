// Put with LD_PRELOAD into the program that a test starts as users start it: every message box the program
// shows is written to the file $SORVANTA_TEST_BOXES, one line each ("caption<TAB>text", line breaks of the text
// as blanks), and then closed as Escape closes it, so the program goes on. With $SORVANTA_TEST_QUIT set, the
// user quits at once: the main window is closed as soon as it is shown, and a box that asks (one with a Yes
// button, the quit question) is answered Yes.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

namespace {

class BoxRecorder : public QObject {
public:
    BoxRecorder(QString file, bool quit) : m_file(std::move(file)), m_quit(quit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            recordAndClose(box);
        else if (auto* window = qobject_cast<QMainWindow*>(watched); window && m_quit)
            QTimer::singleShot(0, window, &QWidget::close);
        return false;
    }

private:
    void recordAndClose(QMessageBox* box)
    {
        if (box->property("recorded").toBool())
            return;
        box->setProperty("recorded", true);
        QString text = box->text();
        text.replace(u'\n', u' ');
        QFile out(m_file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write((box->windowTitle() + u'\t' + text + u'\n').toUtf8());
        if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes && m_quit)
            QTimer::singleShot(0, yes, &QAbstractButton::click);
        else
            QTimer::singleShot(0, box, &QDialog::reject);
    }

    QString m_file;
    bool m_quit;
};

void recordMessageBoxes()
{
    const QString file = qEnvironmentVariable("SORVANTA_TEST_BOXES");
    if (!file.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new BoxRecorder(file, qEnvironmentVariableIsSet("SORVANTA_TEST_QUIT")));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(recordMessageBoxes)
