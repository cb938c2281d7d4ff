// The item interfaces through which the channels list and the brush library
// show their items: a channel of the channels palette and the icons of a
// brush variant.
#pragma once

#include "platform/image/image_forward.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

// One row of the channels list (ListDataSource<IChannel*>); implemented by
// the channels palette.
class IChannel {
public:
    virtual ~IChannel() {}
    virtual std::wstring getName() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool selected) = 0;
    // The channel's icon at the given size; null when there is none.
    virtual Platform::ImageBuffer* getIcon(unsigned long size) = 0;
};

// The icons of a brush library item; implemented by the brush variant. Each
// returns the icon's bytes (not copied) with their count in size, or null.
class IBrushLibraryItem {
public:
    virtual ~IBrushLibraryItem() {}
    virtual const unsigned char* GetVariantIcon(unsigned long& size) const = 0;
    virtual const unsigned char* GetCategoryIcon(unsigned long& size) const = 0;
};

} // namespace Zantiq::Orvella::DataBinding
