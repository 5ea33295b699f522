#pragma once

#include "registerclient/PersonLookup.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TFormEdit;

// "Перс. данные" of the cards: the person of a policy number from the central register.

// Whether a person can be looked up: the central connection is open, or the register server may be
// used (the setting ConnectToTarvis is "1").
bool PolicyHolderLookupAvailable();

// The policy number typed in `policy` put in order (RearrangePolicyNumber) in place.
void ArrangePolicyNumber(QLineEdit* policy);

// The person of the number typed in `policy`: the number is put in order first and, as the register
// gives it, written back; an empty number looks nothing up. A number not found, or a look-up that
// failed, is said in an error box over `owner` and gives no person.
std::optional<InsuredPerson> LookUpPolicyHolder(QLineEdit* policy, PersonLookupKind kind, QWidget* owner);

// The policy number of a card: put in order when left; "Перс. данные" (`button`) runs `lookUp`, and
// so does Enter in the number while a look-up is available (after putting the number in order);
// otherwise Enter moves on as in any field of the card.
void WirePolicyNumber(TFormEdit& card, QLineEdit* policy, QAbstractButton* button,
                      std::function<void()> lookUp);
