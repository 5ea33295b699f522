// The main window's command table, menus and toolbars.

#include "framework/sSettings.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>

namespace {

// One row of the command table. A row with a null name is a placeholder: createCommands puts the
// rows of each feature group whose place equals this row's caption at that point in the table.
struct CommandDefinition
{
    const char* name; // none: here go the rows of the subsystems' groups whose place is the caption
    // For a placeholder row, this is the place string matched against group.place ("Данные",
    // "Экспорт", "Импорт"), not a visible caption.
    const char* caption;
    // CommandUse flags, combined with | (ActionSaveDirs is NeedsDatabase | CentralOnly).
    // createCommands copies them into m_commandUses, where commandsWith looks them up.
    unsigned uses = TFormMain::PlainCommand; // what the rules of availability know of it
};

// The main window's own commands, in the order of its menus.
const CommandDefinition Commands[] = {
    {"ActionDirCompl", "Реестр обращений", TFormMain::OpensCardRegister},
    {"ActionDirMee", "Реестр актов МЭЭ страховых случаев", TFormMain::OpensCardRegister},
    {nullptr, "Данные"},
    {"ActionComplIns", "Добавить карточку"},
    {"ActionComplEdit", "Открыть карточку"},
    {"ActionComplDel", "Удалить карточку"},
    {"ActionComplEditOk", "Сохранить изменения"},
    {"ActionComplEditCancel", "Закрыть карточку"},

    {"ActionRepCard", "Учетная карточка обращения", TFormMain::OnRegisterRecord},
    {"ActionRepCardMee", "Акт МЭЭ страхового случая", TFormMain::OnRegisterRecord},
    {"ActionRep1", "Отчет о работе с обращениями граждан"},
    {"ActionRep1_1", "Отчет по причинам обращений"},
    {"ActionRep1_2", "Обоснованные жалобы (с выбором по причинам)"},
    {"ActionRep1_3", "Отчет по жалобам с ЭКМП"},
    {"ActionRep1_4", "Половозрастной состав обращений"},
    {"ActionRep_Pg1_1", "Форма ПГ 1.1"},
    {"ActionRep_Pg1_2", "Форма ПГ 1.2"},
    {"ActionRep_Pg2_1", "Форма ПГ 2.1"},
    {"ActionRep_Pg2_2", "Форма ПГ 2.2"},
    {"ActionRep_Pg2_3", "Форма ПГ 2.3"},
    {"ActionRep2", "Причины обращений с жалобами"},
    {"ActionRep3", "Результаты рассмотрения обращений страховыми представителями"},
    {"ActionOverview", "Обзор за период (графики)"},
    {"ActionRepForm51", "По анкетам 1-го уровня для поликлиники"},
    {"ActionRepForm52", "По анкетам 1-го уровня для дневного стационара"},
    {"ActionRepForm53", "По анкетам 1-го уровня для круглосуточного стационара"},
    {"ActionRepForm54", "Удовлетворенность медпомощью (по всем анкетам 1-го уровня)"},
    {"ActionRepForm55", "Удовлетворенность объемом, доступностью и качеством медпомощи"},
    {"ActionRepForm56", "По анкетам 2-го уровня для поликлиники"},
    {"ActionRepForm57", "По анкетам 2-го уровня для дневного стационара"},
    {"ActionRepForm58", "По анкетам 2-го уровня для круглосуточного стационара"},
    {"ActionRepForm59", "Удовлетворенность медпомощью (по всем анкетам 2-го уровня)"},
    {"ActionRepForm3", "По анкетам поликлиники"},
    {"ActionRepForm41", "По анкетам стационара"},
    {"ActionRepForm42", "По анкетам стационарозамещающей помощи"},
    {"ActionRepFormAll", "Удовлетворенность медпомощью (по всем анкетам)"},
    {"ActionRepFormAll2", "Удовлетворенность медпомощью (по всем анкетам)"},
    {"ActionRepFormAllsmp", "Удовлетворенность объемом, доступностью и качеством скорой медпомощи"},
    {"ActionRepForm6", "По анкетам скорой медпомощи"},
    {"ActionRepForm1", "По анкетам поликлиники"},
    {"ActionRepForm21", "По анкетам стационара"},

    {nullptr, "Экспорт"},
    {nullptr, "Импорт"},

    {"ActionSaveDirs", "Выгрузить справочники из Oracle для филиалов и СМО",
     TFormMain::NeedsDatabase | TFormMain::CentralOnly},
    {"ActionExportToOracle", "Передать данные в программный комплекс Kelvo",
     TFormMain::NeedsDatabase | TFormMain::CentralUpload},
    {"ActionImportDRAndPolFromOracle", "Проставить в обращениях даты рождения и пол из Kelvo",
     TFormMain::NeedsDatabase | TFormMain::CentralOnly},
    {"ActionLPUMKBimport", "Обновление справочников ЛПУ, МКБ", TFormMain::NeedsDatabase},
    {"ActionQuestDirImport", "Обновление справочника вопросов анкет", TFormMain::NeedsDatabase},
    {"ActionMAreasImport", "Обновление справочника муниципальных районов", TFormMain::NeedsDatabase},
    {"ActionMigrateJet", "Перенести данные из базы Access..."},
    {"ActionDirSets", "Рабочие места", TFormMain::NeedsWorkplace},
    {"ActionReindex", "Профилактика", TFormMain::NeedsWorkplace},
    {"ActionOptions", "Параметры"},
    {"aFileExit", "Выход"},

    {"ActionCustomize", "Настройка..."},

    {"WindowCascade", "Каскадом"},
    {"WindowTileHorizontal", "Сверху вниз"},
    {"WindowTileVertical", "Слева направо"},
    {"WindowMinimizeAll", "Свернуть все"},
    {"WindowArrange", "Упорядочить значки"},

    {"ActionHelp", "Помощь"},
    {"ActionHomePage", "Домашняя страница"},
    {"ActionNews", "Что нового?"},
    {"ActionAbout", "О программе"},
};

// Converts a braced list of UTF-8 literals to a QStringList, keeping order and empty entries. The
// menu builders turn each "" into a separator: names({"ActionDirCompl", "", "ActionDirMee"}) gives
// three entries, with an empty one in the middle.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result << QString::fromUtf8(name);
    return result;
}

// A small square icon with a short label, for the commands that have no picture of their own.
QIcon labelIcon(const QString& label, const QColor& colour)
{
    // The pixmap is filled transparent so the corners outside the rounded square stay see-through
    // on any toolbar background.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // The inset of 1.5 and the size of 29 keep the border inside the 32-pixel square: it runs from
    // 1.5 to 30.5 on both axes.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    // Labels of three or more characters, such as "МЭЭ", get 10-pixel text so they fit the square.
    // One or two characters get 13 pixels.
    font.setPixelSize(label.size() > 2 ? 10 : 13);
    painter.setFont(font);
    // The pen turns white only after the border is drawn, so the label stands out against the fill
    // while the border keeps the darker shade.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, label);
    return QIcon(pixmap);
}

// A toolbar's saved buttons live in VisualSettings under this prefix plus the toolbar's object
// name, for example "Buttons_ToolbarStandard".
const char* ButtonsValuePrefix = "Buttons_";

} // namespace

// Walks the table in order. Named rows become actions, and each placeholder expands into the rows
// of its matching groups, so m_commandNames follows menu order. This must run before createMenus
// and createToolbars, because both find actions by name through command().
void TFormMain::createCommands(const QList<CommandGroup>& features)
{
    // Every action starts disabled; handlers and UpdateActions decide later whether it runs.
    // Inserting a name twice replaces the hash entries, so only the later action can be reached
    // through command(), while the name appears twice in m_commandNames.
    const auto add = [this](const QString& name, const QString& caption, unsigned uses) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setEnabled(false);
        // The name is captured by value, so each trigger reaches runCommand with its own command
        // name.
        connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        m_commands.insert(name, action);
        m_commandNames << name;
        m_commandUses.insert(name, uses);
        return action;
    };
    for (const CommandDefinition& definition : Commands) {
        if (definition.name) {
            add(QString::fromUtf8(definition.name), QString::fromUtf8(definition.caption), definition.uses);
            continue;
        }
        const QString place = QString::fromUtf8(definition.caption);
        for (const CommandGroup& group : features) {
            // Groups with another place are skipped. A group is expanded once for each placeholder
            // whose caption equals its place.
            if (group.place != place)
                continue;
            for (const CommandRow& row : group.rows) {
                QAction* action = add(row.name, row.caption, row.uses);
                // Each entry of the row's properties becomes a dynamic Qt property of the action
                // under its key, so code holding the action can read it back.
                for (auto it = row.properties.cbegin(); it != row.properties.cend(); ++it)
                    action->setProperty(it.key().toUtf8().constData(), it.value());
                // A row with a badge text gets a drawn label icon in its RGB colour. Rows without
                // one keep no icon unless one is set below.
                if (!row.badge.isEmpty())
                    action->setIcon(labelIcon(row.badge, QColor::fromRgb(row.badgeColour)));
            }
        }
    }

    // These names come from the table above, so command() finds them here. For a name missing from
    // the table it would return null.
    command(QStringLiteral("aFileExit"))->setShortcut(QKeySequence::Quit);
    command(QStringLiteral("ActionHelp"))->setShortcut(QKeySequence::HelpContents);

    // The icons are taken from the style current at construction.
    QStyle* style = QApplication::style();
    command(QStringLiteral("ActionDirCompl"))
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    command(QStringLiteral("ActionComplIns"))->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    command(QStringLiteral("ActionComplDel"))->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    command(QStringLiteral("ActionComplEdit"))->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    command(QStringLiteral("ActionComplEditOk"))->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    command(QStringLiteral("ActionComplEditCancel"))
        ->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
    // These two commands have no standard picture, so they get label icons with fixed colours.
    command(QStringLiteral("ActionDirMee"))
        ->setIcon(labelIcon(QStringLiteral("МЭЭ"), QColor(0x6a, 0x4c, 0x93)));
    command(QStringLiteral("ActionRepForm6"))
        ->setIcon(labelIcon(QStringLiteral("СМП"), QColor(0xc0, 0x39, 0x2b)));
    command(QStringLiteral("ActionHelp"))->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
    command(QStringLiteral("aFileExit"))->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
}

QAction* TFormMain::command(const QString& name) const
{
    // Returns null for a name that is not in m_commands.
    return m_commands.value(name);
}

// Adds the named commands in order, and a separator for each empty name. A name that is not a
// command reaches addAction as null.
void TFormMain::addCommands(QMenu* menu, const QStringList& names)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(command(name));
    }
}

// With no parent, the menu goes on the menu bar; otherwise it becomes a submenu of parent.
QMenu* TFormMain::addCommandMenu(QMenu* parent, const QString& title, const QStringList& names)
{
    QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    addCommands(menu, names);
    return menu;
}

// Adds the items recursively. A non-empty submenu title wins over the command. An item with
// neither becomes a separator. Command names that are not found are skipped without a trace.
void TFormMain::addMenuItems(QMenu* menu, const std::vector<CommandMenuItem>& items)
{
    for (const CommandMenuItem& item : items) {
        if (!item.submenu.isEmpty())
            addMenuItems(menu->addMenu(item.submenu), item.items);
        else if (item.command.isEmpty())
            menu->addSeparator();
        else if (QAction* action = command(item.command))
            menu->addAction(action);
    }
}

// Builds the menu bar in the fixed order Данные, Отчеты, Экспорт, Импорт, Сервис, Вид, Окно,
// Справка, and lets the feature groups add items to Данные, Экспорт and Импорт. Later code finds
// the menus by their object names.
void TFormMain::createMenus(const QList<CommandGroup>& features)
{
    // Данные
    QMenu* data =
        addCommandMenu(nullptr, QStringLiteral("Данные"), names({"ActionDirCompl", "ActionDirMee", ""}));
    data->setObjectName(QStringLiteral("MenuData"));
    // Items of the DataRegisters groups go after the two registers and their separator, and before
    // the card commands.
    for (const CommandGroup& group : features) {
        if (group.place == CommandPlace::DataRegisters)
            addMenuItems(data, group.menu);
    }
    addCommands(data, names({"", "ActionComplIns", "ActionComplEdit", "ActionComplDel", "ActionComplEditOk",
                             "ActionComplEditCancel"}));

    // Отчеты
    QMenu* reports = addCommandMenu(nullptr, QStringLiteral("Отчеты"),
                                    names({"ActionRepCard",
                                           "ActionRepCardMee",
                                           "",
                                           "ActionRep1",
                                           "ActionRep1_1",
                                           "ActionRep1_2",
                                           "ActionRep1_3",
                                           "ActionRep1_4",
                                           "",
                                           "ActionRep_Pg1_1",
                                           "ActionRep_Pg1_2",
                                           "ActionRep_Pg2_1",
                                           "ActionRep_Pg2_2",
                                           "ActionRep_Pg2_3",
                                           "",
                                           "ActionRep2",
                                           "ActionRep3",
                                           "",
                                           "ActionOverview",
                                           ""}));
    reports->setObjectName(QStringLiteral("MenuReports"));
    QMenu* byForms = addCommandMenu(
        reports, QStringLiteral("По анкетам"),
        names({"ActionRepForm51", "ActionRepForm52", "ActionRepForm53", "ActionRepForm54", "ActionRepForm55",
               "ActionRepForm56", "ActionRepForm57", "ActionRepForm58", "ActionRepForm59", ""}));
    QMenu* formsBefore2016 =
        addCommandMenu(byForms, QStringLiteral("Анкеты до 2016 года"),
                       names({"ActionRepForm3", "ActionRepForm41", "ActionRepForm42", "ActionRepFormAll"}));
    // The menu item of report 8 has a caption of its own; it runs the command and follows its state.
    QAction* allSecond = command(QStringLiteral("ActionRepFormAll2"));
    // Parented to the submenu, so the submenu owns it. ActionRepFormAll2 itself is placed in no
    // menu here, but it stays on offer for the customisable toolbar.
    auto* allSecondItem = new QAction(
        QStringLiteral("Удовлетворенность объемом, доступностью и качеством медпомощи"), formsBefore2016);
    allSecondItem->setObjectName(QStringLiteral("MenuItemRepFormAll2"));
    allSecondItem->setEnabled(false);
    // Triggering the item triggers the command, so it goes through runCommand and that command's
    // handler.
    connect(allSecondItem, &QAction::triggered, allSecond, &QAction::trigger);
    // UpdateActions changes only the command. The changed signal copies its enabled and visible
    // state onto the item, which starts disabled just as the command does.
    connect(allSecond, &QAction::changed, allSecondItem, [allSecond, allSecondItem] {
        allSecondItem->setEnabled(allSecond->isEnabled());
        allSecondItem->setVisible(allSecond->isVisible());
    });
    formsBefore2016->addAction(allSecondItem);
    addCommands(formsBefore2016, names({"ActionRepFormAllsmp", "ActionRepForm6"}));
    addCommandMenu(formsBefore2016, QStringLiteral("Старые анкеты"),
                   names({"ActionRepForm1", "ActionRepForm21"}));

    // Экспорт, Импорт
    QMenu* exports = menuBar()->addMenu(QStringLiteral("Экспорт"));
    exports->setObjectName(QStringLiteral("MenuExport"));
    QMenu* imports = menuBar()->addMenu(QStringLiteral("Импорт"));
    imports->setObjectName(QStringLiteral("MenuImport"));
    for (const CommandGroup& group : features) {
        if (group.place == CommandPlace::Export)
            addMenuItems(exports, group.menu);
        else if (group.place == CommandPlace::Import)
            addMenuItems(imports, group.menu);
    }
    // createMenus fills m_dataMenus in this order.
    m_dataMenus = {data, reports, exports, imports};

    // Сервис
    QMenu* service = addCommandMenu(
        nullptr, QStringLiteral("Сервис"),
        names({"ActionSaveDirs", "ActionExportToOracle", "ActionImportDRAndPolFromOracle", "",
               "ActionLPUMKBimport", "ActionQuestDirImport", "ActionMAreasImport", "", "ActionMigrateJet", "",
               "ActionDirSets", "ActionReindex", "", "ActionOptions", "", "aFileExit"}));
    service->setObjectName(QStringLiteral("MenuService"));

    // Вид: filled when the toolbars exist.
    QMenu* view = menuBar()->addMenu(QStringLiteral("Вид"));
    view->setObjectName(QStringLiteral("MenuView"));

    // Окно
    m_windowMenu = addCommandMenu(nullptr, QStringLiteral("Окно"),
                                  names({"WindowCascade", "WindowTileHorizontal", "WindowTileVertical",
                                         "WindowMinimizeAll", "WindowArrange"}));
    m_windowMenu->setObjectName(QStringLiteral("MenuWindow"));
    // The list of child windows is rebuilt each time the menu is about to open, so it always shows
    // the current children and titles.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFormMain::fillWindowList);

    // Справка
    QMenu* help = addCommandMenu(nullptr, QStringLiteral("Справка"),
                                 names({"ActionHelp", "ActionHomePage", "", "ActionNews", "ActionAbout"}));
    help->setObjectName(QStringLiteral("MenuHelp"));
}

// Removes the previous list, including its separator, then numbers the child windows from 1 and
// checks the current one. With children "A" and "B" and B active, the menu gains a separator, "1
// A" and "2 B", with "2 B" checked.
void TFormMain::fillWindowList()
{
    for (QAction* action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        // The removed action is deleted only once control returns to the event loop.
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    // With no children, the menu keeps only its five fixed commands and no separator.
    if (windows.isEmpty())
        return;
    m_windowListActions << m_windowMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QAction* action =
            m_windowMenu->addAction(QString::number(number++) + QStringLiteral(" ") + window->windowTitle());
        action->setCheckable(true);
        action->setChecked(window == m_mdi->currentSubWindow());
        // Choosing an entry activates that child through the MDI area.
        connect(action, &QAction::triggered, this, [this, window] { m_mdi->setActiveSubWindow(window); });
        m_windowListActions << action;
    }
}

// Adds four toolbars to the top area in this order. The standard bar uses 32-pixel icons and the
// survey bar 24-pixel icons; the 32-pixel label icons are scaled to fit.
void TFormMain::createToolbars(const QList<CommandGroup>& features)
{
    auto* standard = new QToolBar(QStringLiteral("Стандартная"), this);
    standard->setObjectName(QStringLiteral("ToolbarStandard"));
    standard->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, standard);

    m_stylesBar = new QToolBar(QStringLiteral("Стили"), this);
    m_stylesBar->setObjectName(QStringLiteral("ToolbarStyles"));
    addToolBar(Qt::TopToolBarArea, m_stylesBar);

    auto* custom = new QToolBar(QStringLiteral("Настраиваемая"), this);
    custom->setObjectName(QStringLiteral("ToolbarCustom"));
    addToolBar(Qt::TopToolBarArea, custom);

    auto* forms = new QToolBar(QStringLiteral("Анкетирование"), this);
    forms->setObjectName(QStringLiteral("ToolbarForms"));
    forms->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, forms);

    // The designed standard buttons, followed by every feature row flagged for the standard
    // toolbar, in group order.
    QStringList standardButtons = names({"ActionDirCompl", "ActionComplIns", "ActionComplDel",
                                         "ActionComplEdit", "ActionComplEditOk", "ActionRepForm6"});
    QStringList surveyButtons;
    for (const CommandGroup& group : features) {
        for (const CommandRow& row : group.rows) {
            if (row.toolbars & StandardToolbar)
                standardButtons << row.name;
            if (row.toolbars & SurveyToolbar)
                surveyButtons << row.name;
        }
    }
    // The customisable bar starts empty and offers every command except the Window* ones.
    QStringList everyCommand;
    for (const QString& name : std::as_const(m_commandNames)) {
        if (!name.startsWith(QLatin1String("Window")))
            everyCommand << name;
    }
    // The standard and survey bars offer only their designed buttons. The Стили bar is not in
    // m_toolbars, so it has no saved button list; its position is still covered by saveState.
    m_toolbars = {{standard, standardButtons, standardButtons},
                  {custom, {}, everyCommand},
                  {forms, surveyButtons, surveyButtons}};
    // setToolbarButtons places buttons in the order of available, not of designed.
    for (ToolbarDesign& toolbar : m_toolbars)
        setToolbarButtons(toolbar, toolbar.designed);

    createStyleChoice();

    // Found through the object name set in createMenus; it would be null if that had not run.
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("MenuView"));
    for (QToolBar* bar : {standard, m_stylesBar, custom, forms})
        view->addAction(bar->toggleViewAction());
    view->addSeparator();
    QMenu* styles = view->addMenu(QStringLiteral("Стили"));
    styles->addActions(m_styleGroup->actions());
    view->addAction(command(QStringLiteral("ActionCustomize")));
}

// Makes one checkable action and one combo entry for each QStyleFactory key. The key matching the
// current style's name, compared without case, is checked and selected. Needs m_stylesBar, since
// the combo lives on it.
void TFormMain::createStyleChoice()
{
    m_styleGroup = new QActionGroup(this);
    m_styleBox = new QComboBox(m_stylesBar);
    m_styleBox->setObjectName(QStringLiteral("StyleBox"));
    const QString current = QApplication::style()->name();
    for (const QString& key : QStyleFactory::keys()) {
        QAction* action = m_styleGroup->addAction(key);
        action->setCheckable(true);
        action->setChecked(key.compare(current, Qt::CaseInsensitive) == 0);
        connect(action, &QAction::triggered, this, [this, key] { applyStyle(key); });
        m_styleBox->addItem(key);
        if (action->isChecked())
            m_styleBox->setCurrentIndex(m_styleBox->count() - 1);
    }
    // QComboBox::activated is sent only for the user's choice, not for setCurrentText, so
    // applyStyle updating the combo does not call itself again.
    connect(m_styleBox, &QComboBox::activated, this,
            [this](int index) { applyStyle(m_styleBox->itemText(index)); });
    m_stylesBar->addWidget(m_styleBox);
}

void TFormMain::applyStyle(const QString& name)
{
    // QStyleFactory::create returns null for an unknown key. The style then stays as it is and
    // nothing is saved.
    QStyle* style = QStyleFactory::create(name);
    if (!style)
        return;
    QApplication::setStyle(style);
    // The group's checks follow the new style by exact text.
    for (QAction* action : m_styleGroup->actions())
        action->setChecked(action->text() == name);
    m_styleBox->setCurrentText(name);
    // Saved, so that loadToolbarCustomisation applies the style at the next start.
    RegWriteString(QStringLiteral("VisualSettings"), QStringLiteral("Style"), name);
}

// Clears the bar, then adds in the order of available each command that shown contains. Names in
// shown that are not available are ignored, and repeated names do not add twice: available [A, B,
// C] with shown [C, A, X] gives A, C.
void TFormMain::setToolbarButtons(ToolbarDesign& toolbar, const QStringList& shown)
{
    toolbar.bar->clear();
    for (const QString& name : std::as_const(toolbar.available)) {
        if (shown.contains(name))
            toolbar.bar->addAction(command(name));
    }
}

void TFormMain::loadToolbarCustomisation()
{
    const QString section = QStringLiteral("VisualSettings");
    for (ToolbarDesign& toolbar : m_toolbars) {
        const QString value = QString::fromLatin1(ButtonsValuePrefix) + toolbar.bar->objectName();
        // Whether the value exists decides, not its content: a saved empty list gives an empty
        // toolbar instead of the design.
        if (RegValueExists(section, value))
            setToolbarButtons(toolbar,
                              RegReadString(section, value).split(QLatin1Char(','), Qt::SkipEmptyParts));
        else
            setToolbarButtons(toolbar, toolbar.designed);
    }
    const QString style = RegReadString(section, QStringLiteral("Style"));
    // An empty setting, or one naming the current style, changes nothing.
    if (!style.isEmpty() && style.compare(QApplication::style()->name(), Qt::CaseInsensitive) != 0)
        applyStyle(style);
    const QByteArray state =
        QByteArray::fromBase64(RegReadString(section, QStringLiteral("ToolbarState")).toLatin1());
    // Toolbar positions and visibility are restored after the buttons are set. Without a saved
    // state, the layout stays as built.
    if (!state.isEmpty())
        restoreState(state);
}

// Saves each bar's buttons as the object names of its actions, joined by commas in bar order,
// which is the form loadToolbarCustomisation splits. It also saves the toolbar layout as base64.
void TFormMain::saveToolbarCustomisation() const
{
    const QString section = QStringLiteral("VisualSettings");
    for (const ToolbarDesign& toolbar : m_toolbars) {
        QStringList shown;
        for (QAction* action : toolbar.bar->actions())
            shown << action->objectName();
        RegWriteString(section, QString::fromLatin1(ButtonsValuePrefix) + toolbar.bar->objectName(),
                       shown.join(QLatin1Char(',')));
    }
    RegWriteString(section, QStringLiteral("ToolbarState"), QString::fromLatin1(saveState().toBase64()));
}

// Gives the dialog each customisable toolbar's title, offered actions, designed and shown names,
// in m_toolbars order. dialog.shown(i) is read back by the same index. Cancelling changes and
// saves nothing.
void TFormMain::customiseToolbars()
{
    QList<ToolbarCustomizeDialog::Toolbar> toolbars;
    for (const ToolbarDesign& toolbar : std::as_const(m_toolbars)) {
        ToolbarCustomizeDialog::Toolbar entry;
        entry.title = toolbar.bar->windowTitle();
        for (const QString& name : toolbar.available)
            entry.available << command(name);
        entry.designed = toolbar.designed;
        for (QAction* action : toolbar.bar->actions())
            entry.shown << action->objectName();
        toolbars << entry;
    }
    ToolbarCustomizeDialog dialog(toolbars, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < m_toolbars.size(); ++i)
        setToolbarButtons(m_toolbars[i], dialog.shown(i));
    saveToolbarCustomisation();
}

// Sets the designed buttons again, restores m_designedState if one was captured, then clears the
// maximised, minimised and full-screen flags so the window returns to a normal state at
// m_designedSize. Nothing is written to the settings here.
void TFormMain::RestoreDesignedLayout()
{
    for (ToolbarDesign& toolbar : m_toolbars)
        setToolbarButtons(toolbar, toolbar.designed);
    if (!m_designedState.isEmpty())
        restoreState(m_designedState);
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    resize(m_designedSize);
}
