#pragma once

#include <functional>

class DataSet;

// The data sets that the selection windows and selection frames share for the whole run. They
// belong to the program's data module, which sits above the framework and registers a provider
// for them when it is created (as the grid export registers its handler).
enum class SharedDataSet {
    LocalSelect,   // selection windows on the local database (ShowSelectAdo)
    CentralSelect, // selection windows on the central register (ShowSelectCds)
    CentralLookup, // code lookups of selection frames (TFrameSel)
};

using SharedDataSetProvider = std::function<DataSet*(SharedDataSet which)>;
void SetSharedDataSetProvider(SharedDataSetProvider provider);

// The provider's data set; raises Error when there is none (no data module).
DataSet* GetSharedDataSet(SharedDataSet which);
