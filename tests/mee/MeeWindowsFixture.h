/*
 * Shared fixture for the MEE window tests. It pins the clock, seeds a database with an insurer
 * workplace, one facility and one diagnosis, starts the main window with the appeal and MEE
 * commands installed, and opens the MEE register into reg. Helpers drive the windows as a user
 * would, typing into controls and pressing Enter or F9, and process events so the windows react
 * before the checks; listed(), stored() and storedCount() read the results back. insertAct writes
 * rows directly, without the editor. TearDown clears the clock override.
 */
#pragma once

#include "appeals/ui/AppealCommands.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "mee/ui/MeeCommands.h"
#include "mee/ui/TFormDirMee.h"
#include "mee/ui/TFormEditMee.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

// The local workplace's key, and the guid_ that insertAct uses when none is given.
inline const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
// The facility name contains double quotes; the insert in SetUp doubles any single quote so the
// SQL literal stays whole.
inline const QString Facility = QStringLiteral("ГБУЗ \"Велмарская городская клиническая больница №1\"");

// The program with the MEE and appeals commands, a workplace of an insurer, a facility and a
// diagnosis, and the MEE register open; today is 15 March 2025.
class MeeWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is pinned before the program starts, so the year box, this month and last
        // month all see 15 March 2025.
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        run.prepareDatabase([](QSqlDatabase db) {
            InsertInsurerWorkplace(db, Guid, QStringLiteral("СК Здоровье"));
            QSqlQuery query(db);
            // Emptying lpu leaves 2742 as the only facility.
            query.exec(QStringLiteral("delete from lpu"));
            query.exec(QStringLiteral("insert into lpu (Npp, TerrName, TerrFullName, Name) values "
                                      "(2742, 'Велмарск', 'город Велмарск', '") +
                       QString(Facility).replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QStringLiteral("')"));
            query.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('X99.9', 'Тестовый диагноз')"));
        });
        ASSERT_TRUE(run.start([](TFormMain& w) {
            InstallAppealCommands(w);
            InstallMeeCommands(w);
        }));
        // The register is opened through its action; setup fails if the active child is not a
        // TFormDirMee.
        reg = qobject_cast<TFormDirMee*>(run.showAndRun(QStringLiteral("ActionDirMee")));
        ASSERT_TRUE(reg);
    }
    void TearDown() override { SetClockOverride({}); }

    TFormMain& main() { return *run.window(); }
    TFormEditMee* activeEditor() { return qobject_cast<TFormEditMee*>(main().ActiveChild()); }

    TFormEditMee* addAct()
    {
        // Returns the editor that is active after pressInRegister, or null if none became active.
        run.pressInRegister(reg);
        return activeEditor();
    }

    // "Сохранить (F9)" typed in a control of the active editor.
    void pressF9(QWidget* control)
    {
        // Making the main window active and focusing the control lets the F9 key reach the editor
        // that holds the control.
        QApplication::setActiveWindow(&main());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F9);
        QCoreApplication::processEvents();
    }

    // The fields every act needs, typed as a user types them.
    void fillRequired(TFormEditMee* editor)
    {
        TypeInto(editor->ComboBoxTerr->lineEdit(), QStringLiteral("велмарск"));
        // The facility is typed in lower case, as a user might type it.
        TypeInto(editor->ComboBoxLpu->lineEdit(), Facility.toLower());
        TypeInto(editor->EditDName, QStringLiteral("иванов иван"));
        TypeInto(editor->EditRText, QStringLiteral("заявление"));
        // The visit date is typed as digits only, with no separators.
        TypeInto(editor->EditMDat, QStringLiteral("01032025"));
    }

    QVariant stored(const QString& column)
    {
        // Ordering by mee_id descending puts the most recently inserted act first, so the value
        // read belongs to that act.
        return run.scalar(QStringLiteral("select ") + column +
                          QStringLiteral(" from mee order by mee_id desc"));
    }
    int storedCount() { return run.scalar(QStringLiteral("select count(*) from mee")).toInt(); }

    // Inserts an act of the local workplace, as another window or an import would; its key.
    qlonglong insertAct(QVariantMap columns)
    {
        // guid_ defaults to Guid; a guid_ the caller gives is kept.
        columns.insert(QStringLiteral("guid_"), columns.value(QStringLiteral("guid_"), Guid));
        QStringList names;
        QStringList marks;
        QSqlQuery query(run.dm().Local());
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        // One '?' per column. Both loops walk the same QVariantMap, so the bound values follow the
        // column names in the same order.
        query.prepare(QStringLiteral("insert into mee (%1) values (%2)")
                          .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant& value : std::as_const(columns))
            query.addBindValue(value);
        // EXPECT rather than ASSERT lets the helper still return a value; a failed insert reports
        // the driver's error text.
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        return query.lastInsertId().toLongLong();
    }

    // Runs the search of a kind with the value typed in the value box and Enter.
    void search(int kind, const QString& value = {})
    {
        QApplication::setActiveWindow(&main());
        reg->ComboBoxFind->setCurrentIndex(kind);
        // After typing, an empty value also clears the box, so a value from an earlier search
        // cannot linger.
        TypeInto(reg->EditFind->lineEdit(), value);
        if (value.isEmpty())
            reg->EditFind->lineEdit()->clear();
        QTest::keyClick(reg->EditFind->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The d_name of the register's rows, in their order.
    QStringList listed()
    {
        QStringList names;
        DataSet* rows = reg->GetDataSet();
        // Checking isOpen makes an unopened register give an empty list rather than reading rows.
        for (int row = 0; rows->isOpen() && row < rows->recordCount(); ++row)
            names << rows->value(row, rows->fieldIndex(QStringLiteral("d_name"))).toString();
        return names;
    }

    ProgramRun run;
    TFormDirMee* reg = nullptr;
};
