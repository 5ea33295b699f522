/*
 * Drives an appeal card through three person lookups from its policy field and checks what each
 * leaves in the card. The lookups are Enter after a plain number, the button after a certificate
 * typed series first, and the button after a number with no match. All three type into the same
 * field, so each check relies on the card state the earlier steps left.
 */
#include "support/CardPersons.h"

#include "appeals/ui/TFormEditCompl.h"
#include "registerclient/PersonLookup.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

void ExpectAppealCardFillsPersons(TFormEditCompl* card, ProgramRun& run)
{
    EXPECT_TRUE(card->ButtonPersData->isEnabled());
    TypeInto(card->EditDNpol, QStringLiteral("1234567890"));
    QTest::keyClick(card->EditDNpol, Qt::Key_Return);
    // On failure the stream prints every shown message joined with '|', so the test log shows what
    // appeared instead of nothing.
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("СМИРНОВА АННА ПЕТРОВНА"));
    EXPECT_EQ(card->EditDDr->text(), QStringLiteral("17.05.1980"));
    EXPECT_EQ(card->ComboBoxDPol->currentText(), QStringLiteral("жен"));
    EXPECT_EQ(card->ComboBoxDStatus->currentText(), QStringLiteral("работающий"));
    EXPECT_EQ(card->EditDWork->text(), QStringLiteral("Офис на Ленина"));
    EXPECT_EQ(card->EditDAddr->text(), QStringLiteral("Г. ВЕЛМАРСК, УЛ. САДОВАЯ, Д. 12, КВ. 4"));

    TypeInto(card->EditDNpol, QStringLiteral("АБВ123456"));
    card->ButtonPersData->click();
    // The certificate typed as series then number comes back rewritten as the number, a space,
    // then the series.
    EXPECT_EQ(card->EditDNpol->text(), QStringLiteral("123456 АБВ"));
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ"));

    TypeInto(card->EditDNpol, QStringLiteral("999"));
    card->ButtonPersData->click();
    // The list must hold exactly one text, the not-found message.
    EXPECT_EQ(run.messages().texts(), QStringList{PolicyNotFoundText});
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ")) << "the card is unchanged";
}
