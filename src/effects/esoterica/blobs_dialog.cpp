// The Blobs dialog.
#include "effects/esoterica/blobs_dialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const wchar_t* kBlobsStrings = L"BlobsDialog";

using BlobsNumbers = FloatSliderFamily<BlobsArguments, 4>;

// The count, sizes and samples as the line's declaration gives their sliders
// (source, default and the range every value is held to), each feeding the
// record's field of its name.
BlobsNumbers::Rows BlobsNumberRows() {
    // Pairs a declared field name with the record's member. The names must be spelled as in
    // kBlobs: a control whose name matches none is passed over, and a row that no control fills
    // stays value-initialised.
    struct Named {
        const char* field;
        float BlobsArguments::*member;
    };
    constexpr Named kNumbers[] = {{"numberOfBlobs", &BlobsArguments::numberOfBlobs},
                                  {"minSize", &BlobsArguments::minSize},
                                  {"maxSize", &BlobsArguments::maxSize},
                                  {"subsample", &BlobsArguments::subsample}};
    BlobsNumbers::Rows rows{};
    size_t k = 0;
    // Rows come out in the order of the declared controls, not of kNumbers; the bound on k keeps a
    // further match from writing past the fourth row.
    for (const DeclaredControl& c : declaration<BlobsLine>().dialog)
        for (const Named& n : kNumbers)
            if (k < rows.size() && std::strcmp(c.field, n.field) == 0)
                rows[k++] = {c.source, n.member, c.initial, c.kept};
    return rows;
}

} // namespace

// The length and digit tests come before stoll, which throws on text without a number or too large
// for it; ten digits always fit. "2147483647" passes every test but the last, and "07" fails on
// its leading zero.
bool blob_seed_text_accepted(const std::wstring& text) {
    if (text.empty() || text.size() > 10) return false;
    if (!std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; })) return false;
    if (text.size() > 1 && text[0] == L'0') return false;
    return std::stoll(text) <= 2147483646LL;
}

// The record's constructor has already drawn the seed by the time seedText takes its first value
// from it.
EsotericaBlobsDialog::EsotericaBlobsDialog()
    : fills(kFillListName, kFillComboName, short(kBlobOwnColour), false),
      numbers(BlobsNumberRows()), seedText(kSeedName, params.blobSeed, false),
      randomSeed(kRandomSeedName, params.randSeed != 0, true),
      seedEnabled(kSeedEnabledName, false, false), refreshEnabled(kRefreshEnabledName, true, false),
      refreshHandler(kRefreshEventName, this, &EsotericaBlobsDialog::onRefreshButton) {
    fillFillList();
    params.usingCurrent = kBlobOwnColour;
    previousSeed = seedText.getValue();
    handlersEnabled = true;
}

EsotericaBlobsDialog::~EsotericaBlobsDialog() {
    numbers.disconnect();
    refreshHandler.clear();
}

// onFillChanged stores the chosen row's position as the fill code, so the rows must stay in the
// order of those codes.
void EsotericaBlobsDialog::fillFillList() {
    const auto* table = Platform::String::Table::instance();
    fills.clear();
    fills.addBack(short(kBlobOwnColour), table->getString(kBlobsStrings, L"OwnColours"), true);
    fills.addBack(short(kBlobClipboard), table->getString(kBlobsStrings, L"Clipboard"), true);
    fills.addBack(short(kBlobCloneSource), table->getString(kBlobsStrings, L"CloneSource"), true);
    (void)fills.setSelectedKey(short(kBlobOwnColour));
}

void EsotericaBlobsDialog::showSeedSwitches() {
    // Typing a seed is for a fixed seed; drawing one for a random one.
    const bool random = randomSeed.getValue();
    // Each switch is written only when it differs, so a call that changes nothing touches neither
    // source.
    if (seedEnabled.getValue() != !random) seedEnabled.setValue(!random, nullptr);
    if (refreshEnabled.getValue() != random) refreshEnabled.setValue(random, nullptr);
}

bool EsotericaBlobsDialog::setupEffect() {
    // Remembered values from an older or edited store are held to the ranges.
    handlersEnabled = false;
    numbers.hold();
    params.randSeed = randomSeed.getValue() ? 1 : 0;
    showSeedSwitches();
    bindings.bind(&fills, this, &EsotericaBlobsDialog::onFillChanged, false);
    numbers.bind(params, [this] {
        if (handlersEnabled) executeEffectSoon();
    });
    bindings.bind(&seedText, this, &EsotericaBlobsDialog::onSeedChanged, false);
    bindings.bind(&randomSeed, this, &EsotericaBlobsDialog::onRandomSeedChanged, false);
    // A failure here leaves handlersEnabled false, so the fill, number and seed handlers start no
    // preview.
    if (!createEffect(kBlobsName, &params, true, kBlobsEffectToken)) return false;
    (void)fills.setSelectedKey(short(kBlobOwnColour));
    // Set by hand, since onFillChanged returns early while handlersEnabled is false. Each setup
    // thus starts from the blobs' own colours.
    params.usingCurrent = kBlobOwnColour;
    handlersEnabled = true;
    executeEffect();
    return true;
}

void EsotericaBlobsDialog::onFillChanged(const DataBinding::IDataSource*) {
    if (!handlersEnabled) return;
    const unsigned long index = fills.getSelectedIndex();
    // With no row chosen, the record keeps its last fill. A picture fill without a picture is
    // drawn in own colours by makeStone, which leaves this field alone.
    if (index == DataBinding::NoSelection) return;
    params.usingCurrent = int16_t(std::min<unsigned long>(index, kBlobCloneSource));
    executeEffectSoon();
}

void EsotericaBlobsDialog::onSeedChanged(const DataBinding::IDataSource*) {
    if (!handlersEnabled) return;
    const std::wstring typed = seedText.getValue();
    // An accepted seed becomes the fallback for later refusals, the record's seed and the shared
    // generator's state, from which the refresh button draws next.
    if (blob_seed_text_accepted(typed)) {
        previousSeed = typed;
        params.blobSeed = typed;
        ::Zantiq::Orvella::Utility::seed = blob_seed_value(typed);
        executeEffectSoon();
        return;
    }
    // Refused: the last accepted seed comes back, and the preview stays.
    handlersEnabled = false;
    // Handlers are off here so that putting the old text back does not enter this method again.
    // Clearing the field counts as a refusal too.
    seedText.setValue(previousSeed, nullptr);
    params.blobSeed = previousSeed;
    ::Zantiq::Orvella::Utility::seed = blob_seed_value(previousSeed);
    handlersEnabled = true;
}

// No preview follows: makeStone places the blobs from blobSeed whatever this switch says.
void EsotericaBlobsDialog::onRandomSeedChanged(const DataBinding::IDataSource*) {
    params.randSeed = randomSeed.getValue() ? 1 : 0;
    showSeedSwitches();
}

void EsotericaBlobsDialog::onRefreshButton(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    const std::wstring drawn = draw_blob_seed();
    // Without this, showing the drawn seed would also run onSeedChanged as if it had been typed.
    handlersEnabled = false;
    seedText.setValue(drawn, nullptr);
    handlersEnabled = true;
    previousSeed = seedText.getValue();
    params.blobSeed = previousSeed;
    executeEffectSoon();
}

// place_blobs asks the dropper for each blob's colour during the run, so nothing has to be copied
// into the record first.
void EsotericaBlobsDialog::onColorSelectChanged() { executeEffectSoon(); }

void EsotericaBlobsDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if (libraryCode == kPatternLibraryCode && params.usingCurrent == kBlobCloneSource) executeEffectSoon();
}

void EsotericaBlobsDialog::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Both flags stay down until the sources and the record agree again, so the single run at the
    // end sees only the finished state.
    executeEnabled = false;
    handlersEnabled = false;
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    numbers.reset();
    seedText.reset();
    randomSeed.reset();
    numbers.take(params);
    // previousSeed moves too; otherwise a refused entry after a reset would bring back a seed from
    // before it.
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
