// The kernel's outline fonts in one ordered list, at most one CFont per
// platform font: found by name for the text layers or by platform font, and
// filled with every outline font of the platform list in display-name order.
#pragma once

#include "shapekernel/kernel_queue.h"

class TFontList;
class TKvoFont;
class TKvoStringUTF8;

namespace Zantiq::Orvella::ShapeKernel {

class CFont;
class CScanConverterBase;

class CFontList {
public:
    CFontList(TFontList* platform_list, CScanConverterBase* sc) : platform_(platform_list), sc_(sc) {}
    CFontList(const CFontList&) = delete;
    CFontList& operator=(const CFontList&) = delete;
    ~CFontList();

    // The font of that name (ignoring case), made when the platform list has
    // it; when the platform answers with its fallback face, the font of that
    // face. Null when nothing is found or the font cannot be made.
    CFont* LoadFont(const TKvoStringUTF8& name);
    // The font of a platform font, made when needed; null for null.
    CFont* GetFont(TKvoFont* platform_font);
    // Every platform font of type 0 or 1: sorted by display name into an
    // empty list, else appended when not yet wrapped.
    void AddAllOutlineFonts();

    CFont* First() const;
    CFont* Next(const CFont* font) const;
    const CQueue& Fonts() const { return fonts_; }

private:
    CFont* Wrapping(const TKvoFont* platform_font) const;
    CFont* Make(TKvoFont* platform_font);

    TFontList* platform_;
    CScanConverterBase* sc_;
    CQueue fonts_;
};

// The process's outline font list over the platform's font list, filled on
// first use and made again over a new platform list once the old one is shut
// down; null when the platform has no font list.
CFontList* the_font_list();

} // namespace Zantiq::Orvella::ShapeKernel
