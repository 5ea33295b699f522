#pragma once

class TFormMain;

// Gives the main window its command "Передать данные в программный комплекс Kelvo"
// (ActionExportToOracle): the months of a period, then the statistics upload to the central system.
void InstallCentralCommands(TFormMain& mainWindow);

// The period dialog, the upload with its progress, and the count of rows written.
void UploadStatisticsInteractive(TFormMain& mainWindow);
