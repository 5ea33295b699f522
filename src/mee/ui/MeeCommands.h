#pragma once

class TFormMain;

// Gives the main window its MEE commands: "Реестр актов МЭЭ страховых случаев" (ActionDirMee) opens
// the register once and shows it again on a second call; "Акт МЭЭ страхового случая"
// (ActionRepCardMee) prints the register's current act.
void InstallMeeCommands(TFormMain& mainWindow);

// Saves the active card, checks the MEE register's current row, builds its printout and opens it.
void PrintMeeAct(TFormMain& mainWindow);
