/*
 * Drives a register and its paged card inside a main window with an MDI area, as a user would: F2
 * opens a card on a new row, F4 one on the current row, F9 in a card saves it, and Ctrl with the
 * arrows turns pages. TestHost gives registers and cards the ChildHost they open in as sub
 * windows. TestPagedCard is a two-page card with one check per page that writes through the
 * register's data set, and CardRegister opens it. MessageScript captures the messages shown and
 * answers questions, and the results are checked in the database.
 */
#include "RegisterTestSupport.h"

#include "framework/CardFields.h"
#include "framework/WriteTransaction.h"
#include "framework/ui/CardControls.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/PagedCard.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The main window as the registers and cards see it: an area they open in as children.
class TestHost : public QMainWindow, public ChildHost
{
public:
    // The MDI area is a child of the window and becomes its central widget.
    TestHost() : m_area(new QMdiArea(this))
    {
        setCentralWidget(m_area);
        resize(1000, 800);
    }

    // Closing a child also deletes its sub window. The new window is made active, so ActiveChild
    // reports the most recently opened child.
    QMdiSubWindow* AddChild(QWidget* child) override
    {
        QMdiSubWindow* window = m_area->addSubWindow(child);
        window->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        window->show();
        m_area->setActiveSubWindow(window);
        return window;
    }

    // Only sub windows that hold a widget and are not hidden count as open children.
    QList<QWidget*> ChildWindows() const override
    {
        QList<QWidget*> children;
        for (QMdiSubWindow* window : m_area->subWindowList())
            if (window->widget() && !window->isHidden())
                children << window->widget();
        return children;
    }

    QWidget* ActiveChild() const
    {
        QMdiSubWindow* window = m_area->currentSubWindow();
        return window ? window->widget() : nullptr;
    }

private:
    QMdiArea* m_area;
};

// The smallest card of pages: the applicant on the first page, the number on the second, one check
// each, the row written through the register's data set.
class TestPagedCard : public PagedCard
{
public:
    explicit TestPagedCard(TFormDirEh* owner) : PagedCard(owner, QStringLiteral("c.compl_id"))
    {
        auto* applicant = new QWidget;
        EditName = LineEdit(applicant, "EditName");
        (new QVBoxLayout(applicant))->addWidget(EditName);
        auto* number = new QWidget;
        EditNumber = LineEdit(number, "EditNumber");
        (new QVBoxLayout(number))->addWidget(EditNumber);
        SetPages({QStringLiteral("Заявитель"), QStringLiteral("Номер")}, {applicant, number}, 0, 400);
        // Both edits get the card's key handling, which the Ctrl+arrow and F9 tests rely on, and
        // are watched for changes.
        for (QLineEdit* edit : {EditName, EditNumber}) {
            setKeyDown(edit, &TFormEdit::KeyDownProcess);
            watchChanges(edit);
        }
    }

    // Copies the register's current row into the two edits. It is used when a card opens on an
    // existing row and again after a save.
    void Load()
    {
        EditName->setText(RegisterRows()->fieldValue(QStringLiteral("d_name")).toString());
        EditNumber->setText(RegisterRows()->fieldValue(QStringLiteral("in_numb")).toString());
    }

    QLineEdit* EditName;
    QLineEdit* EditNumber;

protected:
    // Checks run in page order, and only the first failure is shown, with its page and control.
    // For example, a name with an empty number fails with "Не указан номер" on page 1, at
    // EditNumber. The card passes only when there is no failure.
    bool CheckValues() override
    {
        std::optional<CardCheckFailure> failure;
        if (EditName->text().trimmed().isEmpty())
            failure = CardCheckFailure{QStringLiteral("Не указан заявитель"), 0, QStringLiteral("EditName")};
        else if (!ReadWholeNumber(EditNumber->text()))
            failure = CardCheckFailure{QStringLiteral("Не указан номер"), 1, QStringLiteral("EditNumber")};
        if (failure)
            ShowFailure(*failure);
        return !failure;
    }

    SavedRecord PostValues() override
    {
        // The name and number come from the edits, and the date is always 2024-05-01. A write
        // refused by the database leaves the card open, as the trigger test shows.
        PostInWriteTransaction(RowToPost(), {{QStringLiteral("d_name"), EditName->text()},
                                             {QStringLiteral("in_numb"), EditNumber->text().toInt()},
                                             {QStringLiteral("in_dat"), QStringLiteral("2024-05-01")}});
        return SavedRow();
    }

    void ShowSaved() override { Load(); }
};

// The test register opening that card on a new row (F2) or the current one (F4).
class CardRegister : public TestRegister
{
public:
    explicit CardRegister(const QString& guid) : m_guid(guid) {}

    // Returns null when no card is open.
    TestPagedCard* Card() const { return static_cast<TestPagedCard*>(OpenCard()); }

protected:
    void ActionInsertExecute() override { open(true); }
    void ActionEditExecute() override { open(false); }

private:
    void open(bool insert)
    {
        // An open card is closed first; if it refuses to close, or the record can't be started, no
        // new card appears. A new row gets the workplace guid in GUID_.
        if (!CloseCard() || !StartCardRecord(insert, {{QStringLiteral("GUID_"), m_guid}}))
            return;
        auto* card = new TestPagedCard(this);
        if (!insert)
            card->Load();
        // Cleared after Load, so loaded values don't count as unsaved changes.
        card->SetModified(false);
        ShowCard(card, card->EditName);
    }

    QString m_guid;
};

class RegisterCardTest : public ::testing::Test
{
protected:
    // The appeals are added before the register is shown, so its grid opens on three rows.
    // processEvents lets pending show and focus events run before a test starts.
    void SetUp() override
    {
        guid = database.addWorkplace();
        AddAppeals(database, guid, 3);
        host.show();
        QApplication::setActiveWindow(&host);
        reg = ShowRegister<CardRegister>(host, {}, [this] { return new CardRegister(guid); });
        ASSERT_TRUE(reg);
        QCoreApplication::processEvents();
    }

    // A key in the register's grid, as the user presses it.
    TestPagedCard* press(Qt::Key key)
    {
        // The grid is given focus first, so the key goes where the user's would.
        reg->DBGrid1->setFocus();
        QTest::keyClick(reg->DBGrid1, key);
        QCoreApplication::processEvents();
        return reg->Card();
    }

    static void pressKey(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        control->setFocus();
        QTest::keyClick(control, key, modifiers);
        QCoreApplication::processEvents();
    }

    int stored(const QString& name)
    {
        // The name is bound as a parameter, so it is counted as it is, without being pasted into
        // the SQL.
        return database.scalar(QStringLiteral("select count(*) from compl where d_name=?"), {name}).toInt();
    }

    TestDatabase database;
    MessageScript messages;
    QString guid;
    TestHost host;
    CardRegister* reg = nullptr;
};

TEST_F(RegisterCardTest, TheRegisterIsShownOnceAndItsCardBesideIt)
{
    const auto another = [this] { return new CardRegister(guid); };
    // A second ShowRegister returns the register already open instead of a new one.
    EXPECT_EQ(ShowRegister<CardRegister>(host, {}, another), reg) << "the open register is brought up";
    TestPagedCard* card = press(Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_EQ(host.ActiveChild(), card);
    EXPECT_EQ(host.ChildWindows().size(), 2);
    // While the card is open, the register is disabled and focus is in the card's first edit.
    EXPECT_FALSE(reg->isEnabled()) << "the register waits for its card";
    EXPECT_EQ(QApplication::focusWidget(), card->EditName);
    EXPECT_FALSE(card->ButtonOk->isVisible());
}

TEST_F(RegisterCardTest, PagesAreChosenWithCtrlAndTheArrows)
{
    TestPagedCard* card = press(Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->CurrentPage(), 0);
    pressKey(card->EditName, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(card->CurrentPage(), 1);
    pressKey(card->EditNumber, Qt::Key_Down, Qt::ControlModifier);
    // Ctrl+Down on the last page leaves the page unchanged.
    EXPECT_EQ(card->CurrentPage(), 1) << "the last page stays";
    pressKey(card->EditNumber, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(card->CurrentPage(), 0);
}

// A failed check turns to its page and control and writes nothing; a passed one saves, closes the
// card and shows the saved record in the register, which has the focus back.
TEST_F(RegisterCardTest, SavingChecksWritesAndShowsTheRecordInTheRegister)
{
    TestPagedCard* card = press(Qt::Key_F2);
    ASSERT_TRUE(card);
    TypeInto(card->EditName, QStringLiteral("Новиков"));
    // The card is put back on page 0, so the failed check must itself turn to page 1.
    card->SetCurrentPage(0);
    pressKey(card->EditName, Qt::Key_F9);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Не указан номер")});
    EXPECT_EQ(card->CurrentPage(), 1);
    EXPECT_EQ(QApplication::focusWidget(), card->EditNumber);
    EXPECT_EQ(reg->Card(), card);
    EXPECT_EQ(stored(QStringLiteral("Новиков")), 0);

    // The messages are cleared, so the next check sees only what the second save shows.
    messages.clear();
    TypeInto(card->EditNumber, QStringLiteral("77"));
    pressKey(card->EditNumber, Qt::Key_F9);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("Новиков")), 1);
    EXPECT_FALSE(reg->Card());
    EXPECT_TRUE(reg->isEnabled());
    EXPECT_EQ(host.ActiveChild(), reg);
    EXPECT_EQ(QApplication::focusWidget(), reg->DBGrid1);
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Новиков"));
    // After a save, the data set is back in browse state on the saved row.
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsBrowse);
}

TEST_F(RegisterCardTest, AWriteThatFailsKeepsTheCardAndSaysWhy)
{
    // The trigger aborts every update of compl with 'отказ'. The message then shows that text
    // after "Ошибка сохранения данных: ".
    database.exec(QStringLiteral(
        "create trigger refuse before update on compl begin select raise(abort, 'отказ'); end"));
    TestPagedCard* card = press(Qt::Key_F4);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->EditName->text(), QStringLiteral("Заявитель 1"));
    TypeInto(card->EditName, QStringLiteral("Орлов"));
    pressKey(card->EditName, Qt::Key_F9);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Ошибка сохранения данных: отказ")});
    EXPECT_EQ(reg->Card(), card);
    EXPECT_EQ(card->EditName->text(), QStringLiteral("Орлов"));
    EXPECT_TRUE(card->Modified());
    // The card keeps the typed name and stays modified, and the data set stays in edit, so the
    // user can try again.
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsEdit);
}

// Closing the register closes its card first, which asks about its changes: Cancel keeps both, No
// drops the new row and closes both.
TEST_F(RegisterCardTest, TheRegisterClosesOnlyAfterItsCard)
{
    TestPagedCard* card = press(Qt::Key_F2);
    ASSERT_TRUE(card);
    TypeInto(card->EditName, QStringLiteral("Зайцев"));
    messages.answer(QMessageBox::Cancel);
    // Closing the register's sub window makes the card ask its question first. Cancel makes
    // close() return false, and the card and the inserted row both stay.
    EXPECT_FALSE(reg->parentWidget()->close());
    EXPECT_EQ(messages.texts(), QStringList{RegisterCard::CloseQuestion});
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsInsert);

    // Answering No drops the new row and closes both windows, so nothing named "Зайцев" is stored.
    messages.answer(QMessageBox::No);
    EXPECT_TRUE(reg->parentWidget()->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.ChildWindows().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Зайцев")), 0);
}

} // namespace
