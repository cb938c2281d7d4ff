/*
 * Keeps a thumbnail mode from 0 to 3 for the layer list and another for the channel list, and
 * passes their sizes on to the panels. Init() reads the stored modes and hands the layer size to
 * the layers panel; the channel size goes out through a named data source. Menu commands change
 * the channel mode through the one shared settings object, which tells an update category and
 * refreshes that source. WriteSettings() stores both modes again, but only after a read has taken
 * place. The modes index a table of four sizes, so each way in limits them to 0 to 3.
 */
#include "palettes/thumb_list_settings.h"

#include <cstring>

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "databinding/layer_change.h"
#include "databinding/layers_data_source.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_responders.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "prefs/settings_store.h"

namespace {

namespace Layers = Zantiq::Orvella::Layers;

// The layers panel's sizes for the four modes.
constexpr Layers::ThumbnailSize kLayerPanelSizes[4] = {Layers::kThumbnailNone, Layers::kThumbnailSmall,
                                                       Layers::kThumbnailMedium, Layers::kThumbnailLarge};

// The reverse of the table lookup: kThumbnailLarge gives 3. A size that is not in the table gives
// 1, the same default as a missing record.
int ModeOfLayerPanelSize(Layers::ThumbnailSize size) {
    for (int mode = 0; mode < 4; ++mode)
        if (kLayerPanelSizes[mode] == size) return mode;
    return 1;
}

// A stored mode outside 0 to 3 (negative ones included) reads as 1.
int8_t Checked(int value) { return static_cast<unsigned int>(value) > 3 ? int8_t(1) : int8_t(value); }

} // namespace

CThumbListSettings& CThumbListSettings::GetThumbListSettings() {
    static CThumbListSettings settings;
    return settings;
}

short CThumbListSettings::SizeOfMode(int mode) {
    switch (mode) {
    case 1: return 32;
    case 2: return 64;
    case 3: return 96;
    default: return 14;
    }
}

// With mLoaded cleared, WriteSettings() does nothing until the records are read again, so these
// defaults cannot replace stored modes. The size source does not follow the mode by itself and has
// to be assigned.
void CThumbListSettings::Reset() {
    mLayerMode = 1;
    mChannelMode = 1;
    mLoaded = false;
    Zantiq::Orvella::Palettes::ChannelThumbnailSizeSource() = GetMaskThumbnailSize();
}

// The read must come first: it sets mLayerMode, and Checked() keeps it a valid index into the size
// table.
void CThumbListSettings::Init() {
    ReadSettings();
    // The layers panel shows the sizes the layer list mode stands for.
    Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->SetThumbnailSize(kLayerPanelSizes[mLayerMode]);
}

void CThumbListSettings::ReadSettings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Set even when both records are missing, so a first run can still store its modes.
    mLoaded = true;
    mLayerMode = Checked(ReadSettings(kLayerListId));
    mChannelMode = Checked(ReadSettings(kChannelListId));
    Zantiq::Orvella::Palettes::ChannelThumbnailSizeSource() = GetMaskThumbnailSize();
}

// The value is put together lowest byte first, whatever the machine's byte order: 02 00 00 00
// reads as 2. The range is not checked here; FF FF FF FF gives -1, which Checked() turns into 1.
// The handle is released on the path that got one.
int CThumbListSettings::ReadSettings(short id) {
    Handle data = OrvellaSettings::GetByOstAndId(kRecordType, id);
    if (data == nullptr) return 1;
    int32_t value = 1;
    // A record shorter than its 4 bytes counts as missing.
    if (GetHandleSize(data) >= Size(sizeof value)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
        value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                        uint32_t(bytes[3]) << 24);
    }
    DisposeHandle(data);
    return value;
}

void CThumbListSettings::WriteSettings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Without a prior read the members hold only defaults, and writing them would overwrite the
    // user's stored modes.
    if (!mLoaded) return;
    // The layers panel's own size commands choose the layer list's size.
    mLayerMode = int8_t(
        ModeOfLayerPanelSize(Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->GetThumbnailSize()));
    WriteSettings(kLayerListId, mLayerMode);
    WriteSettings(kChannelListId, mChannelMode);
}

// Writes the four bytes lowest first, the order the reading overload expects: mode 3 becomes 03 00
// 00 00. The handle stays this method's own and is disposed of after the store has been updated.
void CThumbListSettings::WriteSettings(short id, int value) {
    Handle data = NewHandle(4);
    if (data == nullptr) {
        // The next start then uses the default rather than a stale size.
        OrvellaSettings::DeleteByOstAndId(kRecordType, id);
        return;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(*data);
    const auto word = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    OrvellaSettings::UpdateByOstAndId(data, kRecordType, id, TKvoStringUTF8(kRecordName));
    DisposeHandle(data);
}

// Returns false for an unchanged or out-of-range mode, so the callers skip their own refresh. With
// mode 1, a request for 1 or 4 changes nothing, while 3 is stored, announced and answered with
// true.
bool CThumbListSettings::ChangeMode(int8_t& mode, short requested, short category) {
    const auto value = static_cast<int8_t>(requested);
    if (value >= 4 || value == mode) return false;
    // Callers pass 0 to 3; a negative byte would index nothing.
    if (value < 0) return false;
    // Stored before the category is told, so an update function that asks for the mode gets the
    // new one. The panel's size or the size source is set by the caller only after this returns.
    mode = value;
    update_void_dispatcher(category, false);
    return true;
}

void CThumbListSettings::FloatersThumbnailModeChange(short mode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (ChangeMode(mLayerMode, mode, kLayerListCategory))
        Zantiq::Orvella::LayerOps::set_thumbnail_size(kLayerPanelSizes[mLayerMode]);
}

void CThumbListSettings::MasksThumbnailModeChange(short mode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (ChangeMode(mChannelMode, mode, kChannelListCategory))
        Zantiq::Orvella::Palettes::ChannelThumbnailSizeSource() = GetMaskThumbnailSize();
}

namespace {

// The command table takes plain functions that receive only the command's parameters, so the mode
// is built in as a template argument, one function for each menu item.
template <int Mode> void SetChannelMode(const CMDParams&) {
    CThumbListSettings::GetThumbListSettings().MasksThumbnailModeChange(Mode);
}

// When the generic update refuses, checkState is left as it was. Otherwise the item of the current
// mode gets 1 and the others 2: in mode 2 only the medium item has 1.
template <int Mode> bool ChannelModeUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    params.checkState = CThumbListSettings::GetThumbListSettings().ChannelMode() == Mode ? 1 : 2;
    return true;
}

} // namespace

void CMDMasksMenuToggleNoThumbnailMode(const CMDParams& p) { SetChannelMode<0>(p); }
void CMDMasksMenuToggleSmallThumbnailMode(const CMDParams& p) { SetChannelMode<1>(p); }
void CMDMasksMenuToggleMediumThumbnailMode(const CMDParams& p) { SetChannelMode<2>(p); }
void CMDMasksMenuToggleLargeThumbnailMode(const CMDParams& p) { SetChannelMode<3>(p); }
bool CMDMasksMenuToggleNoThumbnailModeUpdate(CMDUpdateParams& p) { return ChannelModeUpdate<0>(p); }
bool CMDMasksMenuToggleSmallThumbnailModeUpdate(CMDUpdateParams& p) { return ChannelModeUpdate<1>(p); }
bool CMDMasksMenuToggleMediumThumbnailModeUpdate(CMDUpdateParams& p) { return ChannelModeUpdate<2>(p); }
bool CMDMasksMenuToggleLargeThumbnailModeUpdate(CMDUpdateParams& p) { return ChannelModeUpdate<3>(p); }

namespace Zantiq::Orvella::Palettes {

// The first call creates the source with the size of the mode held at that moment; later mode
// changes must be assigned to it. The settings constructor does not call this function, so the two
// statics do not wait on each other.
DataBinding::DataSource<short>& ChannelThumbnailSizeSource() {
    static DataBinding::DataSource<short> size("channels-thumbnail-size",
                                               CThumbListSettings::GetThumbListSettings().GetMaskThumbnailSize(), false);
    return size;
}

// Each row must pair a menu key with the handler and update function of the same mode, or the
// check mark would appear on a different item from the one chosen.
void AttachThumbnailSizeCommands() {
    const struct {
        const char* key;
        CMDHandler handler;
        CMDUpdate update;
    } rows[] = {
        {"MenuLayers|No_Thumbnail_Mask", &CMDMasksMenuToggleNoThumbnailMode, &CMDMasksMenuToggleNoThumbnailModeUpdate},
        {"MenuLayers|Small_Thumbnail_Mask", &CMDMasksMenuToggleSmallThumbnailMode,
         &CMDMasksMenuToggleSmallThumbnailModeUpdate},
        {"MenuLayers|Medium_Thumbnail_Mask", &CMDMasksMenuToggleMediumThumbnailMode,
         &CMDMasksMenuToggleMediumThumbnailModeUpdate},
        {"MenuLayers|Large_Thumbnail_Mask", &CMDMasksMenuToggleLargeThumbnailMode,
         &CMDMasksMenuToggleLargeThumbnailModeUpdate},
    };
    for (const auto& row : rows) attach_command(row.key, row.handler, row.update);
}

} // namespace Zantiq::Orvella::Palettes
