/*
 * Shows the release notes in a modal dialog built on the memo window. Each time it is shown, the
 * text is scrolled back to the top and the window is centred on its parent's screen.
 */
#include "shell/ui/TFormNews.h"

#include "shell/ReleaseNotes.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

TFormNews::TFormNews(QWidget* parent) : TFormMemo(parent)
{
    setWindowTitle(QStringLiteral("Что нового?"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(760, 520);
    SetText(ReleaseNotesText());
}

void TFormNews::FormShow()
{
    TFormMemo::FormShow();
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->verticalScrollBar()->setValue(0);
    // Without a parent the primary screen is used. With no screen at all, the position is left as
    // the system chose.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ShowNews(QWidget* parent)
{
    TFormNews news(parent);
    news.exec();
}
