#include "shell/LocalTransaction.h"

#include "framework/WriteTransaction.h"
#include "shell/TDM.h"

void RunLocalTransaction(const std::function<void()>& work, const std::function<void()>& afterRollback)
{
    RunTransaction(DM->Local(), work, afterRollback);
}

void RunTransaction(const QSqlDatabase& db, const std::function<void()>& work,
                    const std::function<void()>& afterRollback)
{
    try {
        // Declared inside the try: an error rolls it back before the handler runs.
        WriteTransaction transaction(db);
        work();
        transaction.commit();
    } catch (...) {
        if (afterRollback) {
            try {
                afterRollback();
            } catch (...) {
                // The failure of the operation is what the user must see.
            }
        }
        throw;
    }
}
