// The Performance page of the Preferences dialog: the raster store's share of
// physical memory (with its text in megabytes), the scratch volume, undo
// levels, display quality, area averaging, the clone reference warning and
// the processor cores of the parallel pixel work.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/strings/kvo_string.h"

#include <string>

class PerformanceDataSources {
public:
    // Makes the data sources and reads the current settings into them; the
    // memory text follows the memory share from then on.
    PerformanceDataSources();
    virtual ~PerformanceDataSources();
    PerformanceDataSources(const PerformanceDataSources&) = delete;
    PerformanceDataSources& operator=(const PerformanceDataSources&) = delete;

    // Writes the values back and stores the performance settings.
    void Commit();

    // Recomputes the memory text.
    virtual void onMemorySettingChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);
    // The memory available changed: refreshes it and announces the memory
    // share again.
    virtual void onIPCMemorySwapChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);

    // Asks the system for the physical memory in megabytes and keeps it.
    void CalculatePlatformSpecificTotalMemory();
    int totalMemoryMB() const { return mTotalMemoryMB; }

    // The least free space of a volume the scratch list offers (20 MiB).
    static constexpr unsigned long long kMinimumScratchFreeBytes = 20971520ull;
    // The string-table key of the memory text.
    static constexpr const char* kMemoryTextKey = "Preferences Dialog|MemoryUsageInMB";

private:
    void buildScratchList();

    Zantiq::Orvella::DataBinding::ReflectBinding<PerformanceDataSources> mBinding;
    int mTotalMemoryMB = 0;

    Zantiq::Orvella::DataBinding::DataSource<float> mMemoryUse;            // 1
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mMemoryUseMB;   // 2
    Zantiq::Orvella::DataBinding::ListDataSource<TKvoStringUTF8> mScratch; // 3
    Zantiq::Orvella::DataBinding::DataSource<float> mUndoLevels;           // 4
    Zantiq::Orvella::DataBinding::DataSource<bool> mHighQualityDisplay;    // 5
    Zantiq::Orvella::DataBinding::DataSource<bool> mAreaAverage;           // 6
    Zantiq::Orvella::DataBinding::DataSource<bool> mCloneReferenceWarn;    // 7
    Zantiq::Orvella::DataBinding::DataSource<double> mMulticoreMax;        // 8
    Zantiq::Orvella::DataBinding::DataSource<float> mMulticoreValue;       // 9
    Zantiq::Orvella::DataBinding::DataSource<bool> mMulticoreEnabled;      // 10
};
