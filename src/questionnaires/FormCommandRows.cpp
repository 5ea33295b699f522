/*
 * Builds the questionnaires' command group for the main window. It holds one row per form kind,
 * named ActionDirForm with the kind appended and carrying the kind as a property, and a row for
 * the questions directory. Its menu lists kinds 7 and up directly, kinds 1, 2, 3, 4 and 6 in
 * nested submenus, and then the questions. The group is registered once, after its rows and menu
 * are complete.
 */
#include "questionnaires/FormCommandRows.h"

#include "questionnaires/FormKinds.h"
#include "shell/CommandRows.h"

namespace {

QString registerCommand(int kind)
{
    return QStringLiteral("ActionDirForm") + QString::number(kind);
}

CommandMenuItem item(int kind)
{
    return CommandMenuItem::Command(registerCommand(kind));
}

// The menu captions of the registers, by kind; the register windows have titles of their own.
const char* const RegisterCaptions[LastFormKind] = {
    "Реестр анкет пациентов поликлиники",
    "Реестр анкет пациентов стационара",
    "Реестр анкет пациентов поликлиники",
    "Реестр анкет пациентов стационара",
    "Реестр анкет доступности и качества медпомощи",
    "Реестр анкет пациентов скорой медпомощи",
    "Анкеты проведения опроса 1-го уровня в поликлинике",
    "Анкеты проведения опроса 1-го уровня в дневном стационаре",
    "Анкеты проведения опроса 1-го уровня в стационаре",
    "Анкеты проведения опроса 2-го уровня в поликлинике",
    "Анкеты проведения опроса 2-го уровня в дневном стационаре",
    "Анкеты проведения опроса 2-го уровня в стационаре",
};

// The kinds whose registers enter questionnaires in cards.
bool opensCards(int kind)
{
    // Kinds above 6 and AccessFormKind become plain commands; the others open card registers.
    return kind <= 6 && kind != AccessFormKind;
}

// The 2016 surveys: the first of them, and their toolbar labels (care place and level) in order.
constexpr int FirstSurveyKind = 7;
// Indexed by kind minus FirstSurveyKind, so kind 7 gets "П1" and kind 10 gets "П2".
const char* const SurveyBadges[] = {"П1", "Д1", "С1", "П2", "Д2", "С2"};
constexpr unsigned FirstLevelColour = 0x1f77b4;
constexpr unsigned SecondLevelColour = 0x2ca02c;

} // namespace

void AddFormCommandRows()
{
    CommandGroup group;
    group.name = QStringLiteral("questionnaires");
    group.place = CommandPlace::DataRegisters;
    for (int kind = 1; kind <= LastFormKind; ++kind) {
        CommandRow row;
        row.name = registerCommand(kind);
        // Captions are taken by position, with kind 1 at index 0.
        row.caption = QString::fromUtf8(RegisterCaptions[kind - 1]);
        row.uses = opensCards(kind) ? OpensCardRegister : PlainCommand;
        row.properties.insert(QStringLiteral("kind"), kind);
        if (kind >= FirstSurveyKind) {
            row.toolbars = StandardToolbar | SurveyToolbar;
            row.badge = QString::fromUtf8(SurveyBadges[kind - FirstSurveyKind]);
            // Kinds 7 to 9 get the first-level colour; from kind 10 on, the second.
            row.badgeColour = kind < FirstSurveyKind + 3 ? FirstLevelColour : SecondLevelColour;
        }
        group.rows << row;
    }
    CommandRow questions;
    // The questions row sets no kind, use or toolbars, so it keeps CommandRow's defaults.
    questions.name = QStringLiteral("ActionDirQuest");
    questions.caption = QStringLiteral("Вопросы анкет");
    group.rows << questions;

    for (int kind = FirstSurveyKind; kind <= LastFormKind; ++kind)
        group.menu.push_back(item(kind));
    // Kinds 3, 4 and 6 sit in one submenu, with 1 and 2 in a submenu nested inside it.
    group.menu.push_back(CommandMenuItem::Submenu(
        QStringLiteral("Анкеты до 2016 года"),
        {item(3), item(4), item(6),
         CommandMenuItem::Submenu(QStringLiteral("Старые анкеты"), {item(1), item(2)})}));
    group.menu.push_back(CommandMenuItem::Command(questions.name));
    AddCommandGroup(group);
}
