#pragma once

#include <QSqlDatabase>

#include <functional>

// Runs `work` in one write transaction on the local connection and commits it. When anything fails,
// the transaction is rolled back first, and only then `afterRollback` runs (to log the failure or
// close a progress window), so that a failing log write cannot leave the transaction open; the
// original error passes on to the caller even when `afterRollback` fails too.
void RunLocalTransaction(const std::function<void()>& work, const std::function<void()>& afterRollback = {});

// The same on another connection.
void RunTransaction(const QSqlDatabase& db, const std::function<void()>& work,
                    const std::function<void()>& afterRollback = {});
