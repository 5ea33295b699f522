#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class Progress;
class TFormReportXls2k;

// The questionnaire reports: answer distributions of chosen questions by facility (one workbook
// per question), and the fixed summaries 7, 8, 9, 54, 55 and 59, each with territory subtotals
// and a region total. A window asks the user for the request; the batch program reads it from its
// arguments; both then call BuildQuestionnaireReport.
//
// Every value is a bound parameter: the period (DB, DE), the workplace keys (WP1, WP2, ...), the
// kind (F_TYPE, F_SUBTYPE), the question (QUEST_ID) and the answer items (A1, A2, ...).

struct QuestReportDef
{
    int number;
    QString action;   // the main window's command
    int questionKind; // the kind whose questions are chosen; 0 for the fixed reports
    int fType;        // F_TYPE and F_SUBTYPE of the per-question reports
    int fSubtype;
    QString titlePrefix;  // the result's title before the period; "sQNum" stands for the question
    QString templateName; // of the per-question reports, for questions other than 2003 and 3003
};
const QList<QuestReportDef>& QuestReportDefs();
// nullptr when the number is no questionnaire report.
const QuestReportDef* QuestReportByNumber(int number);
bool QuestReportPerQuestion(int number);

// What a report asks the user for.
struct QuestReportRequest
{
    int number = 0;
    QDate begin;            // included
    QDate end;              // excluded
    QStringList workplaces; // the chosen workplaces' keys (GUID_)
    QString client;         // the name of the current workplace of the list ("#CLIENT#")
    QList<int> questions;   // per-question reports: the chosen questions in order
};

// A question of the directory as the reports read it.
struct QuestInfo
{
    int questId = 0;
    int fType = 0;
    int numb = 0;
    QString name;
    QString subName;
    QString allAnswers;
};
// Raises Error when the directory has no such question.
QuestInfo ReadQuestInfo(const QSqlDatabase& db, int questId);
// The question's number for the title: NAME before its first "."; with a SUBNAME, followed by
// SUBNAME before its first ")" or, without one, by NUMB mod 10.
QString QuestionNumberText(const QuestInfo& question);
// The answer items of the list, each cut before its first backquote.
QStringList QuestAnswerItems(const QString& allAnswers);
// An answer item without its leading blanks, digits and points ("1. Да" -> "Да").
QString AnswerCaption(const QString& item);
// The template and the title of a report (of one question for the per-question reports).
QString QuestReportTemplateName(int number, int questId);
QString QuestReportTitle(const QuestReportRequest& request, const QuestInfo* question);

// A report statement with its parameters.
struct QuestQuery
{
    QString sql;
    QVariantMap params;
};
// The statement of the report: facility lines, territory subtotals and the region total in that
// order (reports 54 and 59: facility lines by kind only). `question` is the question of the
// per-question reports and of report 7 (2003).
QuestQuery QuestionnaireQuery(const QuestReportRequest& request, const QuestInfo* question);

struct QuestRows
{
    QStringList fields;
    QList<QVector<QVariant>> rows;
};
// Runs the statement on the local database; database errors raise Error.
QuestRows RunQuestQuery(const QSqlDatabase& db, const QuestQuery& query);

// The values of one line of a report: per-question reports and report 7 (`answers` items, with the
// satisfaction index when `withIndex`), reports 8, 9 and 55.
QVariantList QuestionLineValues(const QVector<QVariant>& row, int answers, bool withIndex);
QVariantList FixedLineValues(int number, const QVector<QVariant>& row);

inline const QString QuestNoDataText = QStringLiteral("В указанный период нет данных для отчета");

// Fills the template with the rows and saves the result; raises Error with QuestNoDataText when
// there are no rows (nothing is written). False when the template cannot be read (the engine told
// the user) or the user stopped it.
bool FillQuestionnaireWorkbook(TFormReportXls2k& engine, const QString& templatePath,
                               const QString& resultPath, const QuestReportRequest& request,
                               const QuestInfo* question, const QuestRows& rows, Progress& progress);

// Builds every workbook of the request (per-question reports: one per question, in order) from the
// local database into the results folder, replacing existing files. The result paths; empty when one could
// not be built. Raises Error with QuestNoDataText when one of them has no data, and for database errors.
QStringList BuildQuestionnaireReport(const QSqlDatabase& db, TFormReportXls2k& engine,
                                     const QuestReportRequest& request, Progress& progress);
