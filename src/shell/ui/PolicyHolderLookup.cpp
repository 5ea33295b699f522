/*
 * Connects a card's policy-number field to the insured-person look-up. The number is put in order
 * when the field is left, and a look-up runs from the button or from Enter. LookUpPolicyHolder
 * puts the number in order, calls the waiting look-up and writes back the register's form of the
 * number. It turns a not-found or failed result into an error box and an empty optional.
 */
#include "shell/ui/PolicyHolderLookup.h"

#include "framework/ui/TFormEdit.h"
#include "framework/ui/sMsg.h"
#include "shell/TDM.h"
#include "shell/ui/InsuredLookupWait.h"

#include <QAbstractButton>
#include <QLineEdit>

bool PolicyHolderLookupAvailable()
{
    return DM && (DM->CentralConnected() || DM->Settings.ConnectToTarvis == QLatin1String("1"));
}

void ArrangePolicyNumber(QLineEdit* policy)
{
    const QString arranged = RearrangePolicyNumber(policy->text());
    // Only a changed text is set, so leaving an already arranged field neither emits textChanged
    // nor clears the field's undo history.
    if (arranged != policy->text())
        policy->setText(arranged);
}

std::optional<InsuredPerson> LookUpPolicyHolder(QLineEdit* policy, PersonLookupKind kind, QWidget* owner)
{
    ArrangePolicyNumber(policy);
    if (policy->text().trimmed().isEmpty())
        return std::nullopt;
    const PersonLookupResult found = LookUpInsuredWaiting(policy->text(), kind);
    // The register may give the number in another form; the field shows it whatever status
    // follows, errors included.
    if (found.number != policy->text())
        policy->setText(found.number);
    switch (found.status) {
    case PersonLookupStatus::NotFound:
        ErrorBox(PolicyNotFoundText, QMessageBox::Ok, owner);
        return std::nullopt;
    case PersonLookupStatus::Failed:
        ErrorBox(QStringLiteral("Не удалось найти полис в реестре застрахованных: ") + found.error,
                 QMessageBox::Ok, owner);
        return std::nullopt;
    case PersonLookupStatus::Found:
        break;
    }
    return found.person;
}

void WirePolicyNumber(TFormEdit& card, QLineEdit* policy, QAbstractButton* button,
                      std::function<void()> lookUp)
{
    QObject::connect(policy, &QLineEdit::editingFinished, &card, [policy] { ArrangePolicyNumber(policy); });
    QObject::connect(button, &QAbstractButton::clicked, &card, [lookUp] { lookUp(); });
    card.setKeyDown(policy, [&card, policy, lookUp](QWidget* sender, int& key, Qt::KeyboardModifiers shift) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PolicyHolderLookupAvailable()) {
            ArrangePolicyNumber(policy);
            lookUp();
            // The key is zeroed so it counts as handled, and KeyDownProcess is skipped for it.
            key = 0;
            return;
        }
        card.KeyDownProcess(sender, key, shift);
    });
}
