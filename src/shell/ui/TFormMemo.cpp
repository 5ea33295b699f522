/*
 * A read-only text window built on the edit form, with OK hidden and disabled so its one remaining
 * button only closes it. Text goes in whole through SetText or line by line through AddLine.
 * ShowProtocol reuses one window while it exists and hooks it to an import protocol's change
 * callback.
 */
#include "shell/ui/TFormMemo.h"

#include "framework/ImportProtocol.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFormMemo::TFormMemo(QWidget* parent) : TFormEdit(parent)
{
    setWindowTitle(QStringLiteral("Информация"));
    ButtonOk->hide();
    ActionOk->setEnabled(false);
    // The protocol is read after the work is done: its one button closes it, it cancels nothing.
    ActionCancel->setText(QStringLiteral("Закрыть (Esc)"));
    Memo1 = new QPlainTextEdit(PanelMain);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(PanelMain);
    layout->addWidget(Memo1);
}

void TFormMemo::Clear()
{
    Memo1->clear();
}

void TFormMemo::AddLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

QString TFormMemo::Text() const
{
    return Memo1->toPlainText();
}

void TFormMemo::SetText(const QString& text)
{
    Memo1->setPlainText(text);
}

void TFormMemo::Follow(ImportProtocol& protocol)
{
    // Replaces any Changed callback the protocol had. It holds this window and the protocol by
    // reference, so both must outlive later calls. Each change rewrites the whole text, then moves
    // the cursor to the end.
    protocol.Changed = [this, &protocol](int) {
        SetText(protocol.Text());
        Memo1->moveCursor(QTextCursor::End);
    };
}

TFormMemo* TFormMemo::ShowProtocol(QWidget* owner, ImportProtocol& protocol)
{
    // Later calls reuse the window and ignore `owner`. The QPointer turns null once the window is
    // destroyed, so the next call makes a new one.
    static QPointer<TFormMemo> memo;
    if (!memo)
        memo = new TFormMemo(owner);
    memo->Clear();
    memo->show();
    memo->raise();
    memo->Follow(protocol);
    return memo;
}
