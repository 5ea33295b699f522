/*
 * Times the questionnaire register window of one kind over a year: opening and first painting, the
 * screen after the year is chosen, the jump to the last row, and saving one questionnaire with
 * answers to all its questions. Each figure goes out through the given printer. The guid query,
 * the save and the delete all use DM->Local(), so DM must already point at an open database. The
 * saved questionnaire is deleted afterwards, outside the timed part.
 */
#include "FormsBench.h"

#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormSave.h"
#include "questionnaires/ui/TFormDirForm.h"
#include "shell/TDM.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <sys/resource.h>

namespace {

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is read as kilobytes: 524288 KB gives 512 MB.
    return usage.ru_maxrss / 1024.0;
}

} // namespace

void RunFormBenchmarks(int year, void (*print)(const char* name, double value, const char* unit))
{
    // This one kind opens the window, is stored as f_type and selects the questions answered,
    // which keeps all three in step.
    const int kind = 10;
    QElapsedTimer timer;
    timer.start();
    TFormDirForm window(kind);
    window.resize(1600, 900);
    window.show();
    QCoreApplication::processEvents();
    print("forms.open_window_ms", timer.nsecsElapsed() / 1e6, "ms");
    // The year chosen in the year box runs the search anew: to its first screen.
    timer.restart();
    window.SetYear(QString::number(year));
    // grab makes the viewport paint, so the figure includes drawing as well as the query.
    window.DBGrid1->viewport()->grab();
    print("forms.first_screen_ms", timer.nsecsElapsed() / 1e6, "ms");
    // Pending events are processed after the figure is printed, so they are not counted in it.
    QCoreApplication::processEvents();
    print("forms.rows", window.GetDataSet()->recordCount(), "rows");

    timer.restart();
    window.GetDataSet()->last();
    window.DBGrid1->scrollToBottom();
    window.DBGrid1->viewport()->grab();
    print("forms.last_row_ms", timer.nsecsElapsed() / 1e6, "ms");

    QSqlQuery guid(DM->Local());
    guid.exec(QStringLiteral("select guid_ from sets order by sets_id limit 1"));
    FormSaveRequest request;
    // Uses the key of the first workplace by sets_id, or a null value when sets is empty.
    request.columns = {{QStringLiteral("f_type"), kind},
                       {QStringLiteral("guid_"), guid.next() ? guid.value(0) : QVariant()},
                       {QStringLiteral("in_dat"), IsoDate(QDate(year, 6, 1))},
                       {QStringLiteral("d_name"), QStringLiteral("ЗАМЕР")}};
    for (int id : FormQuestIds(kind))
        request.answers.insert(id, QStringLiteral("1. Да"));
    request.takeNumber = true;
    timer.restart();
    const FormSaveResult saved =
        SaveQuestionnaire(DM->Local(), request, QDateTime(QDate(year, 6, 1), QTime(9, 0)));
    print("forms.save_ms", timer.nsecsElapsed() / 1e6, "ms");
    // Deletes the saved questionnaire so the database stays as it was.
    DeleteQuestionnaire(DM->Local(), saved.formId);
    print("forms.peak_rss_mb", peakRssMb(), "MB");
    window.close();
}
