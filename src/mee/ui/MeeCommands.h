#pragma once

class TFormMain;

// Gives the main window its MEE commands: "Реестр актов МЭЭ страховых случаев" (ActionDirMee) opens
// the register once and shows it again on a second call; "Акт МЭЭ страхового случая"
// (ActionRepCardMee) prints the register's current act, and "Учетная карточка обращения"
// (ActionRepCard) the appeals register's current appeal (both printouts share their building).
void InstallMeeCommands(TFormMain& mainWindow);

// Saves the active card, checks the MEE register's current row, builds its printout and opens it.
void PrintMeeAct(TFormMain& mainWindow);
// The same for the appeals register's current appeal.
void PrintComplCard(TFormMain& mainWindow);
