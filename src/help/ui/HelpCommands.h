#pragma once

class QWidget;
class TFormMain;

// "Помощь" and F1 open the help window at the topic of the window being worked in: the active card
// or register of the main window, or the dialog that has the keyboard. Without an installed guide,
// "Помощь" opens the address of the setting HelpPage as before.
void InstallHelpCommands(TFormMain& mainWindow);

// The link of the topic for a widget: that of the nearest window around it (itself, then its
// parents) whose class the guide gives a topic; empty when none has one.
QString HelpTopicAt(const QWidget* widget);
