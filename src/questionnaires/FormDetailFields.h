#pragma once

#include <QList>
#include <QString>

// How the cards place the detail fields of their kinds: the caption and width of each detail
// field, what may be typed into it, and the narrowed answer box beside it.

enum class DetailInput {
    Text,
    Digits,      // durations
    Number,      // sums: digits and the decimal comma
    Specialties, // the list of medical specialities, or typed
};

struct DetailFieldSpec
{
    int questId = 0;
    int item = 0;
    int detail = 0;
    QString caption;
    int width = 0;
    DetailInput input = DetailInput::Text;
};

// The answer box of a question narrowed (or widened) to make room for its detail fields.
struct AnswerBoxWidth
{
    int questId = 0;
    int width = 0;
};

// The width of a list answer box that no placement changes.
inline constexpr int DefaultAnswerBoxWidth = 200;

// The detail fields of a kind with their captions, in placement order (ascending question number;
// the second detail field of a question right after its first).
QList<DetailFieldSpec> DetailFieldsOfKind(int kind);
// The answer boxes of a kind whose width differs from the default, in placement order.
QList<AnswerBoxWidth> AnswerBoxWidthsOfKind(int kind);
// The placed detail field, or none (questId 0).
DetailFieldSpec FindDetailField(int kind, int questId, int item, int detail);
