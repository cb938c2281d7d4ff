// The display cache: dirty window rectangles in, recomposited bands out.
#include "document/neutral/neutral_cache.h"

#include <algorithm>
#include <new>

#include "document/document_host.h"
#include "document/edit_area.h"
#include "platform/classic/quickdraw.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Neutral::DisplayCache {

using Orvella::Document::DocumentHost;
using Orvella::Document::EditArea;

namespace {

// The floats are compared exactly, with no tolerance, so a quarter pixel of difference makes
// Scroll and CreateOrSizeCache treat the covered area as changed.
bool sameRect(const CNRect& a, const CNRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The fraction is dropped, so 2.5 by 3 counts as 7. The sums kept in mDirtyArea only feed the
// merge test in UpdateCache.
int32_t truncatedArea(const CNRect& r) {
    return int32_t(r.width * r.height);
}

} // namespace

CNDisplayCache::~CNDisplayCache() {
    KillCache();
}

CNRect CNDisplayCache::CoveredRect() const {
    if (mEditArea == nullptr) return CNRect::ZeroRect;
    Picture::canvas& c = *mEditArea->GetCanvas();
    auto& host = DocumentHost::get();
    // The guides count only while tool number 37 is current, so a change of tool can change the
    // covered rectangle; CreateOrSizeCache compares it with mCacheRect on each update.
    if (host.gridTracingVisible(&c) ||
        (host.currentToolNumber() == 37 && host.perspectiveGuidesVisible(&c)))
        return CNRect(c.window_rect);
    return CNRect(c.edit_rect);
}

void CNDisplayCache::AddDirtyRect(const CNRect& r) {
    if (mState == kWhollyDirty || r.width == 0 || r.height == 0) return;
    const CNRect c = r.Normalize().clipRect(mCacheRect);
    if (sameRect(c, mCacheRect)) {
        InvalidateAll();
        return;
    }
    if (mState == kPartlyDirty) {
        mBounds = mBounds.unionRect(c);
        // A rectangle already inside a listed one adds nothing: with (0, 0, 20, 20) listed, (5, 5,
        // 5, 5) leaves the union unchanged and is dropped. The reverse is not looked for, so a
        // larger newcomer is listed beside the smaller one and both areas are counted.
        for (const CNRect& s : mDirty)
            if (sameRect(s.unionRect(c), s)) return;
    } else {
        mBounds = c;
        mState = kPartlyDirty;
        mDirtyArea = 0;
    }
    mDirtyArea += truncatedArea(c);
    mDirty.push_back(c);
}

// The bounds and area may stay stale here: UpdateCache sets the bounds itself in this state, and
// the state is left only through CleanAll, which zeroes both.
void CNDisplayCache::InvalidateAll() {
    mState = kWhollyDirty;
    mDirty.clear();
}

void CNDisplayCache::CleanAll() {
    mState = kClean;
    mDirty.clear();
    mBounds = CNRect(0, 0, 0, 0);
    mDirtyArea = 0;
}

// The cache rectangle keeps its old value; CreateOrSizeCache sets it again together with the next
// image.
void CNDisplayCache::KillCache() {
    mState = kWhollyDirty;
    mDirty.clear();
    delete mImage;
    mImage = nullptr;
    mBounds.width = 0;
    mBounds.height = 0;
}

void CNDisplayCache::ScrollDirtyRects(float dx, float dy) {
    if (mState != kPartlyDirty) return;
    std::vector<CNRect> kept;
    kept.reserve(mDirty.size());
    // The area is summed afresh because clipping can shrink a rectangle or remove it. Whatever
    // leaves the cache rectangle is no longer shown and needs no repair.
    mDirtyArea = 0;
    for (const CNRect& s : mDirty) {
        const CNRect moved = CNRect(s.x + dx, s.y + dy, s.width, s.height).clipRect(mCacheRect);
        if (moved.width > 0 && moved.height > 0) {
            kept.push_back(moved);
            mDirtyArea += truncatedArea(moved);
        }
    }
    mDirty.swap(kept);
    mBounds = CNRect(mBounds.x + dx, mBounds.y + dy, mBounds.width, mBounds.height).clipRect(mCacheRect);
    if (!(mBounds.width > 0 && mBounds.height > 0)) CleanAll();
}

void CNDisplayCache::Scroll(float dx, float dy) {
    // With nothing valid in the image there is nothing to move; the next update recomposites it
    // all at the new position.
    if (mState == kWhollyDirty) return;
    const CNRect moved(mCacheRect.x - dx, mCacheRect.y - dy, mCacheRect.width, mCacheRect.height);
    const CNRect covered = CoveredRect();
    if (sameRect(moved, covered)) {
        // The picture and the area that shows it moved together.
        mCacheRect = moved;
        // mCacheRect must already hold the new position, since the moved rectangles are clipped to
        // it.
        ScrollDirtyRects(-dx, -dy);
        return;
    }
    if (mImage != nullptr && sameRect(mCacheRect, covered)) {
        // The same window area shows; the picture slid under it.
        if (mImage->Scroll(int(-dx), int(-dy))) {
            // Older dirt moves with the pixels first. Adding the uncovered strips before this
            // would shift them as well.
            ScrollDirtyRects(-dx, -dy);
            AddDirtyRect(mCacheRect.MakeHScrollDirtyRect(dx));
            AddDirtyRect(mCacheRect.MakeVScrollDirtyRect(dy));
            return;
        }
    } else if (mImage != nullptr && mImage->CanCopyRect()) {
        // inter is the part of the old picture still visible, in window coordinates after the
        // move. With the cache at x 0, width 100, the covered area at x 20, width 80, and dx 10,
        // it runs from 20 to 90; the copy reads from image x 30 and writes to 0, leaving 90 to 100
        // as a dirty edge.
        const CNRect inter = moved.clipRect(covered);
        CNImage* fresh = mImage->CreateOfSameType();
        bool done = false;
        try {
            done = fresh != nullptr &&
                   fresh->Allocate(nullptr, CNSize(covered.width, covered.height), kImageRGB) &&
                   fresh->CopyRect(nullptr, mImage,
                                   CNRect(inter.x + dx - mCacheRect.x, inter.y + dy - mCacheRect.y,
                                          inter.width, inter.height),
                                   CNPoint(inter.x - covered.x, inter.y - covered.y));
        } catch (const std::bad_alloc&) {
            done = false;
        }
        if (done) {
            delete mImage;
            mImage = fresh;
            mCacheRect = covered;
            ScrollDirtyRects(-dx, -dy);
            CNRect edges[4];
            const int n = covered.GenerateEdgeRects(inter, edges);
            for (int i = 0; i < n; ++i) AddDirtyRect(edges[i]);
            return;
        }
        delete fresh;
    }
    InvalidateAll();
}

bool CNDisplayCache::CreateOrSizeCache(CNDrawingContext& ctx) {
    if (mEditArea == nullptr) return false;
    const CNRect covered = CoveredRect();
    if (mImage != nullptr && !sameRect(covered, mCacheRect)) {
        // An image of the right size is reused at the new place, which saves an allocation, but
        // its pixels belong to the old area and are all invalidated.
        if (CNSize(covered.width, covered.height) == CNSize(mCacheRect.width, mCacheRect.height)) {
            mCacheRect = covered;
            InvalidateAll();
        } else {
            KillCache();
        }
    }
    if (mImage != nullptr) return true;
    CNImage* image = ctx.CreateImage(false);
    bool made = false;
    try {
        made = image != nullptr &&
               image->Allocate(&ctx, CNSize(covered.width, covered.height), kImageRGB);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        delete image;
        return false;
    }
    mImage = image;
    mCacheRect = covered;
    InvalidateAll();
    return true;
}

bool CNDisplayCache::UpdateCache(CNDrawingContext& ctx) {
    if (mEditArea == nullptr) return true;
    if (!CreateOrSizeCache(ctx)) return false;
    if (mState == kClean) return true;
    if (mState == kWhollyDirty) mBounds = mCacheRect;
    const float boundsArea = mBounds.width * mBounds.height;
    // Many small rectangles that nearly fill their bounds are cheaper as one. Two 10 by 10 squares
    // side by side give 200 / 200 and merge; placed corner to corner they give 200 / 400 and stay
    // separate. Overlaps count twice, which favours merging.
    if (mState == kWhollyDirty || (boundsArea > 0 && float(mDirtyArea) / boundsArea > 0.75f)) {
        mDirty.assign(1, mBounds);
    }
    mImage->BeginDefer();
    bool complete = true;
    EditArea& area = *mEditArea;
    IDisplayProofing& proofing = DisplayProofing::get();
    const bool proof = proofing.proofing(area);
    IDisplayColour& display = DisplayColour::get();
    for (const CNRect& dirty : mDirty) {
        // A rectangle that clipped to nothing has nothing to composite.
        if (!(dirty.width > 0 && dirty.height > 0)) continue;
        Rect window = Rect(dirty);
        Rect picture;
        area.window_rect_to_picture_rect(&window, &picture);
        auto it = area.begin(&picture);
        for (; it != area.end(); ++it) {
            if (it->wasAborted()) break;
            Rect span = it->spanRect();
            const int width = int(it->ss_width());
            const int rows = span.bottom - span.top;
            uint32_t* buffer = it->spanBuffer();
            const size_t rowBytes = size_t(width) * 4;
            if (proof) {
                // Proofing gets at most 32 rows a call, so 70 rows go as 32, 32 and 6.
                for (int r = 0; r < rows; r += 32)
                    proofing.apply(area, buffer + size_t(r) * size_t(width), width,
                                   std::min(32, rows - r), rowBytes);
            } else {
                display.apply(area, buffer, width, rows, rowBytes);
            }
            // Spans are in window coordinates and the image starts at the cache origin: a span at
            // 120 in a cache at 100 lands at 20.
            const CNRect at(float(span.left) - mCacheRect.x, float(span.top) - mCacheRect.y,
                            float(span.right - span.left), float(rows));
            mImage->UpdateRect(&ctx, at, buffer, rowBytes);
        }
        // An empty walk window is not an abort: that rectangle shows nothing.
        if (it.wasAborted() && !EmptyRect(&it.windowRect())) {
            complete = false;
            break;
        }
    }
    // After an abort the state and the list stay, so the next call composites the listed
    // rectangles again, finished ones included. The result is still true; IsDirty() tells the
    // caller that work remains.
    if (complete) CleanAll();
    mImage->EndDefer(&ctx);
    return true;
}

void CNDisplayCache::Draw(CNDrawingContext& ctx) const {
    // The image is drawn unblended, replacing what lies beneath it.
    if (mImage != nullptr) ctx.DrawImage(mImage, CNPoint(mCacheRect.x, mCacheRect.y), false);
}

} // namespace Zantiq::Neutral::DisplayCache
