#include "questionnaires/ui/TFormEditForm.h"

#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/sMsg.h"
#include "questionnaires/FormAnswers.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormSave.h"
#include "shell/Directories.h"
#include "shell/TDM.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

void setItems(QComboBox* box, const QStringList& items, bool emptyFirst = false)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (emptyFirst)
        box->addItem(QString());
    box->addItems(items);
    box->setCurrentIndex(emptyFirst ? 0 : -1);
}

// Selects the item equal to the text; when there is none, an editable box takes the text and a
// list box shows no selection.
void selectText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0 || !box->isEditable())
        box->setCurrentIndex(index);
    else
        box->setEditText(text);
}

QString normalisedName(const QString& text)
{
    return QString(text).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")).trimmed();
}

bool isFreeInput(const QString& allAnswers)
{
    return allAnswers == FreeTextAnswer || allAnswers == FreeNumberAnswer;
}

} // namespace

TFormEditForm::TFormEditForm(int kind, QWidget* parent) : TFormEdit(parent), m_kind(FormKind(kind).kind)
{
    setObjectName(QStringLiteral("FormEditForm"));
    setWindowTitle(FormKind(kind).cardTitle);
    buildHeader();
    auto* scroll = new QScrollArea(PanelMain);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    PanelQuestions = new QWidget(scroll);
    PanelQuestions->setObjectName(QStringLiteral("PanelQuestions"));
    m_questions = new QGridLayout(PanelQuestions);
    m_questions->setColumnStretch(0, 1);
    scroll->setWidget(PanelQuestions);
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(scroll, 1);
    resize(1000, 760);
    m_ready = true;
}

void TFormEditForm::buildHeader()
{
    auto* panel = new QWidget(PanelMain);
    m_header = new QGridLayout(panel);
    m_header->setContentsMargins(0, 0, 0, 0);
    if (!PanelMain->layout())
        new QVBoxLayout(PanelMain);
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(panel);

    EditIn_dat = addEdit("EditIn_dat", QStringLiteral("Дата анкетирования"), 0, 0);
    setupDateEdit(EditIn_dat);
    EditIn_numb = addEdit("EditIn_numb", QStringLiteral("Номер анкеты"), 0, 1);
    SetEditRule(EditIn_numb, EditRule::Digits);
    ComboBoxF_subtype = addList("ComboBoxF_subtype", QStringLiteral("Вид помощи"), 0, 2);
    ComboBoxF_subtype2 = addList("ComboBoxF_subtype2", QStringLiteral("Стационарозамещающая помощь"), 0, 3);
    EditTerr = addList("EditTerr", QStringLiteral("Территория"), 1, 0, true);
    EditLpu = addList("EditLpu", QStringLiteral("Наименование ЛПУ"), 1, 1, true);
    EditLpuDept = addEdit("EditLpuDept", QStringLiteral("Подразделение ЛПУ"), 1, 2);
    EditD_name = addEdit("EditD_name", QStringLiteral("ФИО"), 2, 0);
    ComboBoxD_sex = addList("ComboBoxD_sex", QStringLiteral("Пол"), 2, 1);
    ComboBoxD_age = addList("ComboBoxD_age", QStringLiteral("Возраст"), 2, 2, true);
    SetEditRule(ComboBoxD_age, EditRule::Digits);
    ComboBoxD_categ = addList("ComboBoxD_categ", QStringLiteral("Социальное положение"), 3, 0);
    ComboBoxD_finpos = addList("ComboBoxD_finpos", QStringLiteral("Месячный доход"), 3, 1);
    ComboBoxD_degree = addList("ComboBoxD_degree", QStringLiteral("Образование"), 3, 2);
    EditD_phone = addEdit("EditD_phone", QStringLiteral("Телефон"), 4, 0);
    EditD_phone->setMaxLength(15);
    ComboBoxD_region = addList("ComboBoxD_region", QStringLiteral("Субъект РФ"), 4, 1);
    ComboBoxD_rayon =
        addList("ComboBoxD_rayon", QStringLiteral("Муниципальный район (городской округ)"), 4, 2);
    ComboBoxOperFIO = addList("ComboBoxOperFIO", QStringLiteral("Оператор"), 5, 0, true);

    connect(EditTerr, &QComboBox::currentTextChanged, this, [this] { onTerritoryChanged(); });
    connect(ComboBoxD_region, &QComboBox::currentTextChanged, this, [this] { onRegionChanged(); });
}

QComboBox* TFormEditForm::addList(const char* name, const QString& caption, int row, int column,
                                  bool editable)
{
    auto* box = new QComboBox(m_header->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    auto* label = new QLabel(caption, m_header->parentWidget());
    label->setBuddy(box);
    m_labels.insert(box, label);
    m_header->addWidget(label, row * 2, column);
    m_header->addWidget(box, row * 2 + 1, column);
    setKeyDown(box, &TFormEdit::KeyDownProcessCombo);
    watchChanges(box);
    return box;
}

QLineEdit* TFormEditForm::addEdit(const char* name, const QString& caption, int row, int column)
{
    auto* edit = new QLineEdit(m_header->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(caption, m_header->parentWidget());
    label->setBuddy(edit);
    m_labels.insert(edit, label);
    m_header->addWidget(label, row * 2, column);
    m_header->addWidget(edit, row * 2 + 1, column);
    setKeyDown(edit, &TFormEdit::KeyDownProcess);
    watchChanges(edit);
    return edit;
}

void TFormEditForm::showRespondentRow(QWidget* box, bool show)
{
    box->setVisible(show);
    if (QLabel* label = m_labels.value(box))
        label->setVisible(show);
}

void TFormEditForm::PrepareRespondentFields()
{
    setItems(ComboBoxF_subtype, FormCareList(m_kind));
    ComboBoxF_subtype->setCurrentIndex(ComboBoxF_subtype->count() > 0 ? 0 : -1);
    setItems(ComboBoxF_subtype2, HospitalReplacingCareList());
    ComboBoxF_subtype2->setCurrentIndex(1);
    setItems(ComboBoxD_sex, SexItems());
    setItems(ComboBoxD_age, FormAgeItems(m_kind));
    setItems(ComboBoxD_categ, FormCategoryItems(m_kind));
    setItems(ComboBoxD_finpos, FormIncomeItems(m_kind));
    setItems(ComboBoxD_degree, FormDegreeItems());
    setItems(EditTerr, Territories(), true);
    for (QWidget* box : {static_cast<QWidget*>(ComboBoxD_degree), static_cast<QWidget*>(EditD_phone),
                         static_cast<QWidget*>(ComboBoxD_region), static_cast<QWidget*>(ComboBoxD_rayon)})
        showRespondentRow(box, false);
    ApplyAnswerRules();
}

void TFormEditForm5::PrepareRespondentFields()
{
    TFormEditForm::PrepareRespondentFields();
    showRespondentRow(ComboBoxF_subtype, false);
    showRespondentRow(ComboBoxD_finpos, false);
    showRespondentRow(EditLpuDept, false);
    showRespondentRow(EditD_name, false);
    setItems(EditTerr, FundTerritories(), true);
    LabelOf(EditLpu)->setText(QStringLiteral("Наименование общественной организации"));
    LabelOf(EditTerr)->setText(QStringLiteral("Территория общественной организации"));
}

void TFormEditForm2016::PrepareRespondentFields()
{
    TFormEditForm::PrepareRespondentFields();
    for (QWidget* box : {static_cast<QWidget*>(ComboBoxD_degree), static_cast<QWidget*>(EditD_phone),
                         static_cast<QWidget*>(ComboBoxD_region), static_cast<QWidget*>(ComboBoxD_rayon)})
        showRespondentRow(box, true);
    setItems(ComboBoxD_region, Regions(), true);
    if (IsFirstLevelSurvey(Kind())) {
        for (QComboBox* box : {ComboBoxD_categ, ComboBoxD_finpos, ComboBoxD_degree}) {
            showRespondentRow(box, false);
            box->setCurrentIndex(1);
        }
    }
}

void TFormEditForm::BuildQuestionPanel()
{
    const QList<QuestRow> questions = LoadKindQuestions(DM->Local(), m_kind, false);
    int row = 0;
    for (const QuestRow& question : questions)
        addAnswer(question, row++);
    m_questions->setRowStretch(row, 1);
    ApplyAnswerRules();
}

void TFormEditForm::addAnswer(const QuestRow& question, int row)
{
    const int id = question.questId;
    const QString caption =
        question.subName.isEmpty() ? question.name : question.name + QStringLiteral(": ") + question.subName;
    auto* label = new QLabel(caption, PanelQuestions);
    label->setObjectName(QStringLiteral("LabelAnsw_") + QString::number(id));
    label->setWordWrap(true);
    AnswerBox answer;
    answer.question = question;
    answer.box = new QComboBox(PanelQuestions);
    answer.box->setObjectName(AnswerBoxName(id));
    label->setBuddy(answer.box);
    m_questions->addWidget(label, row, 0);
    m_questions->addWidget(answer.box, row, 1);
    if (isFreeInput(question.allAnswers)) {
        answer.box->setEditable(true);
        answer.box->setInsertPolicy(QComboBox::NoInsert);
        answer.box->setMinimumWidth(400);
        if (question.allAnswers == FreeNumberAnswer)
            SetEditRule(answer.box, EditRule::Number);
    } else {
        answer.box->addItems(AnswerItems(StripDetailMarkers(question.allAnswers)));
        answer.box->setCurrentIndex(-1);
        answer.box->setMinimumWidth(200);
        auto* details = new QHBoxLayout;
        const QStringList items = AnswerItems(question.allAnswers);
        for (int item = 0; item < items.size(); ++item) {
            for (int detail = 0; detail < DetailCountOfItem(question.allAnswers, item); ++detail) {
                auto* box = new QComboBox(PanelQuestions);
                box->setObjectName(DetailBoxName(id, item, detail));
                box->setEditable(true);
                box->setInsertPolicy(QComboBox::NoInsert);
                box->setMinimumWidth(120);
                if (id == 8025 || id == 2014)
                    box->addItems(FixedSpecialties());
                box->setCurrentIndex(-1);
                box->setEnabled(false);
                box->setToolTip(AnswerItems(StripDetailMarkers(question.allAnswers)).at(item));
                setKeyDown(box, &TFormEdit::KeyDownProcessCombo);
                watchChanges(box);
                details->addWidget(box);
                answer.details[item] << box;
            }
        }
        details->addStretch(1);
        m_questions->addLayout(details, row, 2);
    }
    setKeyDown(answer.box, &TFormEdit::KeyDownProcessCombo);
    watchChanges(answer.box);
    m_answers << answer;
}

QComboBox* TFormEditForm::FindAnswerBox(int questId) const
{
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == questId)
            return answer.box;
    return nullptr;
}

QComboBox* TFormEditForm::FindDetailControl(int questId, int item, int detail) const
{
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == questId)
            return answer.details.value(item).value(detail);
    return nullptr;
}

QString TFormEditForm::GetAnswerValue(int questId) const
{
    for (const AnswerBox& answer : m_answers) {
        if (answer.question.questId != questId)
            continue;
        const int item = answer.box->isEditable() ? -1 : answer.box->currentIndex();
        QStringList details;
        for (QComboBox* detail : answer.details.value(item))
            details << detail->currentText();
        return ComposeAnswer(answer.box->currentText(), item >= 0, details);
    }
    throw Error(QStringLiteral("Не найден компонент ComboBoxAnsw_") + QString::number(questId));
}

void TFormEditForm::SetAnswerValue(int questId, const QString& stored)
{
    for (const AnswerBox& answer : m_answers) {
        if (answer.question.questId != questId)
            continue;
        const SplitAnswer split = SplitStoredAnswer(stored);
        const int item = answer.box->findText(split.mainText);
        if (item < 0) {
            // A free-input question, or an answer the directory no longer lists: shown as it is.
            if (answer.box->isEditable())
                answer.box->setEditText(split.mainText);
            else {
                answer.box->addItem(split.mainText);
                answer.box->setCurrentIndex(answer.box->count() - 1);
            }
            return;
        }
        answer.box->setCurrentIndex(item);
        const QList<QComboBox*> details = answer.details.value(item);
        for (int b = 0; b < details.size() && b < split.details.size(); ++b)
            selectText(details[b], split.details[b]);
        answer.box->setToolTip(answer.box->currentText());
        ApplyAnswerRules();
        return;
    }
    throw Error(QStringLiteral("Не найден компонент ComboBoxAnsw_") + QString::number(questId));
}

void TFormEditForm::ApplyAnswerRules()
{
    if (!m_ready)
        return;
    const bool replacing = HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1;
    showRespondentRow(ComboBoxF_subtype2, replacing);
    for (const AnswerBox& answer : m_answers) {
        const int chosen = answer.box->isEditable() ? -1 : answer.box->currentIndex();
        for (auto it = answer.details.cbegin(); it != answer.details.cend(); ++it)
            for (QComboBox* detail : it.value())
                detail->setEnabled(it.key() == chosen);
    }
}

void TFormEditForm::DoIsChange(QObject* sender)
{
    TFormEdit::DoIsChange(sender);
    ApplyAnswerRules();
}

void TFormEditForm::onTerritoryChanged()
{
    const QString facility = EditLpu->currentText();
    const QStringList items =
        m_kind == 5 ? FundUnitNames(EditTerr->currentText()) : FacilityNames(EditTerr->currentText());
    const QSignalBlocker quiet(EditLpu);
    EditLpu->clear();
    EditLpu->addItems(items);
    EditLpu->setCurrentIndex(-1);
    EditLpu->setEditText(facility);
}

void TFormEditForm::onRegionChanged()
{
    if (!ComboBoxD_rayon->isVisible() && !IsSurvey2016(m_kind))
        return;
    setItems(ComboBoxD_rayon, Districts(ComboBoxD_region->currentText()), true);
}

void TFormEditForm::putOperatorFirst(const QString& name)
{
    const QString trimmed = name.trimmed();
    const QSignalBlocker quiet(ComboBoxOperFIO);
    if (trimmed.isEmpty()) {
        ComboBoxOperFIO->setEditText(QString());
        return;
    }
    const int existing = ComboBoxOperFIO->findText(trimmed);
    if (existing >= 0)
        ComboBoxOperFIO->removeItem(existing);
    ComboBoxOperFIO->insertItem(0, trimmed);
    ComboBoxOperFIO->setCurrentIndex(0);
}

void TFormEditForm::selectDefaults()
{
    for (const AnswerBox& answer : m_answers) {
        const QString def = answer.question.defaultAnswer;
        if (answer.box->isEditable())
            answer.box->setEditText(def);
        else
            answer.box->setCurrentIndex(def.isEmpty() ? -1 : answer.box->findText(StripDetailMarkers(def)));
    }
}

void TFormEditForm::SetNewForm(const QString& guid, int proposedNumber, const QString& terr,
                               const QString& lpu, const QString& lpuDept, const QString& oper)
{
    m_formId = 0;
    m_guid = guid;
    m_proposedNumber = proposedNumber;
    selectDefaults();
    EditIn_dat->setText(DisplayDate(Today()));
    EditIn_numb->setText(QString::number(proposedNumber));
    selectText(EditTerr, terr);
    onTerritoryChanged();
    EditLpu->setEditText(lpu);
    EditLpuDept->setText(lpuDept);
    putOperatorFirst(oper);
    ApplyAnswerRules();
    EditTerr->setFocus();
    SetModified(false);
}

void TFormEditForm::MakeCopy(const QString& guid, int proposedNumber, const QString& oper)
{
    m_formId = 0;
    m_guid = guid;
    m_proposedNumber = proposedNumber;
    EditIn_dat->setText(DisplayDate(Today()));
    EditIn_numb->setText(QString::number(proposedNumber));
    putOperatorFirst(oper);
    EditTerr->setFocus();
    SetModified(true);
}

void TFormEditForm::LoadForm(qlonglong formId)
{
    RecordToEditor(LoadStoredForm(DM->Local(), formId));
    m_formId = formId;
    SetModified(false);
}

void TFormEditForm::RecordToEditor(const StoredForm& form)
{
    const auto text = [&form](const char* name) {
        return form.columns.value(QString::fromLatin1(name)).toString();
    };
    const auto index = [&form](const char* name) {
        bool ok = false;
        const int value = form.columns.value(QString::fromLatin1(name)).toInt(&ok);
        return ok && value > 0 ? value - 1 : 0;
    };
    m_guid = text("guid_");
    const QDate date = QDate::fromString(text("in_dat").left(10), Qt::ISODate);
    EditIn_dat->setText(date.isValid() ? DisplayDate(date) : QString());
    EditIn_numb->setText(text("in_numb"));
    selectText(EditTerr, text("terr"));
    onTerritoryChanged();
    EditLpu->setEditText(text("lpu"));
    EditLpuDept->setText(text("lpudept"));
    m_facilityNpp = text("lpunpp").toInt();
    putOperatorFirst(text("operfio"));
    if (ComboBoxF_subtype->count() > 0)
        ComboBoxF_subtype->setCurrentIndex(qMin(index("f_subtype"), ComboBoxF_subtype->count() - 1));
    if (HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1)
        ComboBoxF_subtype2->setCurrentIndex(qMin(index("f_subtype2"), ComboBoxF_subtype2->count() - 1));
    EditD_name->setText(text("d_name"));
    ComboBoxD_sex->setCurrentIndex(text("d_sex").isEmpty() ? -1 : text("d_sex").toInt());
    selectText(ComboBoxD_finpos, text("d_finpos"));
    selectText(ComboBoxD_categ, text("d_categ"));
    if (IsSurvey2016(m_kind)) {
        EditD_phone->setText(text("d_phone"));
        ComboBoxD_degree->setCurrentIndex(ComboBoxD_degree->findText(text("d_degree")));
        ComboBoxD_region->setCurrentIndex(ComboBoxD_region->findText(text("d_region")));
        onRegionChanged();
        ComboBoxD_rayon->setCurrentIndex(ComboBoxD_rayon->findText(text("d_rayon")));
    }
    if (m_kind == 5) {
        const int item = Kind5AgeItem(text("d_age").toInt());
        if (item >= 0)
            ComboBoxD_age->setCurrentIndex(item);
    } else {
        ComboBoxD_age->setEditText(text("d_age"));
    }
    const QList<int> ids = FormQuestIds(m_kind);
    for (auto it = form.answers.cbegin(); it != form.answers.cend(); ++it)
        if (ids.contains(it.key()) && FindAnswerBox(it.key()) && !it.value().isEmpty())
            SetAnswerValue(it.key(), it.value());
    ApplyAnswerRules();
}

QVariantMap TFormEditForm::EditorToRecord() const
{
    QVariantMap columns;
    const QDate date = ParseDisplayDate(DateEditText(EditIn_dat));
    columns.insert(QStringLiteral("f_type"), m_kind);
    columns.insert(QStringLiteral("guid_"), m_guid);
    columns.insert(QStringLiteral("in_dat"), date.isValid() ? IsoDate(date) : QVariant());
    columns.insert(QStringLiteral("in_numb"), EditIn_numb->text().trimmed().isEmpty()
                                                  ? QVariant()
                                                  : QVariant(EditIn_numb->text().trimmed().toInt()));
    QString territory = EditTerr->currentText();
    QString facility = EditLpu->currentText();
    const QString prefix = territory + QStringLiteral(". ");
    if (!territory.isEmpty() && facility.startsWith(prefix))
        facility = facility.mid(prefix.size());
    columns.insert(QStringLiteral("Terr"), territory);
    columns.insert(QStringLiteral("Lpu"), facility);
    columns.insert(QStringLiteral("LpuDept"), EditLpuDept->text());
    columns.insert(QStringLiteral("LpuNpp"), m_facilityNpp == 0 ? QVariant() : QVariant(m_facilityNpp));
    columns.insert(QStringLiteral("OperFIO"), ComboBoxOperFIO->currentText());
    columns.insert(QStringLiteral("f_subtype"), ComboBoxF_subtype->currentIndex() + 1);
    const bool replacing = HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1;
    columns.insert(QStringLiteral("f_subtype2"),
                   replacing ? QVariant(ComboBoxF_subtype2->currentIndex() + 1) : QVariant());
    columns.insert(QStringLiteral("d_name"), EditD_name->text());
    columns.insert(QStringLiteral("d_finpos"), ComboBoxD_finpos->currentText());
    columns.insert(QStringLiteral("d_categ"), ComboBoxD_categ->currentText());
    columns.insert(QStringLiteral("d_sex"), ComboBoxD_sex->currentIndex());
    if (m_kind == 5) {
        if (ComboBoxD_age->currentIndex() >= 0)
            columns.insert(QStringLiteral("d_age"), Kind5AgeCode(ComboBoxD_age->currentIndex()));
    } else {
        const QString age = ComboBoxD_age->currentText().trimmed();
        columns.insert(QStringLiteral("d_age"), age.isEmpty() ? QVariant() : QVariant(age.toInt()));
    }
    if (IsSurvey2016(m_kind)) {
        columns.insert(QStringLiteral("d_phone"), EditD_phone->text().trimmed());
        columns.insert(QStringLiteral("d_degree"), ComboBoxD_degree->currentText());
        columns.insert(QStringLiteral("d_region"), ComboBoxD_region->currentText());
        columns.insert(QStringLiteral("d_rayon"), ComboBoxD_rayon->currentText());
    }
    return columns;
}

bool TFormEditForm::fail(QWidget* box, const QString& text, bool dropDown)
{
    box->setFocus();
    ErrorBox(text, QMessageBox::Ok, this);
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && dropDown)
        combo->showPopup();
    return false;
}

bool TFormEditForm::checkEntries()
{
    EditD_name->setText(normalisedName(EditD_name->text()));
    if (ComboBoxF_subtype->count() > 0 && ComboBoxF_subtype->currentIndex() < 0)
        return fail(ComboBoxF_subtype, QStringLiteral("Не указан вид помощи."), true);
    if (HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1 &&
        ComboBoxF_subtype2->currentIndex() < 0)
        return fail(ComboBoxF_subtype2, QStringLiteral("Не указан вид стационарозамещающей помощи."), true);
    if (ComboBoxD_sex->currentIndex() < 0)
        return fail(ComboBoxD_sex, QStringLiteral("Не указан пол."), true);
    const int age = ComboBoxD_age->currentText().trimmed().toInt();
    if (m_kind != 5 && (age < 0 || age >= 111))
        return fail(ComboBoxD_age, QStringLiteral("Указан некорректный возраст."), false);
    if (ComboBoxD_age->currentText().trimmed().size() > 0 && m_kind != 5 &&
        QString::number(age) != ComboBoxD_age->currentText().trimmed())
        return fail(ComboBoxD_age, QStringLiteral("Указан некорректный возраст."), false);
    if (m_kind != 5 && ComboBoxD_finpos->findText(ComboBoxD_finpos->currentText()) < 0)
        return fail(ComboBoxD_finpos, QStringLiteral("Не указано материальное положение (месячный доход)."),
                    true);
    if (ComboBoxD_categ->findText(ComboBoxD_categ->currentText()) < 0)
        return fail(ComboBoxD_categ, QStringLiteral("Не указана социальная категория."), true);
    m_facilityNpp = 0;
    if (EditTerr->currentText().isEmpty() ||
        EditTerr->findText(EditTerr->currentText(), Qt::MatchFixedString) < 0)
        return fail(EditTerr,
                    QStringLiteral("Указано некорректное наименование территории. Выберите подходящее из "
                                   "выпадающего списка."),
                    true);
    if (EditLpu->currentText().isEmpty() ||
        EditLpu->findText(EditLpu->currentText(), Qt::MatchFixedString) < 0)
        return fail(
            EditLpu,
            QStringLiteral("Указано некорректное наименование ЛПУ. Выберите подходящее из выпадающего "
                           "списка."),
            true);
    QSqlQuery query(DM->Local());
    query.prepare(m_kind == 5
                      ? QStringLiteral("select 0, TerrName, Name from Fund where lcase(TerrName)=lcase(:t) "
                                       "and lcase(Name)=lcase(:n)")
                      : QStringLiteral("select Npp, TerrName, Name from lpu where lcase(TerrName)=lcase(:t) "
                                       "and lcase(Name)=lcase(:n)"));
    query.bindValue(QStringLiteral(":t"), EditTerr->currentText());
    query.bindValue(QStringLiteral(":n"), EditLpu->currentText());
    if (!query.exec() || !query.next())
        return fail(EditLpu, QStringLiteral("Укажите территорию и ЛПУ из справочника."), false);
    m_facilityNpp = query.value(0).toInt();
    {
        const QSignalBlocker quietTerr(EditTerr);
        const QSignalBlocker quietLpu(EditLpu);
        EditTerr->setEditText(query.value(1).toString());
        EditLpu->setEditText(query.value(2).toString());
    }
    return true;
}

void TFormEditForm::ActionOkExecute()
{
    try {
        if (!checkEntries())
            return;
        FormSaveRequest request;
        request.formId = m_formId;
        request.columns = EditorToRecord();
        request.takeNumber =
            m_formId == 0 && EditIn_numb->text().trimmed() == QString::number(m_proposedNumber);
        // Only the kind's own question numbers travel between the card and the stored answers; a
        // disabled detail field is emptied by saving.
        const QList<int> ids = FormQuestIds(m_kind);
        for (const AnswerBox& answer : m_answers)
            if (ids.contains(answer.question.questId))
                request.answers.insert(answer.question.questId, GetAnswerValue(answer.question.questId));
        const FormSaveResult saved = SaveQuestionnaire(DM->Local(), request, Now());
        m_formId = saved.formId;
        EditIn_numb->setText(QString::number(saved.number));
    } catch (const std::exception& error) {
        ErrorBox(SaveFailedText + QStringLiteral("\n") + errorText(error), QMessageBox::Ok, this);
        return;
    }
    putOperatorFirst(ComboBoxOperFIO->currentText());
    SetModified(false);
    if (Saved)
        Saved(m_formId);
    TFormEdit::ActionOkExecute();
}

void TFormEditForm::ActionCancelExecute()
{
    if (Modified()) {
        putOperatorFirst(ComboBoxOperFIO->currentText());
        const QMessageBox::StandardButton answer =
            ShowMessageBox(QMessageBox::Question, QStringLiteral("Внимание"), UnsavedQuestion,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            ActionOkExecute(); // closes the card when the questionnaire is saved
            return;
        }
        SetModified(false);
    }
    TFormEdit::ActionCancelExecute();
}

TFormEditForm* CreateFormEditor(int kind, QWidget* parent)
{
    TFormEditForm* card = nullptr;
    switch (FormKind(kind).family) {
    case FormCardFamily::OldA:
        card = new TFormEditFormA(kind, parent);
        break;
    case FormCardFamily::Old5:
        card = new TFormEditForm5(kind, parent);
        break;
    case FormCardFamily::Survey2016:
        card = new TFormEditForm2016(kind, parent);
        break;
    default:
        card = new TFormEditForm(kind, parent);
    }
    card->PrepareRespondentFields();
    card->BuildQuestionPanel();
    return card;
}
