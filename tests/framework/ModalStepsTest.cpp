// The window driver of the window tests: a dialog kept for reuse and shown modally again is a new
// window for the steps, however soon after its first showing it comes back.

#include "support/WindowDriving.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ModalSteps, ADialogShownAgainRightAfterItsStepClosedItIsTheNextStepsWindow)
{
    ModalSteps user;
    QDialog dialog;
    int closed = 0;
    for (int i = 0; i < 2; ++i)
        user.then<QDialog>([&closed](QDialog& window) {
            ++closed;
            QTest::keyClick(&window, Qt::Key_Escape);
        });
    // Should the driver pass the second showing by, the test fails instead of waiting for ever.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &dialog, &QDialog::reject);
    giveUp.start(5000);

    dialog.exec();
    dialog.exec(); // no event is processed in between: the driver never sees the dialog hidden
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(user.done());
}

} // namespace
