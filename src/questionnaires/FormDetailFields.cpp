/*
 * Lists, per questionnaire kind, where the cards put detail fields and how wide answer boxes
 * become. placements builds hard-coded rows, one per question, in order. DetailFieldsOfKind
 * flattens their fields, AnswerBoxWidthsOfKind takes each row's question and width, and
 * FindDetailField searches the flattened list. A kind without a case gives no rows, so both lists
 * are empty and every search finds nothing.
 */
#include "questionnaires/FormDetailFields.h"

#include <initializer_list>

namespace {

// The 2016 cards: one editable box 325 wide per placed detail field.
constexpr int SurveyDetailWidth = 325;

const QString Write = QStringLiteral("напишите");
const QString WriteReason = QStringLiteral("напишите причину");
// The second of two rows asking for an explanation is set off from the first by blanks.
const QString WriteIndented = QString(14, QLatin1Char(' ')) + QStringLiteral("напишите");

// One question's answer box width and its detail fields; a row with no fields only resizes the
// box.
struct Placement
{
    int questId;
    int answerWidth;
    QList<DetailFieldSpec> fields;
};

// Places a single detail field with index 0 for answer item item, at the fixed survey width; for
// 8025 in kind 10, item 3 is the fourth item of the answer list.
Placement survey(int questId, int answerWidth, int item, const QString& caption,
                 DetailInput input = DetailInput::Text)
{
    return {questId, answerWidth, {{questId, item, 0, caption, SurveyDetailWidth, input}}};
}

// Adds a row for each question, all with item 0 and the same width and caption.
void surveyRows(QList<Placement>& rows, std::initializer_list<int> ids, int answerWidth,
                const QString& caption)
{
    for (int id : ids)
        rows << survey(id, answerWidth, 0, caption);
}

Placement single(int questId, int answerWidth, const QString& caption, int width, DetailInput input)
{
    // The detail belongs to item 0 and has index 0, at the given width and input.
    return {questId, answerWidth, {{questId, 0, 0, caption, width, input}}};
}

// A question with a named detail and a sum beside it.
Placement withSum(int questId, const QString& caption)
{
    // The named detail has index 0 and is 149 wide; the sum has index 1 and is 81 wide; both sit
    // beside an answer box 50 wide.
    return {questId,
            50,
            {{questId, 0, 0, caption, 149, DetailInput::Text},
             {questId, 0, 1, QStringLiteral("Сумма"), 81, DetailInput::Number}}};
}

// Rows in placement order; an answer width change without detail fields has no fields.
QList<Placement> placements(int kind)
{
    QList<Placement> rows;
    const QString minutes = QStringLiteral("Продолжительностью (минут)");
    switch (kind) {
    // Kind 3 has three durations in minutes, a speciality, two rows that only resize the box, and
    // an examination with its sum laid out like withSum.
    case 3:
        for (int id : {2011, 2012, 2013})
            rows << single(id, 50, minutes, 149, DetailInput::Digits);
        rows << single(2014, 50, QStringLiteral("Специальность"), 215, DetailInput::Specialties)
             << Placement{2015, 50, {}} << Placement{2016, 300, {}};
        rows << Placement{2017,
                          50,
                          {{2017, 0, 0, QStringLiteral("Вид обследования"), 149, DetailInput::Text},
                           {2017, 0, 1, QStringLiteral("Сумма"), 81, DetailInput::Number}}};
        break;
    case 4:
        rows << single(3010, 50, QStringLiteral("Продолжительностью (дней)"), 81, DetailInput::Digits)
             << Placement{3016, 300, {}};
        for (int id : {3017, 3018, 3019})
            rows << withSum(id, QStringLiteral("Наименование"));
        rows << withSum(3020, QStringLiteral("Вид обследования"))
             << single(3021, 50, QStringLiteral("Сумма "), 81, DetailInput::Number)
             << withSum(3022, QStringLiteral("Вид манипуляции"))
             << withSum(3023, QStringLiteral("Вид операции"));
        break;
    case 5:
        for (int id : {5007, 5012, 5019, 5031})
            rows << single(id, 50, QStringLiteral("укажите"), 300, DetailInput::Text);
        break;
    case 10:
        surveyRows(rows, {8007, 8015, 8020}, 70, Write);
        rows << survey(8025, 200, 3, QStringLiteral("напишите к какому специалисту"),
                       DetailInput::Specialties)
             << survey(8033, 400, 3, Write);
        surveyRows(rows, {8064, 8082}, 70, Write);
        // In each pair asking for a reason, the second row uses the indented caption.
        rows << survey(8089, 70, 0, WriteReason) << survey(8090, 70, 0, WriteIndented);
        surveyRows(rows, {8098}, 70, Write);
        rows << survey(8102, 70, 0, WriteReason) << survey(8103, 70, 0, WriteIndented);
        surveyRows(rows, {8109, 8113}, 70, Write);
        break;
    case 11:
        rows << survey(8201, 200, 3, Write) << survey(8202, 200, 4, Write) << survey(8203, 200, 2, Write);
        surveyRows(rows, {8235, 8253}, 70, Write);
        rows << survey(8260, 70, 0, WriteReason) << survey(8261, 70, 0, WriteIndented);
        surveyRows(rows, {8269}, 70, Write);
        rows << survey(8273, 70, 0, WriteReason) << survey(8274, 70, 0, WriteIndented);
        surveyRows(rows, {8280, 8284}, 70, Write);
        break;
    case 12:
        rows << survey(8401, 300, 3, Write);
        surveyRows(rows, {8439, 8457}, 70, Write);
        rows << survey(8464, 70, 0, WriteReason) << survey(8465, 70, 0, WriteIndented);
        surveyRows(rows, {8473}, 70, Write);
        rows << survey(8477, 70, 0, WriteReason) << survey(8478, 70, 0, WriteIndented);
        surveyRows(rows, {8484, 8488}, 70, Write);
        break;
    default:
        break;
    }
    return rows;
}

} // namespace

QList<DetailFieldSpec> DetailFieldsOfKind(int kind)
{
    QList<DetailFieldSpec> fields;
    // Placement order is kept, so a row's fields stay together, with index 0 before index 1.
    for (const Placement& row : placements(kind))
        fields += row.fields;
    return fields;
}

QList<AnswerBoxWidth> AnswerBoxWidthsOfKind(int kind)
{
    QList<AnswerBoxWidth> widths;
    // Every placement adds its width, whether it has detail fields or not.
    for (const Placement& row : placements(kind))
        widths << AnswerBoxWidth{row.questId, row.answerWidth};
    return widths;
}

DetailFieldSpec FindDetailField(int kind, int questId, int item, int detail)
{
    // The whole list is rebuilt on each call; the first match on question, item and detail is
    // returned.
    for (const DetailFieldSpec& field : DetailFieldsOfKind(kind))
        if (field.questId == questId && field.item == item && field.detail == detail)
            return field;
    // A default DetailFieldSpec, with questId 0, means that no field is placed there.
    return {};
}
