#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The answer rules of the questionnaire cards over plain values, so that they hold without widgets:
// answers that enable or show dependent questions, answers reset while another answer holds
// (kind 5), and the implied answers forced before saving.
//
// A box is named by its question number ("8084") or, for a detail field, by the question number,
// the item and the detail ("8089_0_0"), as the card names its controls after "ComboBoxAnsw_".
// A box the card lacks (the question directory has no such question) is left out of the map, and
// every rule naming it is skipped.

struct RuleBox
{
    int index = -1; // the selected item; -1 for none and for a free-input box
    int count = 0;  // the items of its list
    bool enabled = true;
    bool shown = true; // not hidden
    bool hasLabel = false;
    bool labelEnabled = true;
    bool labelShown = true;
    bool cleared = false; // normalising emptied its text
};
using RuleBoxes = QMap<QString, RuleBox>;

// The name of an answer box or a detail field in RuleBoxes.
QString RuleBoxName(int questId);
QString RuleBoxName(int questId, int item, int detail);

enum class RuleTest { Equal, NotEqual };
enum class RuleEffect { Enable, Show };

// A target is enabled (or shown) exactly when the control's selected index passes the test and the
// control is itself enabled and shown; its label follows with its own effect.
struct AnswerRule
{
    QString control;
    RuleTest test = RuleTest::Equal;
    int value = 0;
    QStringList targets;
    RuleEffect boxEffect = RuleEffect::Enable;
    RuleEffect labelEffect = RuleEffect::Enable;
};

// While the control stands at item `value`, each target is put back to item `item`.
struct AnswerReset
{
    QString control;
    int value = 0;
    QStringList targets;
    int item = 1;
};

// Before saving: when the control's index passes the test, the targets are set to item `item`
// and the cleared boxes are emptied.
struct AnswerNormalization
{
    QString control;
    RuleTest test = RuleTest::Equal;
    int value = 0;
    QStringList setTargets;
    int item = 1;
    QStringList clearTargets;
};

// The rules of a kind in the order they apply: a later rule on the same target overrides an
// earlier one, and a rule whose control an earlier rule disabled or hid does not match.
QList<AnswerRule> AnswerRulesOfKind(int kind);
QList<AnswerReset> AnswerResetsOfKind(int kind);
QList<AnswerNormalization> AnswerNormalizationsOfKind(int kind);

// The names of the detail fields some rule of the kind governs; the card enables the others while
// their own answer item is chosen.
QStringList RuledDetailFields(int kind);

// Applies the kind's rules, then its resets, to the boxes.
void ApplyAnswerRules(int kind, RuleBoxes& boxes);
// Forces the answers the kind's rules imply, each condition on the state the ones before it left.
// An item a box does not have is not set.
void NormalizeAnswers(int kind, RuleBoxes& boxes);
