#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The person behind a policy number in the central register of insured persons, read over the
// central connection. The typed number chooses one of three conditions (unified 16-character
// policy, old policy or temporary certificate as number and series, or the plain policy number);
// its parts are always bound parameters.

// A policy number typed with its series first ("АБ 123456") becomes number then series
// ("123456 АБ"): when the first word has three characters or fewer.
QString RearrangePolicyNumber(const QString& text);

// Whose lookup it is: the MEE act's asks for a unified number without testing the policy kind and
// never splits a 9-character number into series and number.
enum class PersonLookupKind { AppealCard, MeeAct };

// The form of number a condition looks for; each form is one statement.
enum class PolicyForm {
    Plain,          // the policy number of the old single-number form (NPOLICE)
    Unified,        // a unified 16-character policy of the policy kind 3
    UnifiedAnyKind, // the same without testing the policy kind (the MEE act's look-up)
    OldPolicy,      // number and series of an old policy or a temporary certificate
};

// The condition chosen for a typed number.
struct PolicyCondition
{
    QString number;              // the number as the card shows it afterwards
    QString condition;           // " and ..." with positional parameters
    QVariantList values;         // the values of its parameters
    bool matchesNothing = false; // the number cannot be in the register (not a number where one is needed)
    PolicyForm form = PolicyForm::Plain;
};
PolicyCondition ChoosePolicyCondition(const QString& typed,
                                      PersonLookupKind kind = PersonLookupKind::AppealCard);

struct InsuredPerson
{
    QString fio;
    QDate birthDate;
    int sex = -1; // 0 female, 1 male
    QString passport;
    QString address;
    QString company; // the insurer's name
    int status = -1; // 1 working
    QString phone;
    QString officeShortName;
    QString officeFullName;
};

enum class PersonLookupStatus { Found, NotFound, Failed };

struct PersonLookupResult
{
    PersonLookupStatus status = PersonLookupStatus::NotFound;
    InsuredPerson person;
    QString number;           // the typed number as the card shows it afterwards
    QString error;            // why the lookup failed
    bool unreachable = false; // the register server did not answer (or its certificate was refused)
    // More than one register row has the number and they disagree on the birth date or the sex:
    // the person is the first row, but the number alone does not tell who is meant.
    bool conflicting = false;
};

// The whole statement of a condition, with "?" for its parameters.
QString PersonLookupStatement(const PolicyCondition& condition);
// The name of a form, as a statement or a request names it.
QString PolicyFormName(PolicyForm form);

// The columns of the statement's rows, in this order.
inline const QStringList PersonLookupColumns{
    QStringLiteral("FIO"),       QStringLiteral("BDAY"),    QStringLiteral("SEX"),    QStringLiteral("PASP"),
    QStringLiteral("ADDR"),      QStringLiteral("SmoName"), QStringLiteral("STATUS"), QStringLiteral("PHONE"),
    QStringLiteral("SHORTNAME"), QStringLiteral("FULLNAME")};

// The result of the statement's rows (values in the order of PersonLookupColumns; the birth date a
// QDate or its ISO text): zero rows is not found.
PersonLookupResult PersonLookupFromRows(const QString& number, const QList<QVariantList>& rows);

// Looks the number up on the central connection; an empty number finds nobody.
PersonLookupResult LookUpPerson(const QSqlDatabase& central, const QString& typed,
                                PersonLookupKind kind = PersonLookupKind::AppealCard);

// The texts the card shows.
inline const QString PolicyNotFoundText =
    QStringLiteral("Полис с данным номером не найден в реестре застрахованных");
inline const QString CentralNotSetUpText =
    QStringLiteral("Подключение к центральной базе данных не настроено: поиск по номеру полиса недоступен");
