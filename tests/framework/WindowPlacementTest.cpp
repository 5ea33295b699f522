// Every window opens, and is restored, wholly within the screen (a window of the main window: within
// its area) at a size that shows its controls, whatever placement was stored for it.

#include "framework/ui/WindowPlacement.h"
#include "framework/ui/TFormEdit.h"
#include "support/TestEnv.h"
#include "support/WindowDriving.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A card whose fields stand in a scroll area, as the cards with pages have them.
class ScrolledCard : public TFormEdit
{
public:
    explicit ScrolledCard(QWidget* parent = nullptr) : TFormEdit(parent)
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        for (int i = 0; i < 10; ++i) {
            auto* edit = new QLineEdit(page);
            edit->setMinimumWidth(360);
            form->addRow(QStringLiteral("Поле номер %1").arg(i + 1), edit);
            fields << edit;
        }
        Scroll = new QScrollArea(PanelMain);
        Scroll->setWidgetResizable(true);
        Scroll->setWidget(page);
        auto* layout = new QVBoxLayout(PanelMain);
        layout->addWidget(Scroll);
    }

    // Every field lies wholly in the visible part of the scroll area.
    bool everyFieldShown() const
    {
        const QRect visible = Scroll->viewport()->rect();
        for (const QLineEdit* field : fields) {
            const QRect at(field->mapTo(Scroll->viewport(), QPoint(0, 0)), field->size());
            if (!visible.contains(at))
                return false;
        }
        return true;
    }

    QScrollArea* Scroll;
    QList<QLineEdit*> fields;
};

struct Stored
{
    const char* what;
    QRect placement; // empty: nothing stored
};

const Stored storedPlacements[] = {
    {"nothing stored", {}},
    {"off the screen", {5000, 40, 420, 320}},
    {"above and left of the screen", {-300, -200, 420, 320}},
    {"too small", {10, 10, 60, 40}},
    {"larger than the screen", {0, 0, 6000, 5000}},
};

// The card shown in the area as the main window shows its children: the area places it, the card
// restores its placement, the result is kept within the area.
QMdiSubWindow* showInArea(QMdiArea& area, ScrolledCard* card)
{
    QMdiSubWindow* sub = area.addSubWindow(card);
    card->show();
    sub->show();
    FitWithinArea(sub);
    QCoreApplication::processEvents();
    return sub;
}

TEST(WindowPlacement, ACardOnItsOwnOpensWhollyOnTheScreenShowingItsFields)
{
    TestProgramFolder folder;
    QWidget owner;
    ASSERT_TRUE(ShowExposed(owner, QRect(100, 80, 500, 400)));
    const QRect screen = owner.screen()->availableGeometry();
    for (const Stored& s : storedPlacements) {
        SCOPED_TRACE(s.what);
        StorePlacement(QStringLiteral("TFormEdit"), s.placement);
        ScrolledCard card(&owner);
        card.setWindowFlag(Qt::Dialog);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(card.frameGeometry()))
            << card.frameGeometry().x() << "," << card.frameGeometry().y() << " "
            << card.frameGeometry().width() << "x" << card.frameGeometry().height();
        EXPECT_TRUE(card.everyFieldShown());
        card.hide();
    }
}

TEST(WindowPlacement, ACardInTheMainWindowOpensWhollyInItsAreaShowingItsFields)
{
    TestProgramFolder folder;
    QMdiArea area;
    ASSERT_TRUE(ShowExposed(area, QSize(900, 640)));
    for (const Stored& s : storedPlacements) {
        SCOPED_TRACE(s.what);
        StorePlacement(QStringLiteral("TFormEdit"), s.placement);
        auto* card = new ScrolledCard;
        QMdiSubWindow* sub = showInArea(area, card);
        EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry()))
            << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
        EXPECT_TRUE(card->everyFieldShown());
        delete sub;
    }
}

// A window larger than the room there is takes all of it, and scrolls what is left.
TEST(WindowPlacement, AnAreaTooSmallForTheFieldsIsFilledAndNoMore)
{
    TestProgramFolder folder;
    QMdiArea area;
    ASSERT_TRUE(ShowExposed(area, QSize(420, 300)));
    StorePlacement(QStringLiteral("TFormEdit"), {});
    auto* card = new ScrolledCard;
    QMdiSubWindow* sub = showInArea(area, card);
    EXPECT_EQ(sub->geometry(), area.viewport()->rect());
    EXPECT_GT(card->Scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
