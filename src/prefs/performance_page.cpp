// The Performance page group: shows the performance preferences, the scratch
// volume and the undo and display settings, keeps the memory text in step
// with the memory share, and writes everything back on Commit.
#include "prefs/performance_page.h"

#include "platform/strings/string_table.h"
#include "prefs/performance_prefs.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/user_prefs.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

using namespace Zantiq::Orvella::DataBinding;
using namespace Zantiq::Orvella::Prefs::PrefsDialog;

namespace {

// Replaces every occurrence of find, scanning on after each replacement.
void replaceAll(std::wstring& text, const std::wstring& find, const std::wstring& with) {
    std::size_t at = 0;
    while ((at = text.find(find, at)) != std::wstring::npos) {
        text.replace(at, find.size(), with);
        at += with.size();
    }
}

} // namespace

PerformanceDataSources::PerformanceDataSources()
    : mBinding(this, &PerformanceDataSources::onMemorySettingChanged),
      mMemoryUse("preferences-performance-memory-use", 0.8f, false),
      mMemoryUseMB("preferences-performance-memory-use-mb", std::wstring(), false),
      mScratch("preferences-performance-scratch", TKvoStringUTF8(), false),
      mUndoLevels("preferences-performance-undo-levels", 20.0f, false),
      mHighQualityDisplay("preferences-performance-high-quality-display", true, false),
      mAreaAverage("preferences-performance-area-average", true, false),
      mCloneReferenceWarn("preferences-general-clone-reference-warn", true, false),
      mMulticoreMax("multicore-slider-max", 4.0, false),
      mMulticoreValue("multicore-slider-value", 3.0f, false),
      mMulticoreEnabled("multicore-slider-enabled", false, false) {
    CalculatePlatformSpecificTotalMemory();
    mMemoryUse.setValue(gMemoryMax.getValue() / 100.0f, nullptr);
    // The immediate notification fills the memory text.
    mMemoryUse.registerForChangeNotifications(&mBinding, true);
    buildScratchList();
    mUndoLevels.setValue(static_cast<float>(Host()->maxUndoVector()), nullptr);
    if (const auto* highQuality = findTyped<bool>(kHighQualityDisplayName))
        mHighQualityDisplay.setValue(highQuality->getValue(), nullptr);
    mAreaAverage.setValue(sAreaAveraging.getValue(), nullptr);
    mCloneReferenceWarn.setValue(!sCloneSourceRefDoNotWarn.getValue(), nullptr);
    mMulticoreMax.setValue(static_cast<double>(gMulticoreMax.getValue()), nullptr);
    mMulticoreValue.setValue(static_cast<float>(gMulticoreValue.getValue()), nullptr);
    mMulticoreEnabled.setValue(gMulticoreMax.getValue() > 1, nullptr);
}

PerformanceDataSources::~PerformanceDataSources() {
    if (IDataSource* source = mBinding.getDataSource())
        source->unregisterForChangeNotifications(&mBinding);
}

void PerformanceDataSources::CalculatePlatformSpecificTotalMemory() {
    mTotalMemoryMB = Host()->physicalMemoryMB();
}

void PerformanceDataSources::buildScratchList() {
    const TKvoStringUTF8 stored = UserPreferences::specific_temp_file_volume.get();
    for (const VolumeRecord& volume : Host()->mountedVolumes()) {
        if (volume.locked || volume.remote || volume.excluded) continue;
        if (volume.freeBytes < kMinimumScratchFreeBytes) continue;
        const unsigned long index = mScratch.count();
        mScratch.addBack(volume.name, static_cast<std::wstring>(volume.name), true);
        if (volume.name == stored) mScratch.setSelectedIndex(index);
    }
    if (mScratch.getSelectedIndex() == NoSelection && !mScratch.empty())
        mScratch.setSelectedIndex(0);
}

void PerformanceDataSources::onMemorySettingChanged(const IDataSource*) {
    CalculatePlatformSpecificTotalMemory();
    std::wstring text =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(std::string(kMemoryTextKey));
    // The product is formed in single precision and truncated toward zero.
    const float allowed = static_cast<float>(mTotalMemoryMB) * mMemoryUse.getValue();
    replaceAll(text, L"{1}", std::to_wstring(truncateTo<int>(allowed)));
    replaceAll(text, L"{2}", std::to_wstring(mTotalMemoryMB));
    mMemoryUseMB.setValue(text, nullptr);
}

void PerformanceDataSources::onIPCMemorySwapChanged(const IDataSource*) {
    CalculatePlatformSpecificTotalMemory();
    mMemoryUse.notify(nullptr);
}

void PerformanceDataSources::Commit() {
    // Single precision throughout: 0.755 must become 76.
    const float percent = mMemoryUse.getValue() * 100.0f + 0.5f;
    gMemoryMax.setValue(static_cast<float>(truncateTo<int>(percent)), nullptr);

    const unsigned long selected = mScratch.getSelectedIndex();
    if (selected != NoSelection) {
        const TKvoStringUTF8 key =
            selected < mScratch.count() ? mScratch.getKeyAtIndex(selected) : TKvoStringUTF8();
        UserPreferences::specific_temp_file_volume.set(key);
    }

    IPrefsDialogHost* host = Host();
    const SInt16 levels = truncateTo<SInt16>(static_cast<double>(mUndoLevels.getValue()) + 0.5);
    host->setMaxUndoVector(levels);
    host->update_undo_levels(levels);

    if (auto* highQuality = findTyped<bool>(kHighQualityDisplayName))
        highQuality->setValue(mHighQualityDisplay.getValue(), nullptr);
    sAreaAveraging.setValue(mAreaAverage.getValue(), nullptr);
    sCloneSourceRefDoNotWarn.setValue(!mCloneReferenceWarn.getValue(), nullptr);
    gMulticoreMax.setValue(truncateTo<int>(mMulticoreMax.getValue()), nullptr);
    gMulticoreValue.setValue(truncateTo<int>(mMulticoreValue.getValue()), nullptr);

    WritePerformanceDatasources();
}
