// What a screen reader learns of a drop-down: its label's text as the name, and the current item as its value,
// its text, and the selected row of its list, before the list was ever opened and after the item changed.

#include "platform/widgets/drop_down_accessible.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>

namespace {

struct DropDownCase {
    const char* name;
    bool editable;
    std::function<void(QComboBox*)> change;   // what the user did after the window showed
    const char* expected;                     // the current item then
};

void PrintTo(const DropDownCase& dropDown, std::ostream* out)
{
    *out << dropDown.name;
}

// The item the list child of box marks as selected, or "" when it marks none or several.
QString selectedItemOfList(QAccessibleInterface* box)
{
    QAccessibleInterface* list = box->child(0);
    if (!list || !list->tableInterface())
        return QStringLiteral("<no list>");
    QString selected;
    int count = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        if (item && item->state().selected) {
            selected = item->text(QAccessible::Name);
            ++count;
        }
    }
    return count == 1 ? selected : QString();
}

class DropDownAccessibleTest : public ::testing::TestWithParam<DropDownCase> {};

TEST_P(DropDownAccessibleTest, TheCurrentItemCanBeRead)
{
    DropDownAccessible::install();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QComboBox;
    box->setEditable(GetParam().editable);
    box->addItems({";", ",", "Tab"});
    box->setCurrentIndex(0);
    auto* label = new QLabel(QStringLiteral("Field &delimiter"));
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    window.show();
    GetParam().change(box);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Field delimiter");
    EXPECT_EQ(accessible->text(QAccessible::Value), GetParam().expected);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(0, text->characterCount()), GetParam().expected);
    if (!GetParam().editable)
        EXPECT_EQ(selectedItemOfList(accessible), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DropDownAccessibleTest,
    ::testing::Values(
        DropDownCase{"never_opened", false, [](QComboBox*) {}, ";"},
        DropDownCase{"item_chosen", false, [](QComboBox* box) { box->setCurrentIndex(2); }, "Tab"},
        DropDownCase{"items_replaced", false, [](QComboBox* box) {
                         QAccessible::queryAccessibleInterface(box);
                         box->clear();
                         box->addItems({"text", "html"});
                     }, "text"},
        DropDownCase{"opened_and_closed", false, [](QComboBox* box) {
                         box->showPopup();
                         box->hidePopup();
                         box->setCurrentIndex(1);
                     }, ","},
        DropDownCase{"editable_typed", true, [](QComboBox* box) { box->lineEdit()->setText("|"); }, "|"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
