// Qt's own file dialog, as a screen reader meets it: its folder and type drop-downs named after their captions
// and read out with their current item, once the program has set up its names.

#include "platform/widgets/drop_down_accessible.h"
#include "platform/widgets/file_dialog_names.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>

namespace {

QString announced(QWidget* widget, QAccessible::Text what)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(what) : QStringLiteral("<no interface>");
}

TEST(FileDialogNamesTest, FolderAndTypeBoxesAreNamedAndTellTheirItem)
{
    DropDownAccessible::install();
    FileDialogNames::install();
    QFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::tempPath(), QStringLiteral("Lists (*.txt)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* folder = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(folder && type);
    EXPECT_EQ(announced(folder, QAccessible::Name), "Look in:");
    EXPECT_EQ(announced(type, QAccessible::Name), "Files of type:");
    EXPECT_EQ(announced(type, QAccessible::Value), "Lists (*.txt)");
    EXPECT_FALSE(announced(folder, QAccessible::Value).isEmpty());
}

}  // namespace
