#pragma once

#include <QString>

// The exchange figures: a year of the database exported to one file; a file of 100,000 appeals of
// a new workplace imported into a copy of the database, and the same file parsed by libxml2 and
// inserted with one prepared statement in one transaction. Prints "name value unit" lines through
// the given printer.
int RunExchangeBench(const QString& databasePath, int year, void (*print)(const char*, double, const char*));
