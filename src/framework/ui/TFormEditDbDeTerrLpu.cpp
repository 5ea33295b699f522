/*
 * Extends the period dialog with filter rows for territory, medical organisation, service,
 * speciality, departments, insurer, social status and workplace, plus three check boxes, and
 * gathers the choices into a TerrLpuFilter. The constructor fills the fixed lists, restores the
 * last choices from its own settings group and only then connects the territory and service boxes,
 * whose changes reload the organisation and speciality lists. FormShow rebuilds those two
 * dependent lists from the restored parents without losing the restored children. On OK,
 * checkTerrLpu validates territory and organisation through CheckTerrLpu and keeps the
 * organisation number it yields for Values, BuildCondition and ApplyParams; only then does the
 * base check the period.
 */
#include "framework/ui/TFormEditDbDeTerrLpu.h"

#include "framework/Connections.h"
#include "framework/DirectoryLists.h"
#include "framework/Error.h"
#include "framework/sSettings.h"
#include "framework/ui/sMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Also passed to the base, so the period dates and the base check box are stored in this group
// beside the filter keys.
const QString StorageGroup = QStringLiteral("TFormEditDbDeTerrLpu");

// The items every medical-organisation box starts with: no filter, empty field, filled field.
QStringList markItems()
{
    // Index 0 is the empty no-filter item, which ComboBoxTerrChange and ComboBoxLpuServChange
    // select after reloading.
    return {QString(), EmptyFieldMark, FilledFieldMark};
}

QComboBox* comboBox(const QString& name, bool editable, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(30);
    return combo;
}

QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Chooses the item with the text, or types the text when no item has it.
void setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    // Exact match only. When nothing matches, an editable box keeps the text as typed, so a mark
    // or a value missing from the list survives a restore.
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(text);
}

// Replaces the items and keeps the text typed or chosen before.
void replaceItemsKeepingText(QComboBox* combo, const QStringList& items)
{
    // Read before clear, because clear empties the box's current text.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    setComboText(combo, text);
}

QString textKey(const QWidget* control)
{
    return control->objectName() + QStringLiteral(".Text");
}

QString checkedKey(const QWidget* control)
{
    return control->objectName() + QStringLiteral(".Checked");
}

// The status is stored by position rather than text, because its box is not editable and
// setComboText could not type an unknown text into it.
const QString StatusKey = QStringLiteral("ComboBoxStatus.ItemIndex");

// The organisations of a territory, or none for an empty territory and the marks.
QStringList facilitiesOf(const QString& territory)
{
    // Marks are filters, not territory names, so they are never looked up in the directory.
    if (territory.isEmpty() || IsFieldMark(territory))
        return {};
    return GetDirectoryLists().FacilityNames(territory);
}

QStringList specialtiesOf(const QString& service)
{
    if (service.isEmpty() || IsFieldMark(service))
        return {};
    return GetDirectoryLists().Specialties(service);
}

} // namespace

TFormEditDbDeTerrLpu::TFormEditDbDeTerrLpu(QWidget* parent) : TFormEditDbDe(StorageGroup, parent)
{
    setWindowTitle(QStringLiteral("Укажите период и дополнительные параметры"));
    LabelTitle->setText(QStringLiteral("Укажите параметры"));
    resize(620, 560);

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel*& label, const QString& text, QComboBox*& combo, const QString& name,
                      bool editable) {
        label = new QLabel(text, PanelMain);
        combo = comboBox(name, editable, PanelMain);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    };
    addRow(LabelTerr, QStringLiteral("Территория"), ComboBoxTerr, QStringLiteral("ComboBoxTerr"), true);
    addRow(LabelLpu, QStringLiteral("Наименование МО"), ComboBoxLpu, QStringLiteral("ComboBoxLpu"), true);
    addRow(LabelLpuServ, QStringLiteral("Служба"), ComboBoxLpuServ, QStringLiteral("ComboBoxLpuServ"), true);
    addRow(LabelLpuSpec, QStringLiteral("Специальность"), ComboBoxLpuSpec, QStringLiteral("ComboBoxLpuSpec"),
           true);
    addRow(LabelLpuDept, QStringLiteral("Стр. подразделение МО"), ComboBoxLpuDept,
           QStringLiteral("ComboBoxLpuDept"), true);

    auto* hints = new QVBoxLayout;
    hints->setSpacing(0);
    for (const char* text :
         {"Для территории, наименования, службы, специальности и подразделения медицинской организации:",
          "- для поиска незаполненных полей проставляем  ! (воскл. знак)",
          "- для поиска заполненных полей - * (звезда)"}) {
        auto* hint = new QLabel(QString::fromUtf8(text), PanelMain);
        hint->setWordWrap(true);
        hints->addWidget(hint);
    }
    grid->addLayout(hints, row++, 0, 1, 2);

    addRow(LabelDept, QStringLiteral("Стр. подразделение СМО/TARVIS"), ComboBoxDept,
           QStringLiteral("ComboBoxDept"), true);
    addRow(LabelD_smo, QStringLiteral("Страховая компания по полису"), ComboBoxD_smo,
           QStringLiteral("ComboBoxD_smo"), true);
    addRow(LabelStatus, QStringLiteral("Соц. статус гражданина"), ComboBoxStatus,
           QStringLiteral("ComboBoxStatus"), false);
    addRow(LabelGuid, QStringLiteral("Рабочее место (база данных)"), ComboBoxGuid,
           QStringLiteral("ComboBoxGuid"), false);
    grid->setColumnStretch(1, 1);

    CheckBoxC_hotline = checkBox(QStringLiteral("CheckBoxC_hotline"),
                                 QStringLiteral("По телефону \"горячей линии\""), PanelMain);
    CheckBoxPens =
        checkBox(QStringLiteral("CheckBoxPens"), QStringLiteral("Обращения пенсионеров"), PanelMain);
    CheckBoxRepresent = checkBox(QStringLiteral("CheckBoxRepresent"),
                                 QStringLiteral("Рассмотрено страховым представителем"), PanelMain);
    for (QCheckBox* box : {CheckBoxC_hotline, CheckBoxPens, CheckBoxRepresent})
        grid->addWidget(box, row++, 1);

    // Below the period and the check block of the base dialog, above its closing stretch.
    auto* layout = static_cast<QVBoxLayout*>(PanelMain->layout());
    // The base layout holds the title, the period row, the check block and the stretch, so count()
    // is 4 and the grid goes in at position 3, just above the stretch.
    layout->insertLayout(layout->count() - 1, grid);

    for (QComboBox* combo : {ComboBoxTerr, ComboBoxLpu, ComboBoxLpuServ, ComboBoxLpuSpec, ComboBoxLpuDept,
                             ComboBoxDept, ComboBoxD_smo, ComboBoxStatus, ComboBoxGuid})
        setKeyDown(combo, &TFormEdit::KeyDownProcessCombo);

    // The lists come first so restoreValues can find stored texts among the items. The connections
    // come last so that restoring the territory and service does not fire the change handlers,
    // which would reset the restored organisation and speciality to the empty item.
    fillLists();
    restoreValues();
    connect(ComboBoxTerr, &QComboBox::currentTextChanged, this, [this] { ComboBoxTerrChange(); });
    connect(ComboBoxLpuServ, &QComboBox::currentTextChanged, this, [this] { ComboBoxLpuServChange(); });
}

void TFormEditDbDeTerrLpu::fillLists()
{
    const DirectoryLists& lists = GetDirectoryLists();
    ComboBoxTerr->addItems(markItems() + lists.Territories());
    ComboBoxLpu->addItems(markItems());
    ComboBoxLpuServ->addItems(markItems() + lists.Services());
    ComboBoxLpuSpec->addItems(markItems());
    ComboBoxLpuDept->addItems(markItems() + lists.FixedServices());
    ComboBoxDept->addItems(markItems() + QStringList{QString()} + lists.StructuralUnits());
    ComboBoxD_smo->addItems(QStringList{QString()} + lists.ActiveCompanyNames());
    ComboBoxStatus->addItems(StatusItems());
    ComboBoxGuid->addItem(QStringLiteral("<...>"));
    // Holds only a placeholder and stays disabled; it is neither saved nor restored.
    ComboBoxGuid->setEnabled(false);
}

void TFormEditDbDeTerrLpu::ComboBoxTerrChange()
{
    ComboBoxLpu->clear();
    ComboBoxLpu->addItems(markItems() + facilitiesOf(ComboBoxTerr->currentText()));
    // A new territory invalidates the chosen organisation, so the box drops back to no filter.
    ComboBoxLpu->setCurrentIndex(0);
}

void TFormEditDbDeTerrLpu::ComboBoxLpuServChange()
{
    ComboBoxLpuSpec->clear();
    ComboBoxLpuSpec->addItems(markItems() + specialtiesOf(ComboBoxLpuServ->currentText()));
    ComboBoxLpuSpec->setCurrentIndex(0);
}

// At restore time the organisation and speciality boxes held only the mark items, so a stored name
// was kept as typed text. Here the real lists arrive, and replaceItemsKeepingText selects the
// matching item.
void TFormEditDbDeTerrLpu::FormShow()
{
    // The lists of the remembered territory and service; the remembered organisation and
    // speciality stay chosen.
    replaceItemsKeepingText(ComboBoxLpu, markItems() + facilitiesOf(ComboBoxTerr->currentText()));
    replaceItemsKeepingText(ComboBoxLpuSpec, markItems() + specialtiesOf(ComboBoxLpuServ->currentText()));
    TFormEditDbDe::FormShow();
}

void TFormEditDbDeTerrLpu::restoreValues()
{
    for (QComboBox* combo : {ComboBoxTerr, ComboBoxLpu, ComboBoxLpuServ, ComboBoxLpuSpec, ComboBoxLpuDept,
                             ComboBoxDept, ComboBoxD_smo}) {
        if (RegValueExists(StorageGroup, textKey(combo)))
            setComboText(combo, RegReadString(StorageGroup, textKey(combo)));
    }
    // A missing or non-numeric value gives 0 from toInt. A number at or past the item count, or a
    // negative one, also falls back to the first item.
    const int status = RegReadString(StorageGroup, StatusKey).toInt();
    ComboBoxStatus->setCurrentIndex(status >= 0 && status < ComboBoxStatus->count() ? status : 0);
    for (QCheckBox* box : {CheckBoxC_hotline, CheckBoxPens, CheckBoxRepresent})
        box->setChecked(RegReadString(StorageGroup, checkedKey(box)) == QStringLiteral("1"));
}

void TFormEditDbDeTerrLpu::saveValues() const
{
    for (QComboBox* combo : {ComboBoxTerr, ComboBoxLpu, ComboBoxLpuServ, ComboBoxLpuSpec, ComboBoxLpuDept,
                             ComboBoxDept, ComboBoxD_smo})
        RegWriteString(StorageGroup, textKey(combo), combo->currentText());
    // currentIndex is -1 only for an empty box, and restoreValues maps -1 back to 0.
    RegWriteString(StorageGroup, StatusKey, QString::number(ComboBoxStatus->currentIndex()));
    for (QCheckBox* box : {CheckBoxC_hotline, CheckBoxPens, CheckBoxRepresent})
        RegWriteString(StorageGroup, checkedKey(box),
                       box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFormEditDbDeTerrLpu::FormClose()
{
    // Filter values are written first; the base then writes the dates and the check box to the
    // same group.
    saveValues();
    TFormEditDbDe::FormClose();
}

TerrLpuFilter TFormEditDbDeTerrLpu::Values() const
{
    TerrLpuFilter values;
    values.Begin = Begin();
    values.End = End();
    values.Terr = ComboBoxTerr->currentText();
    values.Lpu = ComboBoxLpu->currentText();
    // Not read from any control: this is the organisation number found by the last checkTerrLpu,
    // or empty after a failed one.
    values.LpuNpp = m_lpuNpp;
    values.LpuServ = ComboBoxLpuServ->currentText();
    values.LpuSpec = ComboBoxLpuSpec->currentText();
    values.LpuDept = ComboBoxLpuDept->currentText();
    values.Dept = ComboBoxDept->currentText();
    values.D_smo = ComboBoxD_smo->currentText();
    // currentIndex gives -1 for an empty box; qMax ensures the filter always gets an index of 0 or
    // more.
    values.StatusIndex = qMax(0, ComboBoxStatus->currentIndex());
    values.Hotline = CheckBoxC_hotline->isChecked();
    values.Pens = CheckBoxPens->isChecked();
    values.Represent = CheckBoxRepresent->isChecked();
    return values;
}

void TFormEditDbDeTerrLpu::BuildCondition(QString& condition, QString& fileWords, QString& folderWords) const
{
    ::BuildCondition(Values(), condition, fileWords, folderWords);
}

void TFormEditDbDeTerrLpu::ApplyParams(DataSet* query) const
{
    ::ApplyParams(Values(), query);
}

bool TFormEditDbDeTerrLpu::checkTerrLpu()
{
    TerrLpuFilter values = Values();
    TerrLpuCheck check = TerrLpuCheck::Passed;
    try {
        // CheckTerrLpu works on the copy in values. What it leaves there is read back below, even
        // when the result is a failure.
        check = CheckTerrLpu(values, LocalConnectionName);
    } catch (const std::exception& e) {
        // No number survives an error, so a later Values call carries no stale organisation.
        m_lpuNpp.clear();
        ErrorBox(errorText(e), QMessageBox::Ok, this);
        return false;
    }
    m_lpuNpp = values.LpuNpp;
    {
        // The directory's spelling; the organisation list stays as it is.
        const QSignalBlocker blocker(ComboBoxTerr);
        // The blocker stops ComboBoxTerrChange, which would clear the organisation list and reset
        // it to the empty item before the organisation text is set on the next line.
        setComboText(ComboBoxTerr, values.Terr);
    }
    setComboText(ComboBoxLpu, values.Lpu);

    // Each failure moves the focus to the box to correct before the message box appears.
    switch (check) {
    case TerrLpuCheck::Passed:
        return true;
    case TerrLpuCheck::UnknownTerritory:
        ComboBoxTerr->setFocus();
        ErrorBox(UnknownTerritoryMessage, QMessageBox::Ok, this);
        return false;
    case TerrLpuCheck::UnknownFacility:
        ComboBoxLpu->setFocus();
        ErrorBox(UnknownFacilityMessage, QMessageBox::Ok, this);
        return false;
    }
    // Reached only for a result outside the cases listed above.
    return false;
}

void TFormEditDbDeTerrLpu::ActionOkExecute()
{
    // Territory and organisation are checked before the period, so a bad filter is reported first
    // even when the dates are also wrong.
    if (!checkTerrLpu())
        return;
    TFormEditDbDe::ActionOkExecute();
}
