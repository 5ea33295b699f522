/*
 * Builds the settings card: three tabs (general, connection, administration) and two buttons that
 * reset window and column layouts. For this workplace (Mode::LocalWorkplace), LoadLocalWorkplace
 * fills the card from DM->Settings and the local workplace row, and OK writes that row and the
 * in-memory settings. For a list row (Mode::WorkplaceRow), LoadFromRow fills it from the row, the
 * connection tab and program-wide controls are hidden or locked, and OK writes back into that row.
 * In both modes OK first runs checkChoice, which gives names their list spelling and stops on the
 * first failing field. The administration tab deletes a whole year and sets m_yearDeleted for the
 * caller.
 */
#include "workplaces/ui/TFormSets.h"

#include "directories/Directories.h"
#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/Progress.h"
#include "framework/ui/FileDialogs.h"
#include "framework/ui/SetControlEditable.h"
#include "framework/ui/sMsg.h"
#include "shell/Schema.h"
#include "shell/TDM.h"
#include "shell/ui/LayoutReset.h"
#include "shell/ui/TFormMain.h"
#include "workplaces/AdminPassword.h"
#include "workplaces/LocalConnectionSetup.h"
#include "workplaces/YearDeletion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Function-local static, created on first use. It stays empty until SetDatabaseFileChooser stores
// a chooser.
DatabaseFileChooser& fileChooser()
{
    static DatabaseFileChooser chooser;
    return chooser;
}

QString chooseDatabaseFile(QWidget* owner, const QString& currentFile)
{
    // A stored chooser replaces the file dialog entirely. Otherwise the dialog opens in the
    // current file's folder, or with no folder when there is no current file.
    if (fileChooser())
        return fileChooser()(owner, currentFile);
    return ProgramFileDialog::OpenFileName(
        owner, QStringLiteral("Файл базы данных"),
        currentFile.isEmpty() ? QString() : QFileInfo(currentFile).absolutePath(),
        QStringLiteral("База данных SQLite (*.db *.sqlite *.sqlite3);;Все файлы (*)"));
}

// The parent takes ownership of the control, which is named from the Latin-1 literal.
template <class T> T* named(const char* name, QWidget* parent)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QLineEdit* lineEdit(const char* name, QWidget* parent, const QString& hint = {})
{
    auto* edit = named<QLineEdit>(name, parent);
    edit->setToolTip(hint);
    return edit;
}

// A combo box whose text may also be typed; typing never adds to the list.
QComboBox* typedCombo(const char* name, QWidget* parent, const QString& hint = {})
{
    auto* combo = named<QComboBox>(name, parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setToolTip(hint);
    return combo;
}

// With auto-default off, a focused button does not become the dialog's default button.
QPushButton* button(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* result = named<QPushButton>(name, parent);
    result->setText(text);
    result->setToolTip(hint);
    result->setAutoDefault(false);
    return result;
}

// A grid row: the caption, then the controls.
void addRow(QGridLayout* grid, const QString& caption, std::initializer_list<QWidget*> controls)
{
    // The new row index is the grid's current row count, so rows go in call order. On the
    // connection page the check box spans row 0, so the first addRow there lands on row 1.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, grid->parentWidget());
    grid->addWidget(label, row, 0);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    // Edits and lists take the width; a button or a caption after them keeps its own; a caption
    // after a short edit takes the rest.
    for (QWidget* control : controls) {
        // For example, the port row: the edit has a maximum width of 80 and gets stretch 0, and
        // the "(обычно 211)" caption has none and gets stretch 1.
        const bool ownWidth =
            qobject_cast<QPushButton*>(control) || control->maximumWidth() < QWIDGETSIZE_MAX;
        line->addWidget(control, ownWidth ? 0 : 1);
    }
    grid->addLayout(line, row, 1);
    // The caption's buddy is the first control, so every call must pass at least one control.
    label->setBuddy(*controls.begin());
}

// Selects the item with exactly this text; otherwise nothing is selected and the text is typed.
void selectOrType(QComboBox* combo, const QString& text)
{
    // Exact, case-sensitive match. An index of -1 clears the selection.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    // On a combo that cannot be edited, an unlisted value only clears the selection.
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
}

// Selects the item with exactly this text; otherwise nothing is selected and the text is empty.
void selectIfListed(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    // Unlike selectOrType, an unlisted value is dropped rather than kept as typed text.
    if (index < 0 && combo->isEditable())
        combo->setEditText(QString());
}

void fillList(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
    // No item is selected after filling; callers select one explicitly when needed.
    combo->setCurrentIndex(-1);
}

// Grey and disabled.
void lockControl(QWidget* control)
{
    SetControlEditable(control, false);
    control->setEnabled(false);
}

void removeButton(QPushButton* button)
{
    // Disabled as well as hidden, so the button cannot be triggered.
    button->hide();
    button->setEnabled(false);
}

} // namespace

void SetDatabaseFileChooser(DatabaseFileChooser chooser)
{
    // Applies to every later call of chooseDatabaseFile in the process.
    fileChooser() = std::move(chooser);
}

// The pages are built before wireControls connects them. Row mode is entered after wiring, and
// SetModified(false) comes last so that setup changes do not count as edits.
TFormSets::TFormSets(QWidget* parent, Mode mode) : TFormEdit(parent), m_mode(mode)
{
    setWindowTitle(QStringLiteral("Параметры"));
    resize(760, 430);

    PageControl1 = named<QTabWidget>("PageControl1", PanelMain);
    createGeneralPage();
    createConnectionPage();
    createAdminPage();

    ButtonResetWindows = button("ButtonResetWindows", QStringLiteral("Восстановить окна"),
                                QStringLiteral("Вернуть вид окон к первоначальному состоянию"), PanelMain);
    ButtonResetColumns = button(
        "ButtonResetColumns", QStringLiteral("Восстановить столбцы"),
        QStringLiteral("Вернуть положение и размеры столбцов таблиц к первоначальному состоянию"), PanelMain);
    auto* resets = new QHBoxLayout;
    resets->addWidget(ButtonResetWindows);
    resets->addWidget(ButtonResetColumns);
    resets->addStretch(1);

    auto* layout = new QVBoxLayout(PanelMain);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(resets);

    wireControls();
    if (m_mode == Mode::WorkplaceRow)
        enterRowMode();
    SetModified(false);
}

void TFormSets::createGeneralPage()
{
    TabSheetGeneral = named<QWidget>("TabSheetGeneral", PageControl1);
    PageControl1->addTab(TabSheetGeneral, QStringLiteral("Общее"));
    auto* grid = new QGridLayout(TabSheetGeneral);
    grid->setColumnStretch(1, 1);

    EditVersion = lineEdit("EditVersion", TabSheetGeneral);
    EditConnection = lineEdit("EditConnection", TabSheetGeneral);
    ButtonConnection = button("ButtonConnection", QStringLiteral("..."),
                              QStringLiteral("Настроить подключение"), TabSheetGeneral);
    ButtonConnection->setMaximumWidth(40);
    EditVer = lineEdit("EditVer", TabSheetGeneral);
    EditGuid = lineEdit("EditGuid", TabSheetGeneral);
    // These four are display-only in both modes.
    for (QLineEdit* edit : {EditVersion, EditConnection, EditVer, EditGuid})
        SetControlEditable(edit, false);

    ComboBoxSmo = named<QComboBox>("ComboBoxSmo", TabSheetGeneral);
    ComboBoxSmo->setToolTip(QStringLiteral("В филиале TARVIS или в страховой компании"));
    // The item index of this list is the workplace kind stored in the row: gatherRow saves
    // currentIndex and fillRowControls selects by it.
    fillList(ComboBoxSmo, WorkplaceKindItems());
    ComboBoxSmoName = typedCombo("ComboBoxSmoName", TabSheetGeneral,
                                 QStringLiteral("Наименование СМО или филиала TARVIS по справочнику"));
    EditClient = lineEdit("EditClient", TabSheetGeneral, QStringLiteral("Наименование рабочего места"));
    EditClient->setMaxLength(255);
    QFont bold = EditClient->font();
    bold.setBold(true);
    EditClient->setFont(bold);
    ComboBoxTerrName = typedCombo("ComboBoxTerrName", TabSheetGeneral);
    // Territories and structural units are filled once here. The name list is filled per kind in
    // ComboBoxSmoChange.
    fillList(ComboBoxTerrName, Territories());
    EditOperName =
        typedCombo("EditOperName", TabSheetGeneral, QStringLiteral("Структурное подразделение TARVIS (СМО)"));
    fillList(EditOperName, StructuralUnits());
    EditOperFIO = lineEdit("EditOperFIO", TabSheetGeneral, QStringLiteral("ФИО ответственного исполнителя"));
    EditOperFIO->setMaxLength(255);

    addRow(grid, QStringLiteral("Версия программы"), {EditVersion});
    addRow(grid, QStringLiteral("Строка подключения"), {EditConnection, ButtonConnection});
    addRow(grid, QStringLiteral("Версия базы данных"), {EditVer});
    addRow(grid, QStringLiteral("Ключ базы данных"), {EditGuid});
    addRow(grid, QStringLiteral("Установлено в"), {ComboBoxSmo});
    addRow(grid, QStringLiteral("Наименование СМО, филиала TARVIS"), {ComboBoxSmoName});
    addRow(grid, QStringLiteral("Наименование базы данных"), {EditClient});
    addRow(grid, QStringLiteral("Территория"), {ComboBoxTerrName});
    addRow(grid, QStringLiteral("Стр. подразделение"), {EditOperName});
    addRow(grid, QStringLiteral("ФИО исполнителя"), {EditOperFIO});
    grid->setRowStretch(grid->rowCount(), 1);
}

void TFormSets::createConnectionPage()
{
    TabSheetConnection = named<QWidget>("TabSheetConnection", PageControl1);
    PageControl1->addTab(TabSheetConnection, QStringLiteral("Соединение"));
    auto* grid = new QGridLayout(TabSheetConnection);
    grid->setColumnStretch(1, 1);

    CheckBoxConnectToTarvis = named<QCheckBox>("CheckBoxConnectToTarvis", TabSheetConnection);
    CheckBoxConnectToTarvis->setText(QStringLiteral(
        "Соединяться с сервером TARVIS (только при наличии постоянного подключения к интернету!)"));
    grid->addWidget(CheckBoxConnectToTarvis, 0, 0, 1, 2);

    ComboBoxServerIP = typedCombo("ComboBoxServerIP", TabSheetConnection);
    fillList(ComboBoxServerIP, ProgramSettings::ServerAddresses());
    // The first address is preselected, unlike the other lists, which start with nothing selected.
    ComboBoxServerIP->setCurrentIndex(0);
    EditServerPort = lineEdit("EditServerPort", TabSheetConnection);
    // Five characters at most; wireControls limits the input to digits.
    EditServerPort->setMaxLength(5);
    EditServerPort->setMaximumWidth(80);
    auto* portHint = new QLabel(QStringLiteral("(обычно 211)"), TabSheetConnection);
    EditServerCertificate =
        lineEdit("EditServerCertificate", TabSheetConnection,
                 QStringLiteral("Файл сертификата сервера (PEM), если сертификат выдан фондом, "
                                "а не удостоверяющим центром, известным системе"));
    ButtonServerCertificate = button("ButtonServerCertificate", QStringLiteral("..."),
                                     QStringLiteral("Выбрать файл сертификата"), TabSheetConnection);
    ButtonServerCertificate->setMaximumWidth(40);
    EditServerUser =
        lineEdit("EditServerUser", TabSheetConnection, QStringLiteral("Имя пользователя сервера"));
    EditServerPassword =
        lineEdit("EditServerPassword", TabSheetConnection, QStringLiteral("Пароль пользователя сервера"));
    // The password is typed without being shown.
    EditServerPassword->setEchoMode(QLineEdit::Password);
    EditServerWorkplace = lineEdit("EditServerWorkplace", TabSheetConnection,
                                   QStringLiteral("Как рабочее место называется в журнале сервера"));
    EditServerWorkplace->setMaxLength(200);
    addRow(grid, QStringLiteral("IP-адрес сервера"), {ComboBoxServerIP});
    addRow(grid, QStringLiteral("Порт"), {EditServerPort, portHint});
    addRow(grid, QStringLiteral("Сертификат сервера"), {EditServerCertificate, ButtonServerCertificate});
    addRow(grid, QStringLiteral("Пользователь"), {EditServerUser});
    addRow(grid, QStringLiteral("Пароль"), {EditServerPassword});
    addRow(grid, QStringLiteral("Рабочее место"), {EditServerWorkplace});
    grid->setRowStretch(grid->rowCount(), 1);
}

void TFormSets::createAdminPage()
{
    TabSheetAdmin = named<QWidget>("TabSheetAdmin", PageControl1);
    PageControl1->addTab(TabSheetAdmin, QStringLiteral("Администрирование"));

    ComboBoxYear = named<QComboBox>("ComboBoxYear", TabSheetAdmin);
    // DeletableYears is ascending, so index 0, the earliest year, is preselected.
    QStringList years;
    for (int year : DeletableYears())
        years << QString::number(year);
    fillList(ComboBoxYear, years);
    ComboBoxYear->setCurrentIndex(0);
    ButtonDeleteYear = button("ButtonDeleteYear", QStringLiteral("Удалить"),
                              QStringLiteral("Удалить все данные за указанный год"), TabSheetAdmin);

    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Удалить ВСЕ данные за"), TabSheetAdmin));
    line->addWidget(ComboBoxYear);
    line->addWidget(new QLabel(QStringLiteral("год"), TabSheetAdmin));
    line->addWidget(ButtonDeleteYear);
    line->addStretch(1);
    auto* layout = new QVBoxLayout(TabSheetAdmin);
    layout->addLayout(line);
    layout->addStretch(1);
}

void TFormSets::wireControls()
{
    // Each control gets the card's key handler for its kind: edits, combos, buttons and the check
    // box.
    for (QLineEdit* edit : {EditVersion, EditConnection, EditVer, EditGuid, EditClient, EditOperFIO,
                            EditServerCertificate, EditServerUser, EditServerPassword, EditServerWorkplace})
        setKeyDown(edit, &TFormEdit::KeyDownProcess);
    setKeyDown(EditServerPort, &TFormEdit::KeyDownProcess);
    // Only digits can be typed in the port.
    SetEditRule(EditServerPort, EditRule::Digits);
    for (QComboBox* combo :
         {ComboBoxSmo, ComboBoxSmoName, ComboBoxTerrName, EditOperName, ComboBoxServerIP, ComboBoxYear})
        setKeyDown(combo, &TFormEdit::KeyDownProcessCombo);
    for (QPushButton* pushButton : {ButtonConnection, ButtonServerCertificate, ButtonDeleteYear,
                                    ButtonResetWindows, ButtonResetColumns})
        setKeyDown(pushButton, &TFormEdit::KeyDownProcessBtn);
    setKeyDown(CheckBoxConnectToTarvis, &TFormEdit::KeyDownProcess);

    // Only these controls are watched for changes. The display-only edits, the year list and the
    // buttons are not.
    for (QWidget* control : std::initializer_list<QWidget*>{
             ComboBoxSmo, ComboBoxSmoName, EditClient, ComboBoxTerrName, EditOperName, EditOperFIO,
             CheckBoxConnectToTarvis, ComboBoxServerIP, EditServerPort, EditServerCertificate, EditServerUser,
             EditServerPassword, EditServerWorkplace})
        watchChanges(control);

    // Changing the kind refills the name list.
    connect(ComboBoxSmo, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSmoChange(); });
    connect(CheckBoxConnectToTarvis, &QCheckBox::toggled, this, [this] { CheckBoxConnectToTarvisClick(); });
    connect(ButtonConnection, &QPushButton::clicked, this, [this] { ActionConnectionExecute(); });
    connect(ButtonServerCertificate, &QPushButton::clicked, this,
            [this] { ActionServerCertificateExecute(); });
    connect(ButtonDeleteYear, &QPushButton::clicked, this, [this] { ActionDeleteYearExecute(); });
    connect(ButtonResetWindows, &QPushButton::clicked, this, [this] { ActionResetWindowsExecute(); });
    connect(ButtonResetColumns, &QPushButton::clicked, this, [this] { ActionResetColumnsExecute(); });
    // Called once so that the server controls start enabled or disabled to match the box.
    CheckBoxConnectToTarvisClick();
}

void TFormSets::enterRowMode()
{
    // gatherRow leaves out the version, connection, structural unit and executor. They are this
    // program's settings, so in row mode they are locked rather than edited.
    for (QWidget* control :
         std::initializer_list<QWidget*>{EditVersion, EditConnection, EditOperName, EditOperFIO})
        lockControl(control);
    for (QPushButton* pushButton : {ButtonConnection, ButtonResetWindows, ButtonResetColumns})
        removeButton(pushButton);
    // The connection settings belong to this program, not to a row, so the tab is hidden.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetConnection), false);
}

// ---- filling and saving ----

void TFormSets::LoadLocalWorkplace()
{
    // Shown again here, since enterRowMode hides it.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetConnection), true);
    EditVersion->setText(ProgramVersion);
    EditConnection->setText(DM->ConnectionString);
    selectOrType(EditOperName, DM->Settings.OperName);
    EditOperFIO->setText(DM->Settings.OperFIO);
    // The row fields are filled only when the local database is connected and its workplace query,
    // closed and reopened here, has a row. Otherwise those controls keep their previous values.
    if (DM->LocalConnected()) {
        DataSet* sets = DM->ADOQuerySets;
        sets->close();
        sets->open();
        sets->first();
        if (!sets->isEmpty())
            fillRowControls(ReadWorkplaceRow(sets));
    }
    // Stored as text: "1" means checked.
    CheckBoxConnectToTarvis->setChecked(DM->Settings.ConnectToTarvis == QLatin1String("1"));
    // An empty saved address falls back to the first listed one. Any other value is selected or
    // kept as typed.
    if (DM->Settings.ServerIP.isEmpty())
        ComboBoxServerIP->setCurrentIndex(0);
    else
        selectOrType(ComboBoxServerIP, DM->Settings.ServerIP);
    EditServerPort->setText(DM->Settings.ServerPort);
    EditServerCertificate->setText(DM->Settings.ServerCertificate);
    EditServerUser->setText(DM->Settings.ServerUser);
    EditServerPassword->setText(DM->Settings.ServerPassword);
    EditServerWorkplace->setText(DM->Settings.ServerWorkplace);
    // setChecked emits toggled only on a change, so the enabled state is refreshed explicitly.
    CheckBoxConnectToTarvisClick();
    // Loading does not count as an edit.
    SetModified(false);
}

void TFormSets::LoadFromRow(DataSet* row)
{
    // The pointer is kept for SaveToRow on OK; the card does not own it.
    m_row = row;
    fillRowControls(ReadWorkplaceRow(row));
    SetModified(false);
}

void TFormSets::fillRowControls(const WorkplaceRow& row)
{
    EditVer->setText(row.ver);
    EditGuid->setText(row.guid);
    // Choosing the kind replaces the name list.
    ComboBoxSmo->setCurrentIndex(row.smo == FundUnitKind || row.smo == InsurerKind ? row.smo : -1);
    selectOrType(ComboBoxSmoName, row.smoName);
    // A territory that is not in the list is cleared rather than kept.
    selectIfListed(ComboBoxTerrName, row.terrName);
    EditClient->setText(row.client);
}

WorkplaceRow TFormSets::gatherRow() const
{
    WorkplaceRow row;
    row.ver = EditVer->text();
    row.guid = EditGuid->text();
    // The kind is the combo index: -1 when none is chosen.
    row.smo = ComboBoxSmo->currentIndex();
    row.smoName = ComboBoxSmoName->currentText();
    // smoId is not shown in any control; it is derived from the kind and the name.
    row.smoId = DeriveSmoId(row.smo, row.smoName);
    row.terrName = ComboBoxTerrName->currentText();
    row.client = EditClient->text().trimmed();
    return row;
}

void TFormSets::SaveLocalWorkplace()
{
    // Without a connected local database, only the in-memory settings change.
    if (DM->LocalConnected())
        SaveLocalWorkplaceRow(*DM->ADOQuerySets, gatherRow());
    applySettingsInMemory();
}

void TFormSets::SaveToRow(DataSet* row)
{
    WriteWorkplaceRow(row, gatherRow());
}

void TFormSets::applySettingsInMemory()
{
    // When FormMain is absent, only DM->Settings are updated.
    if (FormMain)
        FormMain->WorkplaceName = EditClient->text().trimmed();
    ProgramSettings& settings = DM->Settings;
    settings.OperName = EditOperName->currentText().trimmed();
    settings.OperFIO = EditOperFIO->text().trimmed();
    settings.ConnectToTarvis =
        CheckBoxConnectToTarvis->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    settings.ServerIP = ComboBoxServerIP->currentText().trimmed();
    settings.ServerPort = EditServerPort->text().trimmed();
    settings.ServerCertificate = EditServerCertificate->text().trimmed();
    settings.ServerUser = EditServerUser->text().trimmed();
    // The password is kept as typed, without the trimming the other texts get.
    settings.ServerPassword = EditServerPassword->text();
    settings.ServerWorkplace = EditServerWorkplace->text().trimmed();
}

// ---- checks and OK ----

QWidget* TFormSets::controlOf(WorkplaceField field) const
{
    // Maps the failed field to the control that takes focus. An unlisted value falls back to the
    // client edit.
    switch (field) {
    case WorkplaceField::Kind:
        return ComboBoxSmo;
    case WorkplaceField::Name:
        return ComboBoxSmoName;
    case WorkplaceField::Client:
        return EditClient;
    case WorkplaceField::Territory:
        return ComboBoxTerrName;
    case WorkplaceField::StructuralUnit:
        return EditOperName;
    }
    return EditClient;
}

bool TFormSets::checkChoice()
{
    WorkplaceChoice choice;
    choice.kind = ComboBoxSmo->currentIndex();
    choice.name = ComboBoxSmoName->currentText();
    choice.client = EditClient->text();
    choice.territory = ComboBoxTerrName->currentText();
    choice.structuralUnit = EditOperName->currentText();
    // The name list depends on the chosen kind.
    const WorkplaceLists lists{WorkplaceNames(choice.kind), Territories(), StructuralUnits()};
    // The last argument is true only for this workplace, where the structural unit is part of the
    // check.
    const std::optional<WorkplaceCheckFailure> failure =
        CheckWorkplaceChoice(choice, lists, m_mode == Mode::LocalWorkplace);

    // The values that passed their checks take the spelling of their lists.
    selectOrType(ComboBoxSmoName, choice.name);
    selectOrType(ComboBoxTerrName, choice.territory);
    // The structural unit is rewritten only in local mode, where it can be edited.
    if (m_mode == Mode::LocalWorkplace)
        selectOrType(EditOperName, choice.structuralUnit);
    if (!failure)
        return true;

    // The general tab is brought forward so that the focused control is visible.
    PageControl1->setCurrentWidget(TabSheetGeneral);
    controlOf(failure->field)->setFocus();
    ErrorBox(failure->message, QMessageBox::Ok, this);
    return false;
}

void TFormSets::ActionOkExecute()
{
    if (!checkChoice())
        return;
    // A save error is shown and keeps the card open. TFormEdit's OK runs only after a save that
    // did not raise.
    try {
        if (m_mode == Mode::LocalWorkplace)
            SaveLocalWorkplace();
        else if (m_row)
            SaveToRow(m_row);
    } catch (const std::exception& e) {
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        return;
    }
    TFormEdit::ActionOkExecute();
}

// ---- the other controls ----

void TFormSets::ComboBoxSmoChange()
{
    // The old name position is reused after refilling. For example, position 3 stays selected if
    // the new kind has at least 4 names; otherwise nothing is selected and the text is cleared.
    const int position = ComboBoxSmoName->currentIndex();
    const QStringList names = WorkplaceNames(ComboBoxSmo->currentIndex());
    fillList(ComboBoxSmoName, names);
    ComboBoxSmoName->setCurrentIndex(position < names.size() ? position : -1);
    if (ComboBoxSmoName->currentIndex() < 0)
        ComboBoxSmoName->setEditText(QString());
}

void TFormSets::CheckBoxConnectToTarvisClick()
{
    // The check box itself stays enabled; only the server controls follow it.
    const bool connect = CheckBoxConnectToTarvis->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             ComboBoxServerIP, EditServerPort, EditServerCertificate, ButtonServerCertificate, EditServerUser,
             EditServerPassword, EditServerWorkplace})
        control->setEnabled(connect);
}

void TFormSets::ActionServerCertificateExecute()
{
    // Opens in the folder of the current certificate path. Cancel leaves the edit unchanged.
    const QString chosen = ProgramFileDialog::OpenFileName(
        this, QStringLiteral("Сертификат сервера реестра"), QFileInfo(EditServerCertificate->text()).path(),
        QStringLiteral("Сертификаты (*.crt *.pem *.cer);;Все файлы (*)"));
    if (!chosen.isEmpty())
        EditServerCertificate->setText(chosen);
}

void TFormSets::ActionConnectionExecute()
{
    // Starts from the file named by the current connection string. Cancel returns before anything
    // changes.
    const QString chosen = chooseDatabaseFile(this, LocalDatabaseFile(DM->ConnectionString));
    if (chosen.isEmpty())
        return;
    try {
        // The assignment happens only if WriteLocalConnection returns, so on an error
        // DM->ConnectionString keeps its old value.
        DM->ConnectionString = WriteLocalConnection(DM->ConnectionString, chosen);
    } catch (const std::exception& e) {
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        return;
    }
    EditConnection->setText(DM->ConnectionString);
    // Set only after the connection string was replaced.
    m_connectionChanged = true;
}

void TFormSets::ActionDeleteYearExecute()
{
    QString password;
    // Cancel on the password prompt ends the action silently.
    if (!AskText(QStringLiteral("Авторизация"), QStringLiteral("Для продолжения необходимо указать пароль"),
                 password, true, this))
        return;
    const bool granted = AdministratorPasswordMatches(password);
    // The typed text is blanked in place and cleared right after the check, before either branch.
    // A wrong password ends the action silently.
    password.fill(QChar(u' '));
    password.clear();
    if (!granted)
        return;

    bool isYear = false;
    // The year is parsed from the combo text. A non-number, such as empty text when no years are
    // listed, stops here.
    const int year = ComboBoxYear->currentText().toInt(&isYear);
    if (!isYear)
        return;
    try {
        // Counts are read before the question, so the prompt shows what will be removed.
        const QSqlDatabase local = DM->OpenedLocal();
        if (!AskYesNo(YearDeletionQuestion(year, CountYearData(local, year)), QMessageBox::Warning, this))
            return;
        DeleteYearData(local, year, OperationProgress());
        // Set only when DeleteYearData returns. The list window reopens on it even when the card
        // is then cancelled.
        m_yearDeleted = true;
    } catch (const std::exception& e) {
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        // Any error from opening, counting or deleting is shown, and the completion message is
        // skipped.
        return;
    }
    // Shown only after a deletion that finished without an error.
    InfoBox(YearDeletedMessage, QMessageBox::Ok, this);
}

void TFormSets::ActionResetWindowsExecute()
{
    ResetWindowLayouts();
}

void TFormSets::ActionResetColumnsExecute()
{
    ResetColumnLayouts();
}
