#pragma once

#include "framework/SqliteHandle.h"

#include <QSqlDatabase>

struct sqlite3;

// Registers on an SQLite connection the functions that the program's SQL is written with:
// ucase/lcase/upper/lower (Unicode, Cyrillic included), a Unicode case-insensitive like, mid,
// left, right, instr, len, cstr, cdate, year, month, day, today, now. Every function gives NULL for
// NULL input and never fails on bad input.
void RegisterJetFunctions(sqlite3* handle);
