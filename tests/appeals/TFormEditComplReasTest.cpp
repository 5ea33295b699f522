/*
 * Drives the reasons dialog through real clicks and keys and checks what it hands back. Each test
 * opens the dialog modally through run, which queues the test's work to start once the modal loop
 * is running, and then reads the static Letters and Company results after the dialog has been
 * destroyed. The tests rely on the ticks and the results outliving a single dialog: a second run
 * sees the first run's ticks, and a cancelled run leaves the last accepted result in place.
 */
#include "appeals/ui/TFormEditComplReas.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ReasonsDialogTest : public ::testing::Test
{
protected:
    // Runs the dialog modally; `work` acts on it while it is open.
    int run(const std::function<void(TFormEditComplReas&)>& work)
    {
        TFormEditComplReas dialog;
        // A zero timeout fires only after exec has entered its event loop, so the work acts on a
        // dialog that is already open and modal.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            // Focus is set on a reason box so that QApplication::focusWidget, which pressF9 and
            // the Escape press use, is never null.
            dialog.Box(QStringLiteral("cr_1"))->setFocus();
            work(dialog);
            // F9 or Escape in the work has already closed the dialog; otherwise it is rejected
            // here so that exec returns and the test cannot hang.
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.exec();
    }

    void click(TFormEditComplReas& dialog, const QString& column)
    {
        QCheckBox* box = dialog.Box(column);
        ASSERT_NE(box, nullptr) << column.toStdString();
        // The click lands 5 pixels from the left edge at half the height, where a left-to-right
        // check box draws its indicator, rather than at the centre of a caption that may be long.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    void pressF9() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9); }

    TestProgramFolder folder;
};

TEST_F(ReasonsDialogTest, NothingTickedGivesNoLetters)
{
    EXPECT_EQ(run([&](TFormEditComplReas&) { pressF9(); }), QDialog::Accepted);
    // Letters is static, so it can be read after the dialog has gone; with no box ticked,
    // accepting gives an empty string rather than a null result.
    EXPECT_EQ(TFormEditComplReas::Letters(), QString());
}

TEST_F(ReasonsDialogTest, TickedReasonsGiveTheirLettersInOrder)
{
    // The boxes are clicked in the reverse of their column order, cr_17, cr_3, cr_1, yet the
    // letters come out as "13X", so the result follows column order, not click order.
    EXPECT_EQ(run([&](TFormEditComplReas& d) {
                  click(d, QStringLiteral("cr_17"));
                  click(d, QStringLiteral("cr_3"));
                  click(d, QStringLiteral("cr_1"));
                  pressF9();
              }),
              QDialog::Accepted);
    EXPECT_EQ(TFormEditComplReas::Letters(), QStringLiteral("13X"));
}

TEST_F(ReasonsDialogTest, CheckAllLeavesThePartsOut)
{
    run([&](TFormEditComplReas& d) {
        click(d, QStringLiteral("cr_8_4"));
        QTest::mouseClick(d.ButtonCheckAll, Qt::LeftButton);
        pressF9();
    });
    // cr_8_4 was ticked by hand before Check all, yet the test expects the result it names: the
    // part columns are left out.
    EXPECT_EQ(TFormEditComplReas::Letters(), QStringLiteral("12B345678CD9FGHJLMNOPQRX"));
}

TEST_F(ReasonsDialogTest, UncheckAllClearsTheCompanyToo)
{
    run([&](TFormEditComplReas& d) {
        // An item is added and chosen so that the company combo has a non-empty current text for
        // Uncheck all to clear.
        d.ComboBoxSmo->addItem(QStringLiteral("СК Надежда"));
        d.ComboBoxSmo->setCurrentIndex(d.ComboBoxSmo->count() - 1);
        QTest::mouseClick(d.ButtonCheckAll, Qt::LeftButton);
        QTest::mouseClick(d.ButtonUncheckAll, Qt::LeftButton);
        EXPECT_EQ(d.ComboBoxSmo->currentText(), QString());
        pressF9();
    });
    EXPECT_EQ(TFormEditComplReas::Letters(), QString());
    EXPECT_EQ(TFormEditComplReas::Company(), QString());
}

TEST_F(ReasonsDialogTest, ReopensWithItsTicksAndEscapeCancels)
{
    run([&](TFormEditComplReas& d) {
        click(d, QStringLiteral("cr_5"));
        click(d, QStringLiteral("cr_10_3"));
        pressF9();
    });
    // The second run opens a new dialog object, so the ticks of cr_5 and cr_10_3 it finds come
    // from the first run's accepted result.
    EXPECT_EQ(run([&](TFormEditComplReas& d) {
                  EXPECT_TRUE(d.Box(QStringLiteral("cr_5"))->isChecked());
                  EXPECT_TRUE(d.Box(QStringLiteral("cr_10_3"))->isChecked());
                  EXPECT_FALSE(d.Box(QStringLiteral("cr_1"))->isChecked());
                  click(d, QStringLiteral("cr_1"));
                  // Escape makes exec return Rejected, and the click on cr_1 just before it is
                  // discarded.
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
              }),
              QDialog::Rejected);
    EXPECT_EQ(TFormEditComplReas::Letters(), QStringLiteral("5I"))
        << "a cancelled dialog keeps the last result";
}

} // namespace

namespace {

TEST_F(ReasonsDialogTest, EveryCaptionIsShownWhole)
{
    run([&](TFormEditComplReas& dialog) {
        // processEvents lets the layout settle at this size before any widths are compared.
        dialog.resize(900, 520); // as a size remembered from an earlier use
        QCoreApplication::processEvents();
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // Hidden and empty labels are skipped, because their geometry says nothing about a
            // caption being cut.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        }
    });
}

} // namespace
