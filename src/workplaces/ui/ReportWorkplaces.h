#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TFormMain;

// The workplaces a report covers, chosen in the workplaces list: the same first step of every
// report command.

// The workplaces list over the owner with `current` marked: the marked workplaces (the current one
// when none is marked) go to `keys`, and the name a report's header gives them (ReportClientText) to
// `client`. False on Cancel or when nothing is chosen: nothing changes.
bool ChooseReportWorkplaces(QWidget* owner, const QString& current, QStringList& keys, QString& client);

// The workplace the list starts on: that of the current record of an open register that names one
// (the appeals register), else this workplace.
QString ReportStartWorkplace(TFormMain& mainWindow);
