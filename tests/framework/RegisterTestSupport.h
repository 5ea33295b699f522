/*
 * Builds a register window for tests in two steps. The TFormDirAdo base is built with DeferCreate,
 * so m_config is in place before Create runs FormCreate, which reads it, sets up the data set, the
 * SQL parts and the search kinds, and runs the first search. The overrides count edits and
 * deletes, bind the search value, and pass the applicant name between the record and a pretend
 * card, so tests can see what the framework calls. AddAppeals fills the compl table that the
 * register's query reads.
 */
#pragma once

#include "framework/DataSet.h"
#include "framework/sStr.h"
#include "framework/ui/TFormDirAdo.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QSqlQuery>

// A small register over appeals for the window tests: number, applicant and date columns, three
// search kinds (by applicant, by number, "...все"), edit mode, a query of its own.
struct TestRegisterConfig
{
    // Back-quote separated lists with one item per column, in the same order in all three.
    QString fieldList = QStringLiteral("in_numb`d_name`in_dat");
    QString captionList = QStringLiteral("Номер`Заявитель`Дата");
    QString widthList = QStringLiteral("60`200`90");
    // Passed to SetMode in FormCreate. Tests use dmSelect for a choosing window.
    int mode = TFormDirEh::dmEdit;
    bool showFindPanel = true;
    // The number of rows the data set reads at a time. Tests lower it to see rows beyond the first
    // chunk.
    int chunkRows = DataSet::DefaultChunkRows;
};

class TestRegister : public TFormDirAdo
{
public:
    // Create is called here rather than by the base constructor. FormCreate reads m_config, and a
    // virtual call made from inside the base constructor would not reach TestRegister's override.
    explicit TestRegister(const TestRegisterConfig& config = {}, QWidget* parent = nullptr)
        : TFormDirAdo(parent, DeferCreate{}), m_config(config)
    {
        Create();
    }

    // Names the settings section where the layout, search kind and size are stored and restored.
    QString SettingsSection() const override { return QStringLiteral("TestRegister"); }

    using TFormDirEh::ApplySorting;
    using TFormDirEh::EditCurrentRecord;
    using TFormDirEh::FormKeyDown;

    int deleted = 0;
    int edited = 0;
    QString cardName;  // what the card showed
    QString typedName; // what the user typed into it

protected:
    void FormCreate() override
    {
        TFormDirAdo::FormCreate();
        // SelectedKeys and deletes identify rows by COMPL_ID.
        KeyFields = QStringList{QStringLiteral("COMPL_ID")};
        // The data set is parented to the window, so it is deleted with it.
        SetDataSet(new DataSet(TDM::LocalConnection, this));
        GetDataSet()->setChunkRows(m_config.chunkRows);
        // With empty field lists the grid shows the columns up to BLANK_, so guid_ and any columns
        // after BLANK_ stay hidden.
        Sql.SqlSelect =
            QStringLiteral("select c.compl_id, c.in_numb, c.d_name, c.in_dat, s.CLIENT, null BLANK_, "
                           "c.guid_ from compl c inner join sets s on s.GUID_ = c.guid_ where 1=1");
        Sql.SqlOrder = QStringLiteral(" order by c.in_numb");
        ComboBoxFind->addItems(
            {QStringLiteral("по заявителю"), QStringLiteral("по номеру"), QStringLiteral("...все")});
        FieldList = m_config.fieldList;
        CaptionList = m_config.captionList;
        WidthList = m_config.widthList;
        setWindowTitle(QStringLiteral("Тестовый реестр"));
        SetMode(m_config.mode);
        SetShowFindPanel(m_config.showFindPanel);
        // The first search runs during creation, so the window opens with rows.
        RunFind();
    }

    void ActionFindExecute() override
    {
        // Index 0 searches by applicant and adds no condition when the value is empty. Index 1
        // searches by number, and any other index removes the where part.
        switch (ComboBoxFind->currentIndex()) {
        case 0:
            Sql.SqlWhere =
                EditFind->currentText().isEmpty() ? QString() : QStringLiteral(" and c.d_name like :NAME");
            break;
        case 1:
            Sql.SqlWhere = QStringLiteral(" and c.in_numb = :NUMB");
            break;
        default:
            Sql.SqlWhere.clear();
        }
        // The base runs the search and must see SqlWhere already set.
        TFormDirAdo::ActionFindExecute();
    }

    // Binds only the parameters the current statement contains. NAME is wrapped in % on both
    // sides, so "Заявитель 2" matches 2 and 20 to 29.
    void ApplyParams(DataSet* dataSet) override
    {
        if (dataSet->hasParam(QStringLiteral("NAME")))
            dataSet->setParam(QStringLiteral("NAME"),
                              QString(QLatin1Char('%') + EditFind->currentText() + QLatin1Char('%')));
        if (dataSet->hasParam(QStringLiteral("NUMB")))
            dataSet->setParam(QStringLiteral("NUMB"), EditFind->currentText().toInt());
    }

    void ActionEditExecute() override { ++edited; }
    void RecordToEditor() override { cardName = GetStr(QStringLiteral("d_name")); }
    // The card's OK path writes typedName into the current record.
    void EditorToRecord() override { SetStr(QStringLiteral("d_name"), typedName); }

    void Delete() override
    {
        ++deleted;
        // The count goes up before the base call, so a delete that fails is counted too.
        TFormDirAdo::Delete();
    }

private:
    TestRegisterConfig m_config;
};

// Appeals numbered 1..count, applicant "Заявитель <n>", dated 2024-01-01 on.
inline void AddAppeals(TestDatabase& database, const QString& guid, int count)
{
    // All inserts run in one transaction, committed after the loop.
    QSqlDatabase db = database.db();
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into compl (guid_, in_dat, in_numb, d_name) values (?, ?, ?, ?)"));
    for (int i = 1; i <= count; ++i) {
        query.bindValue(0, guid);
        // Appeal n is dated 2024-01-01 plus n-1 days, so appeal 28 falls on 2024-01-28.
        query.bindValue(1, QDate(2024, 1, 1).addDays(i - 1).toString(Qt::ISODate));
        query.bindValue(2, i);
        query.bindValue(3, QStringLiteral("Заявитель %1").arg(i));
        query.exec();
    }
    db.commit();
}
