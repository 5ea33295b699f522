/*
 * Implements the questionnaire card: a header of respondent fields and a scrolling panel with one
 * answer box per question of the kind, plus detail fields tied to particular answer items.
 * CreateFormEditor picks the card class by the kind's family and then calls
 * PrepareRespondentFields and BuildQuestionPanel in that order; SetNewForm, MakeCopy or LoadForm
 * then fills the card. Answer rules work on a snapshot of box states from AnswerRuleBoxes: the
 * rule module edits a copy, and applyRuleBoxes writes back only what differs. On save, CheckValues
 * validates and normalises, then PostValues joins EditorToRecord with one composed answer per
 * question and passes them to SaveQuestionnaire.
 */
#include "questionnaires/ui/TFormEditForm.h"

#include "directories/Directories.h"
#include "framework/CardFields.h"
#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/Error.h"
#include "framework/sDate.h"
#include "framework/sKeybd.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/sMsg.h"
#include "questionnaires/FormAnswers.h"
#include "questionnaires/FormDetailFields.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormSave.h"
#include "questionnaires/QuestChecks.h"
#include "shell/TDM.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Refills a box without emitting change signals; with emptyFirst the blank item is selected,
// otherwise nothing is.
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

bool isFreeInput(const QString& allAnswers)
{
    // A question whose answer list is one of the two free-input markers gets an editable box
    // instead of a list.
    return allAnswers == FreeTextAnswer || allAnswers == FreeNumberAnswer;
}

// Draws the items of a card's list box as plain text and lets the card show the whole text of a
// highlighted item too long for the box.
class CardItemDelegate : public QStyledItemDelegate
{
public:
    // The delegate is parented to its box, so it is destroyed with the box.
    CardItemDelegate(TFormEditForm* card, QComboBox* box) : QStyledItemDelegate(box), m_card(card), m_box(box)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The item is drawn the standard way first, then the card decides whether to show the hint
        // for it.
        QStyledItemDelegate::paint(painter, option, index);
        m_card->ComboBoxDrawItem(m_box, index.data().toString(),
                                 option.state.testFlag(QStyle::State_Selected), option.rect.height());
    }

private:
    TFormEditForm* m_card;
    QComboBox* m_box;
};

// Hides the hint window when the open list closes.
class HintCloser : public QObject
{
public:
    HintCloser(QWidget* hint, QObject* parent) : QObject(parent), m_hint(hint) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the hide event still reach the popup.
        if (event->type() == QEvent::Hide)
            m_hint->hide();
        return false;
    }

private:
    QWidget* m_hint;
};

} // namespace

TFormEditForm::TFormEditForm(int kind, TFormDirEh* owner)
    : RegisterCard(owner, QStringLiteral("c.form_id"), owner), m_kind(FormKind(kind).kind)
{
    // Closing with unsaved changes asks UnsavedQuestion.
    SetCloseQuestion(UnsavedQuestion, QMessageBox::Question);
    setObjectName(QStringLiteral("FormEditForm"));
    setWindowTitle(FormKind(kind).cardTitle);
    buildHeader();
    // The questions sit in a scrolling panel below the header that takes the remaining height
    // (stretch 1).
    auto* scroll = new QScrollArea(PanelMain);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    PanelQuestions = new QWidget(scroll);
    PanelQuestions->setObjectName(QStringLiteral("PanelQuestions"));
    m_questions = new QVBoxLayout(PanelQuestions);
    m_questions->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(PanelQuestions);
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(scroll, 1);
    // A tooltip-type label that ComboBoxDrawItem uses to show item texts too long for their box.
    m_hint = new QLabel(this, Qt::ToolTip);
    m_hint->setObjectName(QStringLiteral("HintWindow"));
    m_hint->setForegroundRole(QPalette::ToolTipText);
    m_hint->setBackgroundRole(QPalette::ToolTipBase);
    m_hint->setAutoFillBackground(true);
    m_hint->setFrameShape(QFrame::Box);
    m_hint->hide();
    // One HintCloser serves every box that uses card drawing.
    m_hintCloser = new HintCloser(m_hint, this);
    // Social category gets the long-text hint here; answer boxes get it in addAnswer.
    useCardDrawing(ComboBoxD_categ);
    resize(1000, 760);
    // ApplyAnswerRules returns at once while m_ready is false, so nothing done above runs the
    // rules.
    m_ready = true;
}

void TFormEditForm::buildHeader()
{
    auto* panel = new QWidget(PanelMain);
    m_header = new QGridLayout(panel);
    m_header->setContentsMargins(0, 0, 0, 0);
    // If PanelMain has no layout one is created, and the header panel becomes its first item.
    if (!PanelMain->layout())
        new QVBoxLayout(PanelMain);
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(panel);
    // The respondent's rows stand in a frame of their own.
    GroupRespondent = new QGroupBox(panel);
    GroupRespondent->setObjectName(QStringLiteral("GroupRespondent"));
    m_respondent = new QGridLayout(GroupRespondent);
    // Each field row takes two grid rows, caption above control; the respondent group spans the
    // respondent rows, doubled, across four columns.
    m_header->addWidget(GroupRespondent, FirstRespondentRow * 2, 0,
                        (LastRespondentRow - FirstRespondentRow + 1) * 2, 4);

    // The rows and columns passed below are logical; placeField doubles the row and moves
    // respondent rows into the group's own grid.
    EditIn_dat = addEdit("EditIn_dat", QStringLiteral("Дата анкетирования"), 0, 0);
    setupDateEdit(EditIn_dat);
    EditIn_numb = addEdit("EditIn_numb", QStringLiteral("Номер анкеты"), 0, 1);
    SetEditRule(EditIn_numb, EditRule::Digits);
    ComboBoxF_subtype = addList("ComboBoxF_subtype", QStringLiteral("Вид помощи"), 0, 2);
    ComboBoxF_subtype2 = addList("ComboBoxF_subtype2", QStringLiteral("Стационарозамещающая помощь"), 0, 3);
    EditTerr = addList("EditTerr", QStringLiteral("Территория"), 1, 0, true);
    EditLpu = addList("EditLpu", QStringLiteral("Наименование ЛПУ"), 1, 1, true);
    EditLpuDept = addEdit("EditLpuDept", QStringLiteral("Отделение ЛПУ"), 1, 2);
    EditD_name = addEdit("EditD_name", QStringLiteral("ФИО"), 2, 0);
    ComboBoxD_sex = addList("ComboBoxD_sex", QStringLiteral("Пол"), 2, 1);
    ComboBoxD_age = addList("ComboBoxD_age", QStringLiteral("Возраст (лет)"), 2, 2, true);
    SetEditRule(ComboBoxD_age, EditRule::Digits);
    ComboBoxD_categ = addList("ComboBoxD_categ", QStringLiteral("Социальная категория"), 3, 0);
    ComboBoxD_finpos = addList("ComboBoxD_finpos", QStringLiteral("Месячный доход"), 3, 1);
    ComboBoxD_degree = addList("ComboBoxD_degree", QStringLiteral("Образование"), 3, 2);
    EditD_phone = addEdit("EditD_phone", QStringLiteral("Контактный телефон"), 4, 0);
    EditD_phone->setMaxLength(15);
    SetEditRule(EditD_phone, EditRule::Phone);
    ComboBoxD_region = addList("ComboBoxD_region", QStringLiteral("Регион (субъект РФ)"), 4, 1);
    ComboBoxD_rayon =
        addList("ComboBoxD_rayon", QStringLiteral("Муниципальный район (городской округ)"), 4, 2);
    ComboBoxOperFIO = addList("ComboBoxOperFIO", QStringLiteral("Оператор"), 5, 0, true);

    // Changing the territory reloads the facility list, and changing the region reloads the
    // districts.
    connect(EditTerr, &QComboBox::currentTextChanged, this, [this] { onTerritoryChanged(); });
    connect(ComboBoxD_region, &QComboBox::currentTextChanged, this, [this] { onRegionChanged(); });
}

QComboBox* TFormEditForm::addList(const char* name, const QString& caption, int row, int column,
                                  bool editable)
{
    auto* box = new QComboBox(m_header->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    // Text typed into an editable list is never added as a new item.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    placeField(caption, box, row, column);
    // Lists get KeyDownProcessCombo and plain edits get KeyDownProcess.
    setKeyDown(box, &TFormEdit::KeyDownProcessCombo);
    watchChanges(box);
    return box;
}

QLineEdit* TFormEditForm::addEdit(const char* name, const QString& caption, int row, int column)
{
    auto* edit = new QLineEdit(m_header->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    placeField(caption, edit, row, column);
    setKeyDown(edit, &TFormEdit::KeyDownProcess);
    watchChanges(edit);
    return edit;
}

void TFormEditForm::placeField(const QString& caption, QWidget* control, int row, int column)
{
    // A respondent row r goes into the group at grid rows (r - FirstRespondentRow) * 2 and one
    // below; any other row goes into the header at r * 2 and r * 2 + 1.
    const bool respondent = row >= FirstRespondentRow && row <= LastRespondentRow;
    QGridLayout* grid = respondent ? m_respondent : m_header;
    const int at = respondent ? row - FirstRespondentRow : row;
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    // m_labels maps each control to its caption; showRespondentRow, the rule snapshots and the
    // detail placement read it.
    m_labels.insert(control, label);
    grid->addWidget(label, at * 2, column);
    grid->addWidget(control, at * 2 + 1, column);
}

void TFormEditForm::showRespondentRow(QWidget* box, bool show)
{
    box->setVisible(show);
    // The label hides and shows together with its control.
    if (QLabel* label = m_labels.value(box))
        label->setVisible(show);
}

void TFormEditForm::PrepareRespondentFields()
{
    setItems(ComboBoxF_subtype, FormCareList(m_kind));
    // The care type defaults to the first item when the kind has any.
    ComboBoxF_subtype->setCurrentIndex(ComboBoxF_subtype->count() > 0 ? 0 : -1);
    setItems(ComboBoxF_subtype2, HospitalReplacingCareList());
    // Item 1 of the hospital-replacing list is preselected; the row is shown only while care item
    // 1 is chosen (see ApplyAnswerRules).
    ComboBoxF_subtype2->setCurrentIndex(1);
    setItems(ComboBoxD_sex, SexItems());
    setItems(ComboBoxD_age, FormAgeItems(m_kind));
    setItems(ComboBoxD_categ, FormCategoryItems(m_kind));
    setItems(ComboBoxD_finpos, FormIncomeItems(m_kind));
    setItems(ComboBoxD_degree, FormDegreeItems());
    // Territories start with a blank item, so none is chosen.
    setItems(EditTerr, Territories(), true);
    // The base card hides degree, phone, region and district; the 2016 card shows them again.
    for (QWidget* box : {static_cast<QWidget*>(ComboBoxD_degree), static_cast<QWidget*>(EditD_phone),
                         static_cast<QWidget*>(ComboBoxD_region), static_cast<QWidget*>(ComboBoxD_rayon)})
        showRespondentRow(box, false);
    // The rules run here because CreateFormEditor calls this after construction, once m_ready is
    // set.
    ApplyAnswerRules();
}

void TFormEditForm5::PrepareRespondentFields()
{
    TFormEditForm::PrepareRespondentFields();
    // The base setup runs first; the access card then hides care type, income, department and name
    // and lists the fund's territories instead.
    showRespondentRow(ComboBoxF_subtype, false);
    showRespondentRow(ComboBoxD_finpos, false);
    showRespondentRow(EditLpuDept, false);
    showRespondentRow(EditD_name, false);
    setItems(EditTerr, FundTerritories(DM->Local()), true);
    // An age band is chosen from the list, with Space or its first letter like any list.
    ComboBoxD_age->setEditable(false);
    LabelOf(EditLpu)->setText(QStringLiteral("1. Организация"));
    LabelOf(ComboBoxD_sex)->setText(QStringLiteral("2. Пол"));
    LabelOf(ComboBoxD_categ)->setText(QStringLiteral("3. Социальная категория"));
    LabelOf(ComboBoxD_age)->setText(QStringLiteral("4. Возраст"));
    LabelOf(EditTerr)->setText(QStringLiteral("Территория общественной организации"));
}

void TFormEditForm2016::PrepareRespondentFields()
{
    TFormEditForm::PrepareRespondentFields();
    for (QWidget* box : {static_cast<QWidget*>(ComboBoxD_degree), static_cast<QWidget*>(EditD_phone),
                         static_cast<QWidget*>(ComboBoxD_region), static_cast<QWidget*>(ComboBoxD_rayon)})
        showRespondentRow(box, true);
    // Regions start with a blank item.
    setItems(ComboBoxD_region, Regions(DM->Local()), true);
    GroupRespondent->setTitle(QStringLiteral(" Сведения о респонденте (анкетируемом лице) "));
    LabelOf(ComboBoxD_categ)->setText(QStringLiteral("Социальное положение"));
    LabelOf(ComboBoxD_finpos)->setText(QStringLiteral("Среднемесячный доход"));
    LabelOf(ComboBoxOperFIO)->setText(QStringLiteral("Оператор (интервьюер)"));
    // On first-level surveys the three respondent lists are hidden but set to item 1, so they
    // still store a value.
    if (IsFirstLevelSurvey(Kind())) {
        for (QComboBox* box : {ComboBoxD_categ, ComboBoxD_finpos, ComboBoxD_degree}) {
            showRespondentRow(box, false);
            box->setCurrentIndex(1);
        }
    }
}

void TFormEditForm::BuildQuestionPanel()
{
    // The panel stays hidden while it is filled and is shown after the detail fields are placed.
    PanelQuestions->hide();
    QString previousName;
    for (const QuestRow& question : LoadKindQuestions(DM->Local(), m_kind, false)) {
        // previousName lets addAnswer print a question text shared by sub-questions once, above
        // the first of them.
        addAnswer(question, previousName);
        previousName = question.name;
    }
    m_questions->addStretch(1);
    // Detail fields can only be placed once every answer box exists, since placement looks the
    // boxes up by id.
    placeDetailFields();
    PanelQuestions->show();
    // The rules run again now that the answer boxes exist.
    ApplyAnswerRules();
}

void TFormEditForm::addAnswer(const QuestRow& question, const QString& previousName)
{
    const int id = question.questId;
    // Sub-questions sharing one question text are indented under it.
    const bool subQuestion = !question.subName.isEmpty();
    // Example: sub-questions a and b of question Q print Q once, above a; a sub-question whose
    // text equals its question prints no group caption.
    if (subQuestion && question.name != question.subName && question.name != previousName) {
        auto* group = new QLabel(question.name, PanelQuestions);
        group->setWordWrap(true);
        group->setToolTip(question.name);
        m_questions->addWidget(group);
    }
    AnswerBox answer;
    answer.question = question;
    const QString caption = subQuestion ? question.subName : question.name;
    answer.label = new QLabel(caption, PanelQuestions);
    answer.label->setObjectName(QStringLiteral("LabelAnsw_") + QString::number(id));
    answer.label->setWordWrap(true);
    answer.label->setToolTip(caption);
    answer.box = new QComboBox(PanelQuestions);
    answer.box->setObjectName(AnswerBoxName(id));
    answer.label->setBuddy(answer.box);
    m_labels.insert(answer.box, answer.label);
    answer.row = new QHBoxLayout;
    // Sub-questions are indented by 8 pixels.
    answer.row->setContentsMargins(subQuestion ? 8 : 0, 0, 0, 0);
    answer.row->setSpacing(8);
    if (isFreeInput(question.allAnswers)) {
        // The question above, a box over the whole width below it.
        answer.box->setEditable(true);
        answer.box->setInsertPolicy(QComboBox::NoInsert);
        answer.box->setEditText(question.defaultAnswer);
        if (question.allAnswers == FreeNumberAnswer)
            SetEditRule(answer.box, EditRule::Number);
        // The caption takes a row of its own with the same indent, and the box fills the row
        // below.
        auto* captionRow = new QHBoxLayout;
        captionRow->setContentsMargins(answer.row->contentsMargins());
        captionRow->addWidget(answer.label);
        m_questions->addLayout(captionRow);
        answer.row->addWidget(answer.box, 1);
    } else {
        // For list questions the caption is underlined on the left and a fixed-width box sits on
        // the right, its items shown with detail markers stripped.
        QFont underlined = answer.label->font();
        underlined.setUnderline(true);
        answer.label->setFont(underlined);
        answer.box->addItems(AnswerItems(StripDetailMarkers(question.allAnswers)));
        // No answer is selected until defaults or stored values set one.
        answer.box->setCurrentIndex(-1);
        answer.box->setFixedWidth(DefaultAnswerBoxWidth);
        useCardDrawing(answer.box);
        answer.row->addWidget(answer.label, 1);
        answer.row->addWidget(answer.box);
        addDetailFields(answer);
    }
    m_questions->addLayout(answer.row);
    // The box's tooltip follows its text, so a long answer can be read by hovering.
    connect(answer.box, &QComboBox::currentTextChanged, answer.box,
            [box = answer.box] { box->setToolTip(box->currentText()); });
    setKeyDown(answer.box, &TFormEdit::KeyDownProcessCombo);
    watchChanges(answer.box);
    // m_answers keeps load order, and lookups by id take the first match.
    m_answers << answer;
}

// One editable box per detail marker of each answer item, hidden until placed.
void TFormEditForm::addDetailFields(AnswerBox& answer)
{
    const int id = answer.question.questId;
    // items keeps the markers so details can be counted per item; shown is the stripped text used
    // for tooltips.
    const QStringList items = AnswerItems(answer.question.allAnswers);
    const QStringList shown = AnswerItems(StripDetailMarkers(answer.question.allAnswers));
    for (int item = 0; item < items.size(); ++item) {
        for (int detail = 0; detail < DetailCountOfItem(answer.question.allAnswers, item); ++detail) {
            // FindDetailField supplies width, input kind and caption; a width of 0 or less means
            // 150.
            const DetailFieldSpec spec = FindDetailField(m_kind, id, item, detail);
            auto* box = new QComboBox(PanelQuestions);
            box->setObjectName(DetailBoxName(id, item, detail));
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setFixedWidth(spec.width > 0 ? spec.width : 150);
            box->setToolTip(shown.value(item));
            if (spec.input == DetailInput::Specialties)
                box->addItems(FixedSpecialties());
            else if (spec.input == DetailInput::Digits)
                SetEditRule(box, EditRule::Digits);
            else if (spec.input == DetailInput::Number)
                SetEditRule(box, EditRule::Number);
            box->setCurrentIndex(-1);
            box->hide();
            if (!spec.caption.isEmpty()) {
                auto* label = new QLabel(spec.caption, PanelQuestions);
                label->setObjectName(QStringLiteral("LabelAnsw_") + RuleBoxName(id, item, detail));
                label->setBuddy(box);
                label->hide();
                m_labels.insert(box, label);
            }
            setKeyDown(box, &TFormEdit::KeyDownProcessCombo);
            watchChanges(box);
            // details maps an item index to its boxes in detail order, the order
            // FindDetailControl, GetAnswerValue and the rule names rely on.
            answer.details[item] << box;
        }
    }
}

// The answer boxes take their kind's widths; every detail field goes right of its answer box, a
// second one right of the first.
void TFormEditForm::placeDetailFields()
{
    // Kind widths are set first, because QAdd passes the answer box's current width back to QSet.
    for (const AnswerBoxWidth& width : AnswerBoxWidthsOfKind(m_kind))
        if (FindAnswerBox(width.questId))
            QSet(AnswerColumnName(width.questId), width.width);
    for (const AnswerBox& answer : m_answers) {
        for (const QList<QComboBox*>& fields : answer.details) {
            // The first detail of an item goes right after the answer box, and each later one
            // right after the one before it.
            for (int b = 0; b < fields.size(); ++b) {
                if (b == 0)
                    QAdd(AnswerColumnName(answer.question.questId), answer.box->width(), fields[b],
                         m_labels.value(fields[b]));
                else
                    QAdd2(fields[b - 1], fields[b], m_labels.value(fields[b]));
            }
        }
    }
}

const TFormEditForm::AnswerBox* TFormEditForm::answerOfName(const QString& name) const
{
    // The answer is found by the id parsed from the column name.
    const int id = QuestIdOfName(name);
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == id)
            return &answer;
    return nullptr;
}

void TFormEditForm::QAdd(const QString& name, int width, QComboBox* detailBox, QLabel* detailLabel)
{
    const AnswerBox* answer = answerOfName(name);
    // A missing answer or label raises Error naming the field.
    if (!answer || !answer->label)
        throw Error(QStringLiteral("Не найден Lbl для поля ") + name);
    if (!answer->box)
        throw Error(QStringLiteral("Не найден ComboBox для поля ") + name);
    QSet(name, width);
    // The detail fields are made right after their answer box, which puts them next in tab order.
    int at = answer->row->indexOf(answer->box) + 1;
    // The label, if any, goes before its field, and at moves past it.
    if (detailLabel) {
        answer->row->insertWidget(at++, detailLabel);
        detailLabel->show();
    }
    answer->row->insertWidget(at, detailBox);
    detailBox->show();
}

void TFormEditForm::QAdd2(QComboBox* firstDetail, QComboBox* secondDetail, QLabel* secondLabel)
{
    for (const AnswerBox& answer : m_answers) {
        // The answer row that holds the first detail is searched for; if no row holds it, nothing
        // happens.
        int at = answer.row->indexOf(firstDetail);
        if (at < 0)
            continue;
        ++at;
        if (secondLabel) {
            answer.row->insertWidget(at++, secondLabel);
            secondLabel->show();
        }
        answer.row->insertWidget(at, secondDetail);
        secondDetail->show();
        return;
    }
}

void TFormEditForm::QSet(const QString& name, int width)
{
    const AnswerBox* answer = answerOfName(name);
    if (!answer || !answer->box)
        throw Error(QStringLiteral("Не найден ComboBox для поля ") + name);
    answer->box->setFixedWidth(width);
}

QComboBox* TFormEditForm::FindAnswerBox(int questId) const
{
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == questId)
            return answer.box;
    return nullptr;
}

QLabel* TFormEditForm::FindAnswerLabel(int questId) const
{
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == questId)
            return answer.label;
    return nullptr;
}

QComboBox* TFormEditForm::FindDetailControl(int questId, int item, int detail) const
{
    // An item or detail out of range yields nullptr through value().
    for (const AnswerBox& answer : m_answers)
        if (answer.question.questId == questId)
            return answer.details.value(item).value(detail);
    return nullptr;
}

QLabel* TFormEditForm::FindDetailLabel(int questId, int item, int detail) const
{
    // A missing control gives nullptr, which has no label.
    return m_labels.value(FindDetailControl(questId, item, detail));
}

QString TFormEditForm::GetAnswerValue(int questId) const
{
    for (const AnswerBox& answer : m_answers) {
        if (answer.question.questId != questId)
            continue;
        // An editable box counts as no item (-1), so no details are added; for a list, only the
        // details of the chosen item are composed.
        const int item = answer.box->isEditable() ? -1 : answer.box->currentIndex();
        QStringList details;
        for (QComboBox* detail : answer.details.value(item))
            details << detail->currentText();
        return ComposeAnswer(answer.box->currentText(), item >= 0, details);
    }
    // An id with no answer box raises Error.
    throw Error(QStringLiteral("Не найден компонент ComboBoxAnsw_") + QString::number(questId));
}

void TFormEditForm::SetAnswerValue(int questId, const QString& stored)
{
    for (const AnswerBox& answer : m_answers) {
        if (answer.question.questId != questId)
            continue;
        // A stored answer splits into its main text and its detail texts.
        const SplitAnswer split = SplitStoredAnswer(stored);
        const int item = answer.box->findText(split.mainText);
        if (item < 0) {
            // A free-input question, or an answer the directory no longer lists: shown as it is.
            if (answer.box->isEditable())
                answer.box->setEditText(split.mainText);
            else {
                // A list whose stored answer is not among its items gets that text as a new last
                // item and selects it, so saving writes it back unchanged.
                answer.box->addItem(split.mainText);
                answer.box->setCurrentIndex(answer.box->count() - 1);
            }
            return;
        }
        answer.box->setCurrentIndex(item);
        const QList<QComboBox*> details = answer.details.value(item);
        // Details beyond the length of either list are ignored.
        for (int b = 0; b < details.size() && b < split.details.size(); ++b)
            selectText(details[b], split.details[b]);
        // The rules run after each answer, so boxes that depend on it follow.
        ApplyAnswerRules();
        return;
    }
    throw Error(QStringLiteral("Не найден компонент ComboBoxAnsw_") + QString::number(questId));
}

// The answer box ("8084") or detail field ("8089_0_0") of a name in RuleBoxes.
QComboBox* TFormEditForm::ruleBox(const QString& name) const
{
    // "8089_0_0" splits into question 8089, item 0, detail 0; "8084" has one part and names the
    // answer box, and any other part count also falls back to the answer box of the first part.
    const QStringList parts = name.split(QLatin1Char('_'));
    const int id = parts.value(0).toInt();
    return parts.size() == 3 ? FindDetailControl(id, parts[1].toInt(), parts[2].toInt()) : FindAnswerBox(id);
}

RuleBoxes TFormEditForm::AnswerRuleBoxes() const
{
    RuleBoxes boxes;
    const auto add = [this, &boxes](const QString& name, QComboBox* box) {
        RuleBox state;
        // An editable box records index -1, as in GetAnswerValue.
        state.index = box->isEditable() ? -1 : box->currentIndex();
        state.count = box->count();
        // Enabled and shown are taken relative to the card, so a card not yet shown still reports
        // each box's own state.
        state.enabled = box->isEnabledTo(this);
        state.shown = box->isVisibleTo(this);
        if (QLabel* label = m_labels.value(box)) {
            state.hasLabel = true;
            state.labelEnabled = label->isEnabledTo(this);
            state.labelShown = label->isVisibleTo(this);
        }
        boxes.insert(name, state);
    };
    for (const AnswerBox& answer : m_answers) {
        const int id = answer.question.questId;
        add(RuleBoxName(id), answer.box);
        for (auto it = answer.details.cbegin(); it != answer.details.cend(); ++it)
            for (int b = 0; b < it.value().size(); ++b)
                add(RuleBoxName(id, it.key(), b), it.value()[b]);
    }
    return boxes;
}

// Puts on the controls what the rules changed, and only that.
void TFormEditForm::applyRuleBoxes(const RuleBoxes& before, const RuleBoxes& after)
{
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A name missing from before is compared with a default RuleBox.
        const RuleBox& was = before.value(it.key());
        const RuleBox& now = it.value();
        QComboBox* box = ruleBox(it.key());
        // Only properties that changed are set, so boxes the rules left alone get nothing from
        // here.
        if (now.enabled != was.enabled)
            box->setEnabled(now.enabled);
        if (now.shown != was.shown)
            box->setVisible(now.shown);
        if (QLabel* label = m_labels.value(box)) {
            if (now.labelEnabled != was.labelEnabled)
                label->setEnabled(now.labelEnabled);
            if (now.labelShown != was.labelShown)
                label->setVisible(now.labelShown);
        }
        // cleared takes precedence over any index change.
        if (now.cleared) {
            box->setCurrentIndex(-1);
            if (box->isEditable())
                box->setEditText(QString());
        } else if (now.index != was.index) {
            // Setting the index emits change signals that may reach ApplyAnswerRules again; its
            // flag stops that from recursing.
            box->setCurrentIndex(now.index);
        }
    }
}

void TFormEditForm::ApplyAnswerRules()
{
    if (!m_ready || m_applyingRules)
        return;
    // Resetting an answer changes it, and a change applies the rules again: once is enough.
    m_applyingRules = true;
    try {
        // The second care type row is shown only when the kind has hospital-replacing care and
        // care item 1 is chosen.
        const bool replacing = HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1;
        showRespondentRow(ComboBoxF_subtype2, replacing);
        const RuleBoxes before = AnswerRuleBoxes();
        RuleBoxes after = before;
        ::ApplyAnswerRules(m_kind, after);
        applyRuleBoxes(before, after);
        // The detail fields no rule of the kind governs are open while their own item is chosen
        // and their answer box is open.
        const QStringList ruled = RuledDetailFields(m_kind);
        for (const AnswerBox& answer : m_answers) {
            const int chosen = answer.box->isEditable() ? -1 : answer.box->currentIndex();
            for (auto it = answer.details.cbegin(); it != answer.details.cend(); ++it)
                for (int b = 0; b < it.value().size(); ++b)
                    if (!ruled.contains(RuleBoxName(answer.question.questId, it.key(), b)))
                        it.value()[b]->setEnabled(it.key() == chosen && answer.box->isEnabledTo(this));
        }
    } catch (const std::exception&) {
        // A rule that cannot be applied leaves the boxes as they are; entering goes on.
    }
    // The flag is cleared after the try on both paths, including a swallowed rule error.
    m_applyingRules = false;
}

// Always returns true, so normalising never blocks a save.
bool TFormEditForm::NormalizeAnswers()
{
    try {
        const RuleBoxes before = AnswerRuleBoxes();
        RuleBoxes after = before;
        ::NormalizeAnswers(m_kind, after);
        applyRuleBoxes(before, after);
    } catch (const std::exception&) {
        // Saving goes on with the answers as they stand.
    }
    return true;
}

void TFormEditForm::useCardDrawing(QComboBox* box)
{
    // Besides the delegate, an event filter on the popup's window hides the hint when the list
    // closes.
    box->setItemDelegate(new CardItemDelegate(this, box));
    box->view()->window()->installEventFilter(m_hintCloser);
}

void TFormEditForm::ComboBoxDrawItem(QComboBox* box, const QString& text, bool highlighted, int itemHeight)
{
    // Only the highlighted item of an open list can show the hint.
    if (!highlighted || !box->view()->isVisible())
        return;
    const QFontMetrics metrics(box->view()->font());
    const int width = metrics.horizontalAdvance(text);
    // A text that fits the box clears both the hint and the tooltip.
    if (width <= box->contentsRect().width()) {
        m_hint->hide();
        box->setToolTip(QString());
        return;
    }
    m_hint->setText(text);
    // The hint appears at the cursor, 25 pixels wider than the text and one item high.
    m_hint->setGeometry(QRect(QCursor::pos(), QSize(width + 25, itemHeight)));
    m_hint->show();
    m_hint->raise();
    box->setToolTip(text);
}

void TFormEditForm::onTerritoryChanged()
{
    // The territory's facilities after an empty first item, or no list without a territory; a
    // facility typed before stays.
    const QString facility = EditLpu->currentText();
    const QString territory = EditTerr->currentText();
    if (territory.isEmpty())
        setItems(EditLpu, {});
    else
        setItems(EditLpu,
                 m_kind == AccessFormKind ? FundUnitNames(DM->Local(), territory)
                                          : FacilityNames(DM->Local(), territory),
                 true);
    // No change signals fire while the typed facility is put back.
    const QSignalBlocker quiet(EditLpu);
    EditLpu->setEditText(facility);
}

void TFormEditForm::onRegionChanged()
{
    // Districts are reloaded when the district box is visible or the kind is a 2016 survey.
    if (!ComboBoxD_rayon->isVisible() && !IsSurvey2016(m_kind))
        return;
    setItems(ComboBoxD_rayon, Districts(DM->Local(), ComboBoxD_region->currentText()), true);
}

// Moves the operator's name to the top of the list and selects it, removing an earlier entry first
// so the name is not listed twice.
void TFormEditForm::putOperatorFirst(const QString& name)
{
    const QString trimmed = name.trimmed();
    const QSignalBlocker quiet(ComboBoxOperFIO);
    // An empty name only clears the edit text.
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
        // Free input gets the default typed in; a list selects the item matching the default with
        // markers stripped, or nothing when the default is empty or not found.
        if (answer.box->isEditable())
            answer.box->setEditText(def);
        else
            answer.box->setCurrentIndex(def.isEmpty() ? -1 : answer.box->findText(StripDetailMarkers(def)));
    }
}

void TFormEditForm::SetNewForm(const QString& guid, int proposedNumber, const QString& terr,
                               const QString& lpu, const QString& lpuDept, const QString& oper)
{
    // Form id 0 together with m_new marks an unsaved card, and PostValues relies on both.
    m_formId = 0;
    m_new = true;
    m_guid = guid;
    m_proposedNumber = proposedNumber;
    // Defaults come first, so the date, number, place and operator set after them stand.
    selectDefaults();
    EditIn_dat->setText(DisplayDate(Today()));
    EditIn_numb->setText(QString::number(proposedNumber));
    selectText(EditTerr, terr);
    // Called directly so the facility list matches the territory even when selectText changed
    // nothing.
    onTerritoryChanged();
    EditLpu->setEditText(lpu);
    EditLpuDept->setText(lpuDept);
    putOperatorFirst(oper);
    ApplyAnswerRules();
    EditTerr->setFocus();
    // A new card starts unmodified; a copy starts modified.
    SetModified(false);
}

// Keeps everything LoadForm put on the card except the id, date, number, operator and the
// workplace guid, which becomes the current one.
void TFormEditForm::MakeCopy(const QString& guid, int proposedNumber, const QString& oper)
{
    m_formId = 0;
    m_new = true;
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
    // The fields are filled before m_formId is set, and SetModified(false) last clears any mark
    // that filling left.
    RecordToEditor(LoadStoredForm(DM->Local(), formId));
    m_formId = formId;
    m_new = false;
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
        // Stored codes are 1-based: 3 gives index 2, while a missing, non-numeric or non-positive
        // value gives 0.
        return ok && value > 0 ? value - 1 : 0;
    };
    m_guid = text("guid_");
    // Only the first 10 characters are parsed as an ISO date, so any time part is ignored; an
    // unparsable date leaves the box empty.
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
    // The second care type is read only when it applies, matching what EditorToRecord writes.
    if (HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1)
        ComboBoxF_subtype2->setCurrentIndex(qMin(index("f_subtype2"), ComboBoxF_subtype2->count() - 1));
    EditD_name->setText(text("d_name"));
    // Sex is stored as a 0-based index, unlike the care types; an empty value means no selection.
    ComboBoxD_sex->setCurrentIndex(text("d_sex").isEmpty() ? -1 : text("d_sex").toInt());
    selectText(ComboBoxD_finpos, text("d_finpos"));
    selectText(ComboBoxD_categ, text("d_categ"));
    if (IsSurvey2016(m_kind)) {
        EditD_phone->setText(text("d_phone"));
        ComboBoxD_degree->setCurrentIndex(ComboBoxD_degree->findText(text("d_degree")));
        ComboBoxD_region->setCurrentIndex(ComboBoxD_region->findText(text("d_region")));
        // Districts are reloaded for the region before the district is selected.
        onRegionChanged();
        ComboBoxD_rayon->setCurrentIndex(ComboBoxD_rayon->findText(text("d_rayon")));
    }
    if (m_kind == AccessFormKind) {
        // The access kind stores an age code mapped to a list item; a code with no item leaves the
        // box as it is.
        const int item = Kind5AgeItem(text("d_age").toInt());
        if (item >= 0)
            ComboBoxD_age->setCurrentIndex(item);
    } else {
        ComboBoxD_age->setEditText(text("d_age"));
    }
    const QList<int> ids = FormQuestIds(m_kind);
    // Only answers to the kind's own questions that have a box and a nonempty value are set.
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
    // An unparsable date is stored as null.
    columns.insert(QStringLiteral("in_dat"), date.isValid() ? IsoDate(date) : QVariant());
    columns.insert(QStringLiteral("in_numb"), EditIn_numb->text().trimmed().isEmpty()
                                                  ? QVariant()
                                                  : QVariant(EditIn_numb->text().trimmed().toInt()));
    QString territory = EditTerr->currentText();
    QString facility = EditLpu->currentText();
    // A facility text that begins with the territory and ". " is stored without that prefix:
    // territory "A" with facility "A. B" stores "B".
    const QString prefix = territory + QStringLiteral(". ");
    if (!territory.isEmpty() && facility.startsWith(prefix))
        facility = facility.mid(prefix.size());
    columns.insert(QStringLiteral("Terr"), territory);
    columns.insert(QStringLiteral("Lpu"), facility);
    columns.insert(QStringLiteral("LpuDept"), EditLpuDept->text());
    // A facility number of 0 is stored as null.
    columns.insert(QStringLiteral("LpuNpp"), m_facilityNpp == 0 ? QVariant() : QVariant(m_facilityNpp));
    columns.insert(QStringLiteral("OperFIO"), ComboBoxOperFIO->currentText());
    // The care type is stored 1-based, so no selection gives 0.
    columns.insert(QStringLiteral("f_subtype"), ComboBoxF_subtype->currentIndex() + 1);
    const bool replacing = HasHospitalReplacingCare(m_kind) && ComboBoxF_subtype->currentIndex() == 1;
    columns.insert(QStringLiteral("f_subtype2"),
                   replacing ? QVariant(ComboBoxF_subtype2->currentIndex() + 1) : QVariant());
    columns.insert(QStringLiteral("d_name"), EditD_name->text());
    columns.insert(QStringLiteral("d_finpos"), ComboBoxD_finpos->currentText());
    columns.insert(QStringLiteral("d_categ"), ComboBoxD_categ->currentText());
    // Sex is stored as the index, so no selection gives -1.
    columns.insert(QStringLiteral("d_sex"), ComboBoxD_sex->currentIndex());
    if (m_kind == AccessFormKind) {
        // No age is stored when no band is chosen.
        if (ComboBoxD_age->currentIndex() >= 0)
            columns.insert(QStringLiteral("d_age"), Kind5AgeCode(ComboBoxD_age->currentIndex()));
    } else {
        const QString age = ComboBoxD_age->currentText().trimmed();
        // A non-numeric age is stored as 0 by toInt.
        columns.insert(QStringLiteral("d_age"), age.isEmpty() ? QVariant() : QVariant(age.toInt()));
    }
    // The 2016 fields are written only for those kinds.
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
    // The popup opens only for a combo box and only when asked.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && dropDown)
        combo->showPopup();
    // Returns false so checkEntries can return its result directly.
    return false;
}

bool TFormEditForm::checkEntries()
{
    const auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    QuestCardValues values;
    values.kind = m_kind;
    values.inDate = DateEditText(EditIn_dat);
    values.inDateCaption = LabelOf(EditIn_dat)->text();
    values.name = EditD_name->text();
    values.careItems = items(ComboBoxF_subtype);
    values.care = ComboBoxF_subtype->currentIndex();
    values.care2 = ComboBoxF_subtype2->currentIndex();
    values.sex = ComboBoxD_sex->currentIndex();
    values.ageItems = items(ComboBoxD_age);
    values.ageItem = ComboBoxD_age->currentIndex();
    values.age = ComboBoxD_age->currentText();
    values.ageCaption = LabelOf(ComboBoxD_age)->text();
    values.incomeItems = items(ComboBoxD_finpos);
    values.income = ComboBoxD_finpos->currentText();
    values.categoryItems = items(ComboBoxD_categ);
    values.category = ComboBoxD_categ->currentText();
    values.territoryItems = items(EditTerr);
    values.territory = EditTerr->currentText();
    values.facilityItems = items(EditLpu);
    values.facility = EditLpu->currentText();
    values.facilityNpp = m_facilityNpp;
    // CheckQuestCard may rewrite values: the name and facility number are copied back even when a
    // check fails, the territory and facility texts only when all pass.
    const std::optional<CardCheckFailure> bad = CheckQuestCard(values, DatabaseQuestPlaces(DM->Local()));
    if (values.name != EditD_name->text())
        EditD_name->setText(values.name);
    m_facilityNpp = values.facilityNpp;
    if (bad)
        return fail(findChild<QWidget*>(bad->control), bad->message, bad->dropDown);
    // The checked territory and facility are written with signals blocked, so the facility list is
    // not reloaded.
    const QSignalBlocker quietTerr(EditTerr);
    const QSignalBlocker quietLpu(EditLpu);
    EditTerr->setEditText(values.territory);
    EditLpu->setEditText(values.facility);
    return true;
}

bool TFormEditForm::CheckValues()
{
    // Normalising runs only after the entries pass.
    return checkEntries() && NormalizeAnswers();
}

RegisterCard::SavedRecord TFormEditForm::PostValues()
{
    FormSaveRequest request;
    request.formId = m_formId;
    request.columns = EditorToRecord();
    // takeNumber is set for a new form whose number is still the proposed one.
    request.takeNumber = m_formId == 0 && EditIn_numb->text().trimmed() == QString::number(m_proposedNumber);
    // Only the kind's own question numbers travel between the card and the stored answers; a
    // detail field of an answer item not chosen is not stored.
    const QList<int> ids = FormQuestIds(m_kind);
    for (const AnswerBox& answer : m_answers)
        if (ids.contains(answer.question.questId))
            request.answers.insert(answer.question.questId, GetAnswerValue(answer.question.questId));
    // The save returns the id and the final number, and the number goes back into its box.
    const FormSaveResult saved = SaveQuestionnaire(DM->Local(), request, Now());
    m_formId = saved.formId;
    EditIn_numb->setText(QString::number(saved.number));
    // The rows the register holds with the saved questionnaire among them.
    DataSet* rows = RegisterRows();
    // The count is the register's rows, 0 when closed, plus one for a new form.
    return {m_formId, (rows && rows->isOpen() ? rows->recordCount() : 0) + (m_new ? 1 : 0)};
}

void TFormEditForm::ShowSaved()
{
    // After a save the operator is moved to the top of the list.
    putOperatorFirst(ComboBoxOperFIO->currentText());
}

QString TFormEditForm::SaveFailureMessage(const std::exception& error) const
{
    // The database's text on a line of its own.
    return SaveErrorText + QStringLiteral("\n") + errorText(error);
}

bool TFormEditForm::MayClose()
{
    m_hint->hide();
    // Only a modified card reorders the operator list before the base decides on closing.
    if (Modified())
        putOperatorFirst(ComboBoxOperFIO->currentText());
    return RegisterCard::MayClose();
}

void TFormEditForm::FormShow()
{
    TFormEdit::FormShow();
    putOperatorFirst(ComboBoxOperFIO->currentText());
    SwitchToRussian();
}

void TFormEditForm::FormClose()
{
    // The hint is a separate window, so it is hidden before the card closes.
    m_hint->hide();
    TFormEdit::FormClose();
}

TFormEditForm* CreateFormEditor(int kind, TFormDirEh* owner)
{
    TFormEditForm* card = nullptr;
    // A kind of no listed family gets the base card.
    switch (FormKind(kind).family) {
    case FormCardFamily::OldA:
        card = new TFormEditFormA(kind, owner);
        break;
    case FormCardFamily::Old5:
        card = new TFormEditForm5(kind, owner);
        break;
    case FormCardFamily::Survey2016:
        card = new TFormEditForm2016(kind, owner);
        break;
    default:
        card = new TFormEditForm(kind, owner);
    }
    // These calls come after construction so the family's virtual overrides run; respondent lists
    // must exist first, since the question panel's rules read the care type.
    card->PrepareRespondentFields();
    card->BuildQuestionPanel();
    return card;
}
