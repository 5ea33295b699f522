#pragma once

#include "framework/ui/TFormEdit.h"
#include "workplaces/WorkplaceSettings.h"

#include <QPointer>
#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Параметры": the card that identifies a workplace and holds the per-user settings.
//
// As the settings of this workplace (LocalWorkplace) it is filled with LoadLocalWorkplace and, on
// "Сохранить (F9)", checks the choice, writes the local row of sets (when the local database is
// open) and then the settings in memory (DM->Settings), which the main window writes when it closes.
//
// As the editor of another row of sets (WorkplaceRow, the workplaces list) the program version,
// connection string, structural unit and operator's name are grey and disabled, the connection and
// layout buttons are hidden and the "Соединение" page is hidden. LoadFromRow fills the card from the
// row and remembers it; "Сохранить (F9)" checks the choice and writes VER, GUID_, SMO, SMONAME,
// SMO_ID, TERRNAME and CLIENT into that row (SaveToRow) without touching this workplace's settings.
// A save that fails shows its error and keeps the card open.
class TFormSets : public TFormEdit
{
    Q_OBJECT

public:
    enum class Mode { LocalWorkplace, WorkplaceRow };

    explicit TFormSets(QWidget* parent = nullptr, Mode mode = Mode::LocalWorkplace);

    Mode EditMode() const { return m_mode; }

    // This workplace: the program version, the connection string, the settings in memory and, when
    // the local database is open and sets has a row, the row.
    void LoadLocalWorkplace();
    void SaveLocalWorkplace();

    // A row of sets (the current row of the data set).
    void LoadFromRow(DataSet* row);
    void SaveToRow(DataSet* row);

    // Whether "Настроить подключение" wrote a new connection file while the card was open.
    bool ConnectionChanged() const { return m_connectionChanged; }
    // Whether a year's data was deleted from the window (the counts of every list are old then).
    bool YearDeleted() const { return m_yearDeleted; }

    void ActionOkExecute() override;

    // "Установлено в" changed: the name list becomes that of the chosen kind, with the same position
    // selected again.
    void ComboBoxSmoChange();
    void ActionConnectionExecute();        // "Настроить подключение"
    void ActionDeleteYearExecute();        // "Удалить"
    void ActionResetWindowsExecute();      // "Восстановить окна"
    void ActionResetColumnsExecute();      // "Восстановить столбцы"
    void CheckBoxConnectToTarvisClick();   // the server's fields follow the check box
    void ActionServerCertificateExecute(); // the certificate file chosen in a file dialog

    QTabWidget* PageControl1;
    QWidget* TabSheetGeneral;    // "Общее"
    QWidget* TabSheetConnection; // "Соединение"
    QWidget* TabSheetAdmin;      // "Администрирование"

    QLineEdit* EditVersion;    // "Версия программы"
    QLineEdit* EditConnection; // "Строка подключения"
    QPushButton* ButtonConnection;
    QLineEdit* EditVer;  // "Версия базы данных"
    QLineEdit* EditGuid; // "Ключ базы данных"
    QComboBox* ComboBoxSmo;
    QComboBox* ComboBoxSmoName;
    QLineEdit* EditClient;
    QComboBox* ComboBoxTerrName;
    QComboBox* EditOperName;
    QLineEdit* EditOperFIO;

    QCheckBox* CheckBoxConnectToTarvis;
    QComboBox* ComboBoxServerIP;
    QLineEdit* EditServerPort;
    QLineEdit* EditServerCertificate; // the fund's certificate file, when the system does not vouch for it
    QPushButton* ButtonServerCertificate;
    QLineEdit* EditServerUser;
    QLineEdit* EditServerPassword; // never shown
    QLineEdit* EditServerWorkplace;

    QComboBox* ComboBoxYear;
    QPushButton* ButtonDeleteYear;

    QPushButton* ButtonResetWindows;
    QPushButton* ButtonResetColumns;

private:
    void createGeneralPage();
    void createConnectionPage();
    void createAdminPage();
    void wireControls();
    void enterRowMode();
    void fillRowControls(const WorkplaceRow& row);
    WorkplaceRow gatherRow() const;
    bool checkChoice();
    QWidget* controlOf(WorkplaceField field) const;
    void applySettingsInMemory();

    Mode m_mode;
    bool m_connectionChanged = false;
    bool m_yearDeleted = false;
    QPointer<DataSet> m_row;
};

// Chooses the SQLite database file for "Настроить подключение": a file dialog unless a test gives
// its own answer. Empty when nothing is chosen.
using DatabaseFileChooser = std::function<QString(QWidget* owner, const QString& currentFile)>;
void SetDatabaseFileChooser(DatabaseFileChooser chooser);
