/*
 * Builds and runs the seven-page appeal card that belongs to the appeals register. The constructor
 * builds the pages, fills the lists, then wires reactions and keys. Values() gathers every control
 * into one ComplCardValues and SetValues() puts one back; RecordToEditor() reads the register's
 * current row and EditorToRecord()/PostValues() write it. RefreshControls() derives which
 * dependent controls are shown and enabled from the current values through ComplStateOf and
 * applyState. While a QuietScope holds m_quiet, RefreshControls and the reason reaction ignore the
 * card's own changes. CheckValues() checks the card and writes the normalised values back into it
 * before a save.
 */
#include "appeals/ui/TFormEditCompl.h"

#include "appeals/ComplChecks.h"
#include "appeals/ComplCodes.h"
#include "appeals/ComplSave.h"
#include "appeals/ui/TFormDirCompl.h"
#include "directories/Directories.h"
#include "framework/DataSet.h"
#include "framework/sSettings.h"
#include "framework/ui/CardControls.h"
#include "framework/ui/EditRules.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/Workplace.h"
#include "shell/ui/PolicyHolderLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Settings key for the width of the page list. The splitter handler writes it on every move, and
// buildPages reads it when the card is built.
const QString PagesWidthSetting = QStringLiteral("PagesWidth");

// Page captions in display order, built once. buildPages passes the page widgets in this same
// order, so a page added here needs its builder at the same index there.
const QStringList& pageNames()
{
    static const QStringList names{
        QStringLiteral("Общие данные"),           QStringLiteral("Причины жалобы/консультации"),
        QStringLiteral("Предыдущие обращения"),   QStringLiteral("Обращение"),
        QStringLiteral("Рассмотрение обращения"), QStringLiteral("Рассмотрение жалобы"),
        QStringLiteral("Кем рассмотрено")};
    return names;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QLabel* heading(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Turns a reason column into the object name of its check box. Example: "cr_8_4" loses its first
// three characters ("cr_") and becomes "CheckBoxCr_8_4".
QString reasonBoxName(const QString& column)
{
    return QStringLiteral("CheckBoxCr_") + column.mid(3);
}

// The part-whole pairs of the reasons: ticking the part keeps its whole.
QString wholeOfPart(const QString& column)
{
    if (column == QLatin1String("cr_1_1"))
        return QStringLiteral("cr_1");
    if (column == QLatin1String("cr_8_4"))
        return QStringLiteral("cr_8_3");
    if (column == QLatin1String("cr_11_1"))
        return QStringLiteral("cr_11");
    // Any other column has no whole. onReasonToggled reads the empty result as nothing extra to
    // keep.
    return {};
}

} // namespace

TFormEditCompl::TFormEditCompl(TFormDirCompl* owner, QWidget* parent)
    : PagedCard(owner, QStringLiteral("c.compl_id"), parent)
{
    setObjectName(QStringLiteral("FormEditCompl"));
    setWindowTitle(QStringLiteral("Учетная карточка"));
    // m_quiet is held for the whole build. Lists are also filled before the reactions are wired,
    // so filling them runs no handler on a half-built card.
    QuietScope quiet(m_quiet);
    // buildPages must come first, because fillLists, wireReactions and wireKeys all use the
    // widgets it creates.
    buildPages();
    fillLists();
    wireReactions();
    wireKeys();
}

TFormEditCompl::~TFormEditCompl() = default;

// ---- building ----

void TFormEditCompl::buildPages()
{
    // Without a stored width the list is as wide as its longest page name.
    const int width = RegReadString(settingsGroup(), PagesWidthSetting, QString()).toInt();
    // A braced list is evaluated left to right, so the seven builders run in page order. Each
    // builder must stand at the same index as its caption in pageNames().
    SetPages(pageNames(),
             {buildGeneralPage(), buildReasonsPage(), buildPreviousPage(), buildAppealPage(),
              buildConsiderationPage(), buildComplaintPage(), buildExaminedPage()},
             width, 700);
}

QWidget* TFormEditCompl::buildGeneralPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* registration = new QGridLayout;
    EditInDat = LineEdit(page, "EditInDat");
    setupDateEdit(EditInDat);
    EditInNumb = LineEdit(page, "EditInNumb");
    // Both labels start empty. SetValues fills them with the record's added and changed stamps
    // when the record has them.
    LabelDateIns = new QLabel(page);
    LabelDateIns->setObjectName(QStringLiteral("LabelDateIns"));
    LabelDateOper = new QLabel(page);
    LabelDateOper->setObjectName(QStringLiteral("LabelDateOper"));
    registration->addWidget(new QLabel(QStringLiteral("1. Дата обращения"), page), 0, 0);
    registration->addWidget(EditInDat, 0, 1);
    registration->addWidget(LabelDateIns, 0, 2);
    registration->addWidget(new QLabel(QStringLiteral("2. Входящий номер"), page), 1, 0);
    registration->addWidget(EditInNumb, 1, 1);
    registration->addWidget(LabelDateOper, 1, 2);
    registration->setColumnStretch(2, 1);
    layout->addLayout(registration);

    auto* applicant = new QGroupBox(QStringLiteral("3. Заявитель"), page);
    auto* a = new QGridLayout(applicant);
    // Its index is stored as dType. PersonalDataExecute acts only while index 0 is chosen.
    ComboBoxDType = ListBox(applicant, "ComboBoxDType", ApplicantTypeItems());
    LabelDName = new QLabel(QStringLiteral("ФИО"), applicant);
    LabelDName->setObjectName(QStringLiteral("LabelDName"));
    EditDName = LineEdit(applicant, "EditDName");
    KeepCase(EditDName, true);
    LabelDNpol = new QLabel(QStringLiteral("Номер полиса"), applicant);
    EditDNpol = LineEdit(applicant, "EditDNpol");
    QFont bold = EditDNpol->font();
    bold.setBold(true);
    EditDNpol->setFont(bold);
    EditDNpol->setToolTip(
        QStringLiteral("Укажите номер полиса или номер и через пробел серию временного св-ва"));
    // The button is visible only for a citizen applicant. RefreshControls also enables it only
    // when the policy-holder lookup is available; clicks reach PersonalDataExecute through
    // WirePolicyNumber.
    ButtonPersData = new QToolButton(applicant);
    ButtonPersData->setObjectName(QStringLiteral("ButtonPersData"));
    ButtonPersData->setText(QStringLiteral("Перс. данные"));
    ButtonPersData->setToolTip(
        QStringLiteral("Заполнить персональные данные из областной базы данных "
                       "застрахованных по номеру полиса или временного свидетельства"));
    a->addWidget(ComboBoxDType, 0, 0);
    a->addWidget(LabelDName, 0, 1);
    a->addWidget(EditDName, 0, 2, 1, 3);
    a->addWidget(LabelDNpol, 1, 1);
    a->addWidget(EditDNpol, 1, 2);
    a->addWidget(ButtonPersData, 1, 3);

    // Holds the personal fields of a citizen applicant. applyState shows it only when the derived
    // state says citizen, together with the policy number and the lookup button.
    PanelCitizen = new QWidget(applicant);
    PanelCitizen->setObjectName(QStringLiteral("PanelCitizen"));
    auto* c = new QFormLayout(PanelCitizen);
    c->setContentsMargins(0, 0, 0, 0);
    EditDDr = LineEdit(PanelCitizen, "EditDDr");
    setupDateEdit(EditDDr);
    ComboBoxDPol = ListBox(PanelCitizen, "ComboBoxDPol", ApplicantSexItems());
    EditDAddr = LineEdit(PanelCitizen, "EditDAddr");
    KeepCase(EditDAddr, true);
    EditDEmail = LineEdit(PanelCitizen, "EditDEmail");
    KeepCase(EditDEmail, false);
    EditDTel = LineEdit(PanelCitizen, "EditDTel");
    // Starts with no items; fillLists gives it the company names, as it does for the two other
    // company boxes.
    ComboBoxDSmo = ListBox(PanelCitizen, "ComboBoxDSmo", {});
    ComboBoxDStatus = ListBox(PanelCitizen, "ComboBoxDStatus", ApplicantStatusItems());
    EditDWork = LineEdit(PanelCitizen, "EditDWork");
    ComboBoxDCateg = ListBox(PanelCitizen, "ComboBoxDCateg", ApplicantCategoryItems());
    c->addRow(QStringLiteral("Дата рождения"), EditDDr);
    c->addRow(QStringLiteral("Пол"), ComboBoxDPol);
    c->addRow(QStringLiteral("Адрес"), EditDAddr);
    c->addRow(QStringLiteral("E-mail"), EditDEmail);
    c->addRow(QStringLiteral("Телефон"), EditDTel);
    c->addRow(QStringLiteral("Страховая компания"), ComboBoxDSmo);
    c->addRow(QStringLiteral("Соц. статус"), ComboBoxDStatus);
    c->addRow(QStringLiteral("Место работы, должность"), EditDWork);
    c->addRow(QStringLiteral("Категория заявителя"), ComboBoxDCateg);
    a->addWidget(PanelCitizen, 2, 0, 1, 5);
    a->setColumnStretch(2, 1);
    layout->addWidget(applicant);

    auto* facility = new QGroupBox(QStringLiteral("4. Мед. организация (ЛПУ)"), page);
    auto* f = new QFormLayout(facility);
    // fillLists fills the territory box. A change of territory reloads the facility box below it
    // through reloadFacilities.
    ComboBoxTerr = ListBox(facility, "ComboBoxTerr", {}, true);
    ComboBoxLpu = ListBox(facility, "ComboBoxLpu", {}, true);
    ComboBoxLpuDept = ListBox(facility, "ComboBoxLpuDept", LpuDeptItems(), true);
    EditLpuDoct = LineEdit(facility, "EditLpuDoct");
    // A change of service refills ComboBoxLpuSpec through reloadSpecialties, so the specialties
    // always follow the chosen service.
    ComboBoxLpuServ = ListBox(facility, "ComboBoxLpuServ", {}, true);
    ComboBoxLpuSpec = ListBox(facility, "ComboBoxLpuSpec", {}, true);
    f->addRow(QStringLiteral("Территория"), ComboBoxTerr);
    f->addRow(QStringLiteral("ЛПУ"), ComboBoxLpu);
    f->addRow(QStringLiteral("Структурное подразделение МО"), ComboBoxLpuDept);
    f->addRow(QStringLiteral("ФИО врача"), EditLpuDoct);
    f->addRow(QStringLiteral("Служба"), ComboBoxLpuServ);
    f->addRow(QStringLiteral("Специальность"), ComboBoxLpuSpec);
    layout->addWidget(facility);

    auto* kind = new QGroupBox(QStringLiteral("5. Вид обращения"), page);
    auto* k = new QGridLayout(kind);
    ComboBoxKind = ListBox(kind, "ComboBoxKind", ComplKindItems());
    // Stays empty except for a statement. onKindChanged fills it then, and hides and disables it
    // for every other kind.
    ComboBoxSubKind = ListBox(kind, "ComboBoxSubKind", {});
    CheckBoxCType1 = checkBox(kind, QStringLiteral("CheckBoxCType1"),
                              QStringLiteral("в т.ч. утвержденной территориальной программой ОМС"));
    ComboBoxMode = ListBox(kind, "ComboBoxMode", ComplModeItems());
    // The three channel captions are taken from the channel list by positions 1 to 3, so that list
    // needs at least four items.
    CheckBoxHotline = checkBox(kind, QStringLiteral("CheckBoxHotline"), ComplChannelItems()[1]);
    CheckBoxInternet = checkBox(kind, QStringLiteral("CheckBoxInternet"), ComplChannelItems()[2]);
    CheckBoxInternetOffice = checkBox(kind, QStringLiteral("CheckBoxInternetOffice"), ComplChannelItems()[3]);
    CheckBoxJuridical =
        checkBox(kind, QStringLiteral("CheckBoxJuridical"), QStringLiteral("дана юридическая консультация"));
    // Shown only when the derived state asks for it. Unticking it fills an empty count date with
    // the registration date (onDontRprtToggled).
    CheckBoxDontRprt = checkBox(kind, QStringLiteral("CheckBoxDontRprt"),
                                QStringLiteral("не учитывать жалобу до ее рассмотрения"));
    // The count date and its label are shown only when countDateShown is set in the derived state.
    LabelForRprtDate = new QLabel(QStringLiteral("Дата учета жалобы"), kind);
    LabelForRprtDate->setObjectName(QStringLiteral("LabelForRprtDate"));
    EditForRprtDate = LineEdit(kind, "EditForRprtDate");
    setupDateEdit(EditForRprtDate);
    k->addWidget(ComboBoxKind, 0, 0);
    k->addWidget(ComboBoxSubKind, 0, 1, 1, 3);
    k->addWidget(CheckBoxCType1, 1, 1, 1, 3);
    k->addWidget(ComboBoxMode, 2, 0);
    k->addWidget(CheckBoxHotline, 2, 1);
    k->addWidget(CheckBoxInternet, 2, 2);
    k->addWidget(CheckBoxInternetOffice, 2, 3);
    k->addWidget(CheckBoxJuridical, 3, 0);
    k->addWidget(CheckBoxDontRprt, 3, 1);
    k->addWidget(LabelForRprtDate, 3, 2);
    k->addWidget(EditForRprtDate, 3, 3);
    k->setColumnStretch(1, 1);
    layout->addWidget(kind);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildReasonsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    LabelReasons = heading(page, QString());
    LabelReasons->setObjectName(QStringLiteral("LabelReasons"));
    layout->addWidget(LabelReasons);
    PanelReasons = new QWidget(page);
    PanelReasons->setObjectName(QStringLiteral("PanelReasons"));
    auto* reasons = new QVBoxLayout(PanelReasons);
    reasons->setContentsMargins(0, 0, 0, 0);
    QString lastHeading;
    // A heading label is added only when a non-empty heading differs from the previous reason's
    // heading. Example: headings A, A, "", A give label A, nothing, nothing, then label A again,
    // because the empty heading reset lastHeading.
    for (const ComplReason& reason : ComplReasons()) {
        if (!reason.heading.isEmpty() && reason.heading != lastHeading)
            reasons->addWidget(new QLabel(reason.heading, PanelReasons));
        lastHeading = reason.heading;
        QCheckBox* box = checkBox(PanelReasons, reasonBoxName(reason.column), reason.caption);
        // ReasonBoxes, keyed by reason column, is the only link from columns to boxes. Values,
        // SetValues, applyState and onReasonToggled all go through it.
        ReasonBoxes.insert(reason.column, box);
        // A part is indented 40 pixels and a reason under a heading 20 pixels; any other reason is
        // flush left.
        const bool indented = reason.part || !reason.heading.isEmpty();
        // cr_1 gets the company box on its own row and skips the indentation rules through the
        // continue, even if it is a part or has a heading. applyState enables that box through the
        // "cr_1smo" key.
        if (reason.column == QLatin1String("cr_1")) {
            auto* row = new QHBoxLayout;
            ComboBoxCr1Smo = ListBox(PanelReasons, "ComboBoxCr1Smo", {});
            row->addWidget(box);
            row->addWidget(ComboBoxCr1Smo, 1);
            reasons->addLayout(row);
            continue;
        }
        if (indented) {
            auto* row = new QHBoxLayout;
            row->addSpacing(reason.part ? 40 : 20);
            row->addWidget(box, 1);
            reasons->addLayout(row);
        } else {
            reasons->addWidget(box);
        }
    }
    layout->addWidget(PanelReasons);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildPreviousPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        heading(page, QStringLiteral("7. Информация о предшествовавших обращениях в органы власти")));
    auto* form = new QFormLayout;
    // The four captions pair by index with EditPrev[0..3], which become v.prev[0..3] in Values.
    const QString captions[4] = {QStringLiteral("Федеральные органы исполнительной власти"),
                                 QStringLiteral("Органы власти Велмарской области"),
                                 QStringLiteral("Органы местного самоуправления"),
                                 QStringLiteral("Иные органы и организации")};
    for (int i = 0; i < 4; ++i) {
        EditPrev[i] = new QLineEdit(page);
        EditPrev[i]->setObjectName(QStringLiteral("EditPrev%1").arg(i + 1));
        form->addRow(captions[i], EditPrev[i]);
    }
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildAppealPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(page, QStringLiteral("8. Краткое содержание обращения")));
    // Tab moves focus to the next control instead of typing a tab into the summary text.
    EditArgument = new QPlainTextEdit(page);
    EditArgument->setObjectName(QStringLiteral("EditArgument"));
    EditArgument->setTabChangesFocus(true);
    layout->addWidget(EditArgument);
    layout->addWidget(heading(page, QStringLiteral("9. Работа с обращением")));
    layout->addWidget(new QLabel(
        QStringLiteral("9.1. Заявителю направлен промежуточный ответ (дата, исходящий номер)"), page));
    EditAw1 = LineEdit(page, "EditAw1");
    layout->addWidget(EditAw1);

    // Both captions are used twice: once for the requests in 9.2 and once for the forwarding in
    // 9.3.
    const QString ministry = QStringLiteral("Министерство здравоохранения Велмарской области");
    const QString municipal = QStringLiteral(
        "Органы управления здравоохранением муниципальных районов и городских округов (территория)");
    auto* requests =
        new QGroupBox(QStringLiteral("9.2. Направлен запрос о дополнительной информации в:"), page);
    auto* r = new QGridLayout(requests);
    CheckBoxAw21 = checkBox(requests, QStringLiteral("CheckBoxAw21"), QStringLiteral("СМО"));
    // This box and the territory and facility boxes of 9.2 and 9.3 are enabled by applyState only
    // while their own check box is ticked.
    ComboBoxAw21Smo = ListBox(requests, "ComboBoxAw21Smo", {});
    CheckBoxAw22 = checkBox(requests, QStringLiteral("CheckBoxAw22"), ministry);
    CheckBoxAw23 = checkBox(requests, QStringLiteral("CheckBoxAw23"), municipal);
    ComboBoxAw23Terr = ListBox(requests, "ComboBoxAw23Terr", {}, true);
    CheckBoxAw24 = checkBox(requests, QStringLiteral("CheckBoxAw24"), QStringLiteral("ЛПУ"));
    ComboBoxAw24Terr = ListBox(requests, "ComboBoxAw24Terr", {}, true);
    ComboBoxAw24Lpu = ListBox(requests, "ComboBoxAw24Lpu", {}, true);
    CheckBoxAw25 = checkBox(requests, QStringLiteral("CheckBoxAw25"), QStringLiteral("Заявителю"));
    CheckBoxAw26 = checkBox(requests, QStringLiteral("CheckBoxAw26"), QStringLiteral("Прочее"));
    r->addWidget(CheckBoxAw21, 0, 0);
    r->addWidget(ComboBoxAw21Smo, 0, 1, 1, 2);
    r->addWidget(CheckBoxAw22, 1, 0, 1, 3);
    // The long municipal caption has its territory box on the line below, so that the page fits
    // the width of a small screen.
    r->addWidget(CheckBoxAw23, 2, 0, 1, 3);
    // Placed in columns 1–2 of the row under its check box, so it lines up with the other request
    // boxes.
    r->addWidget(ComboBoxAw23Terr, 3, 1, 1, 2);
    r->addWidget(CheckBoxAw24, 4, 0);
    r->addWidget(ComboBoxAw24Terr, 4, 1);
    r->addWidget(ComboBoxAw24Lpu, 4, 2);
    r->addWidget(CheckBoxAw25, 5, 0);
    r->addWidget(CheckBoxAw26, 6, 0);
    r->setColumnStretch(2, 1);
    layout->addWidget(requests);

    auto* forwarded = new QGroupBox(QStringLiteral("9.3. Письмо направлено по компетенции:"), page);
    auto* w = new QGridLayout(forwarded);
    CheckBoxAw31 = checkBox(forwarded, QStringLiteral("CheckBoxAw31"), ministry);
    CheckBoxAw32 = checkBox(forwarded, QStringLiteral("CheckBoxAw32"), municipal);
    ComboBoxAw32Terr = ListBox(forwarded, "ComboBoxAw32Terr", {}, true);
    CheckBoxAw33 = checkBox(forwarded, QStringLiteral("CheckBoxAw33"), QStringLiteral("Прочее"));
    w->addWidget(CheckBoxAw31, 0, 0, 1, 2);
    w->addWidget(CheckBoxAw32, 1, 0, 1, 2);
    w->addWidget(ComboBoxAw32Terr, 2, 1);
    w->addWidget(CheckBoxAw33, 3, 0);
    w->setColumnStretch(1, 1);
    layout->addWidget(forwarded);

    // Enabled only while the answer panel is shown. CheckValues may tick or untick it from the
    // normalised values.
    CheckBoxAw4 = checkBox(page, QStringLiteral("CheckBoxAw4"),
                           QStringLiteral("9.4. Заявителю направлен окончательный ответ"));
    layout->addWidget(CheckBoxAw4);
    auto* oral = new QHBoxLayout;
    EditAw5 = LineEdit(page, "EditAw5");
    setupDateEdit(EditAw5);
    oral->addWidget(new QLabel(QStringLiteral("9.5. Заявителю дано устное разъяснение (дата ответа)"), page));
    oral->addWidget(EditAw5);
    oral->addStretch(1);
    layout->addLayout(oral);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildConsiderationPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    LabelResults = heading(page, QString());
    LabelResults->setObjectName(QStringLiteral("LabelResults"));
    layout->addWidget(LabelResults);
    PanelResults = new QWidget(page);
    PanelResults->setObjectName(QStringLiteral("PanelResults"));
    auto* grid = new QGridLayout(PanelResults);
    // Caption and name arrays pair by index. Each name yields both object names, e.g. "1_2" gives
    // CheckBoxAres1_2 and EditAres1_2.
    const QString captions[ComplResultCount] = {
        QStringLiteral("Заявление о выделении средств для оплаты мед. помощи"),
        QStringLiteral("Заявление о выборе и замене СМО"), QStringLiteral("Заявление (другие)"),
        QStringLiteral("Обращение за консультацией"), QStringLiteral("Предложение")};
    const char* names[ComplResultCount] = {"1_1", "1_2", "1_3", "2", "3"};
    for (int i = 0; i < ComplResultCount; ++i) {
        CheckBoxAres[i] =
            checkBox(PanelResults, QStringLiteral("CheckBoxAres") + QLatin1String(names[i]), captions[i]);
        EditAres[i] = new QLineEdit(PanelResults);
        EditAres[i]->setObjectName(QStringLiteral("EditAres") + QLatin1String(names[i]));
        grid->addWidget(CheckBoxAres[i], i, 0);
        grid->addWidget(EditAres[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(PanelResults);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildComplaintPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    LabelComplaint = heading(page, QString());
    LabelComplaint->setObjectName(QStringLiteral("LabelComplaint"));
    layout->addWidget(LabelComplaint);
    ComboBoxCValid = ListBox(page, "ComboBoxCValid", ComplValidItems());
    layout->addWidget(ComboBoxCValid);
    ComboBoxCres = ListBox(page, "ComboBoxCres", ComplResultItems());
    layout->addWidget(ComboBoxCres);

    // Order of EditAmount: indexes 0–1 are the pretrial sums, and 2–7 are three lawsuit pairs of
    // material damage and moral harm.
    const char* amountNames[ComplAmountCount] = {"EditCres1_1",    "EditCres1_1s",   "EditCres2_2_1",
                                                 "EditCres2_2_2",  "EditCres2_2_1s", "EditCres2_2_2s",
                                                 "EditCres2_2_1f", "EditCres2_2_2f"};
    for (int i = 0; i < ComplAmountCount; ++i)
        EditAmount[i] = LineEdit(nullptr, amountNames[i]); // placed in their panels below

    // The result panels stand one under the other directly below the result box.
    PanelUnsubstantiated = new QWidget(page);
    PanelUnsubstantiated->setObjectName(QStringLiteral("PanelUnsubstantiated"));
    auto* u = new QFormLayout(PanelUnsubstantiated);
    EditCValid0 = LineEdit(PanelUnsubstantiated, "EditCValid0");
    u->addRow(QStringLiteral("12. Результат рассмотрения необоснованной жалобы"), EditCValid0);
    layout->addWidget(PanelUnsubstantiated);

    PanelPretrial = new QWidget(page);
    PanelPretrial->setObjectName(QStringLiteral("PanelPretrial"));
    auto* p = new QGridLayout(PanelPretrial);
    EditCres1 = LineEdit(PanelPretrial, "EditCres1");
    CheckBoxRefund = checkBox(PanelPretrial, QStringLiteral("CheckBoxRefund"),
                              QStringLiteral("с материальным возмещением"));
    CheckBoxExpert = checkBox(PanelPretrial, QStringLiteral("CheckBoxExpert"),
                              QStringLiteral("проведение ЭКМП, дата, ФИО эксперта, краткое заключение"));
    EditCres12 = LineEdit(PanelPretrial, "EditCres12");
    p->addWidget(EditCres1, 0, 0, 1, 4);
    p->addWidget(CheckBoxRefund, 1, 0);
    p->addWidget(new QLabel(QStringLiteral("сумма возмещения ЛПУ, руб."), PanelPretrial), 1, 1);
    p->addWidget(EditAmount[0], 1, 2);
    p->addWidget(new QLabel(QStringLiteral("сумма возмещения СМО, руб."), PanelPretrial), 2, 1);
    p->addWidget(EditAmount[1], 2, 2);
    p->addWidget(CheckBoxExpert, 3, 0, 1, 4);
    p->addWidget(EditCres12, 4, 0, 1, 4);
    layout->addWidget(PanelPretrial);

    PanelLawsuit = new QWidget(page);
    PanelLawsuit->setObjectName(QStringLiteral("PanelLawsuit"));
    auto* s = new QGridLayout(PanelLawsuit);
    // ComboBoxCres21 is shown only when the derived state asks for the initiator's name.
    // EditActOut is enabled only when decisionDateEnabled is set.
    ComboBoxCres2 = ListBox(PanelLawsuit, "ComboBoxCres2", SuitInitiatorItems());
    ComboBoxCres21 = ListBox(PanelLawsuit, "ComboBoxCres21", {}, true);
    EditActIn = LineEdit(PanelLawsuit, "EditActIn");
    setupDateEdit(EditActIn);
    ComboBoxCres22 = ListBox(PanelLawsuit, "ComboBoxCres22", SuitResultItems());
    EditActOut = LineEdit(PanelLawsuit, "EditActOut");
    setupDateEdit(EditActOut);
    s->addWidget(new QLabel(QStringLiteral("Иск подан по инициативе"), PanelLawsuit), 0, 0);
    s->addWidget(ComboBoxCres2, 0, 1);
    s->addWidget(ComboBoxCres21, 0, 2, 1, 2);
    s->addWidget(new QLabel(QStringLiteral("Дата подачи иска"), PanelLawsuit), 1, 0);
    s->addWidget(EditActIn, 1, 1);
    s->addWidget(new QLabel(QStringLiteral("Рассмотрение иска"), PanelLawsuit), 2, 0);
    s->addWidget(ComboBoxCres22, 2, 1);
    s->addWidget(new QLabel(QStringLiteral("Дата рассмотрения"), PanelLawsuit), 2, 2);
    s->addWidget(EditActOut, 2, 3);
    const QString suits[3] = {QStringLiteral("Сумма возмещения по удовлетворенным искам к ЛПУ"),
                              QStringLiteral("Сумма возмещения по удовлетворенным искам к СМО"),
                              QStringLiteral("Сумма возмещения по удовлетворенным искам к TARVIS")};
    for (int i = 0; i < 3; ++i) {
        // Each suit takes two rows: i = 0 uses rows 3–4 with EditAmount[2] and [3], i = 1 uses
        // rows 5–6 with [4] and [5], and i = 2 uses rows 7–8 with [6] and [7].
        const int row = 3 + i * 2;
        s->addWidget(new QLabel(suits[i], PanelLawsuit), row, 0, 1, 4);
        s->addWidget(new QLabel(QStringLiteral("с материальным ущербом, руб."), PanelLawsuit), row + 1, 0);
        s->addWidget(EditAmount[2 + i * 2], row + 1, 1);
        s->addWidget(new QLabel(QStringLiteral("с моральным вредом, руб."), PanelLawsuit), row + 1, 2);
        s->addWidget(EditAmount[3 + i * 2], row + 1, 3);
    }
    layout->addWidget(PanelLawsuit);

    PanelNotSatisfied = new QWidget(page);
    PanelNotSatisfied->setObjectName(QStringLiteral("PanelNotSatisfied"));
    auto* n = new QFormLayout(PanelNotSatisfied);
    EditCres3 = LineEdit(PanelNotSatisfied, "EditCres3");
    n->addRow(QStringLiteral("Причина"), EditCres3);
    layout->addWidget(PanelNotSatisfied);
    layout->addStretch(1);
    return page;
}

QWidget* TFormEditCompl::buildExaminedPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(page, QStringLiteral("13. Кем рассмотрено")));
    auto* form = new QFormLayout;
    const QString captions[4] = {QStringLiteral("Структурное подразделение TARVIS (СМО)"),
                                 QStringLiteral("ФИО ответственного исполнителя"),
                                 QStringLiteral("ФИО исполнителей"),
                                 QStringLiteral("На личном приеме граждан (ФИО руководителя)")};
    for (int i = 0; i < 4; ++i) {
        // The editable boxes accept typed names, but NoInsert keeps a typed name from being added
        // to the item list.
        ComboBoxEx[i] = new QComboBox(page);
        ComboBoxEx[i]->setObjectName(QStringLiteral("ComboBoxEx%1").arg(i + 1));
        ComboBoxEx[i]->setEditable(true);
        ComboBoxEx[i]->setInsertPolicy(QComboBox::NoInsert);
        form->addRow(captions[i], ComboBoxEx[i]);
    }
    // On a new card it is ticked when the owning register's last saved value is "1". PostValues
    // hands the saved value back to the register.
    CheckBoxRepresent =
        checkBox(page, QStringLiteral("CheckBoxRepresent"), QStringLiteral("страховым представителем"));
    form->addRow(QString(), CheckBoxRepresent);
    EditCresNote = LineEdit(page, "EditCresNote");
    form->addRow(QStringLiteral("Примечание"), EditCresNote);
    layout->addLayout(form);

    PanelAnswer = new QWidget(page);
    PanelAnswer->setObjectName(QStringLiteral("PanelAnswer"));
    auto* a = new QGridLayout(PanelAnswer);
    EditOutDat = LineEdit(PanelAnswer, "EditOutDat");
    setupDateEdit(EditOutDat);
    EditOutNumb = LineEdit(PanelAnswer, "EditOutNumb");
    ComboBoxAnswer = ListBox(PanelAnswer, "ComboBoxAnswer", AnswerStateItems());
    // The user cannot pick an answer state. RefreshControls sets it from AnswerByTerm, using the
    // registration date, the outgoing date and the prolonged flag, while the answer panel is
    // shown.
    ComboBoxAnswer->setEnabled(false);
    // Its toggle runs onProlongedToggled, which enables or clears the reason edit below it.
    CheckBoxProlonged =
        checkBox(PanelAnswer, QStringLiteral("CheckBoxProlonged"),
                 QStringLiteral("Срок рассмотрения обращения продлен на 30 дней по причине:"));
    EditPrReason = LineEdit(PanelAnswer, "EditPrReason");
    a->addWidget(heading(PanelAnswer, QStringLiteral("14. Ответ на письменное обращение")), 0, 0, 1, 3);
    a->addWidget(new QLabel(QStringLiteral("Дата исходящего документа"), PanelAnswer), 1, 0);
    a->addWidget(EditOutDat, 1, 1);
    a->addWidget(new QLabel(QStringLiteral("Номер исходящего документа"), PanelAnswer), 2, 0);
    a->addWidget(EditOutNumb, 2, 1);
    a->addWidget(new QLabel(QStringLiteral("15. Ответ направлен"), PanelAnswer), 3, 0);
    a->addWidget(ComboBoxAnswer, 3, 1);
    a->addWidget(new QLabel(QStringLiteral("(срок рассмотрения - до 30 дней)"), PanelAnswer), 3, 2);
    a->addWidget(CheckBoxProlonged, 4, 0, 1, 3);
    a->addWidget(EditPrReason, 5, 0, 1, 3);
    a->setColumnStretch(2, 1);
    layout->addWidget(PanelAnswer);
    layout->addStretch(1);
    return page;
}

void TFormEditCompl::fillLists()
{
    // Each company box starts at index 0 of its EmptyFirst list.
    const QStringList companies = EmptyFirst(CompanyNames());
    for (QComboBox* box : {ComboBoxDSmo, ComboBoxCr1Smo, ComboBoxAw21Smo}) {
        box->addItems(companies);
        box->setCurrentIndex(0);
    }
    const QStringList territories = EmptyFirst(::Territories());
    // ComboBoxTerr and ComboBoxAw24Terr take ::Territories(), while the two municipal boxes below
    // take TerritoryNames(), a different list.
    for (QComboBox* box : {ComboBoxTerr, ComboBoxAw24Terr}) {
        box->addItems(territories);
        box->setCurrentIndex(0);
    }
    ComboBoxLpuServ->addItems(EmptyFirst(::Services()));
    ComboBoxLpuServ->setCurrentIndex(0);
    for (QComboBox* box : {ComboBoxAw23Terr, ComboBoxAw32Terr}) {
        box->addItems(EmptyFirst(TerritoryNames()));
        box->setCurrentIndex(0);
    }
    QStringList departments;
    // Each structural unit line is trimmed before it becomes an item of the first examiner box.
    for (const QString& line : StructuralUnits())
        departments << line.trimmed();
    ComboBoxEx[0]->addItems(EmptyFirst(departments));
    ComboBoxEx[0]->setCurrentIndex(0);
    // Sex and department start with no item chosen (-1). The validity and suit-result boxes start
    // at their third item.
    ComboBoxDPol->setCurrentIndex(-1);
    ComboBoxLpuDept->setCurrentIndex(-1);
    ComboBoxCValid->setCurrentIndex(2);
    ComboBoxCres22->setCurrentIndex(2);
}

void TFormEditCompl::wireReactions()
{
    WatchPageChanges({ComboBoxAnswer});
    // A new kind rebuilds the sub-kind box and refreshes the dependent controls.
    connect(ComboBoxKind, &QComboBox::currentIndexChanged, this, [this] { onKindChanged(); });
    connect(CheckBoxDontRprt, &QCheckBox::toggled, this, [this](bool on) { onDontRprtToggled(on); });
    connect(CheckBoxProlonged, &QCheckBox::toggled, this, [this](bool on) { onProlongedToggled(on); });
    // The two internet channels exclude each other: ticking one unticks the other. The unticked
    // box's own handler then does nothing, so the pair cannot loop.
    connect(CheckBoxInternet, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxInternetOffice->setChecked(false);
    });
    connect(CheckBoxInternetOffice, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxInternet->setChecked(false);
    });
    // The column is captured by value for each box, so every lambda reports its own reason.
    for (auto it = ReasonBoxes.cbegin(); it != ReasonBoxes.cend(); ++it) {
        const QString column = it.key();
        connect(it.value(), &QCheckBox::toggled, this,
                [this, column](bool on) { onReasonToggled(column, on); });
    }
    // The facility list follows the territory text. reloadFacilities blocks the facility box's
    // signals while it refills it.
    connect(ComboBoxTerr, &QComboBox::currentTextChanged, this,
            [this] { reloadFacilities(ComboBoxTerr, ComboBoxLpu); });
    connect(ComboBoxAw24Terr, &QComboBox::currentTextChanged, this,
            [this] { reloadFacilities(ComboBoxAw24Terr, ComboBoxAw24Lpu); });
    connect(ComboBoxLpuServ, &QComboBox::currentTextChanged, this, [this] { reloadSpecialties(); });
    // The first pane's width is stored on every move. sizes().value(0) gives 0 if the splitter has
    // no panes.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        RegWriteString(settingsGroup(), PagesWidthSetting, QString::number(Splitter->sizes().value(0)));
    });
}

void TFormEditCompl::wireKeys()
{
    SetPageKeys(true);
    // Incoming and outgoing numbers accept digits only, the phone edit takes the phone rule, and
    // each of the eight amounts takes the amount rule.
    SetEditRule(EditInNumb, EditRule::Digits);
    SetEditRule(EditOutNumb, EditRule::Digits);
    SetEditRule(EditDTel, EditRule::Phone);
    for (QLineEdit* amount : EditAmount)
        SetEditRule(amount, EditRule::Amount);
    // Links the policy number edit and the lookup button to PersonalDataExecute.
    WirePolicyNumber(*this, EditDNpol, ButtonPersData, [this] { PersonalDataExecute(); });
    // Clicking into an empty count date fills it with the registration date.
    EditForRprtDate->installEventFilter(this);
}

// ---- values ----

ComplCardValues TFormEditCompl::Values() const
{
    // List fields are read by index (type, sex, kind, results) or by text (companies, territories,
    // facilities). These must match what SetValues writes back.
    ComplCardValues v;
    v.inDat = DateEditText(EditInDat);
    v.inNumb = EditInNumb->text().trimmed();
    v.dType = ComboBoxDType->currentIndex();
    v.dName = EditDName->text();
    v.dNpol = EditDNpol->text();
    v.dDr = DateEditText(EditDDr);
    v.dPol = ComboBoxDPol->currentIndex();
    v.dAddr = EditDAddr->text();
    v.dEmail = EditDEmail->text();
    v.dTel = EditDTel->text();
    v.dSmo = ComboBoxDSmo->currentText();
    v.dStatus = ComboBoxDStatus->currentIndex();
    v.dWork = EditDWork->text();
    v.dCateg = ComboBoxDCateg->currentIndex();
    v.terr = ComboBoxTerr->currentText();
    v.lpu = ComboBoxLpu->currentText();
    // The facility number is kept as a dynamic property, set by SetValues and CheckValues, not in
    // any visible control.
    v.lpuNpp = property("LpuNpp").toString();
    v.lpuDept = ComboBoxLpuDept->currentText();
    v.lpuDoct = EditLpuDoct->text();
    v.lpuServ = ComboBoxLpuServ->currentText();
    v.lpuSpec = ComboBoxLpuSpec->currentText();
    v.kind = ComboBoxKind->currentIndex();
    v.subKind = ComboBoxSubKind->currentIndex();
    v.cType1 = CheckBoxCType1->isChecked();
    v.mode = ComboBoxMode->currentIndex();
    v.hotline = CheckBoxHotline->isChecked();
    v.internet = CheckBoxInternet->isChecked();
    v.internetOffice = CheckBoxInternetOffice->isChecked();
    v.juridical = CheckBoxJuridical->isChecked();
    v.dontRprt = CheckBoxDontRprt->isChecked();
    v.forRprtDate = DateEditText(EditForRprtDate);
    for (auto it = ReasonBoxes.cbegin(); it != ReasonBoxes.cend(); ++it)
        v.reasons.insert(it.key(), it.value()->isChecked());
    v.cr1Smo = ComboBoxCr1Smo->currentText();
    for (int i = 0; i < 4; ++i)
        v.prev[i] = EditPrev[i]->text();
    v.argument = EditArgument->toPlainText();
    v.aw1 = EditAw1->text();
    v.aw21 = CheckBoxAw21->isChecked();
    v.aw21Smo = ComboBoxAw21Smo->currentText();
    v.aw22 = CheckBoxAw22->isChecked();
    v.aw23 = CheckBoxAw23->isChecked();
    v.aw23Terr = ComboBoxAw23Terr->currentText();
    v.aw24 = CheckBoxAw24->isChecked();
    v.aw24Terr = ComboBoxAw24Terr->currentText();
    v.aw24Lpu = ComboBoxAw24Lpu->currentText();
    v.aw25 = CheckBoxAw25->isChecked();
    v.aw26 = CheckBoxAw26->isChecked();
    v.aw31 = CheckBoxAw31->isChecked();
    v.aw32 = CheckBoxAw32->isChecked();
    v.aw32Terr = ComboBoxAw32Terr->currentText();
    v.aw33 = CheckBoxAw33->isChecked();
    v.aw4 = CheckBoxAw4->isChecked();
    v.aw5 = DateEditText(EditAw5);
    for (int i = 0; i < ComplResultCount; ++i) {
        v.aresTicked[i] = CheckBoxAres[i]->isChecked();
        v.ares[i] = EditAres[i]->text();
    }
    v.cValid = ComboBoxCValid->currentIndex();
    v.cValid0 = EditCValid0->text();
    v.cres = ComboBoxCres->currentIndex();
    v.cres1 = EditCres1->text();
    v.refund = CheckBoxRefund->isChecked();
    for (int i = 0; i < ComplAmountCount; ++i)
        v.amounts[i] = EditAmount[i]->text();
    v.expert = CheckBoxExpert->isChecked();
    v.cres12 = EditCres12->text();
    v.cres2 = ComboBoxCres2->currentIndex();
    v.cres21 = ComboBoxCres21->currentText();
    v.actIn = DateEditText(EditActIn);
    v.cres22 = ComboBoxCres22->currentIndex();
    v.actOut = DateEditText(EditActOut);
    v.cres3 = EditCres3->text();
    v.cresNote = EditCresNote->text();
    for (int i = 0; i < 4; ++i)
        v.ex[i] = ComboBoxEx[i]->currentText();
    v.represent = CheckBoxRepresent->isChecked();
    v.outDat = DateEditText(EditOutDat);
    v.outNumb = EditOutNumb->text();
    v.answer = ComboBoxAnswer->currentIndex();
    v.prolonged = CheckBoxProlonged->isChecked();
    v.prReason = EditPrReason->text();
    // Without register rows, isNew and guid keep the defaults of ComplCardValues.
    if (DataSet* rows = RegisterRows()) {
        // A card opened by "Добавить" sits on a row in insert state, so isNew is true.
        v.isNew = rows->state() == DataSet::dsInsert;
        v.guid = rows->fieldValue(QStringLiteral("GUID_")).toString();
    }
    return v;
}

void TFormEditCompl::SetValues(const ComplCardValues& v)
{
    // Quiet for the whole fill, so RefreshControls and onReasonToggled stay idle. RecordToEditor
    // refreshes once afterwards.
    QuietScope quiet(m_quiet);
    LabelDateIns->setText(v.dateIns.isEmpty() ? QString() : QStringLiteral("Добавлено ") + v.dateIns);
    LabelDateOper->setText(v.dateOper.isEmpty() ? QString() : QStringLiteral("Изменено ") + v.dateOper);
    EditInDat->setText(v.inDat);
    // The flag is set before the count date. Unticking it can copy the registration date into an
    // empty count date, and the stored date set next then overwrites that copy.
    CheckBoxDontRprt->setChecked(v.dontRprt);
    EditForRprtDate->setText(v.forRprtDate);
    EditInNumb->setText(v.inNumb);
    ComboBoxDType->setCurrentIndex(v.dType);
    EditDName->setText(v.dName);
    EditDDr->setText(v.dDr);
    ComboBoxDPol->setCurrentIndex(v.dPol);
    EditDAddr->setText(v.dAddr);
    EditDTel->setText(v.dTel);
    EditDEmail->setText(v.dEmail);
    EditDNpol->setText(v.dNpol);
    PutFirst(ComboBoxDSmo, v.dSmo);
    ComboBoxDStatus->setCurrentIndex(v.dStatus);
    ComboBoxDCateg->setCurrentIndex(v.dCateg);
    EditDWork->setText(v.dWork);

    // Territory, then facility reload, then facility text: the facility list must already hold
    // that territory's facilities when its text is set. Service and specialties follow the same
    // order.
    SetBoxText(ComboBoxTerr, v.terr);
    reloadFacilities(ComboBoxTerr, ComboBoxLpu);
    SetBoxText(ComboBoxLpu, v.lpu);
    setProperty("LpuNpp", v.lpuNpp);
    EditLpuDoct->setText(v.lpuDoct);
    PutFirst(ComboBoxLpuDept, v.lpuDept);
    SetBoxText(ComboBoxLpuServ, v.lpuServ);
    reloadSpecialties();
    SetBoxText(ComboBoxLpuSpec, v.lpuSpec);

    ComboBoxKind->setCurrentIndex(v.kind);
    // onKindChanged clears and refills the sub-kind box. That is why the stored sub-kind is set
    // only after it, and only for a statement.
    onKindChanged();
    if (v.kind == ckStatement)
        ComboBoxSubKind->setCurrentIndex(v.subKind);
    ComboBoxMode->setCurrentIndex(v.mode);
    CheckBoxCType1->setChecked(v.cType1);
    CheckBoxHotline->setChecked(v.hotline);
    // If a record had both internet boxes set, the office box set next unticks the internet box,
    // so only the office channel stays.
    CheckBoxInternet->setChecked(v.internet);
    CheckBoxInternetOffice->setChecked(v.internetOffice);
    CheckBoxJuridical->setChecked(v.juridical);

    // Under quiet, onReasonToggled returns early. The one-reason rule of a consultation is
    // therefore not applied to stored reasons.
    for (auto it = ReasonBoxes.cbegin(); it != ReasonBoxes.cend(); ++it)
        it.value()->setChecked(v.reason(it.key()));
    PutFirst(ComboBoxCr1Smo, v.cr1Smo);

    for (int i = 0; i < 4; ++i)
        EditPrev[i]->setText(v.prev[i]);
    EditArgument->setPlainText(v.argument);
    EditAw1->setText(v.aw1);
    CheckBoxAw21->setChecked(v.aw21);
    PutFirst(ComboBoxAw21Smo, v.aw21Smo);
    CheckBoxAw22->setChecked(v.aw22);
    CheckBoxAw23->setChecked(v.aw23);
    PutFirst(ComboBoxAw23Terr, v.aw23Terr);
    CheckBoxAw24->setChecked(v.aw24);
    PutFirst(ComboBoxAw24Terr, v.aw24Terr);
    // The request facility list is reloaded for the stored territory before the stored facility is
    // put into it.
    reloadFacilities(ComboBoxAw24Terr, ComboBoxAw24Lpu);
    PutFirst(ComboBoxAw24Lpu, v.aw24Lpu);
    CheckBoxAw25->setChecked(v.aw25);
    CheckBoxAw26->setChecked(v.aw26);
    CheckBoxAw31->setChecked(v.aw31);
    CheckBoxAw32->setChecked(v.aw32);
    PutFirst(ComboBoxAw32Terr, v.aw32Terr);
    CheckBoxAw33->setChecked(v.aw33);
    CheckBoxAw4->setChecked(v.aw4);
    EditAw5->setText(v.aw5);

    for (int i = 0; i < ComplResultCount; ++i) {
        CheckBoxAres[i]->setChecked(v.aresTicked[i]);
        EditAres[i]->setText(v.ares[i]);
    }
    ComboBoxCValid->setCurrentIndex(v.cValid);
    EditCValid0->setText(v.cValid0);
    ComboBoxCres->setCurrentIndex(v.cres);
    EditCres1->setText(v.cres1);
    CheckBoxRefund->setChecked(v.refund);
    for (int i = 0; i < ComplAmountCount; ++i)
        EditAmount[i]->setText(v.amounts[i]);
    CheckBoxExpert->setChecked(v.expert);
    EditCres12->setText(v.cres12);
    ComboBoxCres2->setCurrentIndex(v.cres2);
    PutFirst(ComboBoxCres21, v.cres21);
    ComboBoxCres22->setCurrentIndex(v.cres22);
    EditActIn->setText(v.actIn);
    EditActOut->setText(v.actOut);
    EditCres3->setText(v.cres3);
    EditCresNote->setText(v.cresNote);

    SetBoxText(ComboBoxEx[0], v.ex[0]);
    for (int i = 1; i < 4; ++i)
        PutFirst(ComboBoxEx[i], v.ex[i]);
    CheckBoxRepresent->setChecked(v.represent);
    EditOutDat->setText(v.outDat);
    EditOutNumb->setText(v.outNumb);
    ComboBoxAnswer->setCurrentIndex(v.answer);
    CheckBoxProlonged->setChecked(v.prolonged);
    // setChecked emits toggled only on a change. Calling the handler directly keeps the reason
    // edit's state and colour right even when the box was already in the stored state.
    onProlongedToggled(v.prolonged);
    // The reason is set after the handler, which clears it when not prolonged. A stored reason
    // without the flag is dropped.
    EditPrReason->setText(v.prolonged ? v.prReason : QString());
}

void TFormEditCompl::SetNewCardDefaults()
{
    QuietScope quiet(m_quiet);
    // A new card gets today's date, an empty number, and the operator's department and name from
    // settings when DM exists.
    EditInDat->setText(DisplayDate(Today()));
    EditInNumb->clear();
    SetBoxText(ComboBoxEx[0], DM ? DM->Settings.OperName : QString());
    PutFirst(ComboBoxEx[1], DM ? DM->Settings.OperFIO : QString());
    CheckBoxRepresent->setChecked(Owner() && Owner()->LastRepresent() == QLatin1String("1"));
    // Rebuilds the sub-kind box for whichever kind is now chosen.
    onKindChanged();
    // The count date stays empty: the save fills it with the registration date as finally typed.
}

void TFormEditCompl::OpenRecord()
{
    // The operator's name is put into the examiner box before the record is read. RecordToEditor
    // then sets that box from the record.
    PutFirst(ComboBoxEx[1], DM ? DM->Settings.OperFIO : QString());
    RecordToEditor();
}

void TFormEditCompl::RecordToEditor()
{
    // Nothing happens without register rows.
    DataSet* rows = RegisterRows();
    if (!rows)
        return;
    // Reads the current row through two callbacks. A column the row lacks gives an invalid
    // QVariant, and a facility number is looked up in a directory on the rows' own database.
    LocalComplDirectory directory(rows->database());
    const ComplCardValues values = ComplValuesOfRecord(
        [rows](const QString& column) {
            return rows->hasField(column) ? rows->fieldValue(column) : QVariant();
        },
        [&directory](int npp, QString& territory, QString& name) {
            return directory.FacilityByNpp(npp, territory, name);
        });
    SetValues(values);
    // Runs after SetValues, which worked under quiet, so the dependent controls are derived once
    // from the full record.
    RefreshControls();
}

QVariantMap TFormEditCompl::EditorToRecord()
{
    ComplCardValues values = Values();
    // Both facility numbers come from the dynamic properties that CheckValues last set.
    values.lpuNpp = property("LpuNpp").toString();
    values.aw24Npp = property("Aw24Npp").toString();
    const QVariantMap record = ComplRecordOf(values, Now());
    // For a complaint that counts, the count date held in values is shown in the card, under quiet
    // so no handler reacts.
    if (values.kind == ckComplaint && !values.dontRprt) {
        QuietScope quiet(m_quiet);
        EditForRprtDate->setText(values.forRprtDate);
    }
    return record;
}

// ---- dependent controls ----

void TFormEditCompl::RefreshControls()
{
    // Skips changes the card makes itself. It also stops reentry, since the changes below run
    // under quiet.
    if (m_quiet)
        return;
    QuietScope quiet(m_quiet);
    ComplCardValues values = Values();
    const ComplControlState state = ComplStateOf(values);
    // A non-citizen applicant has no sex, so the choice is cleared.
    if (!state.citizen)
        ComboBoxDPol->setCurrentIndex(-1);
    // cr_8_4 is a part of cr_8_3 and cannot stay ticked without it.
    if (!values.reason(QStringLiteral("cr_8_3")))
        ReasonBoxes.value(QStringLiteral("cr_8_4"))->setChecked(false);
    if (state.answerPanelShown)
        ComboBoxAnswer->setCurrentIndex(AnswerByTerm(values.inDat, values.outDat, values.prolonged));
    applyState(state);
    ButtonPersData->setEnabled(state.citizen && PersonalDataEnabled());
}

// Maps the derived state onto the controls and reads no values itself, except the 9.2/9.3 check
// boxes that gate their own lists.
void TFormEditCompl::applyState(const ComplControlState& s)
{
    LabelDName->setText(s.citizen ? QStringLiteral("ФИО") : QStringLiteral("Наименование"));
    PanelCitizen->setVisible(s.citizen);
    LabelDNpol->setVisible(s.citizen);
    EditDNpol->setVisible(s.citizen);
    ButtonPersData->setVisible(s.citizen);
    CheckBoxCType1->setEnabled(s.cType1Enabled);
    CheckBoxHotline->setVisible(s.hotlineEnabled);
    CheckBoxHotline->setEnabled(s.hotlineEnabled);
    CheckBoxInternet->setVisible(s.internetEnabled);
    CheckBoxInternet->setEnabled(s.internetEnabled);
    CheckBoxInternetOffice->setVisible(s.internetEnabled);
    CheckBoxInternetOffice->setEnabled(s.internetEnabled);
    CheckBoxDontRprt->setVisible(s.dontRprtShown);
    LabelForRprtDate->setVisible(s.countDateShown);
    EditForRprtDate->setVisible(s.countDateShown);

    LabelReasons->setText(s.reasonsHeading);
    PanelReasons->setVisible(s.reasonsShown);
    for (auto it = ReasonBoxes.cbegin(); it != ReasonBoxes.cend(); ++it)
        it.value()->setEnabled(s.reasonEnabled.value(it.key(), true));
    ComboBoxCr1Smo->setEnabled(s.reasonEnabled.value(QStringLiteral("cr_1smo")));

    ComboBoxAw21Smo->setEnabled(CheckBoxAw21->isChecked());
    ComboBoxAw23Terr->setEnabled(CheckBoxAw23->isChecked());
    ComboBoxAw24Terr->setEnabled(CheckBoxAw24->isChecked());
    ComboBoxAw24Lpu->setEnabled(CheckBoxAw24->isChecked());
    ComboBoxAw32Terr->setEnabled(CheckBoxAw32->isChecked());

    LabelResults->setText(s.resultsHeading);
    PanelResults->setVisible(s.resultsPanelShown);
    for (int i = 0; i < ComplResultCount; ++i) {
        CheckBoxAres[i]->setEnabled(s.resultBoxEnabled[i]);
        EditAres[i]->setEnabled(s.resultEditEnabled[i]);
    }

    LabelComplaint->setText(s.complaintHeading);
    ComboBoxCValid->setVisible(s.cValidShown);
    ComboBoxCres->setVisible(s.cresShown);
    PanelUnsubstantiated->setVisible(s.unsubstantiatedShown);
    PanelPretrial->setVisible(s.pretrialShown);
    PanelLawsuit->setVisible(s.lawsuitShown);
    PanelNotSatisfied->setVisible(s.notSatisfiedShown);
    EditCres12->setEnabled(s.expertEnabled);
    ComboBoxCres21->setVisible(s.initiatorNameShown);
    EditActOut->setEnabled(s.decisionDateEnabled);
    for (int i = 0; i < ComplAmountCount; ++i)
        EditAmount[i]->setEnabled(s.amountEnabled[i]);
    PanelAnswer->setVisible(s.answerPanelShown);
    CheckBoxAw4->setEnabled(s.answerPanelShown);
}

void TFormEditCompl::onKindChanged()
{
    const int kind = ComboBoxKind->currentIndex();
    // Only a statement has sub-kinds. For other kinds the box is emptied, hidden and disabled.
    const bool statement = kind == ckStatement;
    {
        QuietScope quiet(m_quiet);
        ComboBoxSubKind->clear();
        if (statement) {
            ComboBoxSubKind->addItems(StatementSubKindItems());
            ComboBoxSubKind->setCurrentIndex(0);
        }
        ComboBoxSubKind->setEnabled(statement);
        ComboBoxSubKind->setVisible(statement);
    }
    RefreshControls();
}

void TFormEditCompl::onDontRprtToggled(bool ticked)
{
    // Only unticking acts, and only when the count date is the empty mask or blank. Such a date
    // takes the registration date; ticking leaves the date as it is.
    if (!ticked &&
        (DateEditText(EditForRprtDate) == EmptyDateMask || DateEditText(EditForRprtDate).trimmed().isEmpty()))
        EditForRprtDate->setText(DateEditText(EditInDat));
}

void TFormEditCompl::onProlongedToggled(bool ticked)
{
    EditPrReason->setEnabled(ticked);
    QPalette palette = EditPrReason->palette();
    // The background is white while a reason can be typed and grey while it cannot. An unticked
    // box also clears the reason.
    palette.setColor(QPalette::Base, ticked ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xEE));
    EditPrReason->setPalette(palette);
    if (!ticked)
        EditPrReason->clear();
}

void TFormEditCompl::onReasonToggled(const QString& column, bool ticked)
{
    // A consultation has one reason: ticking one unticks the others, except the whole of a part.
    if (m_quiet || !ticked || ComboBoxKind->currentIndex() != ckConsultation)
        return;
    // Example: ticking cr_8_4 keeps cr_8_4 and its whole cr_8_3, and every other reason is
    // unticked.
    QStringList keep{column};
    if (const QString whole = wholeOfPart(column); !whole.isEmpty())
        keep << whole;
    // cr_10_3 never stands alone: it keeps cr_10_2 if that was ticked, otherwise cr_10_1.
    if (column == QLatin1String("cr_10_3"))
        keep << (ReasonBoxes.value(QStringLiteral("cr_10_2"))->isChecked() ? QStringLiteral("cr_10_2")
                                                                           : QStringLiteral("cr_10_1"));
    {
        // Unticking under quiet keeps each toggle from coming back into this handler. The card is
        // refreshed once afterwards.
        QuietScope quiet(m_quiet);
        for (auto it = ReasonBoxes.cbegin(); it != ReasonBoxes.cend(); ++it)
            it.value()->setChecked(keep.contains(it.key()));
    }
    RefreshControls();
}

void TFormEditCompl::reloadFacilities(QComboBox* territory, QComboBox* facility)
{
    const QString terr = territory->currentText().trimmed();
    // The typed facility is remembered before the list is cleared, so a territory change keeps it
    // where the new list allows.
    const QString typed = facility->currentText();
    const QSignalBlocker block(facility);
    facility->clear();
    // With no territory the list stays empty, but the typed text is put back.
    if (terr.isEmpty()) {
        facility->setEditText(typed);
        return;
    }
    facility->addItems(EmptyFirst(FacilityNames(DM->Local(), terr)));
    // With nothing typed, the first (empty) item is chosen; otherwise SetBoxText puts the typed
    // text back.
    if (typed.isEmpty())
        facility->setCurrentIndex(0);
    else
        SetBoxText(facility, typed);
}

void TFormEditCompl::reloadSpecialties()
{
    const QString service = ComboBoxLpuServ->currentText().trimmed();
    const QSignalBlocker block(ComboBoxLpuSpec);
    // As with facilities, the typed specialty survives the reload, even when an empty service
    // leaves the list empty.
    const QString typed = ComboBoxLpuSpec->currentText();
    ComboBoxLpuSpec->clear();
    if (!service.isEmpty())
        ComboBoxLpuSpec->addItems(Specialties(service));
    SetBoxText(ComboBoxLpuSpec, typed);
}

bool TFormEditCompl::PersonalDataEnabled() const
{
    return PolicyHolderLookupAvailable();
}

void TFormEditCompl::PersonalDataExecute()
{
    // Acts only for applicant type 0 and when the lookup is available. A cancelled or failed
    // lookup changes nothing.
    if (ComboBoxDType->currentIndex() != 0 || !PersonalDataEnabled())
        return;
    const std::optional<InsuredPerson> found =
        LookUpPolicyHolder(EditDNpol, PersonLookupKind::AppealCard, this);
    if (!found)
        return;
    const InsuredPerson& person = *found;
    // Name and address are upper-cased. A missing birth date becomes the empty date mask.
    EditDName->setText(person.fio.toUpper());
    EditDDr->setText(person.birthDate.isValid() ? DisplayDate(person.birthDate) : EmptyDateMask);
    EditDAddr->setText(person.address.toUpper());
    // MatchFixedString compares without case. An unknown company gives -1 and leaves no company
    // chosen.
    ComboBoxDSmo->setCurrentIndex(ComboBoxDSmo->findText(person.company, Qt::MatchFixedString));
    // A status or sex outside the box's range gives -1 instead of a wrong item.
    ComboBoxDStatus->setCurrentIndex(
        person.status >= 0 && person.status < ComboBoxDStatus->count() ? person.status : -1);
    ComboBoxDPol->setCurrentIndex(person.sex >= 0 && person.sex < ComboBoxDPol->count() ? person.sex : -1);
    // The workplace is filled only for status 1; any other status clears it.
    EditDWork->setText(person.status == 1 ? person.officeShortName : QString());
}

// ---- keys ----

bool TFormEditCompl::eventFilter(QObject* watched, QEvent* event)
{
    // Only a press into a count date that is exactly the empty mask copies the registration date.
    // The event still goes on to TFormEdit, so the click works as usual.
    if (watched == EditForRprtDate && event->type() == QEvent::MouseButtonPress &&
        DateEditText(EditForRprtDate) == EmptyDateMask)
        EditForRprtDate->setText(DateEditText(EditInDat));
    return TFormEdit::eventFilter(watched, event);
}

// ---- saving and closing ----

bool TFormEditCompl::CheckValues()
{
    // Refuses to save while the register's rows are not open.
    if (!RegisterRowsOpen())
        return false;
    ComplCardValues values = Values();
    LocalComplDirectory directory(RegisterRows()->database());
    // The checks get today's date, whether the workplace's SMO fields mark the fund's central
    // office, and the workplace GUID.
    const ComplCheckContext context{
        Today(),
        IsFundCentralOffice(WorkplaceField(QStringLiteral("SMO")), WorkplaceField(QStringLiteral("SMO_ID"))),
        WorkplaceField(QStringLiteral("GUID_"))};
    const std::optional<ComplCheckFailure> failure = CheckComplCard(values, directory, context);
    // The normalisations made so far stay in the card, also when a check failed.
    {
        QuietScope quiet(m_quiet);
        SetBoxText(ComboBoxTerr, values.terr);
        SetBoxText(ComboBoxLpu, values.lpu);
        SetBoxText(ComboBoxLpuServ, values.lpuServ);
        SetBoxText(ComboBoxLpuSpec, values.lpuSpec);
        for (int i = 0; i < ComplAmountCount; ++i)
            EditAmount[i]->setText(values.amounts[i]);
        CheckBoxAw4->setChecked(values.aw4);
        ComboBoxAnswer->setCurrentIndex(values.answer);
    }
    // The facility numbers the check found are kept for EditorToRecord.
    setProperty("LpuNpp", values.lpuNpp);
    setProperty("Aw24Npp", values.aw24Npp);
    // After a failure the card keeps the normalised values written back above, and the save stops.
    if (failure) {
        ShowFailure(*failure);
        return false;
    }
    {
        QuietScope quiet(m_quiet);
        // Written back only on success: the request and forwarding lists and the examiner names,
        // normalised by the check.
        PutFirst(ComboBoxAw21Smo, values.aw21Smo);
        PutFirst(ComboBoxAw23Terr, values.aw23Terr);
        PutFirst(ComboBoxAw24Terr, values.aw24Terr);
        PutFirst(ComboBoxAw24Lpu, values.aw24Lpu);
        PutFirst(ComboBoxAw32Terr, values.aw32Terr);
        SetBoxText(ComboBoxEx[0], values.ex[0]);
        for (int i = 1; i < 4; ++i)
            PutFirst(ComboBoxEx[i], values.ex[i]);
    }
    return true;
}

RegisterCard::SavedRecord TFormEditCompl::PostValues()
{
    DataSet& rows = RowToPost();
    // EditorToRecord reads the facility numbers from the properties that CheckValues sets.
    const QVariantMap record = EditorToRecord();
    PostComplRecord(rows, record, WorkplaceField(QStringLiteral("GUID_")), Today());
    // The register keeps the represent value so that its next new card starts with the same
    // choice.
    if (TFormDirCompl* owner = Owner())
        owner->SetLastRepresent(record.value(QStringLiteral("represent")).toString());
    return SavedRow();
}

void TFormEditCompl::ShowSaved()
{
    // Rereads the saved row, so the card shows what was actually stored, stamps included.
    RecordToEditor();
}

void TFormEditCompl::FormShow()
{
    // The base show runs first; the three examiner boxes are then passed through PutFirst under
    // quiet.
    TFormEdit::FormShow();
    QuietScope quiet(m_quiet);
    for (int i = 1; i < 4; ++i)
        PutFirst(ComboBoxEx[i], ComboBoxEx[i]->currentText());
}

void TFormEditCompl::FormClose()
{
    {
        // The examiner boxes go through PutFirst under quiet before the base close runs.
        QuietScope quiet(m_quiet);
        for (int i = 1; i < 4; ++i)
            PutFirst(ComboBoxEx[i], ComboBoxEx[i]->currentText());
    }
    TFormEdit::FormClose();
}

TFormDirCompl* TFormEditCompl::Owner() const
{
    // Null when the card's register is not a TFormDirCompl. Every caller checks for that.
    return qobject_cast<TFormDirCompl*>(Register());
}
