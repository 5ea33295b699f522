/*
 * Tests for the rules that enable, disable, show, hide, reset and force answers on questionnaire
 * cards, by kind. boxesOfKind builds a RuleBoxes map of every box that the kind's rules, resets
 * and normalisations name, and answered sets the chosen item of some of them. Each test then runs
 * ApplyAnswerRules or NormalizeAnswers on the map and checks look strings, item indexes or cleared
 * flags. A box's name is its question number, with "_item_detail" added for a detail field.
 */
#include "questionnaires/FormRules.h"
#include "questionnaires/FormDetailFields.h"

#include <gtest/gtest.h>

namespace {

// Every box some rule, reset or normalisation of the kind names: five items each, none chosen,
// enabled and shown, with a label.
RuleBoxes boxesOfKind(int kind)
{
    RuleBoxes boxes;
    // A name met in several rules is inserted again with the same fresh box, so each box appears
    // once.
    const auto add = [&boxes](const QString& name) {
        RuleBox box;
        box.count = 5;
        box.hasLabel = true;
        boxes.insert(name, box);
    };
    for (const AnswerRule& rule : AnswerRulesOfKind(kind)) {
        add(rule.control);
        for (const QString& target : rule.targets)
            add(target);
    }
    for (const AnswerReset& reset : AnswerResetsOfKind(kind)) {
        add(reset.control);
        for (const QString& target : reset.targets)
            add(target);
    }
    for (const AnswerNormalization& row : AnswerNormalizationsOfKind(kind)) {
        add(row.control);
        for (const QString& target : row.setTargets + row.clearTargets)
            add(target);
    }
    return boxes;
}

using Answers = QList<std::pair<const char*, int>>; // box name -> chosen item

// Item indexes are 0-based, and -1 is no choice. A name no rule mentions is added as a default
// box.
RuleBoxes answered(int kind, const Answers& answers)
{
    RuleBoxes boxes = boxesOfKind(kind);
    for (const auto& [name, index] : answers)
        boxes[QString::fromLatin1(name)].index = index;
    return boxes;
}

// What a box looks like after the rules: "E" enabled or "d" disabled, "S" shown or "h" hidden, then
// the same for its label.
std::string look(const RuleBox& box)
{
    // E.g. "Eh/dS" is a box that is enabled but hidden, whose label is disabled but shown.
    std::string text;
    text += box.enabled ? 'E' : 'd';
    text += box.shown ? 'S' : 'h';
    text += '/';
    text += box.labelEnabled ? 'E' : 'd';
    text += box.labelShown ? 'S' : 'h';
    return text;
}

struct RuleCase
{
    const char* what;
    int kind;
    Answers answers;
    QList<std::pair<const char*, std::string>> expected; // box -> look
};

TEST(FormRules, AnswersEnableShowAndHideDependentBoxes)
{
    // Each case lists the chosen items and the expected look of some boxes; boxes it doesn't list
    // are not checked.
    const QList<RuleCase> cases = {
        {"8084 at its first item closes 8085..8090 and opens 8091..8098",
         10,
         {{"8084", 0}, {"8089", 0}, {"8098", 0}},
         {{"8085", "dS/dS"},
          {"8090", "dS/dS"},
          {"8089_0_0", "dS/dS"},
          {"8091", "ES/ES"},
          {"8098_0_0", "ES/ES"}}},
        {"8084 at its second item opens 8085..8090; 8089's detail follows 8089",
         10,
         {{"8084", 1}, {"8089", 0}, {"8090", 1}},
         {{"8085", "ES/ES"}, {"8089_0_0", "ES/ES"}, {"8090_0_0", "dS/dS"}, {"8091", "dS/dS"}}},
        {"nothing chosen in 8084 closes both groups",
         10,
         {},
         {{"8085", "dS/dS"}, {"8091", "dS/dS"}, {"8098_0_0", "dS/dS"}}},
        {"8116 at its third item hides 8117 and greys its label", 10, {{"8116", 2}}, {{"8117", "Eh/dS"}}},
        {"8116 at another item shows 8117", 10, {{"8116", 0}}, {{"8117", "ES/ES"}}},
        {"8114 at its first item closes 8115", 10, {{"8114", 0}}, {{"8115", "dS/dS"}}},
        {"8114 unanswered leaves 8115 open", 10, {}, {{"8115", "ES/ES"}}},
        {"8025's specialist opens at its fourth item",
         10,
         {{"8025", 3}, {"8033", 2}, {"8031", 0}},
         {{"8025_3_0", "ES/ES"}, {"8033_3_0", "dS/dS"}, {"8032", "ES/ES"}}},
        {"a detail field of a closed question stays closed",
         10,
         {{"8031", 1}, {"8033", 3}},
         {{"8033", "dS/dS"}, {"8033_3_0", "dS/dS"}}},
        {"kind 7: 7113 shown only after the first item of 7112", 7, {{"7112", 1}}, {{"7113", "Eh/dS"}}},
        {"kind 7: first item", 7, {{"7112", 0}}, {{"7113", "ES/ES"}}},
        {"kind 11: 8202's detail at its fifth item",
         11,
         {{"8202", 4}, {"8255", 0}, {"8260", 0}},
         {{"8202_4_0", "ES/ES"}, {"8256", "dS/dS"}, {"8260_0_0", "dS/dS"}, {"8262", "ES/ES"}}},
        {"kind 12: 8496 at its third item hides 8497", 12, {{"8496", 2}}, {{"8497", "Eh/dS"}}},
        {"kind 12: 8459 second item opens 8464's detail whatever 8464's answer",
         12,
         {{"8459", 1}, {"8464", 1}},
         {{"8464_0_0", "ES/ES"}, {"8466", "dS/dS"}}},
        {"kind 3: 2010 at its first item hides 2011..2015 and their details",
         3,
         {{"2010", 0}, {"2011", 0}},
         {{"2011", "Eh/dS"}, {"2015", "Eh/dS"}, {"2011_0_0", "Eh/Eh"}}},
        {"kind 3: a duration shown unless its answer is the second item",
         3,
         {{"2010", 1}, {"2011", 0}, {"2012", 1}},
         {{"2011_0_0", "ES/ES"}, {"2012_0_0", "Eh/Eh"}}},
        {"kind 4: 3017 at its second item hides both its details",
         4,
         {{"3016", 1}, {"3017", 1}},
         {{"3017_0_0", "Eh/Eh"}, {"3017_0_1", "Eh/Eh"}}},
        {"kind 4: 3016 at its first item hides 3017..3023",
         4,
         {{"3016", 0}, {"3017", 0}},
         {{"3023", "Eh/dS"}, {"3017_0_1", "Eh/Eh"}}},
        {"kind 5: an explanation closes at the second item", 5, {{"5007", 1}}, {{"5007_0_0", "dS/dS"}}},
    };
    for (const RuleCase& c : cases) {
        RuleBoxes boxes = answered(c.kind, c.answers);
        ApplyAnswerRules(c.kind, boxes);
        for (const auto& [name, expected] : c.expected)
            EXPECT_EQ(look(boxes.value(QString::fromLatin1(name))), expected) << c.what << ": " << name;
    }
}

TEST(FormRules, ARuleNamingABoxTheCardLacksIsSkipped)
{
    // 8085 and 8099 are removed before the rules run. A rule naming a missing box skips it without
    // adding it back, yet still sets its other targets such as 8086. The rule controlled by 8099
    // doesn't act, so 8100 stays enabled.
    RuleBoxes boxes = answered(10, {{"8084", 0}});
    boxes.remove(QStringLiteral("8085"));
    boxes.remove(QStringLiteral("8099"));
    ApplyAnswerRules(10, boxes);
    EXPECT_FALSE(boxes.contains(QStringLiteral("8085")));
    EXPECT_FALSE(boxes.value(QStringLiteral("8086")).enabled);
    EXPECT_TRUE(boxes.value(QStringLiteral("8100")).enabled) << "the rule of the missing 8099 leaves 8100";
}

TEST(FormRules, KindFiveResetsAnswersWhileTheirQuestionStandsAtItsFirstItem)
{
    // In kind 5, a question at its first item puts the answers it covers back to their second item
    // (index 1). Boxes outside the range, such as 5014, keep -1.
    const struct
    {
        const char* what;
        Answers answers;
        QList<std::pair<const char*, int>> expected;
    } cases[] = {
        {"5013 at its first item puts 5008..5012 back to the second item",
         {{"5013", 0}, {"5008", 0}, {"5012", 3}},
         {{"5008", 1}, {"5012", 1}, {"5014", -1}}},
        {"5013 at another item leaves them", {{"5013", 1}, {"5008", 0}}, {{"5008", 0}}},
        {"5025 covers 5024 too", {{"5025", 0}, {"5024", 0}}, {{"5024", 1}, {"5021", 1}}},
    };
    for (const auto& c : cases) {
        RuleBoxes boxes = answered(5, c.answers);
        ApplyAnswerRules(5, boxes);
        for (const auto& [name, index] : c.expected)
            EXPECT_EQ(boxes.value(QString::fromLatin1(name)).index, index) << c.what << ": " << name;
    }
}

// One normalisation case: the expected indexes, plus the boxes whose text must be marked cleared
// and those that must not be.
struct NormalizeCase
{
    const char* what;
    int kind;
    Answers answers;
    QList<std::pair<const char*, int>> expected; // box -> item after saving (-1 none)
    QList<const char*> cleared;
    QList<const char*> kept; // boxes whose text stays
};

TEST(FormRules, SavingForcesTheImpliedAnswers)
{
    // NormalizeAnswers runs at saving time. It sets the items the other answers imply and marks
    // detail texts to be emptied, while unrelated details keep their text.
    const QList<NormalizeCase> cases = {
        {"8084 at its first item: 8085..8090 take their second items, their details are emptied",
         10,
         {{"8084", 0}, {"8085", 0}, {"8089", 0}, {"8091", 0}, {"8098", 0}},
         {{"8085", 1}, {"8089", 1}, {"8090", 1}, {"8091", 0}, {"8098", 0}},
         {"8089_0_0", "8090_0_0"},
         {"8098_0_0"}},
        {"8084 unanswered: both groups take their second items",
         10,
         {},
         {{"8085", 1}, {"8091", 1}, {"8104", 1}, {"8111", 1}},
         {"8098_0_0", "8113_0_0"},
         {}},
        {"8116 at its third item: 8117 takes its first item", 10, {{"8116", 2}}, {{"8117", 0}}, {}, {}},
        {"8031 at its second item: 8032 emptied, 8033 at its fourth item without detail",
         10,
         {{"8031", 1}, {"8033", 0}},
         {{"8033", 3}, {"8032", -1}},
         {"8032", "8033_3_0"},
         {}},
        {"8025 not at its fourth item empties the specialist",
         10,
         {{"8025", 1}, {"8007", 0}},
         {},
         {"8025_3_0"},
         {"8007_0_0"}},
        {"8025 at its fourth item keeps the specialist", 10, {{"8025", 3}}, {}, {}, {"8025_3_0"}},
        {"8114 at its first item empties 8115", 10, {{"8114", 0}}, {{"8115", -1}}, {"8115"}, {}},
        {"kind 7: 7112 at its second item puts 7113 at its fifth", 7, {{"7112", 1}}, {{"7113", 4}}, {}, {}},
        {"kind 11: 8203 not at its third item empties its detail",
         11,
         {{"8203", 1}, {"8202", 4}},
         {},
         {"8203_2_0"},
         {"8202_4_0"}},
        {"kind 12: 8459 at its first item",
         12,
         {{"8459", 0}},
         {{"8460", 1}, {"8466", -1}},
         {"8464_0_0"},
         {"8473_0_0"}},
        {"kind 3: 2010 at its first item puts 2011..2015 at their second items",
         3,
         {{"2010", 0}, {"2011", 0}},
         {{"2011", 1}, {"2015", 1}, {"2005", -1}},
         {},
         {}},
        {"kind 4: 3009 at its first item covers 3010..3015",
         4,
         {{"3009", 0}},
         {{"3010", 1}, {"3015", 1}},
         {},
         {}},
    };
    for (const NormalizeCase& c : cases) {
        RuleBoxes boxes = answered(c.kind, c.answers);
        NormalizeAnswers(c.kind, boxes);
        for (const auto& [name, index] : c.expected)
            EXPECT_EQ(boxes.value(QString::fromLatin1(name)).index, index) << c.what << ": " << name;
        for (const char* name : c.cleared)
            EXPECT_TRUE(boxes.value(QString::fromLatin1(name)).cleared) << c.what << ": " << name;
        for (const char* name : c.kept)
            EXPECT_FALSE(boxes.value(QString::fromLatin1(name)).cleared) << c.what << ": " << name;
    }
}

TEST(FormRules, AnItemTheListLacksIsNotSet)
{
    // The rule wants 7113 at its fifth item (index 4), but the list has only 3 items, so index 0
    // stays.
    RuleBoxes boxes = answered(7, {{"7112", 1}});
    boxes[QStringLiteral("7113")].count = 3;
    boxes[QStringLiteral("7113")].index = 0;
    NormalizeAnswers(7, boxes);
    EXPECT_EQ(boxes.value(QStringLiteral("7113")).index, 0);
}

TEST(FormRules, EveryPlacedDetailFieldFollowsARule)
{
    // For each kind with placed detail fields, the name of every field built by RuleBoxName must
    // be among the fields its rules cover.
    for (int kind : {3, 4, 5, 10, 11, 12}) {
        const QStringList ruled = RuledDetailFields(kind);
        for (const DetailFieldSpec& field : DetailFieldsOfKind(kind))
            EXPECT_TRUE(ruled.contains(RuleBoxName(field.questId, field.item, field.detail)))
                << "kind " << kind << ": "
                << RuleBoxName(field.questId, field.item, field.detail).toStdString();
    }
}

} // namespace
