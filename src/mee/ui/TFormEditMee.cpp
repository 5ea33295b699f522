#include "mee/ui/TFormEditMee.h"

#include "directories/Directories.h"
#include "directories/ui/MkbSelect.h"
#include "framework/DataSet.h"
#include "framework/DatabaseError.h"
#include "framework/sKeybd.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/TFrameSel.h"
#include "framework/ui/sMsg.h"
#include "mee/MeeChecks.h"
#include "mee/MeeCodes.h"
#include "mee/MeeSave.h"
#include "mee/ui/TFormDirMee.h"
#include "registerclient/PersonLookup.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/InsuredLookupWait.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Passport texts take only the characters a passport series and number may hold, typed or pasted.
class PassportValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : std::as_const(input)) {
            if (!PassportAcceptsChar(c))
                return Invalid;
        }
        return Acceptable;
    }
};

QStringList emptyFirst(QStringList items)
{
    items.prepend(QString());
    return items;
}

// The value becomes the first entry of the box's list and is chosen.
void putFirst(QComboBox* box, const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        return;
    }
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->removeItem(at);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

void setBoxText(QComboBox* box, const QString& text)
{
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    box->setCurrentIndex(at);
    if (box->isEditable())
        box->setEditText(text);
}

QComboBox* listBox(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setMaxVisibleItems(20);
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(60);
    return edit;
}

void keepUpper(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QWidget* scrolled(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

class QuietScope
{
public:
    explicit QuietScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~QuietScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

const QString TFormEditMee::CloseQuestion =
    QStringLiteral("Изменения в карточке не были сохранены. Продолжить?\r\nДа - сохранить и закрыть.\r\n"
                   "Нет - закрыть без сохранения.\r\nОтмена - не закрывать.");

TFormEditMee::TFormEditMee(TFormDirMee* owner, QWidget* parent) : TFormEdit(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("FormEditMee"));
    setWindowTitle(QStringLiteral("Акт медико-экономической экспертизы страхового случая"));
    setAttribute(Qt::WA_DeleteOnClose);
    ButtonOk->hide();
    ButtonCancel->hide();
    QuietScope quiet(m_quiet);
    auto* splitter = new QSplitter(Qt::Horizontal, PanelMain);
    ListPages = new QListWidget(splitter);
    ListPages->setObjectName(QStringLiteral("ListPages"));
    ListPages->addItems(MeePageNames());
    Pages = new QStackedWidget(splitter);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(scrolled(buildPersonalPage()));
    Pages->addWidget(scrolled(buildQuestionsPage()));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 760});
    auto* layout = new QVBoxLayout(PanelMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    connect(ListPages, &QListWidget::currentRowChanged, Pages, &QStackedWidget::setCurrentIndex);
    ListPages->setCurrentRow(0);
    fillLists();
    wireReactions();
    wireKeys();
    resize(900, 640);
}

TFormEditMee::~TFormEditMee() = default;

QWidget* TFormEditMee::buildPersonalPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* act = new QFormLayout;
    EditInDat = lineEdit(page, "EditInDat");
    setupDateEdit(EditInDat);
    EditInNumb = lineEdit(page, "EditInNumb");
    LabelDateIns = new QLabel(page);
    LabelDateIns->setObjectName(QStringLiteral("LabelDateIns"));
    LabelDateOper = new QLabel(page);
    LabelDateOper->setObjectName(QStringLiteral("LabelDateOper"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(EditInDat);
    dateRow->addWidget(LabelDateIns, 1);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(EditInNumb);
    numberRow->addWidget(LabelDateOper, 1);
    ComboBoxAfterPay = listBox(page, "ComboBoxAfterPay", MeeAfterPayItems(), false);
    act->addRow(QStringLiteral("Дата акта"), dateRow);
    act->addRow(QStringLiteral("Номер акта"), numberRow);
    act->addRow(QStringLiteral("Заявление подано"), ComboBoxAfterPay);
    layout->addLayout(act);

    auto* facility = new QGroupBox(QStringLiteral("Медицинское учреждение"), page);
    auto* f = new QFormLayout(facility);
    ComboBoxTerr = listBox(facility, "ComboBoxTerr", {}, true);
    ComboBoxLpu = listBox(facility, "ComboBoxLpu", {}, true);
    ComboBoxESmo = listBox(facility, "ComboBoxESmo", {}, true);
    ComboBoxEName = listBox(facility, "ComboBoxEName", {}, true);
    f->addRow(QStringLiteral("Территория"), ComboBoxTerr);
    f->addRow(QStringLiteral("ЛПУ"), ComboBoxLpu);
    f->addRow(QStringLiteral("СМО, организовавшая экспертизу"), ComboBoxESmo);
    f->addRow(QStringLiteral("Эксперт-организатор"), ComboBoxEName);
    layout->addWidget(facility);

    auto* citizen = new QGroupBox(QStringLiteral("Гражданин"), page);
    auto* c = new QFormLayout(citizen);
    EditDNpol = lineEdit(citizen, "EditDNpol");
    ButtonPersData = new QToolButton(citizen);
    ButtonPersData->setObjectName(QStringLiteral("ButtonPersData"));
    ButtonPersData->setText(QStringLiteral("Перс. данные"));
    ButtonPersData->setToolTip(QStringLiteral(
        "Заполнить персональные данные из областной базы данных застрахованных по номеру полиса"));
    auto* policyRow = new QHBoxLayout;
    policyRow->addWidget(EditDNpol, 1);
    policyRow->addWidget(ButtonPersData);
    ComboBoxDSmo = listBox(citizen, "ComboBoxDSmo", {}, true);
    EditDName = lineEdit(citizen, "EditDName");
    keepUpper(EditDName);
    EditDDr = lineEdit(citizen, "EditDDr");
    setupDateEdit(EditDDr);
    EditDAddr = lineEdit(citizen, "EditDAddr");
    EditDTel = lineEdit(citizen, "EditDTel");
    EditDPasp = lineEdit(citizen, "EditDPasp");
    keepUpper(EditDPasp);
    ComboBoxDPaspAuth = listBox(citizen, "ComboBoxDPaspAuth", {}, true);
    c->addRow(QStringLiteral("Номер полиса"), policyRow);
    c->addRow(QStringLiteral("Страховая компания"), ComboBoxDSmo);
    c->addRow(QStringLiteral("ФИО"), EditDName);
    c->addRow(QStringLiteral("Дата рождения"), EditDDr);
    c->addRow(QStringLiteral("Адрес"), EditDAddr);
    c->addRow(QStringLiteral("Телефон"), EditDTel);
    c->addRow(QStringLiteral("Серия и номер паспорта"), EditDPasp);
    c->addRow(QStringLiteral("Кем и когда выдан"), ComboBoxDPaspAuth);
    layout->addWidget(citizen);

    auto* grounds = new QFormLayout;
    ComboBoxRType = listBox(page, "ComboBoxRType", MeeApplicantItems(), false);
    EditRText = lineEdit(page, "EditRText");
    grounds->addRow(QStringLiteral("Основание"), ComboBoxRType);
    grounds->addRow(QStringLiteral("Реквизиты документа, содержащего обращение"), EditRText);
    layout->addLayout(grounds);

    auto* represent = new QGroupBox(QStringLiteral("Реквизиты представителя гражданина"), page);
    PanelRepresent = represent;
    PanelRepresent->setObjectName(QStringLiteral("PanelRepresent"));
    auto* p = new QFormLayout(represent);
    EditPName = lineEdit(represent, "EditPName");
    keepUpper(EditPName);
    EditPDr = lineEdit(represent, "EditPDr");
    setupDateEdit(EditPDr);
    EditPAddr = lineEdit(represent, "EditPAddr");
    EditPTel = lineEdit(represent, "EditPTel");
    EditPPasp = lineEdit(represent, "EditPPasp");
    keepUpper(EditPPasp);
    ComboBoxPPaspAuth = listBox(represent, "ComboBoxPPaspAuth", {}, true);
    p->addRow(QStringLiteral("ФИО"), EditPName);
    p->addRow(QStringLiteral("Дата рождения"), EditPDr);
    p->addRow(QStringLiteral("Адрес"), EditPAddr);
    p->addRow(QStringLiteral("Телефон"), EditPTel);
    p->addRow(QStringLiteral("Серия и номер паспорта"), EditPPasp);
    p->addRow(QStringLiteral("Кем и когда выдан"), ComboBoxPPaspAuth);
    layout->addWidget(represent);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditMee::buildQuestionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto label = [page](const QString& text) {
        auto* l = new QLabel(text, page);
        l->setWordWrap(true);
        return l;
    };
    EditFdoc = memo(page, "EditFdoc");
    layout->addWidget(label(QStringLiteral(
        "Финансовые документы, подтверждающие оплату гражданином медицинской помощи (кассовые и товарные "
        "чеки, квитанции об оплате, договоры о предоставлении услуг и т.д.)")));
    layout->addWidget(EditFdoc);
    ComboBoxQ1 = listBox(page, "ComboBoxQ1", MeeAnswerItems(), true);
    layout->addWidget(
        label(QStringLiteral("1. Подтверждаются ли факты (обстоятельства), указанные в заявлении "
                             "застрахованного гражданина?")));
    layout->addWidget(ComboBoxQ1);
    ComboBoxQ2 = listBox(page, "ComboBoxQ2", MeeAnswerItems(), true);
    layout->addWidget(
        label(QStringLiteral("2. Зафиксированы ли в медицинской документации назначения лечащим "
                             "врачом указанных в заявлении услуг (препаратов, изделий и т.п.)?")));
    layout->addWidget(ComboBoxQ2);
    EditQ3 = lineEdit(page, "EditQ3");
    layout->addWidget(
        label(QStringLiteral("3. Денежные средства, подлежащие возврату застрахованному гражданину (руб.)")));
    layout->addWidget(EditQ3);
    EditQ4 = memo(page, "EditQ4");
    layout->addWidget(label(QStringLiteral("4. Другие вопросы, способствующие уяснению обстоятельств дела")));
    layout->addWidget(EditQ4);

    auto* record = new QGroupBox(QStringLiteral("Первичная медицинская документация"), page);
    auto* r = new QVBoxLayout(record);
    ComboBoxMType = listBox(record, "ComboBoxMType", MeeRecordKindItems(), false);
    r->addWidget(ComboBoxMType);
    PanelCaseHistory = new QWidget(record);
    PanelCaseHistory->setObjectName(QStringLiteral("PanelCaseHistory"));
    auto* h = new QHBoxLayout(PanelCaseHistory);
    h->setContentsMargins(0, 0, 0, 0);
    EditMNum = lineEdit(PanelCaseHistory, "EditMNum");
    EditMDb = lineEdit(PanelCaseHistory, "EditMDb");
    setupDateEdit(EditMDb);
    EditMDe = lineEdit(PanelCaseHistory, "EditMDe");
    setupDateEdit(EditMDe);
    h->addWidget(new QLabel(QStringLiteral("№"), PanelCaseHistory));
    h->addWidget(EditMNum);
    h->addWidget(new QLabel(QStringLiteral("в период с"), PanelCaseHistory));
    h->addWidget(EditMDb);
    h->addWidget(new QLabel(QStringLiteral("по"), PanelCaseHistory));
    h->addWidget(EditMDe);
    r->addWidget(PanelCaseHistory);
    layout->addWidget(record);

    auto* form = new QFormLayout;
    EditMDat = lineEdit(page, "EditMDat");
    setupDateEdit(EditMDat);
    form->addRow(QStringLiteral("Дата обращения гражданина в медицинское учреждение"), EditMDat);
    auto diagnosis = [this, page, form](const char* name, const QString& caption, QLineEdit*& code,
                                        TFrameSel*& frame) {
        code = lineEdit(page, name);
        code->setMaximumWidth(80);
        keepUpper(code);
        frame = new TFrameSel(QString(), page);
        frame->setObjectName(QStringLiteral("Frame") + QString::fromLatin1(name).mid(4));
        SetupMkbFrame(frame, caption);
        frame->LabelCaption->hide();
        auto* row = new QHBoxLayout;
        row->addWidget(code);
        row->addWidget(frame, 1);
        form->addRow(caption, row);
        connect(code, &QLineEdit::editingFinished, this, [this, code, frame] { codeLeft(code, frame); });
        connect(frame, &TFrameSel::valueChosen, this, [code](const QString& value) { code->setText(value); });
    };
    diagnosis("EditMMkb", QStringLiteral("Диагноз основной"), EditMMkb, FrameMkb);
    diagnosis("EditMMkb2", QStringLiteral("Диагноз сопутствующий"), EditMMkb2, FrameMkb2);
    EditMRecom = memo(page, "EditMRecom");
    form->addRow(QStringLiteral("Рекомендации"), EditMRecom);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

void TFormEditMee::fillLists()
{
    const QStringList companies = emptyFirst(CompanyNames());
    for (QComboBox* box : {ComboBoxESmo, ComboBoxDSmo}) {
        box->addItems(companies);
        box->setCurrentIndex(0);
    }
    ComboBoxTerr->addItems(emptyFirst(::Territories()));
    ComboBoxTerr->setCurrentIndex(0);
    for (QComboBox* box : {ComboBoxDPaspAuth, ComboBoxPPaspAuth}) {
        box->addItem(PassportAuthorityTemplate);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QComboBox* box : {ComboBoxQ1, ComboBoxQ2}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void TFormEditMee::wireReactions()
{
    for (QWidget* control : PanelMain->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(control) && qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        if (control == ListPages)
            continue;
        watchChanges(control);
    }
    connect(ComboBoxTerr, &QComboBox::currentTextChanged, this, [this] { reloadFacilities(); });
    connect(ComboBoxRType, &QComboBox::currentIndexChanged, this, [this] { RefreshControls(); });
    connect(ComboBoxMType, &QComboBox::currentIndexChanged, this, [this] { RefreshControls(); });
    connect(EditDNpol, &QLineEdit::editingFinished, this, [this] { rearrangePolicyNumber(); });
    connect(ButtonPersData, &QToolButton::clicked, this, [this] { PersonalDataExecute(); });
}

void TFormEditMee::wireKeys()
{
    for (QWidget* control : PanelMain->findChildren<QWidget*>()) {
        if (control->parentWidget() && qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (edit->inputMask().isEmpty())
                setKeyDown(edit, &TFormEdit::KeyDownProcess);
        } else if (qobject_cast<QComboBox*>(control)) {
            setKeyDown(control, &TFormEdit::KeyDownProcessCombo);
        } else if (qobject_cast<QPlainTextEdit*>(control)) {
            setKeyDown(control, &TFormEdit::KeyDownProcessMemo);
        }
    }
    EditDPasp->setValidator(new PassportValidator(EditDPasp));
    EditPPasp->setValidator(new PassportValidator(EditPPasp));
    SetEditRule(EditDTel, EditRule::Phone);
    SetEditRule(EditPTel, EditRule::Phone);
    SetEditRule(EditQ3, EditRule::Amount);
    // Enter in the policy number runs the lookup when it is available; otherwise it only moves on.
    setKeyDown(EditDNpol, [this](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PersonalDataEnabled()) {
            PersonalDataExecute();
            key = 0;
            return;
        }
        KeyDownProcess(sender, key, shift);
    });
}

// ---- values ----

MeeActValues TFormEditMee::Values() const
{
    MeeActValues v;
    v.dateIns = LabelDateIns->property("stamp").toString();
    v.dateOper = LabelDateOper->property("stamp").toString();
    v.inDat = DateEditText(EditInDat);
    v.inNumb = EditInNumb->text();
    v.afterPay = qMax(0, ComboBoxAfterPay->currentIndex());
    v.terr = ComboBoxTerr->currentText();
    v.lpu = ComboBoxLpu->currentText();
    v.lpuNpp = m_lpuNpp;
    v.eSmo = ComboBoxESmo->currentText();
    v.eName = ComboBoxEName->currentText();
    v.dNpol = EditDNpol->text();
    v.dSmo = ComboBoxDSmo->currentText();
    v.dName = EditDName->text();
    v.dDr = DateEditText(EditDDr);
    v.dAddr = EditDAddr->text();
    v.dTel = EditDTel->text();
    v.dPasp = EditDPasp->text();
    v.dPaspAuth = ComboBoxDPaspAuth->currentText();
    v.rType = qMax(0, ComboBoxRType->currentIndex());
    v.rText = EditRText->text();
    v.pName = EditPName->text();
    v.pDr = DateEditText(EditPDr);
    v.pAddr = EditPAddr->text();
    v.pTel = EditPTel->text();
    v.pPasp = EditPPasp->text();
    v.pPaspAuth = ComboBoxPPaspAuth->currentText();
    v.fdoc = EditFdoc->toPlainText();
    v.q1 = ComboBoxQ1->currentText();
    v.q2 = ComboBoxQ2->currentText();
    v.q3 = EditQ3->text();
    v.q4 = EditQ4->toPlainText();
    v.mType = qMax(0, ComboBoxMType->currentIndex());
    v.mNum = EditMNum->text();
    v.mDb = DateEditText(EditMDb);
    v.mDe = DateEditText(EditMDe);
    v.mDat = DateEditText(EditMDat);
    v.mMkb = EditMMkb->text();
    v.mMkb2 = EditMMkb2->text();
    v.mRecom = EditMRecom->toPlainText();
    return v;
}

void TFormEditMee::SetValues(const MeeActValues& v)
{
    QuietScope quiet(m_quiet);
    LabelDateIns->setProperty("stamp", v.dateIns);
    LabelDateOper->setProperty("stamp", v.dateOper);
    LabelDateIns->setText(QStringLiteral("Добавлено ") + v.dateIns);
    LabelDateOper->setText(QStringLiteral("Изменено ") + v.dateOper);
    EditInDat->setText(v.inDat);
    EditInNumb->setText(v.inNumb);
    ComboBoxAfterPay->setCurrentIndex(v.afterPay);
    m_lpuNpp = v.lpuNpp;
    setBoxText(ComboBoxTerr, v.terr);
    reloadFacilities();
    setBoxText(ComboBoxLpu, v.lpu);
    putFirst(ComboBoxESmo, v.eSmo);
    setBoxText(ComboBoxEName, v.eName);
    EditDNpol->setText(v.dNpol);
    putFirst(ComboBoxDSmo, v.dSmo);
    EditDName->setText(v.dName);
    EditDDr->setText(v.dDr);
    EditDAddr->setText(v.dAddr);
    EditDTel->setText(v.dTel);
    EditDPasp->setText(v.dPasp);
    ComboBoxDPaspAuth->setEditText(v.dPaspAuth);
    ComboBoxRType->setCurrentIndex(v.rType);
    EditRText->setText(v.rText);
    EditPName->setText(v.pName);
    EditPDr->setText(v.pDr);
    EditPAddr->setText(v.pAddr);
    EditPTel->setText(v.pTel);
    EditPPasp->setText(v.pPasp);
    ComboBoxPPaspAuth->setEditText(v.pPaspAuth);
    EditFdoc->setPlainText(v.fdoc);
    ComboBoxQ1->setEditText(v.q1);
    ComboBoxQ2->setEditText(v.q2);
    EditQ3->setText(v.q3);
    EditQ4->setPlainText(v.q4);
    ComboBoxMType->setCurrentIndex(v.mType);
    EditMNum->setText(v.mNum);
    EditMDb->setText(v.mDb);
    EditMDe->setText(v.mDe);
    EditMDat->setText(v.mDat);
    EditMMkb->setText(v.mMkb);
    FrameMkb->SetValue(v.mMkb);
    EditMMkb2->setText(v.mMkb2);
    FrameMkb2->SetValue(v.mMkb2);
    EditMRecom->setPlainText(v.mRecom);
}

void TFormEditMee::SetNewActDefaults()
{
    QuietScope quiet(m_quiet);
    EditInDat->setText(DisplayDate(Today()));
    m_proposedNumber =
        QString::number(NextMeeNumber(DM->Local(), WorkplaceField(QStringLiteral("GUID_")), Today()));
    EditInNumb->setText(m_proposedNumber);
    putFirst(ComboBoxESmo, WorkplaceField(QStringLiteral("SmoName")));
    putFirst(ComboBoxEName, DM->Settings.OperFIO);
    RefreshControls();
}

void TFormEditMee::OpenRecord()
{
    {
        QuietScope quiet(m_quiet);
        putFirst(ComboBoxEName, DM->Settings.OperFIO);
    }
    RecordToEditor();
}

void TFormEditMee::RecordToEditor()
{
    if (!m_owner || !m_owner->GetDataSet())
        return;
    DataSet* rows = m_owner->GetDataSet();
    SetValues(MeeValuesOfRecord([rows](const QString& column) {
        return rows->hasField(column) ? rows->fieldValue(column) : QVariant();
    }));
    RefreshControls();
}

QVariantMap TFormEditMee::EditorToRecord()
{
    const bool isNew =
        m_owner && m_owner->GetDataSet() && m_owner->GetDataSet()->state() == DataSet::dsInsert;
    return MeeRecordOf(Values(), isNew, Now());
}

// ---- dependent controls ----

void TFormEditMee::RefreshControls()
{
    PanelRepresent->setVisible(ComboBoxRType->currentIndex() == 1);
    PanelCaseHistory->setVisible(ComboBoxMType->currentIndex() == 0);
    ButtonPersData->setEnabled(PersonalDataEnabled());
}

void TFormEditMee::DoIsChange(QObject* sender)
{
    if (m_quiet)
        return;
    TFormEdit::DoIsChange(sender);
}

void TFormEditMee::reloadFacilities()
{
    const QString terr = ComboBoxTerr->currentText().trimmed();
    const QString typed = ComboBoxLpu->currentText();
    const QSignalBlocker block(ComboBoxLpu);
    ComboBoxLpu->clear();
    if (!terr.isEmpty())
        ComboBoxLpu->addItems(emptyFirst(FacilityNames(terr)));
    setBoxText(ComboBoxLpu, typed);
}

void TFormEditMee::rearrangePolicyNumber()
{
    const QString arranged = RearrangePolicyNumber(EditDNpol->text());
    if (arranged != EditDNpol->text())
        EditDNpol->setText(arranged);
}

void TFormEditMee::codeLeft(QLineEdit* code, TFrameSel* frame)
{
    const QString text = code->text().trimmed().toUpper();
    if (text != frame->Value())
        frame->SetValue(text);
}

bool TFormEditMee::PersonalDataEnabled() const
{
    return DM && (DM->CentralConnected() || DM->Settings.ConnectToTarvis == QLatin1String("1"));
}

void TFormEditMee::PersonalDataExecute()
{
    if (!PersonalDataEnabled())
        return;
    rearrangePolicyNumber();
    if (EditDNpol->text().trimmed().isEmpty())
        return;
    const PersonLookupResult found = LookUpInsuredWaiting(EditDNpol->text(), PersonLookupKind::MeeAct);
    if (found.number != EditDNpol->text())
        EditDNpol->setText(found.number);
    switch (found.status) {
    case PersonLookupStatus::NotFound:
        ErrorBox(PolicyNotFoundText, QMessageBox::Ok, this);
        return;
    case PersonLookupStatus::Failed:
        ErrorBox(QStringLiteral("Не удалось найти полис в реестре застрахованных: ") + found.error,
                 QMessageBox::Ok, this);
        return;
    case PersonLookupStatus::Found:
        break;
    }
    const InsuredPerson& person = found.person;
    ComboBoxDSmo->setCurrentIndex(ComboBoxDSmo->findText(person.company, Qt::MatchFixedString));
    EditDName->setText(person.fio.toUpper());
    EditDDr->setText(person.birthDate.isValid() ? DisplayDate(person.birthDate) : EmptyDateMask);
    EditDAddr->setText(person.address);
    EditDTel->setText(person.phone);
    EditDPasp->setText(person.passport);
}

// ---- pages and keys ----

int TFormEditMee::CurrentPage() const
{
    return Pages->currentIndex();
}

void TFormEditMee::SetCurrentPage(int page)
{
    if (page >= 0 && page < Pages->count())
        ListPages->setCurrentRow(page);
}

QWidget* TFormEditMee::Control(const QString& name) const
{
    return PanelMain->findChild<QWidget*>(name);
}

void TFormEditMee::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (!(shift & Qt::ControlModifier))
        return;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        SetCurrentPage(qBound(0, CurrentPage() + (key == Qt::Key_Up ? -1 : 1), Pages->count() - 1));
        key = 0;
    }
}

// ---- saving and closing ----

void TFormEditMee::showFailure(const QString& message, int page, const QString& control, bool dropDown)
{
    ErrorBox(message, QMessageBox::Ok, this);
    SetCurrentPage(page);
    QWidget* widget = Control(control);
    if (!widget)
        return;
    widget->setFocus();
    if (auto* box = qobject_cast<QComboBox*>(widget); box && dropDown)
        box->showPopup();
}

bool TFormEditMee::Save()
{
    if (!m_owner || !m_owner->GetDataSet() || !m_owner->GetDataSet()->isOpen())
        return false;
    DataSet* rows = m_owner->GetDataSet();
    try {
        MeeActValues values = Values();
        const std::optional<MeeCheckFailure> failure =
            CheckMeeAct(values, LocalMeeDirectory(rows->database()));
        // The normalisations made so far stay in the editor, also when a check failed.
        m_lpuNpp = values.lpuNpp;
        SetValues(values);
        RefreshControls();
        if (failure) {
            showFailure(failure->message, failure->page, failure->control, failure->dropDown);
            return false;
        }
        if (rows->state() != DataSet::dsInsert && rows->state() != DataSet::dsEdit)
            rows->edit();
        const MeeSaveOutcome outcome = PostMeeRecord(
            *rows, EditorToRecord(), WorkplaceField(QStringLiteral("GUID_")), Today(), m_proposedNumber);
        m_owner->ShowSavedRecord(rows->fieldValue(QStringLiteral("MEE_ID")), rows->recordCount(),
                                 QStringLiteral("c.mee_id"));
        RecordToEditor();
        SetModified(false);
        if (outcome.renumbered)
            InfoBox(MeeRenumberedMessage(m_proposedNumber, outcome.number), QMessageBox::Ok, this);
        return true;
    } catch (const std::exception& e) {
        ErrorBox(
            SaveFailureText(e, QStringLiteral("Ошибка сохранения данных: ") + QString::fromUtf8(e.what())),
            QMessageBox::Ok, this);
        return false;
    }
}

void TFormEditMee::ActionOkExecute()
{
    if (!Save())
        return;
    TFormEdit::ActionOkExecute();
}

bool TFormEditMee::MayClose()
{
    if (!Modified())
        return true;
    {
        QuietScope quiet(m_quiet);
        putFirst(ComboBoxEName, ComboBoxEName->currentText());
    }
    return AskToSaveBeforeClose(CloseQuestion, [this] { return Save(); });
}

void TFormEditMee::FormClose()
{
    TFormEdit::FormClose();
    if (!m_owner)
        return;
    if (DataSet* rows = m_owner->GetDataSet(); rows && rows->isOpen())
        rows->cancel();
    m_owner->setEnabled(true);
    if (QWidget* window = m_owner->parentWidget(); qobject_cast<QMdiSubWindow*>(window)) {
        if (auto* area = qobject_cast<QMdiArea*>(window->parentWidget()->parentWidget()))
            area->setActiveSubWindow(static_cast<QMdiSubWindow*>(window));
    }
    m_owner->DBGrid1->setFocus();
}
