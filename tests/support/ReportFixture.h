#pragma once

#include "framework/ProgramFolder.h"
#include "reports/ReportPrompts.h"
#include "support/WorkplaceFixture.h"

#include <QLocale>
#include <QStringList>

// Report prompts answered by the test: every question with `answer` (Yes unless a test says
// otherwise), errors recorded.
class RecordingPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString& text) override
    {
        asked << text;
        return answer;
    }
    void ShowError(const QString& text) override { errors << text; }
    Answer answer = Yes;
    QStringList asked;
    QStringList errors;
};

// A database with two workplaces, an insurer's (this one, smo 1) and the fund's (smo 0), the
// report templates in the program folder, and the Russian locale of the users.
template <class Base = WorkplaceFixture> class ReportFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ProvisionProgramFolder();
        this->db.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                                     "values (?, 'Филиал фонда', '0.98', 0, 'Фонд', 'Центральный', 0)"),
                      {fundGuid});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        Base::TearDown();
    }

    const QString fundGuid = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
    RecordingPrompts prompts;
};
