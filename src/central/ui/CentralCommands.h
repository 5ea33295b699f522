#pragma once

class TFormMain;

// Gives the main window its commands of the central system: "Передать данные в программный
// комплекс Kelvo" (ActionExportToOracle: the months of a period, then the statistics upload),
// "Проставить в обращениях даты рождения и пол из Kelvo" (ActionImportDRAndPolFromOracle) and
// "Выгрузить справочники из Oracle для филиалов и СМО" (ActionSaveDirs).
void InstallCentralCommands(TFormMain& mainWindow);

// The period dialog, the upload with its progress, and the count of rows written.
void UploadStatisticsInteractive(TFormMain& mainWindow);

// Birth dates and sex of the appeals from the central register, under the operation progress with
// its own caption; the progress closes and gets its caption back whatever happens.
void FillInFromCentralRegister(TFormMain& mainWindow);

// The central directories unloaded into the program folder, with a warning naming what failed.
void UnloadCentralDirectories(TFormMain& mainWindow);
