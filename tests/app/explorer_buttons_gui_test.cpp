// The flat explorer buttons of the eleven windows that close with one: each stands under its component name
// (so language files reach it), with the look its window gives it, and a click closes the window.

#include "controls/explorer_button.h"
#include "core/dialogs/about_form.h"
#include "core/editor/project_editor.h"
#include "core/frame/main_form.h"
#include "core/logs/log_viewer.h"
#include "core/sending/sending_window.h"
#include "core/verify/verify_form.h"
#include "lists/db_maker/db_maker_window.h"
#include "lists/tools/filter_window.h"
#include "lists/tools/list_editor_window.h"
#include "lists/address_book/address_book_import_window.h"
#include "lists/tools/replace_window.h"
#include "platform/string_grid.h"
#include "tests/core/modal_dialogs.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/web_engine_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <functional>

namespace {

using sorvanta::test::MessageBoxRecorder;
using sorvanta::test::testHome;
using sorvanta::test::writeTestFile;

// The namespace-scope initializer runs before any test. The comma expression calls
// prepareWebEngineForTests and yields true, so the project editor's window finds the engine
// prepared.
const bool engineReady = (sorvanta::test::prepareWebEngineForTests(), true);   // the project editor's HTML page

// window names the test instance. name is the button's objectName. caption, options and shading
// are what the button must report.
struct ButtonCase {
    const char* window;
    std::function<QWidget*()> open;   // the window; the test deletes it unless closing did
    const char* name;
    QString caption;
    TExplorerButtonOptions options;
    TExplorerButtonShadingType shading;
};

// Google Test prints the parameter with this in failure messages, showing the button's object name
// rather than the struct's bytes.
void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 1 by 2 grid, made once and handed by reference or pointer to several windows, so it outlives
// them. Each call sets cell (0, 1) again, so a window that changed it hands the address back to
// the next case.
StringGrid& addressList()
{
    static StringGrid list(1, 2);
    list.setCell(0, 1, "a@example.test");
    return list;
}

class ExplorerButtonPlacement : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ExplorerButtonPlacement, StandsUnderItsNameAndClosesTheWindow)
{
    const ButtonCase& c = GetParam();
    MessageBoxRecorder boxes(IDYES);
    QPointer<QWidget> window(c.open());
    // The window is shown and events are processed before the button is looked up and clicked, so
    // it is laid out like a real window.
    window->show();
    QCoreApplication::processEvents();
    // The button is found by object name, the component name language files use. A missing button
    // stops the case.
    auto* button = window->findChild<TExplorerButton*>(QLatin1String(c.name));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Caption(), c.caption);
    EXPECT_EQ(button->Options(), c.options);
    EXPECT_EQ(button->ShadingType(), c.shading);
    button->click();
    QCoreApplication::processEvents();
    // processEvents does not carry out deleteLater deletions here. Sending the DeferredDelete
    // events deletes a window that removes itself on close, and this clears the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome counts as closed: the window was deleted, or it is only hidden.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // When closing deleted the window, data() is null and delete does nothing, so the window is
    // never freed twice.
    delete window.data();
}

// The last lambda names each instance after its window field, for example ".../main_window", so a
// failing case shows which window it was.
INSTANTIATE_TEST_SUITE_P(
    Windows, ExplorerButtonPlacement,
    ::testing::Values(
        ButtonCase{"main_window", [] { return new TMainForm; }, "ExplorerButton1", "Exit",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"about_box", [] { return new TAboutForm; }, "OKButton", "OK", boShowBevel, stDark},
        ButtonCase{"log_viewer",
                   [] { return new T_logs(writeTestFile("send.log", ""), "Ok", "No"); }, "ExplorerButton1",
                   "Close", boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"verification", [] { return new TVerifyForm(addressList(), 0); }, "ExplorerButton1", "Close",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"sending_window", [] { return new T_PostSrv(&addressList(), {"email"}); }, "ExplorerButton1",
                   "Close", boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"project_editor", [] { return new TNewMod2MessageForm; }, "ExplorerButton1", "Close",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"address_book_import", [] { return new T_Quarvel; }, "bbClose", "Close",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"list_editor", [] { return new T_EditAB(addressList(), testHome() + "list.txt", ";"); },
                   "ExplorerButton1", "Close", boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"find_replace", [] { return new T_Replace(addressList()); }, "ExplorerButton5", "Close",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"keyword_filter", [] { return new TFilterForm1(addressList()); }, "ExplorerButton1", "Close",
                   boMonoDisplay | boShowBevel, stMedium},
        ButtonCase{"db_maker", [] { return new TfFas; }, "ExplorerButton1", "Close", boMonoDisplay | boShowBevel,
                   stMedium}),
    [](const auto& info) { return std::string(info.param.window); });

}  // namespace
