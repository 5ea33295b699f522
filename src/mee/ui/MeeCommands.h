#pragma once

class TFormMain;

// Gives the main window its MEE commands: "Реестр актов МЭЭ страховых случаев" (ActionDirMee) opens
// the register once and shows it again on a second call.
void InstallMeeCommands(TFormMain& mainWindow);
