#pragma once

#include "appeals/ComplReportSql.h"

#include <QList>
#include <QString>
#include <QVariantList>

class Progress;
class TFormReportXls2k;

// The twelve appeal reports: their commands, templates and titles, and how each fills its template
// over the local database. A window asks the user for the request; the batch program reads it from
// its arguments; both then call the same functions:
//
//   ComplReportRequest request = ...;               // number, period, filters, workplaces, reasons
//   ComplReportFiles files = ComplReportFilesFor(engine, request);
//   engine.ConfirmOverwrite(files.result, goOn, opened, 0);
//   if (goOn && RunComplReport(db, engine, request, files, progress) == ComplReportOutcome::Saved) ...

struct ComplReportDef
{
    int number;
    QString action;       // the main window's command
    QString caption;      // its caption
    QString templateName; // the old layout's for ПГ 2.3
    QString titlePrefix;  // the result's title before the period
};
// Every report in the order of the report menu.
const QList<ComplReportDef>& ComplReportDefs();
// The report of a number or a template name; nullptr when there is none.
const ComplReportDef* ComplReportByNumber(int number);
const ComplReportDef* ComplReportByTemplate(const QString& templateName);

// Reports 11 and 12 ask for reasons; reports 2 to 7 are forms.
bool ComplReportNeedsReasons(int number);
bool ComplReportIsForm(int number);

// The template's name for the period ("rep_pg2_3n" for ПГ 2.3 periods ending after 01.10.2011).
QString ComplReportTemplateName(int number, const QDate& end);
// The result's title: the prefix, the period as typed, the filters' file words.
QString ComplReportTitle(const ComplReportRequest& request, const ComplReportConditions& conditions);

// The header band's values: "#CLIENT#", "#Terr#", "#Serv#", "#Add#", "#Dat#".
QStringList ComplReportHeader(const ComplReportRequest& request);

struct ComplReportFiles
{
    QString templatePath;
    QString result; // the result's path
};
// The template and result paths as the engine names them (ini overrides included); the result lies
// in the subfolder of the filters' folder words.
ComplReportFiles ComplReportFilesFor(TFormReportXls2k& engine, const ComplReportRequest& request);

enum class ComplReportOutcome {
    Saved,
    Stopped,        // the user stopped it: nothing saved
    TemplateFailed, // the template could not be read (the engine told the user)
};
// Fills the template from `db` and saves the result. Raises Error with the message for a database error and
// for the consultation check of the old ПГ 1.1; nothing is saved then. The progress shows the title
// with " (1/2)" while the list is read and " (2/2)" while the rows are written.
ComplReportOutcome RunComplReport(const QSqlDatabase& db, TFormReportXls2k& engine,
                                  const ComplReportRequest& request, const ComplReportFiles& files,
                                  Progress& progress);

// The text of the reasons of an appeal in the list reports 11 and 12, one line per set flag, from
// the flags of a row (reason columns by name, "cr_1smo" the company).
QString ComplReasonsText(const std::function<QVariant(const QString&)>& field);
