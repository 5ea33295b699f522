/*
 * Tests SetControlEditable. Line and plain-text editors become read-only instead of disabled, with
 * the palette's Base colour switched between the two colours given. Combo boxes, check boxes and
 * buttons are disabled instead.
 */
#include "framework/ui/SetControlEditable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The colour used while a control can be edited, and the light grey used while it cannot.
const QColor Editable = Qt::white;
const QColor ReadOnly(0xF0, 0xF0, 0xF0);

TEST(SetControlEditable, EditsBecomeReadOnlyAndKeepTheirText)
{
    QLineEdit edit(QStringLiteral("Иванов"));
    SetControlEditable(&edit, false, Editable, ReadOnly);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.isEnabled()) << "a read-only edit can still be selected and copied from";
    EXPECT_EQ(edit.palette().color(QPalette::Base), ReadOnly);
    // Typing into the read-only edit must leave its text unchanged.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("Иванов"));

    SetControlEditable(&edit, true, Editable, ReadOnly);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), Editable);

    QPlainTextEdit memo;
    SetControlEditable(&memo, false, Editable, ReadOnly);
    EXPECT_TRUE(memo.isReadOnly());
}

TEST(SetControlEditable, ListsChecksAndButtonsAreDisabled)
{
    QComboBox combo;
    QCheckBox check;
    QPushButton button;
    for (QWidget* control :
         {static_cast<QWidget*>(&combo), static_cast<QWidget*>(&check), static_cast<QWidget*>(&button)}) {
        SetControlEditable(control, false, Editable, ReadOnly);
        EXPECT_FALSE(control->isEnabled());
        SetControlEditable(control, true, Editable, ReadOnly);
        EXPECT_TRUE(control->isEnabled());
    }
    // A disabled combo box also takes the read-only Base colour.
    SetControlEditable(&combo, false, Editable, ReadOnly);
    EXPECT_EQ(combo.palette().color(QPalette::Base), ReadOnly);
}

} // namespace
