/*
 * Builds three per-kind tables over named boxes and runs them on a RuleBoxes map: enabling or
 * showing rules, resets, and pre-save normalisations. ApplyAnswerRules walks the rules in list
 * order and then the resets. NormalizeAnswers walks the normalisations, each one reading the
 * control index that the earlier ones left. Kinds 7 and up take their rules from surveyRules, and
 * lower kinds take them from olderRules. Only kind 5 has resets, and a kind with no case gets
 * empty lists. The tables are rebuilt on every call, as plain values.
 */
#include "questionnaires/FormRules.h"

#include <initializer_list>

QString RuleBoxName(int questId)
{
    return QString::number(questId);
}

QString RuleBoxName(int questId, int item, int detail)
{
    // For example, (8089, 0, 0) gives "8089_0_0". RuledDetailFields uses the underscore to tell
    // detail fields from answer boxes.
    return QStringLiteral("%1_%2_%3").arg(questId).arg(item).arg(detail);
}

namespace {

QStringList range(int first, int last)
{
    // Both ends are included, so range(8085, 8090) names the six boxes "8085".."8090". A first
    // above the last gives an empty list.
    QStringList names;
    for (int id = first; id <= last; ++id)
        names << RuleBoxName(id);
    return names;
}

QStringList boxes(std::initializer_list<int> ids)
{
    QStringList names;
    for (int id : ids)
        names << RuleBoxName(id);
    return names;
}

QString detail(int questId, int item = 0, int index = 0)
{
    // With the defaults this is a question's first detail field: detail(8098) is "8098_0_0".
    return RuleBoxName(questId, item, index);
}

QStringList details(std::initializer_list<int> ids)
{
    QStringList names;
    for (int id : ids)
        names << detail(id);
    return names;
}

AnswerRule enabledWhen(int control, RuleTest test, int value, const QStringList& targets)
{
    // The label gets the same Enable effect as its box.
    return {RuleBoxName(control), test, value, targets, RuleEffect::Enable, RuleEffect::Enable};
}

AnswerRule shownWhen(int control, RuleTest test, int value, const QStringList& targets,
                     RuleEffect labelEffect = RuleEffect::Enable)
{
    // The box is hidden rather than disabled. Its label is only enabled or disabled unless
    // labelEffect is Show.
    return {RuleBoxName(control), test, value, targets, RuleEffect::Show, labelEffect};
}

// Each question's own first detail field enabled (or shown) at the item given.
void eachOwnDetail(QList<AnswerRule>& rules, std::initializer_list<int> ids, RuleTest test, int value,
                   RuleEffect boxEffect, RuleEffect labelEffect, int item = 0)
{
    // Each question is its own control. For 8007 with Eq 0, the field 8007_0_0 is enabled only
    // while 8007 stands at item 0.
    for (int id : ids)
        rules << AnswerRule{RuleBoxName(id), test, value, {detail(id, item)}, boxEffect, labelEffect};
}

constexpr RuleTest Eq = RuleTest::Equal;
constexpr RuleTest Ne = RuleTest::NotEqual;

QList<AnswerRule> surveyRules(int kind)
{
    QList<AnswerRule> rules;
    switch (kind) {
    case 7:
        rules << shownWhen(7112, Eq, 0, boxes({7113}));
        break;
    case 8:
        rules << shownWhen(7209, Eq, 0, boxes({7210}));
        break;
    case 9:
        rules << shownWhen(7310, Eq, 0, boxes({7311}));
        break;
    case 10:
        // 8084 at item 1 enables 8085..8090 and their two detail fields, and item 0 enables
        // 8091..8098 instead. With no selection (-1), neither group is enabled.
        rules << enabledWhen(8031, Eq, 0, boxes({8032, 8033})) << enabledWhen(8053, Eq, 0, boxes({8054}))
              << enabledWhen(8084, Eq, 1, range(8085, 8090) + details({8089, 8090}))
              << enabledWhen(8084, Eq, 0, range(8091, 8098) + details({8098}))
              << enabledWhen(8099, Eq, 1, range(8100, 8103) + details({8102, 8103}))
              << enabledWhen(8099, Eq, 0, range(8104, 8109) + details({8109}))
              << enabledWhen(8110, Eq, 1, range(8111, 8113) + details({8113}))
              << enabledWhen(8114, Ne, 0, boxes({8115})) << shownWhen(8116, Ne, 2, boxes({8117}));
        // These rules come after the block rules, so they override them. For example, 8089_0_0
        // ends up enabled only when 8089 is itself enabled (8084 at 1) and stands at item 0.
        eachOwnDetail(rules, {8007, 8015, 8020, 8064, 8082, 8089, 8090, 8098, 8102, 8103, 8109, 8113}, Eq, 0,
                      RuleEffect::Enable, RuleEffect::Enable);
        // Here the detail field is the one under item 3: 8025_3_0 is enabled while 8025 is at item
        // 3.
        eachOwnDetail(rules, {8025, 8033}, Eq, 3, RuleEffect::Enable, RuleEffect::Enable, 3);
        break;
    case 11:
        rules << enabledWhen(8224, Eq, 0, boxes({8225}))
              << enabledWhen(8255, Eq, 1, range(8256, 8261) + details({8260, 8261}))
              << enabledWhen(8255, Eq, 0, range(8262, 8269) + details({8269}))
              << enabledWhen(8270, Eq, 1, range(8271, 8274) + details({8273, 8274}))
              << enabledWhen(8270, Eq, 0, range(8275, 8280) + details({8280}))
              << enabledWhen(8281, Eq, 1, range(8282, 8284) + details({8284}))
              << shownWhen(8292, Ne, 2, boxes({8293})) << enabledWhen(8201, Eq, 3, {detail(8201, 3)})
              << enabledWhen(8202, Eq, 4, {detail(8202, 4)}) << enabledWhen(8203, Eq, 2, {detail(8203, 2)});
        eachOwnDetail(rules, {8235, 8253, 8260, 8261, 8269, 8273, 8274, 8280, 8284}, Eq, 0,
                      RuleEffect::Enable, RuleEffect::Enable);
        break;
    case 12:
        rules << enabledWhen(8428, Eq, 0, boxes({8429}))
              << enabledWhen(8459, Eq, 1, range(8460, 8465) + details({8464, 8465}))
              << enabledWhen(8459, Eq, 0, range(8466, 8473) + details({8473}))
              << enabledWhen(8474, Eq, 1, range(8475, 8478) + details({8477, 8478}))
              << enabledWhen(8474, Eq, 0, range(8479, 8484) + details({8484}))
              << enabledWhen(8485, Eq, 1, range(8486, 8488) + details({8488}))
              << shownWhen(8496, Ne, 2, boxes({8497})) << enabledWhen(8401, Eq, 3, {detail(8401, 3)});
        eachOwnDetail(rules, {8439, 8457, 8473, 8477, 8478, 8484, 8488}, Eq, 0, RuleEffect::Enable,
                      RuleEffect::Enable);
        break;
    default:
        break;
    }
    return rules;
}

QList<AnswerRule> olderRules(int kind)
{
    QList<AnswerRule> rules;
    const RuleEffect show = RuleEffect::Show;
    switch (kind) {
    case 3:
        rules << shownWhen(2004, Ne, 0, range(2005, 2009)) << shownWhen(2010, Ne, 0, range(2011, 2015));
        // Show is used for both box and label. 2011_0_0 is hidden while 2011 is at item 1, and
        // also while the 2010 rule hides 2011, because a hidden control never matches.
        eachOwnDetail(rules, {2011, 2012, 2013, 2014}, Ne, 1, show, show);
        rules << shownWhen(2016, Ne, 0, boxes({2017}))
              << shownWhen(2017, Ne, 1, {detail(2017), detail(2017, 0, 1)}, show);
        break;
    case 4:
        rules << shownWhen(3004, Ne, 0, range(3005, 3008)) << shownWhen(3009, Ne, 0, boxes({3010}))
              << shownWhen(3010, Ne, 1, {detail(3010)}, show) << shownWhen(3009, Ne, 0, range(3011, 3015))
              << shownWhen(3016, Ne, 0, range(3017, 3023));
        for (int id : {3017, 3018, 3019, 3020, 3022, 3023})
            rules << shownWhen(id, Ne, 1, {detail(id), detail(id, 0, 1)}, show);
        rules << shownWhen(3021, Ne, 1, {detail(3021)}, show);
        break;
    case 5:
        eachOwnDetail(rules, {5007, 5012, 5019, 5031}, Ne, 1, RuleEffect::Enable, RuleEffect::Enable);
        break;
    default:
        break;
    }
    return rules;
}

bool passes(RuleTest test, int index, int value)
{
    // This compares the raw index. A box with no selection (-1) fails every Equal test and passes
    // every NotEqual test against a non-negative value, so 2004 with nothing chosen shows
    // 2005..2009.
    return test == RuleTest::Equal ? index == value : index != value;
}

void setEffect(RuleEffect effect, bool match, bool& enabled, bool& shown)
{
    // Each effect touches only its own flag. An Enable rule leaves shown as it was, and a Show
    // rule leaves enabled as it was.
    if (effect == RuleEffect::Enable)
        enabled = match;
    else
        shown = match;
}

void apply(const AnswerRule& rule, RuleBoxes& boxes)
{
    const auto control = boxes.constFind(rule.control);
    // When the control is missing, the whole rule is skipped and its targets keep their state.
    if (control == boxes.cend())
        return;
    // A disabled or hidden control gives false whatever its index. This lets rules cascade: hiding
    // 2010 hides 2011..2015, and then their detail fields, because those rules come later.
    const bool match = control->enabled && control->shown && passes(rule.test, control->index, rule.value);
    for (const QString& name : rule.targets) {
        const auto target = boxes.find(name);
        if (target == boxes.end())
            continue;
        setEffect(rule.boxEffect, match, target->enabled, target->shown);
        // Only targets with a label get their label flags changed.
        if (target->hasLabel)
            setEffect(rule.labelEffect, match, target->labelEnabled, target->labelShown);
    }
}

void setItem(RuleBoxes& boxes, const QString& name, int item)
{
    const auto target = boxes.find(name);
    // An item beyond the box's list is ignored, so a box whose count is 0 is never set.
    if (target == boxes.end() || item >= target->count)
        return;
    target->index = item;
    // Setting an item undoes an earlier clearing of the same box.
    target->cleared = false;
}

void clear(RuleBoxes& boxes, const QString& name)
{
    const auto target = boxes.find(name);
    if (target == boxes.end())
        return;
    // Clearing leaves no selection, and cleared records that the box's text is to be emptied.
    target->index = -1;
    target->cleared = true;
}

// A normalisation row for each question of `ids` emptying its own first detail field.
void clearOwnDetail(QList<AnswerNormalization>& rows, std::initializer_list<int> ids, RuleTest test,
                    int value, int item = 0)
{
    for (int id : ids)
        rows << AnswerNormalization{RuleBoxName(id), test, value, {}, 0, {detail(id, item)}};
}

AnswerNormalization setTo(int control, RuleTest test, int value, const QStringList& targets, int item,
                          const QStringList& cleared = {})
{
    return {RuleBoxName(control), test, value, targets, item, cleared};
}

} // namespace

QList<AnswerRule> AnswerRulesOfKind(int kind)
{
    // Kinds above 12 reach surveyRules and fall to its empty default.
    return kind >= 7 ? surveyRules(kind) : olderRules(kind);
}

QList<AnswerReset> AnswerResetsOfKind(int kind)
{
    // In kind 5, while 5013 stands at item 0, each of 5008..5012 is put back to item 1. Both the
    // 5024 and 5025 resets cover 5021..5023.
    if (kind != 5)
        return {};
    return {
        {RuleBoxName(5013), 0, range(5008, 5012), 1}, {RuleBoxName(5020), 0, range(5014, 5019), 1},
        {RuleBoxName(5024), 0, range(5021, 5023), 1}, {RuleBoxName(5025), 0, range(5021, 5024), 1},
        {RuleBoxName(5032), 0, range(5026, 5031), 1},
    };
}

QList<AnswerNormalization> AnswerNormalizationsOfKind(int kind)
{
    // Each row forces answers for a state that the rules above disable or hide. For example, 8084
    // not at 1 puts 8085..8090 at item 1 and clears 8089_0_0 and 8090_0_0.
    QList<AnswerNormalization> rows;
    switch (kind) {
    case 3:
        rows << setTo(2004, Eq, 0, range(2005, 2009), 1) << setTo(2010, Eq, 0, range(2011, 2015), 1)
             << setTo(2016, Eq, 0, boxes({2017}), 1);
        break;
    case 4:
        rows << setTo(3004, Eq, 0, range(3005, 3008), 1) << setTo(3009, Eq, 0, range(3010, 3015), 1)
             << setTo(3016, Eq, 0, range(3017, 3023), 1);
        break;
    case 7:
        rows << setTo(7112, Eq, 1, boxes({7113}), 4);
        break;
    case 8:
        rows << setTo(7209, Eq, 1, boxes({7210}), 4);
        break;
    case 9:
        rows << setTo(7310, Eq, 1, boxes({7311}), 4);
        break;
    case 10:
        clearOwnDetail(rows, {8007, 8015, 8020}, Eq, 1);
        clearOwnDetail(rows, {8025}, Ne, 3, 3);
        // 8031 at item 1 sets 8033 to item 3 and empties both 8032 and 8033's item-3 detail field.
        rows << setTo(8031, Eq, 1, boxes({8033}), 3, {RuleBoxName(8032), detail(8033, 3)})
             << setTo(8053, Eq, 1, boxes({8054}), 4);
        clearOwnDetail(rows, {8064, 8082}, Eq, 1);
        // With 8084 unselected (-1), both Ne rows pass and both blocks are reset to item 1.
        rows << setTo(8084, Ne, 1, range(8085, 8090), 1, details({8089, 8090}))
             << setTo(8084, Ne, 0, range(8091, 8098), 1, details({8098}))
             << setTo(8099, Ne, 1, range(8100, 8103), 1, details({8102, 8103}))
             << setTo(8099, Ne, 0, range(8104, 8109), 1, details({8109}))
             << setTo(8110, Ne, 1, range(8111, 8113), 1, details({8113}))
             << setTo(8114, Eq, 0, {}, 0, boxes({8115})) << setTo(8116, Eq, 2, boxes({8117}), 0);
        break;
    case 11:
        // Each detail field of 8201..8203 is emptied unless the item it belongs to is chosen.
        rows << setTo(8201, Ne, 3, {}, 0, {detail(8201, 3)}) << setTo(8202, Ne, 4, {}, 0, {detail(8202, 4)})
             << setTo(8203, Ne, 2, {}, 0, {detail(8203, 2)}) << setTo(8224, Eq, 1, boxes({8225}), 4);
        clearOwnDetail(rows, {8235, 8253}, Eq, 1);
        rows << setTo(8255, Ne, 1, range(8256, 8261), 1, details({8260, 8261}))
             << setTo(8255, Ne, 0, range(8262, 8269), 1, details({8269}))
             << setTo(8270, Ne, 1, range(8271, 8274), 1, details({8273, 8274}))
             << setTo(8270, Ne, 0, range(8275, 8280), 1, details({8280}))
             << setTo(8281, Ne, 1, range(8282, 8284), 1, details({8284}))
             << setTo(8292, Eq, 2, boxes({8293}), 0);
        break;
    case 12:
        rows << setTo(8401, Ne, 3, {}, 0, {detail(8401, 3)}) << setTo(8428, Eq, 1, boxes({8429}), 4);
        clearOwnDetail(rows, {8439, 8457}, Eq, 1);
        rows << setTo(8459, Ne, 1, range(8460, 8465), 1, details({8464, 8465}))
             << setTo(8459, Ne, 0, range(8466, 8473), 1, details({8473}))
             << setTo(8474, Ne, 1, range(8475, 8478), 1, details({8477, 8478}))
             << setTo(8474, Ne, 0, range(8479, 8484), 1, details({8484}))
             << setTo(8485, Ne, 1, range(8486, 8488), 1, details({8488}))
             << setTo(8496, Eq, 2, boxes({8497}), 0);
        break;
    default:
        break;
    }
    return rows;
}

QStringList RuledDetailFields(int kind)
{
    // Each underscore-named target is collected once, in first-seen order. Answer boxes such as
    // "8085" are left out, and kind 10 yields fields like "8089_0_0".
    QStringList names;
    for (const AnswerRule& rule : AnswerRulesOfKind(kind))
        for (const QString& target : rule.targets)
            if (target.contains(QLatin1Char('_')) && !names.contains(target))
                names << target;
    return names;
}

void ApplyAnswerRules(int kind, RuleBoxes& boxes)
{
    for (const AnswerRule& rule : AnswerRulesOfKind(kind))
        apply(rule, boxes);
    // Resets run after all rules and look only at the control's index, not at whether it is
    // enabled or shown.
    for (const AnswerReset& reset : AnswerResetsOfKind(kind)) {
        const auto control = boxes.constFind(reset.control);
        if (control == boxes.cend() || control->index != reset.value)
            continue;
        for (const QString& name : reset.targets)
            setItem(boxes, name, reset.item);
    }
}

void NormalizeAnswers(int kind, RuleBoxes& boxes)
{
    for (const AnswerNormalization& row : AnswerNormalizationsOfKind(kind)) {
        const auto control = boxes.constFind(row.control);
        // Unlike a rule, a normalisation ignores whether its control is enabled or shown.
        if (control == boxes.cend() || !passes(row.test, control->index, row.value))
            continue;
        for (const QString& name : row.setTargets)
            setItem(boxes, name, row.item);
        for (const QString& name : row.clearTargets)
            clear(boxes, name);
    }
}
