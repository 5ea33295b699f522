/*
 * Turns the reasons dialog's ticked columns into a string of letters in a fixed order, and turns
 * such a string back into an SQL condition. ReasonsCond writes the policy reason first, with its
 * company and sub-flag, then one OR term per letter found in terms(). A term that has a part
 * letter is narrowed by the part's column when that letter is also present.
 */
#include "appeals/ReasonLetters.h"

#include "appeals/ComplCodes.h"

namespace {

// The letters of the reasons that are terms of their own, after the policy reason, with their flag.
struct Term
{
    QChar letter;
    const char* column;
    QChar part = QChar(); // the part's letter that narrows it
    const char* partColumn = nullptr;
};

const QList<Term>& terms()
{
    static const QList<Term> list{{'2', "cr_2_1"},
                                  {'B', "cr_2_2"},
                                  {'3', "cr_3"},
                                  {'4', "cr_4"},
                                  {'5', "cr_5"},
                                  {'6', "cr_6"},
                                  {'7', "cr_7"},
                                  {'8', "cr_8_1"},
                                  {'C', "cr_8_2"},
                                  {'D', "cr_8_3", 'E', "cr_8_4"},
                                  {'9', "cr_9_1"},
                                  {'F', "cr_9_2"},
                                  {'G', "cr_10_1", 'I', "cr_10_3"},
                                  {'H', "cr_10_2", 'I', "cr_10_3"},
                                  {'J', "cr_11", 'K', "cr_11_1"},
                                  {'L', "cr_12"},
                                  {'M', "cr_12_1"},
                                  {'N', "cr_12_2"},
                                  {'O', "cr_13"},
                                  {'P', "cr_14"},
                                  {'Q', "cr_15"},
                                  {'R', "cr_16"},
                                  {'X', "cr_17"}};
    return list;
}

} // namespace

const QString& AllReasonLetters()
{
    static const QString letters = QStringLiteral("1A2B345678CDE9FGHIJKLMNOPQRX");
    return letters;
}

QString ReasonLetters(const QSet<QString>& tickedColumns)
{
    QString letters;
    // The outer loop over letters fixes the order, whatever the order of the set. A reason whose
    // letter is not in the order string never appears.
    for (const QChar letter : AllReasonLetters()) {
        for (const ComplReason& reason : ComplReasons()) {
            if (reason.letter == letter && tickedColumns.contains(reason.column))
                letters += letter;
        }
    }
    return letters;
}

SqlCondition ReasonsCond(const QString& letters, const QString& company)
{
    SqlCondition condition;
    // Every term after this one is joined with OR.
    condition.text = QStringLiteral(" and (c.cr_1=2 ");
    // Letters "1A" with company X give " and (c.cr_1=2 OR (c.cr_1=1 AND c.cr_1smo=:CR_1SMO AND
    // c.cr_1_1=1) ) ". Without "1", neither A nor the company has any effect.
    if (letters.contains(QLatin1Char('1'))) {
        condition.text += QStringLiteral("OR (c.cr_1=1");
        if (!company.isEmpty()) {
            condition.text += QStringLiteral(" AND c.cr_1smo=:CR_1SMO");
            condition.params.insert(QStringLiteral("CR_1SMO"), company);
        }
        if (letters.contains(QLatin1Char('A')))
            condition.text += QStringLiteral(" AND c.cr_1_1=1");
        condition.text += QStringLiteral(") ");
    }
    for (const Term& term : terms()) {
        if (!letters.contains(term.letter))
            continue;
        const QString flag = QStringLiteral("c.") + QString::fromLatin1(term.column) + QStringLiteral("=1");
        if (!term.partColumn) {
            condition.text += QStringLiteral("OR ") + flag + QLatin1Char(' ');
            continue;
        }
        condition.text += QStringLiteral("OR (") + flag + QLatin1Char(' ');
        // "DE" gives "OR (c.cr_8_3=1 AND c.cr_8_4=1) ", while "D" alone gives "OR (c.cr_8_3=1 ) ".
        if (letters.contains(term.part))
            condition.text +=
                QStringLiteral("AND c.") + QString::fromLatin1(term.partColumn) + QStringLiteral("=1");
        condition.text += QStringLiteral(") ");
    }
    condition.text += QStringLiteral(") ");
    return condition;
}
