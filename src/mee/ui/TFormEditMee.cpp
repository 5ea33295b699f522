/*
 * Card editor of one MEE act: two pages of controls whose contents go to and from MeeActValues,
 * and from there to the register's current row. A new act opens through SetNewActDefaults and an
 * existing one through OpenRecord. Saving runs CheckValues, which checks the values against the
 * local directory and writes any normalisations back into the controls. PostValues then posts the
 * record through PostMeeRecord with the number proposed at opening, and AfterSave reports a
 * renumbering. Filling done by code runs inside QuietScope on m_quiet. A change of territory
 * refills the facility list, and the applicant and record kinds show or hide their panels.
 */
#include "mee/ui/TFormEditMee.h"

#include "directories/Directories.h"
#include "directories/ui/MkbSelect.h"
#include "framework/DataSet.h"
#include "framework/sKeybd.h"
#include "framework/ui/CardControls.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/TFrameSel.h"
#include "framework/ui/sMsg.h"
#include "mee/MeeChecks.h"
#include "mee/MeeCodes.h"
#include "mee/MeeSave.h"
#include "mee/ui/TFormDirMee.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/PolicyHolderLookup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Passport texts take only the characters a passport series and number may hold, typed or pasted.
class PassportValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // A single character that PassportAcceptsChar refuses makes the whole text Invalid, so the
    // keystroke or paste is rejected. There is no Intermediate state, and the cursor position is
    // ignored.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : std::as_const(input)) {
            if (!PassportAcceptsChar(c))
                return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

TFormEditMee::TFormEditMee(TFormDirMee* owner, QWidget* parent)
    : PagedCard(owner, QStringLiteral("c.mee_id"), parent)
{
    setObjectName(QStringLiteral("FormEditMee"));
    setWindowTitle(QStringLiteral("Акт медико-экономической экспертизы страхового случая"));
    // The pages are built and the lists filled under the same QuietScope guard that SetValues and
    // the defaults use.
    QuietScope quiet(m_quiet);
    // MeePageNames must list the titles in the order of these two pages.
    SetPages(MeePageNames(), {buildPersonalPage(), buildQuestionsPage()}, 140, 760);
    fillLists();
    wireReactions();
    wireKeys();
}

TFormEditMee::~TFormEditMee() = default;

QWidget* TFormEditMee::buildPersonalPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* act = new QFormLayout;
    EditInDat = LineEdit(page, "EditInDat");
    setupDateEdit(EditInDat);
    EditInNumb = LineEdit(page, "EditInNumb");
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
    ComboBoxAfterPay = ListBox(page, "ComboBoxAfterPay", MeeAfterPayItems(), false);
    act->addRow(QStringLiteral("Дата акта"), dateRow);
    act->addRow(QStringLiteral("Номер акта"), numberRow);
    act->addRow(QStringLiteral("Заявление подано"), ComboBoxAfterPay);
    layout->addLayout(act);

    auto* facility = new QGroupBox(QStringLiteral("Медицинское учреждение"), page);
    auto* f = new QFormLayout(facility);
    // These four boxes start empty here; fillLists, reloadFacilities and the defaults fill them.
    ComboBoxTerr = ListBox(facility, "ComboBoxTerr", {}, true);
    ComboBoxLpu = ListBox(facility, "ComboBoxLpu", {}, true);
    ComboBoxESmo = ListBox(facility, "ComboBoxESmo", {}, true);
    ComboBoxEName = ListBox(facility, "ComboBoxEName", {}, true);
    f->addRow(QStringLiteral("Территория"), ComboBoxTerr);
    f->addRow(QStringLiteral("ЛПУ"), ComboBoxLpu);
    f->addRow(QStringLiteral("СМО, организовавшая экспертизу"), ComboBoxESmo);
    f->addRow(QStringLiteral("Эксперт-организатор"), ComboBoxEName);
    layout->addWidget(facility);

    auto* citizen = new QGroupBox(QStringLiteral("Гражданин"), page);
    auto* c = new QFormLayout(citizen);
    EditDNpol = LineEdit(citizen, "EditDNpol");
    ButtonPersData = new QToolButton(citizen);
    ButtonPersData->setObjectName(QStringLiteral("ButtonPersData"));
    ButtonPersData->setText(QStringLiteral("Перс. данные"));
    ButtonPersData->setToolTip(QStringLiteral(
        "Заполнить персональные данные из областной базы данных застрахованных по номеру полиса"));
    auto* policyRow = new QHBoxLayout;
    policyRow->addWidget(EditDNpol, 1);
    policyRow->addWidget(ButtonPersData);
    ComboBoxDSmo = ListBox(citizen, "ComboBoxDSmo", {}, true);
    EditDName = LineEdit(citizen, "EditDName");
    KeepCase(EditDName, true);
    EditDDr = LineEdit(citizen, "EditDDr");
    setupDateEdit(EditDDr);
    EditDAddr = LineEdit(citizen, "EditDAddr");
    EditDTel = LineEdit(citizen, "EditDTel");
    EditDPasp = LineEdit(citizen, "EditDPasp");
    KeepCase(EditDPasp, true);
    ComboBoxDPaspAuth = ListBox(citizen, "ComboBoxDPaspAuth", {}, true);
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
    ComboBoxRType = ListBox(page, "ComboBoxRType", MeeApplicantItems(), false);
    EditRText = LineEdit(page, "EditRText");
    grounds->addRow(QStringLiteral("Основание"), ComboBoxRType);
    grounds->addRow(QStringLiteral("Реквизиты документа, содержащего обращение"), EditRText);
    layout->addLayout(grounds);

    auto* represent = new QGroupBox(QStringLiteral("Реквизиты представителя гражданина"), page);
    // This panel is shown only when the applicant box is at index 1 (see RefreshControls).
    PanelRepresent = represent;
    PanelRepresent->setObjectName(QStringLiteral("PanelRepresent"));
    auto* p = new QFormLayout(represent);
    EditPName = LineEdit(represent, "EditPName");
    KeepCase(EditPName, true);
    EditPDr = LineEdit(represent, "EditPDr");
    setupDateEdit(EditPDr);
    EditPAddr = LineEdit(represent, "EditPAddr");
    EditPTel = LineEdit(represent, "EditPTel");
    EditPPasp = LineEdit(represent, "EditPPasp");
    KeepCase(EditPPasp, true);
    ComboBoxPPaspAuth = ListBox(represent, "ComboBoxPPaspAuth", {}, true);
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
    EditFdoc = Memo(page, "EditFdoc");
    layout->addWidget(label(QStringLiteral(
        "Финансовые документы, подтверждающие оплату гражданином медицинской помощи (кассовые и товарные "
        "чеки, квитанции об оплате, договоры о предоставлении услуг и т.д.)")));
    layout->addWidget(EditFdoc);
    ComboBoxQ1 = ListBox(page, "ComboBoxQ1", MeeAnswerItems(), true);
    layout->addWidget(
        label(QStringLiteral("1. Подтверждаются ли факты (обстоятельства), указанные в заявлении "
                             "застрахованного гражданина?")));
    layout->addWidget(ComboBoxQ1);
    ComboBoxQ2 = ListBox(page, "ComboBoxQ2", MeeAnswerItems(), true);
    layout->addWidget(
        label(QStringLiteral("2. Зафиксированы ли в медицинской документации назначения лечащим "
                             "врачом указанных в заявлении услуг (препаратов, изделий и т.п.)?")));
    layout->addWidget(ComboBoxQ2);
    EditQ3 = LineEdit(page, "EditQ3");
    layout->addWidget(
        label(QStringLiteral("3. Денежные средства, подлежащие возврату застрахованному гражданину (руб.)")));
    layout->addWidget(EditQ3);
    EditQ4 = Memo(page, "EditQ4");
    layout->addWidget(label(QStringLiteral("4. Другие вопросы, способствующие уяснению обстоятельств дела")));
    layout->addWidget(EditQ4);

    auto* record = new QGroupBox(QStringLiteral("Первичная медицинская документация"), page);
    auto* r = new QVBoxLayout(record);
    ComboBoxMType = ListBox(record, "ComboBoxMType", MeeRecordKindItems(), false);
    r->addWidget(ComboBoxMType);
    // The number and period are shown only when the record kind box is at index 0.
    PanelCaseHistory = new QWidget(record);
    PanelCaseHistory->setObjectName(QStringLiteral("PanelCaseHistory"));
    auto* h = new QHBoxLayout(PanelCaseHistory);
    h->setContentsMargins(0, 0, 0, 0);
    EditMNum = LineEdit(PanelCaseHistory, "EditMNum");
    EditMDb = LineEdit(PanelCaseHistory, "EditMDb");
    setupDateEdit(EditMDb);
    EditMDe = LineEdit(PanelCaseHistory, "EditMDe");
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
    EditMDat = LineEdit(page, "EditMDat");
    setupDateEdit(EditMDat);
    form->addRow(QStringLiteral("Дата обращения гражданина в медицинское учреждение"), EditMDat);
    // Each diagnosis pairs a code edit with a directory selector. Leaving the edit passes the
    // trimmed, upper-cased code to the selector, and a choice in the selector writes its code back
    // into the edit.
    auto diagnosis = [this, page, form](const char* name, const QString& caption, QLineEdit*& code,
                                        TFrameSel*& frame) {
        code = LineEdit(page, name);
        code->setMaximumWidth(80);
        KeepCase(code, true);
        frame = new TFrameSel(QString(), page);
        // The frame's name is "Frame" plus the edit's name without its first four characters; for
        // example, "EditMMkb" gives "FrameMMkb".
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
    EditMRecom = Memo(page, "EditMRecom");
    form->addRow(QStringLiteral("Рекомендации"), EditMRecom);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

void TFormEditMee::fillLists()
{
    // Both company boxes get one list with an empty first entry, and that entry is selected.
    const QStringList companies = EmptyFirst(CompanyNames());
    for (QComboBox* box : {ComboBoxESmo, ComboBoxDSmo}) {
        box->addItems(companies);
        box->setCurrentIndex(0);
    }
    ComboBoxTerr->addItems(EmptyFirst(::Territories()));
    ComboBoxTerr->setCurrentIndex(0);
    for (QComboBox* box : {ComboBoxDPaspAuth, ComboBoxPPaspAuth}) {
        box->addItem(PassportAuthorityTemplate);
        // The template is the only item but is not chosen: index -1 and an empty edit text leave
        // the box blank until the user picks it or types.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QComboBox* box : {ComboBoxQ1, ComboBoxQ2}) {
        // The answer boxes start blank instead of on their first answer.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void TFormEditMee::wireReactions()
{
    WatchPageChanges();
    // Every change of the territory's text refills the facility list for the new territory.
    connect(ComboBoxTerr, &QComboBox::currentTextChanged, this, [this] { reloadFacilities(); });
    connect(ComboBoxRType, &QComboBox::currentIndexChanged, this, [this] { RefreshControls(); });
    connect(ComboBoxMType, &QComboBox::currentIndexChanged, this, [this] { RefreshControls(); });
}

void TFormEditMee::wireKeys()
{
    SetPageKeys(false);
    EditDPasp->setValidator(new PassportValidator(EditDPasp));
    EditPPasp->setValidator(new PassportValidator(EditPPasp));
    SetEditRule(EditDTel, EditRule::Phone);
    SetEditRule(EditPTel, EditRule::Phone);
    SetEditRule(EditQ3, EditRule::Amount);
    // Pressing the Перс. данные button next to the policy edit runs PersonalDataExecute.
    WirePolicyNumber(*this, EditDNpol, ButtonPersData, [this] { PersonalDataExecute(); });
}

// ---- values ----

MeeActValues TFormEditMee::Values() const
{
    MeeActValues v;
    // The stamps are read from the labels' "stamp" property, because their visible text carries a
    // caption prefix.
    v.dateIns = LabelDateIns->property("stamp").toString();
    v.dateOper = LabelDateOper->property("stamp").toString();
    v.inDat = DateEditText(EditInDat);
    v.inNumb = EditInNumb->text();
    // qMax turns an empty selection (index -1) into 0.
    v.afterPay = qMax(0, ComboBoxAfterPay->currentIndex());
    v.terr = ComboBoxTerr->currentText();
    v.lpu = ComboBoxLpu->currentText();
    // The facility number is not read from the facility box; it changes only when SetValues or
    // CheckValues sets m_lpuNpp.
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
    // reloadFacilities is called here directly so that the facility list for this territory exists
    // before the facility name is put into its box.
    SetBoxText(ComboBoxTerr, v.terr);
    reloadFacilities();
    SetBoxText(ComboBoxLpu, v.lpu);
    PutFirst(ComboBoxESmo, v.eSmo);
    SetBoxText(ComboBoxEName, v.eName);
    EditDNpol->setText(v.dNpol);
    PutFirst(ComboBoxDSmo, v.dSmo);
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
    // The selectors are set together with the code edits, because setText does not emit
    // editingFinished and codeLeft would not run.
    FrameMkb->SetValue(v.mMkb);
    EditMMkb2->setText(v.mMkb2);
    FrameMkb2->SetValue(v.mMkb2);
    EditMRecom->setPlainText(v.mRecom);
}

void TFormEditMee::SetNewActDefaults()
{
    QuietScope quiet(m_quiet);
    EditInDat->setText(DisplayDate(Today()));
    // The proposed number is kept for saving. If another act takes it first and the number was
    // left unchanged, PostMeeRecord writes the next one. For example, when 7 is proposed and
    // another act saves 7 first, this act gets 8 and AfterSave tells the user.
    m_proposedNumber =
        QString::number(NextMeeNumber(DM->Local(), WorkplaceField(QStringLiteral("GUID_")), Today()));
    EditInNumb->setText(m_proposedNumber);
    PutFirst(ComboBoxESmo, WorkplaceField(QStringLiteral("SmoName")));
    // The expert defaults to the operator's name from the settings.
    PutFirst(ComboBoxEName, DM->Settings.OperFIO);
    RefreshControls();
}

void TFormEditMee::OpenRecord()
{
    {
        QuietScope quiet(m_quiet);
        // The operator's name goes into the expert list before the row's values load, so the row's
        // expert is put into the list after it.
        PutFirst(ComboBoxEName, DM->Settings.OperFIO);
    }
    RecordToEditor();
}

void TFormEditMee::RecordToEditor()
{
    DataSet* rows = RegisterRows();
    if (!rows)
        return;
    // Columns the data set lacks reach MeeValuesOfRecord as invalid QVariants.
    SetValues(MeeValuesOfRecord([rows](const QString& column) {
        return rows->hasField(column) ? rows->fieldValue(column) : QVariant();
    }));
    RefreshControls();
}

QVariantMap TFormEditMee::EditorToRecord()
{
    DataSet* rows = RegisterRows();
    // isNew tells MeeRecordOf whether the row is an insert; without rows, the row counts as an
    // edit.
    const bool isNew = rows && rows->state() == DataSet::dsInsert;
    return MeeRecordOf(Values(), isNew, Now());
}

// ---- dependent controls ----

void TFormEditMee::RefreshControls()
{
    // The representative panel follows the applicant box, and the case history panel follows the
    // record kind box.
    PanelRepresent->setVisible(ComboBoxRType->currentIndex() == 1);
    PanelCaseHistory->setVisible(ComboBoxMType->currentIndex() == 0);
    // The personal-data button is enabled only while the policy-holder lookup is available.
    ButtonPersData->setEnabled(PersonalDataEnabled());
}

void TFormEditMee::reloadFacilities()
{
    const QString terr = ComboBoxTerr->currentText().trimmed();
    const QString typed = ComboBoxLpu->currentText();
    // Signals are blocked so that clearing and refilling the list do not emit change signals. The
    // text the user had is put back afterwards with SetBoxText.
    const QSignalBlocker block(ComboBoxLpu);
    ComboBoxLpu->clear();
    // A blank territory leaves the facility list empty.
    if (!terr.isEmpty())
        ComboBoxLpu->addItems(EmptyFirst(FacilityNames(DM->Local(), terr)));
    SetBoxText(ComboBoxLpu, typed);
}

void TFormEditMee::codeLeft(QLineEdit* code, TFrameSel* frame)
{
    const QString text = code->text().trimmed().toUpper();
    // The selector is set only when the code differs from its value, so leaving an unchanged edit
    // leaves the selector alone.
    if (text != frame->Value())
        frame->SetValue(text);
}

bool TFormEditMee::PersonalDataEnabled() const
{
    return PolicyHolderLookupAvailable();
}

void TFormEditMee::PersonalDataExecute()
{
    // When the lookup is unavailable, nothing is looked up.
    if (!PersonalDataEnabled())
        return;
    const std::optional<InsuredPerson> found = LookUpPolicyHolder(EditDNpol, PersonLookupKind::MeeAct, this);
    if (!found)
        return;
    const InsuredPerson& person = *found;
    // The company name is matched ignoring letter case. When none matches, index -1 clears the
    // box's selection.
    ComboBoxDSmo->setCurrentIndex(ComboBoxDSmo->findText(person.company, Qt::MatchFixedString));
    EditDName->setText(person.fio.toUpper());
    // A person without a valid birth date gets the empty date mask, so the previous date does not
    // stay.
    EditDDr->setText(person.birthDate.isValid() ? DisplayDate(person.birthDate) : EmptyDateMask);
    EditDAddr->setText(person.address);
    EditDTel->setText(person.phone);
    EditDPasp->setText(person.passport);
}

// ---- saving and closing ----

bool TFormEditMee::CheckValues()
{
    // Without open register rows there is no database to check against, and saving stops.
    if (!RegisterRowsOpen())
        return false;
    MeeActValues values = Values();
    // CheckMeeAct receives the values by reference and may change them, the facility number
    // included, using the local directory of the rows' database.
    const std::optional<MeeCheckFailure> failure =
        CheckMeeAct(values, LocalMeeDirectory(RegisterRows()->database()));
    // The normalisations made so far stay in the editor, also when a check failed.
    m_lpuNpp = values.lpuNpp;
    SetValues(values);
    RefreshControls();
    if (failure) {
        ShowFailure(*failure);
        return false;
    }
    return true;
}

RegisterCard::SavedRecord TFormEditMee::PostValues()
{
    DataSet& rows = RowToPost();
    // m_saved keeps the written number and the renumbered flag for AfterSave. If PostMeeRecord
    // raises Error, the assignment does not happen and m_saved keeps its old value.
    m_saved = PostMeeRecord(rows, EditorToRecord(), WorkplaceField(QStringLiteral("GUID_")), Today(),
                            m_proposedNumber);
    return SavedRow();
}

void TFormEditMee::ShowSaved()
{
    // The saved row is read back so that the stamps and any new number show in the editor.
    RecordToEditor();
}

void TFormEditMee::AfterSave()
{
    // Only a renumbered act gets the message, which names the proposed number and the one written.
    if (m_saved.renumbered)
        InfoBox(MeeRenumberedMessage(m_proposedNumber, m_saved.number), QMessageBox::Ok, this);
}

bool TFormEditMee::MayClose()
{
    // A card with no changes closes without asking.
    if (!Modified())
        return true;
    {
        QuietScope quiet(m_quiet);
        // Before the base class asks about saving, the expert name currently in the box is passed
        // to PutFirst under QuietScope.
        PutFirst(ComboBoxEName, ComboBoxEName->currentText());
    }
    return PagedCard::MayClose();
}
