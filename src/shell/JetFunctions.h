#pragma once

#include "framework/SqliteHandle.h"

#include <QSqlDatabase>

struct sqlite3;

// Registers on an SQLite connection the functions that the program's SQL is written with:
// ucase/lcase/upper/lower (Unicode, Cyrillic included), a Unicode case-insensitive like, mid,
// left, right, instr, len, cstr, cdate, year, month, day, today, now. Every function gives NULL for
// NULL input and never fails on bad input. And the aggregate keys_of_repeated(person, counted, key):
// the keys of the rows whose person comes in more than one counted row, as a JSON array.
void RegisterJetFunctions(sqlite3* handle);
