// The thumbnail sizes of the layer list and the channel list: the two size
// modes, their sizes in pixels, the channel list's size commands with their
// check marks, and the two records that keep the modes between runs.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"

struct CMDParams;
struct CMDUpdateParams;

class CThumbListSettings {
public:
    // The record store's type of both records, and their name.
    static constexpr uint32_t kRecordType = 0x5468537A; // "ThSz"
    static constexpr const char* kRecordName = "PRTS";
    static constexpr short kLayerListId = 1;
    static constexpr short kChannelListId = 2;
    // The update categories told when a mode changes.
    static constexpr short kLayerListCategory = 193;
    static constexpr short kChannelListCategory = 223;

    virtual ~CThumbListSettings() = default;

    static CThumbListSettings& GetThumbListSettings();

    // Reads both records (at start-up); the layers panel takes the layer
    // list's size.
    void Init();
    void ReadSettings();
    // The stored value of the record, or 1 when it is missing or short.
    int ReadSettings(short id);
    // Stores both modes when they were read first; the layer list mode is
    // taken from the layers panel's size before.
    void WriteSettings();
    void WriteSettings(short id, int value);

    void FloatersThumbnailModeChange(short mode);
    void MasksThumbnailModeChange(short mode);

    short GetFloaterThumbnailSize() const { return SizeOfMode(mLayerMode); }
    short GetMaskThumbnailSize() const { return SizeOfMode(mChannelMode); }
    int8_t LayerMode() const { return mLayerMode; }
    int8_t ChannelMode() const { return mChannelMode; }
    bool Loaded() const { return mLoaded; }

    // 14, 32, 64 or 96 pixels for modes 0 to 3; 14 for any other.
    static short SizeOfMode(int mode);
    // Back to the state of a fresh start (tests).
    void Reset();

private:
    CThumbListSettings() = default;
    // True when the mode changed.
    bool ChangeMode(int8_t& mode, short requested, short category);

    int8_t mLayerMode = 1;
    int8_t mChannelMode = 1;
    bool mLoaded = false;
};

// The channel list menu's size commands and their update functions.
void CMDMasksMenuToggleNoThumbnailMode(const CMDParams&);
void CMDMasksMenuToggleSmallThumbnailMode(const CMDParams&);
void CMDMasksMenuToggleMediumThumbnailMode(const CMDParams&);
void CMDMasksMenuToggleLargeThumbnailMode(const CMDParams&);
bool CMDMasksMenuToggleNoThumbnailModeUpdate(CMDUpdateParams& params);
bool CMDMasksMenuToggleSmallThumbnailModeUpdate(CMDUpdateParams& params);
bool CMDMasksMenuToggleMediumThumbnailModeUpdate(CMDUpdateParams& params);
bool CMDMasksMenuToggleLargeThumbnailModeUpdate(CMDUpdateParams& params);

namespace Zantiq::Orvella::Palettes {
// "channels-thumbnail-size": the channel list's thumbnail size in pixels,
// for the list on screen.
DataBinding::DataSource<short>& ChannelThumbnailSizeSource();
// Binds the channel list menu's size items to the commands above.
void AttachThumbnailSizeCommands();
} // namespace Zantiq::Orvella::Palettes
