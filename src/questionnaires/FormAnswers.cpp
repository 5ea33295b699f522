/*
 * Parses and builds questionnaire answers. Answer lists split at bars, and an item's trailing
 * backquotes count its detail fields. Stored answers are joined and split at backquotes, control
 * and column names are built and parsed by question number, and answers are written to form_quest
 * as upserts.
 */
#include "questionnaires/FormAnswers.h"

#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList AnswerItems(const QString& allAnswers)
{
    // An empty list gives one empty item, not none.
    return allAnswers.split(QLatin1Char('|'));
}

int DetailCountOfItem(const QString& allAnswers, int item)
{
    const QStringList items = AnswerItems(allAnswers);
    if (item < 0 || item >= items.size())
        return 0;
    // Example: for "да|другое``", item 1 has two detail fields and item 2 gives 0.
    return static_cast<int>(items.at(item).count(DetailMarker));
}

int DetailCount(const QSqlDatabase& db, int questId, int item)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select AllAnsw from quest where QUEST_ID=:QUEST_ID"));
    query.bindValue(QStringLiteral(":QUEST_ID"), questId);
    if (!query.exec())
        throw Error(query.lastError().text());
    // A question missing from the directory counts as having no detail fields; a failed query
    // raises Error.
    return query.next() ? DetailCountOfItem(query.value(0).toString(), item) : 0;
}

QString StripDetailMarkers(const QString& allAnswers)
{
    QStringList items = AnswerItems(allAnswers);
    for (QString& item : items) {
        const qsizetype marker = item.indexOf(DetailMarker);
        if (marker >= 0)
            item.truncate(marker);
    }
    return items.join(QLatin1Char('|'));
}

int QuestIdOfName(const QString& name)
{
    const QString upper = name.toUpper();
    const qsizetype at = upper.indexOf(QStringLiteral("ANSW_"));
    if (at < 0)
        return 0;
    bool ok = false;
    // The text after the first "ANSW_" must be a whole number: "ComboBoxAnsw_8025_3_0" leaves
    // "8025_3_0", which does not parse, so the result is 0; zero and negative numbers also give 0.
    const int id = upper.mid(at + 5).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

QString AnswerBoxName(int questId)
{
    return QStringLiteral("ComboBoxAnsw_") + QString::number(questId);
}
QString AnswerColumnName(int questId)
{
    return QStringLiteral("ANSW_") + QString::number(questId);
}

QString DetailBoxName(int questId, int item, int detail)
{
    return QStringLiteral("ComboBoxAnsw_%1_%2_%3").arg(questId).arg(item).arg(detail);
}

QString ComposeAnswer(const QString& mainText, bool itemChosen, const QStringList& details)
{
    if (mainText.isEmpty())
        return {};
    QString answer = mainText;
    if (!itemChosen)
        return answer;
    // Backquotes and bars inside a detail become "/", so a detail cannot add pieces when the
    // answer is split: "другое" with details "a`b" and "c|d" gives "другое`a/b`c/d".
    for (QString detail : details) {
        detail.replace(DetailMarker, QLatin1Char('/'));
        detail.replace(QLatin1Char('|'), QLatin1Char('/'));
        answer += DetailMarker + detail;
    }
    return answer;
}

SplitAnswer SplitStoredAnswer(const QString& stored)
{
    QStringList pieces = stored.split(DetailMarker);
    SplitAnswer split;
    // Splitting always yields at least one piece, so takeFirst has an element even for an empty
    // answer.
    split.mainText = pieces.takeFirst();
    split.details = pieces;
    return split;
}

void SaveAnswer(const QSqlDatabase& db, qlonglong formId, int questId, const QString& answer)
{
    QSqlQuery query(db);
    // The upsert needs a unique key on FORM_ID and QUEST_ID; a second save for the same pair
    // replaces ANSW.
    query.prepare(
        QStringLiteral("insert into form_quest (FORM_ID, QUEST_ID, ANSW) values (:form, :quest, :answ) "
                       "on conflict (FORM_ID, QUEST_ID) do update set ANSW=excluded.ANSW"));
    query.bindValue(QStringLiteral(":form"), formId);
    query.bindValue(QStringLiteral(":quest"), questId);
    // A null QString would be bound as SQL NULL, so it is replaced by an empty one.
    query.bindValue(QStringLiteral(":answ"), answer.isNull() ? QString(QLatin1String("")) : answer);
    if (!query.exec())
        throw Error(query.lastError().text());
}
