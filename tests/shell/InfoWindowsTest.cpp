/*
 * Exercises the information windows: the progress window with its speed and remaining-time labels
 * and its F10 stop, the release notes and their order, the news window and the about box.
 * ProgressWindowTest gives each progress test a fresh window whose clock returns the fixture's
 * now. A test therefore advances time by adding milliseconds instead of waiting. The fixture also
 * clears the shared stop flag before and after each test.
 */
#include "framework/Progress.h"
#include "framework/sSettings.h"
#include "shell/ReleaseNotes.h"
#include "shell/ui/TFormAbout.h"
#include "shell/ui/TFormNews.h"
#include "shell/ui/TFormProcess.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ProgressWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStopFlag(false);
        // The lambda reads now at each call, so later changes to now reach the form.
        form.SetClock([this] { return now; });
    }
    void TearDown() override
    {
        // Finishing the window and clearing the flag keeps a stop request from one test out of the
        // next.
        form.Finish();
        SetStopFlag(false);
    }

    TestProgramFolder folder;
    qint64 now = 1'000'000;
    // Declared after folder, so the form is built after the program folder exists and destroyed
    // before it.
    TFormProcess form;
};

TEST_F(ProgressWindowTest, SpeedAndRemainingTimeAfterHalfTheWorkInTenSeconds)
{
    form.Start(100, QStringLiteral("Загрузка справочника МКБ"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.LabelInfo->text(), QStringLiteral("Загрузка справочника МКБ"));
    // Fifty steps of 200 ms each take 10 s. Fifty done of 100 gives 5 per second, and the 50 left
    // at that speed need another 10 s.
    for (int i = 0; i < 50; ++i) {
        now += 200;
        form.Step();
    }
    EXPECT_EQ(form.ProgressBar1->value(), 50);
    EXPECT_TRUE(form.LabelSpeed->isVisible());
    EXPECT_EQ(form.LabelSpeed->text(), QStringLiteral("Тек 50 из 100. Скор 5 з/с"));
    EXPECT_EQ(form.LabelTime->text(), QStringLiteral("00:00:10 (ост 00:00:10)"));
}

TEST_F(ProgressWindowTest, LabelsWaitForTheFirstSecond)
{
    form.Start(100, QStringLiteral("Идет обработка..."));
    // At 999 ms neither label shows, even after a step and a position change. One more millisecond
    // reaches the full second and the labels appear, with 3 done in 1 s read as 3 per second.
    now += 999;
    form.Step();
    form.SetPosition(3);
    EXPECT_FALSE(form.LabelSpeed->isVisible());
    EXPECT_FALSE(form.LabelTime->isVisible());
    now += 1;
    form.SetPosition(-1); // keeps the position, refreshes
    EXPECT_EQ(form.ProgressBar1->value(), 3);
    EXPECT_TRUE(form.LabelSpeed->isVisible());
    EXPECT_EQ(form.LabelSpeed->text(), QStringLiteral("Тек 3 из 100. Скор 3 з/с"));
}

TEST_F(ProgressWindowTest, NothingDoneYetShowsAnUnknownRemainingTime)
{
    form.Start(10, QStringLiteral("Идет обработка..."));
    now += 500;
    // With nothing done, the speed part is left off and the remaining time reads as unknown.
    form.Refresh();
    EXPECT_EQ(form.LabelSpeed->text(), QStringLiteral("Тек 0 из 10"));
    EXPECT_EQ(form.LabelTime->text(), QStringLiteral("00:00:00 (неизв.)"));
}

// A long loop in core tests the stop flag after each row and lets the window process its events;
// F10 pressed in the progress window ends it.
TEST_F(ProgressWindowTest, F10EndsARunningLoop)
{
    Progress& progress = form;
    progress.Start(1000, QStringLiteral("Загрузка"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.ButtonBreak->text(), QStringLiteral("Прервать (F10)"));
    int rows = 0;
    bool pressed = false;
    while (!StopRequested() && rows < 1000) {
        if (rows == 10 && !pressed) {
            // The key press is queued on a zero timer, so it arrives during the ProcessEvents of
            // the same iteration. By then rows is already 11, the flag gets set, and the loop
            // stops before a twelfth row.
            QTimer::singleShot(0, &form, [this] { QTest::keyClick(&form, Qt::Key_F10); });
            pressed = true;
        }
        ++rows;
        progress.Step(false);
        progress.ProcessEvents();
    }
    EXPECT_TRUE(StopRequested());
    EXPECT_TRUE(form.Break());
    EXPECT_EQ(rows, 11);
    // The next operation starts with the window's own flag cleared.
    SetStopFlag(false);
    // Start clears the window's own break state once the shared flag is cleared.
    progress.Start(5, QStringLiteral("Ещё"));
    EXPECT_FALSE(form.Break());
}

TEST_F(ProgressWindowTest, ClosingEmptiesTheInformationLines)
{
    form.Start(5, QStringLiteral("Удаление строк compl"));
    form.LabelInfo2->setText(QStringLiteral("вторая строка"));
    // Finish hides the window and empties both information lines, including text set directly on
    // the second.
    form.Finish();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.LabelInfo->text(), QString());
    EXPECT_EQ(form.LabelInfo2->text(), QString());
}

TEST(ReleaseNotes, NewestFirstFromTheCurrentVersionBackToTheFirst)
{
    const QStringList lines = ReleaseNotesText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("09.01.2024. Версия 0.98"));
    // The version always has one digit, a dot and two digits, so comparing versions as strings
    // orders them like numbers, e.g. "0.39" before "0.98".
    const QRegularExpression heading(
        QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4})\\. Версия (\\d\\.\\d\\d)$"));
    QDate previousDate;
    QString previousVersion;
    QString lastHeading;
    // Starts true so the first heading passes. Each heading sets it false and each entry line sets
    // it true again, so a heading with no entries before the next heading, or before the end,
    // fails.
    bool headingHasEntries = true;
    for (const QString& line : lines) {
        const auto match = heading.match(line);
        if (!match.hasMatch()) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("  - "))) << line.toStdString();
            headingHasEntries = true;
            continue;
        }
        EXPECT_TRUE(headingHasEntries) << lastHeading.toStdString();
        const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
        ASSERT_TRUE(date.isValid()) << line.toStdString();
        if (previousDate.isValid()) {
            // Dates and versions must both strictly fall from heading to heading, newest first.
            EXPECT_LT(date, previousDate) << line.toStdString();
            EXPECT_LT(match.captured(4), previousVersion) << line.toStdString();
        }
        previousDate = date;
        previousVersion = match.captured(4);
        lastHeading = line;
        headingHasEntries = false;
    }
    EXPECT_TRUE(headingHasEntries);
    EXPECT_EQ(lastHeading, QStringLiteral("16.05.2013. Версия 0.39"));
}

TEST(NewsWindow, IsScrolledToTheTopWhenShown)
{
    TestProgramFolder folder;
    TFormNews news;
    EXPECT_EQ(news.windowTitle(), QStringLiteral("Что нового?"));
    // The program's normal font, as every other text window has it.
    EXPECT_EQ(news.Memo1->font().pointSizeF(), TFormMemo().Memo1->font().pointSizeF());
    EXPECT_EQ(news.Memo1->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_TRUE(news.Memo1->isReadOnly());
    EXPECT_TRUE(news.Text().startsWith(QStringLiteral("09.01.2024. Версия 0.98")));
    news.show();
    // Scrolling to the end, then hiding and showing again, checks that every show, not only the
    // first, returns the view and cursor to the top.
    news.Memo1->moveCursor(QTextCursor::End);
    news.Memo1->verticalScrollBar()->setValue(news.Memo1->verticalScrollBar()->maximum());
    ASSERT_GT(news.Memo1->verticalScrollBar()->value(), 0);
    news.hide();
    news.show();
    EXPECT_EQ(news.Memo1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(news.Memo1->textCursor().position(), 0);
    EXPECT_FALSE(news.ButtonOk->isVisible());
}

TEST(AboutBox, WithoutADatabaseShowsNoWorkplace)
{
    TestProgramFolder folder;
    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(about.LabelVersion->text(), QStringLiteral("Версия 0.98"));
    EXPECT_EQ(about.LabelWorkplace->text(), QString());
}

TEST(AboutBox, NamesTheWorkplaceOfTheOpenDatabase)
{
    TestDatabase database;
    database.addWorkplace(QStringLiteral("Филиал Северный"));
    {
        TFormAbout closed;
        // A box built before ADOQuerySets is opened shows no workplace, although the row exists.
        EXPECT_EQ(closed.LabelWorkplace->text(), QString()); // the workplace query is not open
    }
    database.dm().ADOQuerySets->open();
    TFormAbout about;
    EXPECT_EQ(about.LabelWorkplace->text(), QStringLiteral("Рабочее место: Филиал Северный"));
}

TEST(AboutBox, ShowsTheOrganisationOfThisInstallation)
{
    TestProgramFolder folder;
    IniWriteString(QStringLiteral("About"), QStringLiteral("Organization"),
                   QStringLiteral("ТФОМС, отдел защиты прав"));
    IniWriteString(QStringLiteral("About"), QStringLiteral("Contact"),
                   QStringLiteral("Поддержка: 8-800-000-00-00"));
    TFormAbout about;
    about.show();
    EXPECT_EQ(about.LabelOrganization->text(), QStringLiteral("ТФОМС, отдел защиты прав"));
    EXPECT_EQ(about.LabelContact->text(), QStringLiteral("Поддержка: 8-800-000-00-00"));
    EXPECT_TRUE(about.LabelContact->isVisible());
    // With no database here, the empty workplace label is hidden while the contact label shows.
    EXPECT_FALSE(about.LabelWorkplace->isVisible());
}

} // namespace
