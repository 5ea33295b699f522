#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <vector>

// What a subsystem tells the main window of its commands before the window is made: the rows of
// its command table (name, caption, availability, its own data), where they go in the menus and
// toolbars, and how their icons look. The main window knows no subsystem's command by name: it
// offers places in its menus and runs the rules of availability on the uses a row declares. The
// commands' handlers are given to the made window later (TFormMain::SetCommandHandler).

// What the rules of availability know of a command.
enum CommandUse : unsigned {
    PlainCommand = 0,
    NeedsWorkplace = 1 << 0,    // works on the data: disabled without the database and the workplace
    NeedsDatabase = 1 << 1,     // reads or writes the database: disabled without it
    OpensCardRegister = 1 << 2, // opens a register that works with cards: disabled while a card is active
    OnRegisterRecord = 1 << 3,  // acts on the current record of an open register that offers it
                                // (RegisterChild::RecordCommands): disabled without one
    CentralOnly = 1 << 4,       // shown only with the central connection
    CentralUpload = 1 << 5,     // shown only with the central connection and the upload allowed
};

// The main window's toolbars a command's button is designed on.
enum CommandToolbar : unsigned {
    NoToolbar = 0,
    StandardToolbar = 1 << 0, // "Стандартная", after the main window's own buttons
    SurveyToolbar = 1 << 1,   // "Анкетирование"
};

struct CommandRow
{
    QString name; // the action's object name, by which handlers are given
    QString caption;
    unsigned uses = PlainCommand;  // CommandUse flags
    unsigned toolbars = NoToolbar; // CommandToolbar flags
    QVariantMap properties;        // the subsystem's own data, set as properties of the action
    QString badge;                 // a short label drawn as the command's icon; none when empty
    unsigned badgeColour = 0;      // its colour, 0xRRGGBB
};

// An item of a menu place: a command, a separator (nothing named) or a submenu of its own items.
struct CommandMenuItem
{
    QString command;
    QString submenu; // the title of a submenu holding `items`
    std::vector<CommandMenuItem> items;

    static CommandMenuItem Command(const QString& name)
    {
        CommandMenuItem item;
        item.command = name;
        return item;
    }
    static CommandMenuItem Separator() { return {}; }
    static CommandMenuItem Submenu(const QString& title, std::vector<CommandMenuItem> items)
    {
        CommandMenuItem item;
        item.submenu = title;
        item.items = std::move(items);
        return item;
    }
};

// The menu places the main window offers. The rows of the groups of a place follow one another in
// the command list at the place's position in it.
namespace CommandPlace {
// "Данные", between the registers of appeals and MEE acts and the card commands, set apart from
// both by separators.
inline const QString DataRegisters = QStringLiteral("Данные");
// The menus "Экспорт" and "Импорт", whole.
inline const QString Export = QStringLiteral("Экспорт");
inline const QString Import = QStringLiteral("Импорт");
} // namespace CommandPlace

// One subsystem's commands: rows in the order of the command table, and its items in a menu place.
struct CommandGroup
{
    QString name; // an earlier group of the same name is replaced
    QList<CommandRow> rows;
    QString place; // one of CommandPlace
    std::vector<CommandMenuItem> menu;
};

// Adds a group to the commands of the run, or replaces the group of its name: installing again
// changes nothing. Groups follow one another in the order they were first added.
void AddCommandGroup(const CommandGroup& group);

// The command groups the subsystems added for the run; the main window is made with them.
const QList<CommandGroup>& InstalledCommandGroups();
