/*
 * Holds the exchange commands in one static table and builds the main window's export and import
 * menus from it. AddExchangeCommandRows splits the table's entries into two command groups by
 * isExport and gives each entry a row with its name and caption. It then lays out each group's
 * menu by command name and registers both groups. The menus refer to commands only by their name
 * strings, so a command renamed in the table must be renamed in its menu too, or the menu points
 * at a name that has no row.
 */
#include "exchange/ExchangeCommandRows.h"

#include "shell/CommandRows.h"

const QList<ExchangeCommand>& ExchangeCommands()
{
    // The table is static, so it is built once and the returned reference stays valid. Its order
    // is the order of the rows in each group. An entry written with `{}` for the variant gets an
    // empty QString there.
    static const QList<ExchangeCommand> commands{
        {QStringLiteral("ActionComplExport"),
         QStringLiteral("Экспорт данных об обращениях"),
         QStringLiteral("compl"),
         {},
         true},
        {QStringLiteral("ActionFormExportOld"), QStringLiteral("Экспорт старых анкет до 2016 года"),
         QStringLiteral("form"), QStringLiteral("old"), true},
        {QStringLiteral("ActionFormExport2016_L1"), QStringLiteral("Экспорт новых анкет опросов 1-го уровня"),
         QStringLiteral("form"), QStringLiteral("2016_L1"), true},
        {QStringLiteral("ActionFormExport2016_L2_p"),
         QStringLiteral("Экспорт новых анкет опросов 2-го уровня (поликлиника)"), QStringLiteral("form"),
         QStringLiteral("2016_L2_p"), true},
        {QStringLiteral("ActionFormExport2016_L2_d"),
         QStringLiteral("Экспорт новых анкет опросов 2-го уровня (дневные стационары)"),
         QStringLiteral("form"), QStringLiteral("2016_L2_d"), true},
        {QStringLiteral("ActionFormExport2016_L2_s"),
         QStringLiteral("Экспорт новых анкет опросов 2-го уровня (стационары)"), QStringLiteral("form"),
         QStringLiteral("2016_L2_s"), true},
        {QStringLiteral("ActionMeeExport"),
         QStringLiteral("Экспорт актов МЭЭ"),
         QStringLiteral("mee"),
         {},
         true},
        {QStringLiteral("ActionComplImport"),
         QStringLiteral("Импорт данных об обращениях"),
         QStringLiteral("compl"),
         {},
         false},
        {QStringLiteral("ActionFormImport"),
         QStringLiteral("Импорт данных анкет"),
         QStringLiteral("form"),
         {},
         false},
        {QStringLiteral("ActionMeeImport"),
         QStringLiteral("Импорт актов МЭЭ"),
         QStringLiteral("mee"),
         {},
         false},
        {QStringLiteral("ActionComplImport2"), QStringLiteral("Добавление данных об обращениях"),
         QStringLiteral("compl"), QStringLiteral("add"), false},
    };
    return commands;
}

namespace {

// Names come as char literals and are read as UTF-8. For these Latin names that gives the same
// text.
CommandMenuItem item(const char* name)
{
    return CommandMenuItem::Command(QString::fromUtf8(name));
}

} // namespace

void AddExchangeCommandRows()
{
    CommandGroup exports;
    exports.name = QStringLiteral("exchange export");
    exports.place = CommandPlace::Export;
    CommandGroup imports;
    imports.name = QStringLiteral("exchange import");
    imports.place = CommandPlace::Import;
    // Each command lands in one group only: exports when isExport is true, imports otherwise. Kind
    // and variant are not carried into the row.
    for (const ExchangeCommand& command : ExchangeCommands()) {
        CommandRow row;
        row.name = command.name;
        row.caption = command.caption;
        (command.isExport ? exports : imports).rows << row;
    }
    // The appeals, the questionnaire sets and the MEE acts apart; the adding import, which risks
    // duplicate records, out of the way.
    exports.menu = {item("ActionComplExport"),
                    CommandMenuItem::Separator(),
                    item("ActionFormExportOld"),
                    item("ActionFormExport2016_L1"),
                    item("ActionFormExport2016_L2_p"),
                    item("ActionFormExport2016_L2_d"),
                    item("ActionFormExport2016_L2_s"),
                    CommandMenuItem::Separator(),
                    item("ActionMeeExport")};
    // The adding import can be reached only through the submenu, one level below the regular
    // imports.
    imports.menu = {item("ActionComplImport"), item("ActionFormImport"), item("ActionMeeImport"),
                    CommandMenuItem::Separator(),
                    CommandMenuItem::Submenu(QStringLiteral("Дополнительно"), {item("ActionComplImport2")})};
    AddCommandGroup(exports);
    AddCommandGroup(imports);
}
