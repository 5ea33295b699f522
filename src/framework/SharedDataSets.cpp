/*
 * Keeps one provider in a function-local static. GetSharedDataSet asks it and raises Error when no
 * provider is set or it gives null.
 */
#include "framework/SharedDataSets.h"

#include "framework/Error.h"

namespace {

SharedDataSetProvider& provider()
{
    static SharedDataSetProvider registered;
    return registered;
}

} // namespace

void SetSharedDataSetProvider(SharedDataSetProvider provider)
{
    ::provider() = std::move(provider);
}

DataSet* GetSharedDataSet(SharedDataSet which)
{
    DataSet* dataSet = provider() ? provider()(which) : nullptr;
    if (!dataSet)
        throw Error(QStringLiteral("Модуль данных программы не создан."));
    return dataSet;
}
