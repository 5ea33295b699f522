#pragma once

#include <QString>

// The names of the program's two database connections. The data module opens and closes them;
// data sets, checks and windows address a database by its name.
inline const QString LocalConnectionName = QStringLiteral("orvela_local");
inline const QString CentralConnectionName = QStringLiteral("orvela_central");
