// The display cache of an edit area: the composited image of the part of the
// window that shows the canvas, kept up to date from dirty window rectangles
// so that a redraw blits one image and recomposites only what changed, and
// scrolled in place when the picture moves in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "document/neutral/neutral_draw.h"
#include "document/neutral/neutral_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Neutral::DisplayCache {

// Colour proofing of composited bands, supplied by colour management for
// the documents shown proofed. Headless it is off.
class IDisplayProofing {
public:
    virtual ~IDisplayProofing() = default;
    // True when the canvas's colour management is on and proofing is shown.
    virtual bool proofing(Orvella::Document::EditArea&) { return false; }
    // Converts `rows` rows of `width` pixels, rowBytes apart, in place.
    virtual void apply(Orvella::Document::EditArea&, uint32_t* /*pixels*/, int /*width*/,
                       int /*rows*/, size_t /*rowBytes*/) {}
};
using DisplayProofing = Registered<IDisplayProofing>;

// The document's display transform over composited bands, supplied by colour
// management; used while no proof is shown. Headless the bands show as
// stored.
class IDisplayColour {
public:
    virtual ~IDisplayColour() = default;
    // Converts `rows` rows of `width` pixels, rowBytes apart, in place from
    // the canvas's profile to the display's.
    virtual void apply(Orvella::Document::EditArea&, uint32_t* /*pixels*/, int /*width*/,
                       int /*rows*/, size_t /*rowBytes*/) {}
};
using DisplayColour = Registered<IDisplayColour>;

class CNDisplayCache {
public:
    enum State : uint8_t { kClean = 0, kPartlyDirty = 1, kWhollyDirty = 2 };

    CNDisplayCache() = default;
    ~CNDisplayCache();
    CNDisplayCache(const CNDisplayCache&) = delete;
    CNDisplayCache& operator=(const CNDisplayCache&) = delete;

    void SetEditArea(Orvella::Document::EditArea* area) { mEditArea = area; }
    Orvella::Document::EditArea* GetEditArea() const { return mEditArea; }

    // Records a changed window rectangle.
    void AddDirtyRect(const CNRect& r);
    void InvalidateAll();
    bool IsDirty() const { return mState != kClean; }
    // The picture moved by (-dx, -dy) in the window (scroll amounts in
    // window pixels).
    void Scroll(float dx, float dy);
    void ScrollDirtyRects(float dx, float dy);
    void CleanAll();
    void KillCache();
    // An image of the covered rectangle's size; false without an edit area
    // or when no image can be made.
    bool CreateOrSizeCache(CNDrawingContext& ctx);
    // Recomposites what is dirty; false only when no image can be had.
    bool UpdateCache(CNDrawingContext& ctx);
    // Draws the image at the cache rectangle's place in the window.
    void Draw(CNDrawingContext& ctx) const;

    // The window rectangle the cache must cover now: the whole window
    // rectangle when the perspective grid or perspective guides show, else
    // the edit rectangle.
    CNRect CoveredRect() const;

    CNImage* Image() const { return mImage; }
    const CNRect& CacheRect() const { return mCacheRect; }
    State GetState() const { return mState; }
    const std::vector<CNRect>& DirtyList() const { return mDirty; }
    int32_t DirtyArea() const { return mDirtyArea; }
    const CNRect& DirtyBounds() const { return mBounds; }

private:
    CNImage* mImage = nullptr;
    CNRect mCacheRect{0, 0, 0, 0};
    Orvella::Document::EditArea* mEditArea = nullptr;
    State mState = kWhollyDirty;
    std::vector<CNRect> mDirty;
    int32_t mDirtyArea = 0;
    CNRect mBounds{0, 0, 0, 0};
};

} // namespace Zantiq::Neutral::DisplayCache
