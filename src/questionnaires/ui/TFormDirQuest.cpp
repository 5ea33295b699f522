/*
 * Implements the read-only question directory: a select-mode grid over table quest, with a
 * computed column that names the care setting of each questionnaire kind. FormCreate opens all
 * questions ordered by kind and number. OpenQuestionList can then reopen them with an extra
 * condition and move to a given row before the caller shows the list. Deleted questions are drawn
 * in red cell by cell, and OK does nothing on an empty list.
 */
#include "questionnaires/ui/TFormDirQuest.h"

#include "framework/DataSet.h"
#include "shell/TDM.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include <memory>

namespace {

// The nested iif maps F_TYPE to a setting name in F_TYPE_, and any type not listed falls into the
// last branch; "where 1=1" lets callers append conditions that begin with " and ".
const QString QuestSelect =
    QStringLiteral("select q.* , iif(q.F_TYPE=1 or q.F_TYPE=3 or q.F_TYPE=7 or q.F_TYPE=10,'Поликлиника',   "
                   "iif(q.F_TYPE=2 or "
                   "q.F_TYPE=4 or q.F_TYPE=9 or q.F_TYPE=12,'Стационар',     iif(q.F_TYPE=8 or "
                   "q.F_TYPE=11,'Дневной стационар',  "
                   "   iif(q.F_TYPE=5, 'ДКМ','Скорая МП'))))  as F_TYPE_   from quest q where 1=1");

} // namespace

TFormDirQuest::TFormDirQuest(QWidget* parent) : TFormDirAdo(parent, DeferCreate{})
{
    setObjectName(QStringLiteral("FormDirQuest"));
    Create();
}

void TFormDirQuest::FormCreate()
{
    TFormDirAdo::FormCreate();
    KeyFields = QStringList{QStringLiteral("QUEST_ID")};
    SetDataSet(new ::DataSet(TDM::LocalConnection, this));
    Sql.SqlSelect = QuestSelect;
    Sql.SqlWhereDefault.clear();
    Sql.SetWhere(QString());
    Sql.SqlOrder = QStringLiteral(" order by q.F_TYPE, q.Numb, q.DB, q.Name, q.SubName");
    // The rows are opened here without a condition; OpenQuestionList reopens them when it has one.
    OpenAndLocate(GetDataSet(), Sql.Statement(), {}, {});
    FieldList = QStringLiteral("F_TYPE_`Name`SubName`AllAnsw`DefAnsw`Deleted`DB`DE`Numb`QUEST_ID");
    CaptionList =
        QStringLiteral("Тип анкеты`Вопрос`Подвопрос`Варианты ответов`Ответ по умолчанию`Удален`Действ. "
                       "с...`Действ. по...`Номер вопроса`Код");
    WidthList = QStringLiteral("120`300`200`100`75`60`60`60`60`30");
    setWindowTitle(QStringLiteral("Список вопросов анкет"));
    SetMode(dmSelect);
    // Adding and deleting are disabled because the list is only for picking.
    ActionInsert->setEnabled(false);
    ActionDelete->setEnabled(false);
    SetShowFindPanel(false);
    LabelHint->setText(HintText);
    PanelHint->show();
}

void TFormDirQuest::ActionOkExecute()
{
    ::DataSet* rows = GetDataSet();
    // OK with no row to return is ignored rather than accepted.
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    TFormDirAdo::ActionOkExecute();
}

void TFormDirQuest::DBGrid1GetCellParams(CellParams& params)
{
    TFormDirAdo::DBGrid1GetCellParams(params);
    // DELETED is compared as the text "1".
    if (RowStr(params.row, QStringLiteral("DELETED")) == QLatin1String("1"))
        params.foreground = QColor(Qt::red);
}

TFormDirQuest* OpenQuestionList(QWidget* owner, const QString& keyField, const QVariant& keyValue,
                                const QString& condition, const QVariantMap& params)
{
    // The window is held by unique_ptr while it reopens, so an exception frees it; on return
    // ownership passes to the caller.
    auto window = std::make_unique<TFormDirQuest>(owner);
    if (!condition.isEmpty()) {
        window->Sql.SetWhere(condition, params);
        window->OpenAndLocate(window->GetDataSet(), window->Sql.Statement(), {}, {});
    }
    // The list is positioned only when both a key field and a valid value are given.
    if (!keyField.isEmpty() && keyValue.isValid())
        window->GetDataSet()->locate({keyField}, {keyValue});
    return window.release();
}
