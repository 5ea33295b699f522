/*
 * Turns each EditRule into a rule the line edit enforces on its own text. Text rules get a
 * regular-expression validator, and Amount gets the comma-normalising subclass. Date gets the date
 * input mask. SetEditRule finds the line edit, including a combo box's own edit, and attaches the
 * rule.
 */
#include "framework/ui/EditRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Sums are written with the decimal comma; a point, the decimal sign of the keypad and of other
// locales, is taken as the comma rather than dropped (which would make 1500.75 of 150075).
class DecimalCommaValidator : public QRegularExpressionValidator
{
public:
    DecimalCommaValidator(const QString& pattern, QObject* parent)
        : QRegularExpressionValidator(QRegularExpression(pattern), parent)
    {
    }
    State validate(QString& input, int& position) const override
    {
        // One character is replaced by one, so the length and `position` stay valid, and the edit
        // then shows the comma.
        input.replace(QLatin1Char('.'), QLatin1Char(','));
        return QRegularExpressionValidator::validate(input, position);
    }
};

QString patternOf(EditRule rule)
{
    switch (rule) {
    case EditRule::Digits:
        return QStringLiteral("[0-9]*");
    case EditRule::Number:
        return QStringLiteral("[0-9]*,?[0-9]*");
    case EditRule::Amount:
        // The whole text must match: "1500,75" and "1500," pass, "1500,756" fails.
        return QStringLiteral("[0-9]*(,[0-9]{0,2})?");
    case EditRule::Phone:
        return QStringLiteral("[0-9 .\\-]*");
    case EditRule::Letters:
        return QStringLiteral("[A-z\\x{0410}-\\x{044F}]*");
    case EditRule::Date:
        // Date has no pattern, so a validator made for it accepts any text.
        break;
    }
    return QStringLiteral(".*");
}

QLineEdit* lineEditOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

QValidator* NewEditValidator(EditRule rule, QObject* parent)
{
    if (rule == EditRule::Amount)
        return new DecimalCommaValidator(patternOf(rule), parent);
    return new QRegularExpressionValidator(QRegularExpression(patternOf(rule)), parent);
}

void SetEditRule(QWidget* control, EditRule rule)
{
    QLineEdit* edit = lineEditOf(control);
    if (!edit)
        return;
    if (rule == EditRule::Date) {
        edit->setInputMask(DateInputMask);
        return;
    }
    // The validator is parented to the edit, so it is deleted with it.
    edit->setValidator(NewEditValidator(rule, edit));
}

QString DateEditText(const QLineEdit* edit)
{
    return edit->displayText();
}
