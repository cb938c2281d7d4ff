// The mixer's 42 colour swatches, published as the list
// "color-mixer-color-swatches" (one item per swatch, captioned with its RGB
// values); a click on one ("onColorMixerSwatchClick") picks its colour as
// the active colour or stores the active colour into it.
#pragma once

#include "databinding/list_data_source.h"
#include "platform/binding/data_binding_events.h"

#include <cstdint>

constexpr int kMixerSwatchCount = 42;

class MixerSwatchColours {
public:
    // The program's one set of swatches.
    static MixerSwatchColours& instance();

    // Back to the default colours; the current swatch stays.
    void Reset();
    // Ignored for an index of 42 or more.
    void SetColour(unsigned short index, unsigned int colour);
    void SetColourRemoveAlpha(unsigned char index, unsigned int colour);
    // 0xFF000000 for an index of 42 or more.
    unsigned int GetColour(unsigned short index) const;
    void SetCurrent(int index);
    int Current() const;

    // Rebuilds the list from the colours.
    void redoDataSource();
    // The swatch click: picks (index below 42) or stores the active colour.
    void onMouseClick(const Zantiq::Orvella::DataBinding::IEventSender* sender,
                      const Zantiq::Orvella::DataBinding::IEventArguments* arguments);
    const Zantiq::Orvella::DataBinding::ListDataSource<int>& List() const { return m_list; }

private:
    MixerSwatchColours();
    ~MixerSwatchColours() = default;
    MixerSwatchColours(const MixerSwatchColours&) = delete;
    MixerSwatchColours& operator=(const MixerSwatchColours&) = delete;

    uint32_t m_colours[kMixerSwatchCount];
    int m_current = -1;
    Zantiq::Orvella::DataBinding::ListDataSource<int> m_list;
    Zantiq::Orvella::DataBinding::EventHandler<MixerSwatchColours> m_click;
};
