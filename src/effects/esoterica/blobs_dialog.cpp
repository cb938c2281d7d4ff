// The Blobs dialog.
#include "effects/esoterica/blobs_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kBlobsStrings = L"BlobsDialog";

// Held to [least, most]; a NaN gives least.
float BlobsHeld(float v, float least, float most) {
    if (v > most) v = most;
    return v > least ? v : least;
}

} // namespace

bool blob_seed_text_accepted(const std::wstring& text) {
    if (text.empty() || text.size() > 10) return false;
    if (!std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; })) return false;
    if (text.size() > 1 && text[0] == L'0') return false;
    return std::stoll(text) <= 2147483646LL;
}

EsotericaBlobsDialog::EsotericaBlobsDialog()
    : fills(kFillListName, kFillComboName, short(kBlobOwnColour), false),
      subsample(kSubsampleName, params.subsample, true),
      seedText(kSeedName, params.blobSeed, false),
      count(kCountName, params.numberOfBlobs, true),
      minSize(kMinSizeName, params.minSize, true),
      maxSize(kMaxSizeName, params.maxSize, true),
      randomSeed(kRandomSeedName, params.randSeed != 0, true),
      seedEnabled(kSeedEnabledName, false, false),
      refreshEnabled(kRefreshEnabledName, true, false),
      refreshHandler(kRefreshEventName, this, &EsotericaBlobsDialog::onRefreshButton) {
    fillFillList();
    params.usingCurrent = kBlobOwnColour;
    previousSeed = seedText.getValue();
    handlersEnabled = true;
}

EsotericaBlobsDialog::~EsotericaBlobsDialog() { refreshHandler.clear(); }

void EsotericaBlobsDialog::fillFillList() {
    const auto* table = Utility::String::Table::instance();
    fills.clear();
    fills.addBack(short(kBlobOwnColour), table->getString(kBlobsStrings, L"OwnColours"), true);
    fills.addBack(short(kBlobClipboard), table->getString(kBlobsStrings, L"Clipboard"), true);
    fills.addBack(short(kBlobCloneSource), table->getString(kBlobsStrings, L"CloneSource"), true);
    (void)fills.setSelectedKey(short(kBlobOwnColour));
}

void EsotericaBlobsDialog::showSeedSwitches() {
    // Typing a seed is for a fixed seed; drawing one for a random one.
    const bool random = randomSeed.getValue();
    if (seedEnabled.getValue() != !random) seedEnabled.setValue(!random, nullptr);
    if (refreshEnabled.getValue() != random) refreshEnabled.setValue(random, nullptr);
}

bool EsotericaBlobsDialog::setupEffect() {
    // Remembered values from an older or edited store are held to the ranges.
    handlersEnabled = false;
    for (auto [source, field, most] :
         {std::tuple{&count, &params.numberOfBlobs, kBlobsMostCount}, std::tuple{&minSize, &params.minSize, kBlobsMostSize},
          std::tuple{&maxSize, &params.maxSize, kBlobsMostSize},
          std::tuple{&subsample, &params.subsample, kBlobsMostSubsample}}) {
        *field = BlobsHeld(source->getValue(), 1.0f, most);
        if (*field != source->getValue()) source->setValue(*field, nullptr);
    }
    params.randSeed = randomSeed.getValue() ? 1 : 0;
    showSeedSwitches();
    bindings.bind(&fills, this, &EsotericaBlobsDialog::onFillChanged, false);
    bindings.bind(&subsample, this, &EsotericaBlobsDialog::onSubsampleChanged, false);
    bindings.bind(&seedText, this, &EsotericaBlobsDialog::onSeedChanged, false);
    bindings.bind(&count, this, &EsotericaBlobsDialog::onCountChanged, false);
    bindings.bind(&minSize, this, &EsotericaBlobsDialog::onMinSizeChanged, false);
    bindings.bind(&maxSize, this, &EsotericaBlobsDialog::onMaxSizeChanged, false);
    bindings.bind(&randomSeed, this, &EsotericaBlobsDialog::onRandomSeedChanged, false);
    if (!createEffect(kBlobsName, &params, true, kBlobsEffectToken)) return false;
    (void)fills.setSelectedKey(short(kBlobOwnColour));
    params.usingCurrent = kBlobOwnColour;
    handlersEnabled = true;
    executeEffect();
    return true;
}

void EsotericaBlobsDialog::takeNumber(DataBinding::ResettableDataSource<float>& source, float& field, float least,
                                      float most) {
    if (!handlersEnabled) return;
    const float typed = source.getValue();
    field = BlobsHeld(typed, least, most);
    if (!(field == typed)) {
        handlersEnabled = false;
        source.setValue(field, nullptr);
        handlersEnabled = true;
    }
    executeEffectSoon();
}

void EsotericaBlobsDialog::onCountChanged(const DataBinding::IDataSource*) {
    takeNumber(count, params.numberOfBlobs, 1.0f, kBlobsMostCount);
}
void EsotericaBlobsDialog::onMinSizeChanged(const DataBinding::IDataSource*) {
    takeNumber(minSize, params.minSize, 1.0f, kBlobsMostSize);
}
void EsotericaBlobsDialog::onMaxSizeChanged(const DataBinding::IDataSource*) {
    takeNumber(maxSize, params.maxSize, 1.0f, kBlobsMostSize);
}
void EsotericaBlobsDialog::onSubsampleChanged(const DataBinding::IDataSource*) {
    takeNumber(subsample, params.subsample, 1.0f, kBlobsMostSubsample);
}

void EsotericaBlobsDialog::onFillChanged(const DataBinding::IDataSource*) {
    if (!handlersEnabled) return;
    const unsigned long index = fills.getSelectedIndex();
    if (index == DataBinding::NoSelection) return;
    params.usingCurrent = int16_t(std::min<unsigned long>(index, kBlobCloneSource));
    executeEffectSoon();
}

void EsotericaBlobsDialog::onSeedChanged(const DataBinding::IDataSource*) {
    if (!handlersEnabled) return;
    const std::wstring typed = seedText.getValue();
    if (blob_seed_text_accepted(typed)) {
        previousSeed = typed;
        params.blobSeed = typed;
        ::seed = blob_seed_value(typed);
        executeEffectSoon();
        return;
    }
    // Refused: the last accepted seed comes back, and the preview stays.
    handlersEnabled = false;
    seedText.setValue(previousSeed, nullptr);
    params.blobSeed = previousSeed;
    ::seed = blob_seed_value(previousSeed);
    handlersEnabled = true;
}

void EsotericaBlobsDialog::onRandomSeedChanged(const DataBinding::IDataSource*) {
    params.randSeed = randomSeed.getValue() ? 1 : 0;
    showSeedSwitches();
}

void EsotericaBlobsDialog::onRefreshButton(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    const std::wstring drawn = draw_blob_seed();
    handlersEnabled = false;
    seedText.setValue(drawn, nullptr);
    handlersEnabled = true;
    previousSeed = seedText.getValue();
    params.blobSeed = previousSeed;
    executeEffectSoon();
}

void EsotericaBlobsDialog::onColorSelectChanged() { executeEffectSoon(); }

void EsotericaBlobsDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if (libraryCode == kPatternLibraryCode && params.usingCurrent == kBlobCloneSource) executeEffectSoon();
}

void EsotericaBlobsDialog::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    executeEnabled = false;
    handlersEnabled = false;
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    for (DataBinding::ResettableDataSource<float>* source : {&count, &minSize, &maxSize, &subsample}) source->reset();
    seedText.reset();
    randomSeed.reset();
    params.numberOfBlobs = count.getValue();
    params.minSize = minSize.getValue();
    params.maxSize = maxSize.getValue();
    params.subsample = subsample.getValue();
    params.blobSeed = previousSeed = seedText.getValue();
    params.randSeed = randomSeed.getValue() ? 1 : 0;
    showSeedSwitches();
    params.usingCurrent = kBlobOwnColour;
    (void)fills.setSelectedKey(short(kBlobOwnColour));
    handlersEnabled = true;
    executeEnabled = true;
    executeEffect();
}

} // namespace Zantiq::Orvella::Effects
