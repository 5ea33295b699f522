// The program's windows with the register server as their route to the central register: the
// cards' "Перс. данные" and the selection frames over the central directories.

#include "RegisterTestServers.h"

#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditCompl.h"
#include "central/CentralFillIn.h"
#include "framework/sSettings.h"
#include "framework/ui/TFormDirCds.h"
#include "framework/ui/TFormEdit.h"
#include "framework/ui/TFrameSel.h"
#include "mee/ui/MeeCommands.h"
#include "mee/ui/TFormDirMee.h"
#include "mee/ui/TFormEditMee.h"
#include "shell/ui/TFormMain.h"
#include "support/CardPersons.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// The settings the "Соединение" page keeps, pointing the program at a server.
void PointProgramAt(const RegisterServerSettings& server)
{
    RegWriteString({}, QStringLiteral("ConnectToTarvis"), QStringLiteral("1"));
    RegWriteString({}, QStringLiteral("ServerIP"), server.address);
    RegWriteString({}, QStringLiteral("ServerPort"), QString::number(server.port));
    RegWriteString({}, QStringLiteral("ServerCertificate"), server.certificateFile);
    RegWriteString({}, QStringLiteral("ServerUser"), server.user);
    RegWriteString({}, QStringLiteral("ServerPassword"), server.password);
    RegWriteString({}, QStringLiteral("ServerWorkplace"), server.workplace);
}

// The program of an insurer's workplace without the central connection, allowed to use the shared
// register server; the appeals and MEE commands installed.
class RemoteProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RegisterServersReadyWithRows())
            return;
        PointProgramAt(RegisterServers()->clientSettings());
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start([](TFormMain& w) {
            InstallAppealCommands(w);
            InstallMeeCommands(w);
        }));
        ASSERT_FALSE(run.dm().CentralConnected());
    }

    TFormMain& main() { return *run.window(); }

    template <class Card> Card* addIn(const QString& registerAction)
    {
        return qobject_cast<Card*>(run.newRecordCard(registerAction));
    }

    ProgramRun run;
};

TEST_F(RemoteProgramTest, TheAppealCardFillsThePersonThroughTheServer)
{
    auto* card = addIn<TFormEditCompl>(QStringLiteral("ActionDirCompl"));
    ASSERT_TRUE(card);
    ExpectAppealCardFillsPersons(card, run);
}

TEST_F(RemoteProgramTest, TheActEditorFillsThePersonThroughTheServer)
{
    auto* editor = addIn<TFormEditMee>(QStringLiteral("ActionDirMee"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->ButtonPersData->isEnabled());
    TypeInto(editor->EditDNpol, QStringLiteral("7750000012345678"));
    QTest::mouseClick(editor->ButtonPersData, Qt::LeftButton);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("КОВАЛЕВ ИГОРЬ"));
    EXPECT_EQ(editor->EditDDr->text(), QStringLiteral("02.01.1975"));
    EXPECT_EQ(editor->ComboBoxDSmo->currentText(), QString()) << "СК Надежда is not in this workplace's list";
}

TEST_F(RemoteProgramTest, AServerThatIsDownIsNamedWithTheCauseAndTheCardStaysUsable)
{
    int downPort = 0;
    {
        RegisterServerRun stopped(*RegisterServers()->server);
        ASSERT_TRUE(stopped.started());
        downPort = stopped.port();
    }
    auto* card = addIn<TFormEditCompl>(QStringLiteral("ActionDirCompl"));
    ASSERT_TRUE(card);
    TypeInto(card->EditDName, QStringLiteral("петров"));
    run.dm().Settings.ServerPort = QString::number(downPort);
    TypeInto(card->EditDNpol, QStringLiteral("1234567890"));
    card->ButtonPersData->click();
    ASSERT_EQ(run.messages().shown().size(), 1);
    EXPECT_EQ(run.messages().shown().front().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(run.messages().texts().front().contains(
        QStringLiteral("Сервер реестра 127.0.0.1:%1: соединение отклонено").arg(downPort)))
        << run.messages().texts().front().toStdString();
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("ПЕТРОВ"));
    EXPECT_TRUE(card->isVisible());

    // A port that is not a number is port 211.
    run.messages().clear();
    run.dm().Settings.ServerPort = QStringLiteral("двести");
    card->ButtonPersData->click();
    EXPECT_TRUE(run.messages().texts().value(0).contains(QStringLiteral("Сервер реестра 127.0.0.1:211:")))
        << run.messages().texts().value(0).toStdString();

    // Back on the server's port, the same card finds the person.
    run.messages().clear();
    run.dm().Settings.ServerPort = QString::number(RegisterServers()->server->port());
    card->ButtonPersData->click();
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("СМИРНОВА АННА ПЕТРОВНА"));
}

// A card with one selection frame over the central diagnoses.
class DiagnosisCard : public TFormEdit
{
public:
    DiagnosisCard()
    {
        auto* layout = new QVBoxLayout(PanelMain);
        FrameMkb = new TFrameSel(QString(), PanelMain);
        layout->addWidget(FrameMkb);
        FrameMkb->Setup(QStringLiteral("Диагноз"), QStringLiteral("klv_ps_mkb"), true, nullptr, QString(),
                        QStringLiteral("NMKB"), QStringLiteral("KMKB"));
    }
    TFrameSel* FrameMkb;
};

TEST_F(RemoteProgramTest, SelectionFramesLookCodesUpAndChooseThemThroughTheServer)
{
    DiagnosisCard card;
    card.show();
    card.FrameMkb->SetValue(QStringLiteral("I10"));
    EXPECT_EQ(card.FrameMkb->EditName->text(),
              QStringLiteral("Эссенциальная (первичная) гипертензия [код I10]"));
    card.FrameMkb->SetValue(QStringLiteral("Q99"));
    EXPECT_TRUE(card.FrameMkb->Value().isEmpty()) << "not in the register";

    // The selection window lists the diagnoses by name ("Астма ...", "Диагноз 000" .. "Диагноз 099",
    // "Холера", "Эссенциальная ..."), read from the server as the grid moves; it opens at the code
    // of the frame, goes to the end and back to the first row, which is chosen.
    card.FrameMkb->SetValue(QStringLiteral("A00"));
    bool remote = false;
    QString locatedAt;
    QString last;
    WhenSelectionWindowRuns([&](TFormDirEh* window) {
        remote = qobject_cast<TFormDirCds*>(window) && window->GetDataSet() == run.dm().CdsSel &&
                 run.dm().CdsSel->rowSource() != nullptr;
        locatedAt = window->GetStr(QStringLiteral("KMKB"));
        QTest::keyClick(window->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        last = window->GetStr(QStringLiteral("KMKB"));
        QTest::keyClick(window->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    });
    card.FrameMkb->EditName->setFocus();
    QTest::keyClick(card.FrameMkb->EditName, Qt::Key_Return);
    EXPECT_TRUE(remote);
    EXPECT_EQ(locatedAt, QStringLiteral("A00"));
    EXPECT_EQ(last, QStringLiteral("I10"));
    EXPECT_EQ(card.FrameMkb->Value(), QStringLiteral("J45.0"));
    EXPECT_EQ(card.FrameMkb->EditName->text(),
              QStringLiteral("Астма с преобладанием аллергического компонента [код J45.0]"));
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
