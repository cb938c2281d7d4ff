// The Blobs dialog (semi-modal): what fills the blobs, how many, their
// smallest and largest sizes, the samples on their edges and the seed that
// makes a result repeatable, each change previewed live on the document. The
// numbers and the fill persist through the data-source registry; every
// opening draws a new seed, which the refresh button draws again.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/blobs_effect.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kBlobsLayout = L"EffectsManager/FX Esoterica Blobs Dialog";

// A seed the user may type: "0", or 1 to 2147483646 in decimal digits
// without a leading zero.
bool blob_seed_text_accepted(const std::wstring& text);

class EsotericaBlobsDialog : public ArgumentsDialog<BlobsArguments> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{.libraryItem = true, .colour = true};
    static constexpr const char* kFillListName = "esot-blobs-using";
    static constexpr const char* kFillComboName = "esoterica-blobs-using-combo";
    static constexpr const char* kSubsampleName = "esot-blobs-subsample";
    static constexpr const char* kSeedName = "esot-blobs-seed";
    static constexpr const char* kCountName = "esot-blobs-numb-of-blobs";
    static constexpr const char* kMinSizeName = "esot-blobs-min-size";
    static constexpr const char* kMaxSizeName = "esot-blobs-max-size";
    static constexpr const char* kRandomSeedName = "esot-blobs-rand-seed";
    static constexpr const char* kSeedEnabledName = "esot-blobs-seed-enabled";
    static constexpr const char* kRefreshEnabledName = "esot-blobs-refresh-enabled";
    static constexpr const char* kRefreshEventName = "on-esot-blobs-refresh";

    // A record with a newly drawn seed; the remembered numbers and fill.
    EsotericaBlobsDialog();
    ~EsotericaBlobsDialog() override;

    // Begins a "Blobs" run (undo code 60) and shows the first preview.
    bool setupEffect() override;
    // The numbers back to 40, 50, 70 and 4, the seed of this opening, the
    // random seed on and the blobs' own colours; then one run.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    // The blob colours follow the current colour.
    void onColorSelectChanged() override;
    // A new pattern while the clone source fills the blobs runs again.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // A new seed drawn, shown and previewed.
    void onRefreshButton(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

private:
    void onFillChanged(const DataBinding::IDataSource* source);
    void onSeedChanged(const DataBinding::IDataSource* source);
    void onRandomSeedChanged(const DataBinding::IDataSource* source);
    void showSeedSwitches();
    void fillFillList();

    DataBinding::ListDataSource<short> fills;
    // The count, sizes and samples, each held to its range (a NaN to its
    // least) and shown as used; a move goes into its field, then a preview.
    FloatSliderFamily<BlobsArguments, 4> numbers;
    DataBinding::ResettableDataSource<std::wstring> seedText;
    DataBinding::ResettableDataSource<bool> randomSeed;
    DataBinding::DataSource<bool> seedEnabled;
    DataBinding::DataSource<bool> refreshEnabled;
    DataBinding::EventHandler<EsotericaBlobsDialog> refreshHandler;
    std::wstring previousSeed;
    bool handlersEnabled = false;
    // Declared last: the bindings leave their sources before those go.
    DataBinding::VirtualReflectManyBindings bindings;
};

} // namespace Zantiq::Orvella::Effects
