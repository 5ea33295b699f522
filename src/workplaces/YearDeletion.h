#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class Progress;

// Deletion of a whole year of data: the appeals, MEE acts and questionnaires (with their answers)
// registered from 1 January of the year to 1 January of the next, of every workplace stored in the
// local database.

// The years offered for deletion: from the first year of the program's records to the current one.
QList<int> DeletableYears();

// What a deletion of a year would remove, of every workplace of the database.
struct YearDataCounts
{
    int appeals = 0;
    int questionnaires = 0;
    int acts = 0;
};
YearDataCounts CountYearData(const QSqlDatabase& local, int year);

// The question asked before the deletion, with the counts that will go: the deletion removes the
// year of every workplace, also when it is started from the card of one.
QString YearDeletionQuestion(int year, const YearDataCounts& counts);

// Runs the four deletes in one write transaction on the local connection, each logged with its row
// count and shown as a stage of the progress; a failing delete rolls all of them back and raises its
// error. Whatever happens, the progress is closed.
void DeleteYearData(const QSqlDatabase& local, int year, Progress& progress);

// The information shown when the deletion is done.
inline const QString YearDeletedMessage = QStringLiteral(
    "Удаление старых данных завершено.\r\nРекомендуется провести профилактику и сжать базу данных.");
