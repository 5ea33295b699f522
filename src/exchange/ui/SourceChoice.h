#pragma once

#include <QString>
#include <QVariantList>

class TFormDirEh;

// The register searches by where rows came from: the workplaces that registered them, and the
// exchange files that brought them in. Each shows its choice window over the register; on OK the
// chosen keys (the marked rows, else the current one) go to `keys` and the register's value box shows
// the name of the chosen row when one row was chosen, and is emptied when several were. False on Cancel:
// nothing changes.

// The workplaces list, with the workplace of the register's current row marked (the local one when
// the register has no row).
bool ChooseWorkplaces(TFormDirEh& reg, QVariantList& keys);

// The loaded files of one exchange kind (FILE_TYPE "compl", "mee", ...), with the file of the
// register's current row marked.
bool ChooseLoadedFiles(TFormDirEh& reg, const QString& fileType, QVariantList& keys);
