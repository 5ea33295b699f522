#pragma once

#include "framework/ui/RegisterCard.h"
#include "questionnaires/FormQuestions.h"
#include "questionnaires/FormRules.h"

#include <QMap>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The questionnaire card. It shows the questionnaire's date, number and place of care, the
// respondent's data and one answer box per question of the kind, built at run time from the
// question directory (withdrawn questions left out). Everything is reached with the keys: Enter
// and Down move on to the next box, a list answer is chosen by typing its number, and the detail
// fields of an answer are enabled only while that answer is chosen. The kind's answer rules enable,
// show or reset dependent answers as the answers change; Enter passes over what they disabled or
// hid, and saving forces the answers they imply.
//
// Saving (F9) checks the entries and writes the form row with all its answers in one transaction;
// a new questionnaire still carrying the proposed number takes the next free number then. The
// register that opened the card then shows the saved questionnaire.
class TFormEditForm : public RegisterCard
{
    Q_OBJECT

public:
    TFormEditForm(int kind, TFormDirEh* owner = nullptr);

    int Kind() const { return m_kind; }
    qlonglong FormId() const { return m_formId; }

    // Shows or hides the respondent boxes of the kind and fills their lists.
    virtual void PrepareRespondentFields();
    // Creates the labels, answer boxes and detail fields of the kind's questions.
    virtual void BuildQuestionPanel();

    // A new questionnaire: today's date, the proposed number, the place of care of the previous
    // one and the operator; the default answers preselected.
    void SetNewForm(const QString& guid, int proposedNumber, const QString& terr, const QString& lpu,
                    const QString& lpuDept, const QString& oper);
    // The stored questionnaire into the boxes.
    void LoadForm(qlonglong formId);
    // Makes the loaded questionnaire a new one (duplicating): it keeps the answers.
    void MakeCopy(const QString& guid, int proposedNumber, const QString& oper);

    QString GetAnswerValue(int questId) const;
    void SetAnswerValue(int questId, const QString& stored);
    QComboBox* FindAnswerBox(int questId) const;
    QLabel* FindAnswerLabel(int questId) const;
    QComboBox* FindDetailControl(int questId, int item, int detail) const;
    QLabel* FindDetailLabel(int questId, int item, int detail) const;
    // Shows the whole text of a list item too long for its box while it is highlighted.
    QLabel* HintWindow() const { return m_hint; }

    QLineEdit* EditIn_dat = nullptr;
    QLineEdit* EditIn_numb = nullptr;
    QComboBox* ComboBoxF_subtype = nullptr;
    QComboBox* ComboBoxF_subtype2 = nullptr;
    QComboBox* EditTerr = nullptr;
    QComboBox* EditLpu = nullptr;
    QLineEdit* EditLpuDept = nullptr;
    QComboBox* ComboBoxOperFIO = nullptr;
    QLineEdit* EditD_name = nullptr;
    QComboBox* ComboBoxD_sex = nullptr;
    QComboBox* ComboBoxD_age = nullptr;
    QComboBox* ComboBoxD_categ = nullptr;
    QComboBox* ComboBoxD_finpos = nullptr;
    QComboBox* ComboBoxD_degree = nullptr;
    QComboBox* ComboBoxD_region = nullptr;
    QComboBox* ComboBoxD_rayon = nullptr;
    QLineEdit* EditD_phone = nullptr;
    QGroupBox* GroupRespondent = nullptr; // name, sex, age, position, income, education, contacts
    QWidget* PanelQuestions = nullptr;

    static inline const QString UnsavedQuestion = QStringLiteral(
        "Изменения в карточке не были сохранены. Продолжить?\nДа - сохранить и закрыть.\nНет - "
        "закрыть без сохранения.\nОтмена - не закрывать.");

    // The answers and detail fields as the rules see them.
    RuleBoxes AnswerRuleBoxes() const;

    // Draws an item of a list box; a highlighted item wider than the box shows its whole text in
    // the hint window.
    void ComboBoxDrawItem(QComboBox* box, const QString& text, bool highlighted, int itemHeight);

protected:
    // Saving: the entries checked and the answers the rules imply forced, the questionnaire written
    // with its answers, the operator put first in its list.
    bool CheckValues() override;
    SavedRecord PostValues() override;
    void ShowSaved() override;
    QString SaveFailureMessage(const std::exception& error) const override;
    // A changed card asks whether to save (Yes), discard (No) or stay open (Cancel): on Esc, the
    // main window's "Закрыть карточку" and the window's close button alike.
    bool MayClose() override;
    void FormClose() override;
    // The operator's name goes to the top of the operator list; the keyboard to Russian.
    void FormShow() override;
    void RefreshControls() override { ApplyAnswerRules(); }
    // Shows the hospital-replacing type with the second care type, applies the kind's answer rules
    // and enables the other detail fields while their own answer item is chosen.
    virtual void ApplyAnswerRules();
    // Forces the answers the kind's rules imply; saving goes on when it returns true.
    virtual bool NormalizeAnswers();
    // Detail placement. `name` is the question's column name ("ANSW_8025"); a question without its
    // label or answer box is a programming error. QAdd gives the answer box the width `width` and
    // puts the detail field and its label right of it, next in tab order; QAdd2 puts a second
    // detail field right of the first; QSet only sets the answer box's width.
    void QAdd(const QString& name, int width, QComboBox* detailBox, QLabel* detailLabel);
    void QAdd2(QComboBox* firstDetail, QComboBox* secondDetail, QLabel* secondLabel);
    void QSet(const QString& name, int width);
    // The form columns of the boxes.
    QVariantMap EditorToRecord() const;
    void RecordToEditor(const StoredForm& form);
    void showRespondentRow(QWidget* box, bool show);
    QLabel* LabelOf(QWidget* box) const { return m_labels.value(box); }

private:
    struct AnswerBox
    {
        QuestRow question;
        QLabel* label = nullptr;
        QComboBox* box = nullptr;
        QHBoxLayout* row = nullptr;           // the label, the answer box and its detail fields
        QMap<int, QList<QComboBox*>> details; // item -> its detail fields
    };

    void buildHeader();
    QComboBox* addList(const char* name, const QString& caption, int row, int column, bool editable = false);
    QLineEdit* addEdit(const char* name, const QString& caption, int row, int column);
    // The control under its caption in the header's row and column; the respondent's rows go into
    // GroupRespondent.
    void placeField(const QString& caption, QWidget* control, int row, int column);
    static constexpr int FirstRespondentRow = 2;
    static constexpr int LastRespondentRow = 4;
    void addAnswer(const QuestRow& question, const QString& previousName);
    void addDetailFields(AnswerBox& answer);
    // The box's list items are drawn by ComboBoxDrawItem.
    void useCardDrawing(QComboBox* box);
    void placeDetailFields();
    const AnswerBox* answerOfName(const QString& name) const;
    QComboBox* ruleBox(const QString& name) const;
    void applyRuleBoxes(const RuleBoxes& before, const RuleBoxes& after);
    void onTerritoryChanged();
    void onRegionChanged();
    void selectDefaults();
    // The checks before saving: false after an error box has been shown.
    bool checkEntries();
    bool fail(QWidget* box, const QString& text, bool dropDown);
    void putOperatorFirst(const QString& name);

    int m_kind;
    bool m_ready = false; // the controls exist: change handlers may run the rules
    qlonglong m_formId = 0;
    bool m_new = false; // a new questionnaire or a copy: its save adds a row to the register
    QString m_guid;
    int m_proposedNumber = 0;
    int m_facilityNpp = 0;
    QGridLayout* m_header = nullptr;
    QGridLayout* m_respondent = nullptr;
    QVBoxLayout* m_questions = nullptr;
    QMap<QWidget*, QLabel*> m_labels; // box -> its label
    QList<AnswerBox> m_answers;
    QLabel* m_hint = nullptr;
    QObject* m_hintCloser = nullptr;
    bool m_applyingRules = false;
};

// The card of the older polyclinic and hospital questionnaires (kinds 3 and 4).
class TFormEditFormA : public TFormEditForm
{
    Q_OBJECT
public:
    using TFormEditForm::TFormEditForm;
};

// The card of the accessibility and quality questionnaire (kind 5): a public organisation in place
// of the facility, age bands, no care type and no income.
class TFormEditForm5 : public TFormEditForm
{
    Q_OBJECT
public:
    using TFormEditForm::TFormEditForm;
    void PrepareRespondentFields() override;
};

// The card of the 2016 surveys (kinds 7..12): telephone, region, district and education; the first
// level (7..9) presets social position, income and education and hides them.
class TFormEditForm2016 : public TFormEditForm
{
    Q_OBJECT
public:
    using TFormEditForm::TFormEditForm;
    void PrepareRespondentFields() override;
};

// The card class of the kind, with its respondent fields and question panel prepared.
TFormEditForm* CreateFormEditor(int kind, TFormDirEh* owner);
