#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class Progress;
class RegisterClient;

// What a look-up of one policy number in the central register of insured persons ended with; the
// numbers are the codes the fill-in statistics are kept under.
enum class InsuredLookupCode {
    Found = 0,         // birth date and sex read
    NotFound = 1,      // nobody with this number
    BadBirthDate = 2,  // the birth date is not a date
    BadSex = 3,        // the sex is not a number, or -1 or -2
    Conflicting = 4,   // persons of different birth dates or sex have the number
    CentralFailed = 6, // the query on the central connection failed
    RemoteFailed = 7,  // the query through the register server failed
    NoNumber = 10,     // nothing but blanks typed
    NoAccess = 11,     // no central connection and the register server not enabled
};

struct InsuredLookup
{
    InsuredLookupCode code = InsuredLookupCode::NotFound;
    QDate birthDate;
    int sex = -1;             // 0 female, 1 male
    bool unreachable = false; // the register server did not answer
};

// The birth date and sex of the person with the policy number, read with the appeal card's person
// look-up. A number that several register rows of different birth dates or sex share tells nobody:
// it is reported as conflicting rather than taking whichever row came first. Without an open central
// connection the register server is the route, when one is given (the setting ConnectToTarvis).
InsuredLookup FindInsuredByPolicy(const QSqlDatabase& central, RegisterClient* registerServer,
                                  const QString& policy);

// How the fill-in ended and what the command shows.
struct FillInOutcome
{
    enum Kind { Done, NothingToUpdate, Stopped } kind = Done;
    QString message;
};

inline const QString FillInCaption = QStringLiteral("Заполнение д.р. и пола...");

// "Проставить в обращениях даты рождения и пол из Kelvo": normalises the policy numbers of all
// appeals (trimmed; numbers stored as numbers become plain digits), looks every number up in the
// central register and writes the birth date and sex found into the appeal, overwriting what it held.
// Every line of the run goes to the operations log. The look-ups are made first and the appeals are
// changed afterwards in one local transaction: a stop (the progress window's break command) or a
// failing transaction leaves every appeal as it was. A register server that does not answer is asked
// no more in the run: the appeals after it count as failed look-ups.
FillInOutcome FillBirthDatesAndSex(const QSqlDatabase& local, const QSqlDatabase& central,
                                   RegisterClient* registerServer, Progress& progress);
