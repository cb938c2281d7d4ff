// Outline fonts over the DejaVu faces: glyphs traced into nested contours
// with their measures, empty glyphs, kerning, sub-pixel phases per scale, the
// per-scale caches and the bitmap limit, drawing and clipping, the two kinds
// of reference, characters above 255, and the font list's lookups and order.
#include "shapekernel/font_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace font_cache_cases {

// Each test starts from a freshly built font list over the platform's list, with one DejaVu Sans
// font already loaded, so caches and reference counts begin empty. The tests ask that font for
// shapes, measures, kerning or bitmaps and then look at its per-character caches or at the list
// itself. The font pointer is borrowed: the list owns the font, and a test that releases the last
// reference must not touch the pointer afterwards.
class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        platform = TFontList::GetFontList();
        ASSERT_NE(platform, nullptr);
        list =
            std::make_unique<ShapeKernel::CFontList>(platform, ShapeKernel::the_scan_converter());
        font = list->LoadFont(TKvoStringUTF8("DejaVu Sans"));
        ASSERT_NE(font, nullptr);
        // Pins the single-level character table, which the kerning and cache tests start from;
        // tests that need the large-set behaviour switch it back on themselves.
        font->SetTwoLevelForTesting(false);
    }
    void TearDown() override {
        // The list was built on the platform list, so it goes first, while the platform fonts it
        // wraps still exist. GoogleTest also runs this after a fatal failure in SetUp, when the
        // list may still be null, and reset() accepts that.
        list.reset();
        TFontList::ShutDown();
    }
    TFontList* platform = nullptr;
    std::unique_ptr<ShapeKernel::CFontList> list;
    ShapeKernel::CFont* font = nullptr;
};

int ChildCount(ShapeKernel::CShape* s) {
    int n = 0;
    s->ForEachChild([&](ShapeKernel::CShape*) { ++n; });
    return n;
}

TEST_F(FontCache, GlyphsAreNestedContoursInEmUnits) {
    ShapeKernel::CQueue* o = font->BeginUsingShapes('o');
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(o->IsEmptyQueue());
    auto* outer = static_cast<ShapeKernel::CShape*>(o->Next());
    // The queue is a ring with its head as the end mark: when the element after the first contour
    // is the head again, there is exactly one top-level contour.
    EXPECT_EQ(outer->Next(), o) << "one outer contour";
    EXPECT_EQ(ChildCount(outer), 1) << "with its counter inside";
    // Outer contours and holes run in opposite directions, 0 and 1, which is how ink is told from
    // a counter.
    EXPECT_EQ(outer->BoundaryOrientation(), 0);
    outer->ForEachChild(
        [](ShapeKernel::CShape* hole) { EXPECT_EQ(hole->BoundaryOrientation(), 1); });

    Utility::CBounds b;
    font->GetBounds('o', b);
    ASSERT_FALSE(b.IsEmpty());
    // Glyph measures are 16.16 fractions of an em, so 0x10000 is one full em whatever scale is
    // drawn later.
    EXPECT_LT(b.Height(), 0x10000) << "smaller than an em";
    EXPECT_LT(b.top, 0) << "y points down: the glyph stands above the baseline";
    ShapeKernel::TCharacterMetrics m;
    font->GetMetrics('o', m);
    EXPECT_GT(m.AdvanceX(), b.Width() / 2);
    EXPECT_EQ(m.values[0], 0);

    const float area = font->GetRepArea('o');
    EXPECT_GT(area, 0.0f);
    Utility::CBounds rep;
    font->GetRepBounds('o', rep);
    // Both sides are in em units of 0x10000, so their product is divided by 2^32 to give square
    // ems. A box of 0x8000 by 0x8000 would come to 0.25. The 1% tolerance leaves room for rounding
    // the rectangle to whole units.
    EXPECT_NEAR(double(rep.Width()) * rep.Height() / 4294967296.0, area, area * 0.01) << "as much area as the glyph";
    EXPECT_NEAR((rep.left + rep.right) / 2.0, (b.left + b.right) / 2.0, 2.0) << "about the same centre";

    EXPECT_TRUE(font->EmptyCharacter(' '));
    Utility::CBounds none;
    font->GetBounds(' ', none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(font->GetRepArea(' '), 0.0f);
    EXPECT_FALSE(font->EmptyCharacter(0x20AC)) << "the euro sign, above the single-level table";
}

TEST_F(FontCache, KerningIsInEmUnitsAndAbsentForTheLargeSets) {
    EXPECT_LT(font->GetKerningOffset('A', 'V'), 0);
    // 0x4000 is a quarter of an em: the pair must move closer, but by a plausible amount.
    EXPECT_GT(font->GetKerningOffset('A', 'V'), -0x4000);
    font->SetTwoLevelForTesting(true);
    EXPECT_EQ(font->GetKerningOffset('A', 'V'), 0);
}

TEST_F(FontCache, SmallScalesKeepMoreSubPixelPhases) {
    struct Case {
        int32_t scale;
        size_t phases;
    };
    // Scales are 16.16, so 0xA0000 is 10.0 and 0x160000 is 22.0. Both limits are inclusive: one
    // unit above 10.0 drops from 8 phases to 4, and one unit above 22.0 from 2 to 1.
    const Case cases[] = {{0xA0000, 8}, {0xA0001, 4}, {0x100000, 4}, {0x160000, 2}, {0x160001, 1}};
    for (const Case& c : cases) {
        std::set<ShapeKernel::CachedGlyphBitmap*> seen;
        // Sixteen pens a sixteenth of a pixel apart cover one whole pixel. With 8 phases, two
        // neighbouring pens share a bitmap, so the set of distinct pointers counts the phases.
        for (int k = 0; k < 16; ++k) {
            Utility::CFixedPoint2 pen(k * 0x1000, 0);
            short pixel_x = 0;
            seen.insert(font->GetCharacterBitmap('i', c.scale, pen, pixel_x));
        }
        EXPECT_EQ(seen.size(), c.phases) << std::hex << c.scale;
    }
    // 0x18000 is 1.5 pixels: the whole part comes back as pixel 1, and the half, at 8 phases per
    // pixel, selects phase 4.
    Utility::CFixedPoint2 pen(0x18000, 0);
    short pixel_x = 0;
    ShapeKernel::CachedGlyphBitmap* b = font->GetCharacterBitmap('l', 0x80000, pen, pixel_x);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->phase, 4);
    EXPECT_EQ(pixel_x, 1);
}

// A glyph bitmap is an object with list links: every one, of any size and
// phase, lies on its type's boundary.
TEST_F(FontCache, EveryGlyphBitmapLiesOnItsObjectsBoundary) {
    const struct {
        unsigned short c;
        int32_t scale;
    } cases[] = {{'i', 0xA0000}, {'.', 0x20000}, {'W', 0x400000}, {'a', 0x100000}, {'g', 0x160001}, {'M', 0x2A0000}};
    for (const auto& c : cases)
        for (int k = 0; k < 8; ++k) {
            // Steps of 0x2000 are eighths of a pixel, so small scales go through all 8 phases;
            // larger scales have fewer and return the same bitmap for several steps.
            Utility::CFixedPoint2 pen(k * 0x2000, 0);
            short x = 0;
            ShapeKernel::CachedGlyphBitmap* b = font->GetCharacterBitmap(c.c, c.scale, pen, x);
            ASSERT_NE(b, nullptr) << char(c.c) << std::hex << " " << c.scale;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(ShapeKernel::CachedGlyphBitmap), 0u)
                << char(c.c);
        }
}

TEST_F(FontCache, EachScaleHasItsCacheTheNewestFirst) {
    Utility::CFixedPoint2 pen;
    short x = 0;
    ASSERT_NE(font->GetCharacterBitmap('a', 0x100000, pen, x), nullptr);
    ASSERT_NE(font->GetCharacterBitmap('a', 0x200000, pen, x), nullptr);
    ShapeKernel::CCharCacheElement* e = font->CharCacheElementPointer('a');
    ASSERT_NE(e, nullptr);
    // New scales go in at the head of the element's ring, so Next() from the head gives the scale
    // asked for last, and Prev() the one made first.
    auto* first = static_cast<ShapeKernel::CScaledBitmapCache*>(e->scale_caches.Next());
    EXPECT_EQ(first->scale, 0x200000);
    EXPECT_EQ(static_cast<ShapeKernel::CScaledBitmapCache*>(first->Next())->scale, 0x100000);
}

TEST_F(FontCache, AtTheLimitTheOldestTooSmallBitmapMakesRoom) {
    // 1000 bitmaps of a small glyph: 125 scales of 8 phases each.
    for (int s = 0; s < 125; ++s)
        for (int k = 0; k < 8; ++k) {
            // The largest scale here is 0x20000 + 124 * 0x400 = 0x3F000, just under 4.0 and well
            // below the 10.0 limit for 8 phases. Each eighth step therefore makes a bitmap of its
            // own, and 125 * 8 fills the cache to exactly 1000.
            Utility::CFixedPoint2 pen(k * 0x2000, 0);
            short x = 0;
            ASSERT_NE(font->GetCharacterBitmap('.', 0x20000 + s * 0x400, pen, x), nullptr);
        }
    ASSERT_EQ(font->BitmapCount(), ShapeKernel::CFont::kBitmapLimit);
    ShapeKernel::CCharCacheElement* dot = font->CharCacheElementPointer('.');
    auto* oldest_cache = static_cast<ShapeKernel::CScaledBitmapCache*>(
        dot->scale_caches.Prev()); // the first scale made
    // Phase 0 of the first scale is the first bitmap made, hence the one expected to go. It must
    // be present now, or the null check after the eviction would prove nothing.
    ASSERT_NE(oldest_cache->phase_slots[0], nullptr);

    Utility::CFixedPoint2 pen;
    short x = 0;
    // A large glyph at 64.0 needs a new bitmap while the count is at the limit, which forces one
    // to be freed. Only the bitmap goes: its scale cache stays in the ring with an emptied slot,
    // so the pointer held here remains usable.
    ASSERT_NE(font->GetCharacterBitmap('W', 0x400000, pen, x), nullptr);
    EXPECT_EQ(font->BitmapCount(), ShapeKernel::CFont::kBitmapLimit)
        << "the oldest was freed for the new one";
    EXPECT_EQ(oldest_cache->phase_slots[0], nullptr) << "and its slot is empty";
}

TEST_F(FontCache, DrawingCompositesTheGlyphAndAlwaysAdvances) {
    Utility::CRect r(0, 0, 40, 40);
    Utility::CPicture picture(&r);
    picture.Fill(CPixel(0x00FFFFFFu));
    // The pen is a 16.16 position on the baseline, here x 4 and y 30; the glyph rises from there
    // toward smaller y.
    Utility::CFixedPoint2 pen(4 << 16, 30 << 16);
    font->CachedDrawCharacter(&picture, 'H', 0x180000, pen, CPixel(0u), 0x10000, 0, nullptr);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int xx = 0; xx < 40; ++xx) inked += picture.Row(y)[xx].value != 0x00FFFFFFu;
    EXPECT_GT(inked, 20);
    ShapeKernel::TCharacterMetrics m;
    font->GetMetrics('H', m);
    // The advance is the em-unit advance times the scale, truncated to 16.16. An advance of 0xC000
    // at scale 24.0 would move the pen by 0x120000, or 18 pixels.
    EXPECT_EQ(pen.x, (4 << 16) + int32_t(double(m.AdvanceX()) * 0x180000 / 65536.0));

    Utility::CPicture blank(&r);
    blank.Fill(CPixel(0x00FFFFFFu));
    Utility::CRect away(0, 30, 40, 40); // the glyph lands left of it
    Utility::CFixedPoint2 at(2 << 16, 30 << 16);
    font->CachedDrawCharacter(&blank, 'H', 0x100000, at, CPixel(0u), 0x10000, 0, &away);
    for (int y = 0; y < 40; ++y)
        for (int xx = 0; xx < 40; ++xx) ASSERT_EQ(blank.Row(y)[xx].value, 0x00FFFFFFu);
    EXPECT_GT(at.x, 2 << 16) << "clipped away, the pen still moves";

    // A space has no outline to draw, but text layout still depends on its advance.
    Utility::CFixedPoint2 space(0, 0);
    font->CachedDrawCharacter(&blank, ' ', 0x100000, space, CPixel(0u), 0x10000, 0, nullptr);
    EXPECT_GT(space.x, 0);
    font->SetTwoLevelForTesting(true);
    Utility::CFixedPoint2 large(4 << 16, 30 << 16);
    font->CachedDrawCharacter(&blank, 0x4E00, 0x180000, large, CPixel(0u), 0x10000, 0, nullptr);
    // A character of the large set may have no advance in this face, so the test only requires
    // that the pen does not move backwards.
    EXPECT_GE(large.x, 4 << 16);
}

TEST_F(FontCache, ScaleReferencesAndPlainReferencesKeepTheFont) {
    // Plain references and references per scale are counted separately, so the first reference for
    // a scale returns 1 although a plain one is already held. Loading the font took no reference
    // either, or this first call would return 2.
    EXPECT_EQ(font->AddRef(), 1);
    EXPECT_EQ(font->AddRef(0x100000), 1);
    EXPECT_EQ(font->AddRef(0x100000), 2);
    EXPECT_EQ(font->Release(0x100000), 1) << "the plain count while the scale stays in use";
    EXPECT_EQ(font->Release(0x200000), 0) << "a scale without record";
    EXPECT_EQ(font->Release(), 0 + 0) << "the scale reference still holds the font";
    ASSERT_EQ(list->First(), font);
    int refs, scales, characters, caches, bitmaps, bytes;
    font->Status(refs, scales, characters, caches, bitmaps, bytes);
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(scales, 1);
    // This drops the last scale reference while the plain count is already 0, so the font is
    // deleted inside the call. From here on the font pointer dangles; only the list may be asked.
    EXPECT_EQ(font->Release(0x100000), 0);
    EXPECT_EQ(list->First(), nullptr) << "the last reference of both kinds deleted it";
}

TEST_F(FontCache, TheListFindsFontsByNameAndKeepsOnePerPlatformFont) {
    EXPECT_EQ(list->LoadFont(TKvoStringUTF8("dejavu sans")), font) << "letter case ignored, nothing new made";
    ShapeKernel::CFont* fallback = list->LoadFont(TKvoStringUTF8("No Such Face 3141"));
    ASSERT_NE(fallback, nullptr) << "the platform's fallback face";
    // Both missing names resolve to the same platform face, and the list looks up its existing
    // wrapper for that face before making another.
    EXPECT_EQ(list->LoadFont(TKvoStringUTF8("Another Missing Face")), fallback) << "no second font of it";
    EXPECT_EQ(list->GetFont(nullptr), nullptr);
    EXPECT_EQ(list->GetFont(font->PlatformFont()), font);

    // A second list over the same platform fonts, filled from empty, so the count and order do not
    // depend on what the fixture's list has loaded.
    ShapeKernel::CFontList all(platform, ShapeKernel::the_scan_converter());
    all.AddAllOutlineFonts();
    int n = 0;
    for (ShapeKernel::CFont* f = all.First(); f; f = all.Next(f)) {
        ++n;
        // Testing that the next name is not less than this one allows equal display names side by
        // side. The last font has no successor and is skipped.
        if (ShapeKernel::CFont* next = all.Next(f))
            EXPECT_FALSE(next->PlatformFont()->DisplayName() < f->PlatformFont()->DisplayName());
    }
    EXPECT_GT(n, 0);
    all.AddAllOutlineFonts();
    int again = 0;
    for (ShapeKernel::CFont* f = all.First(); f; f = all.Next(f)) ++again;
    EXPECT_EQ(again, n) << "a second fill adds only fonts not yet wrapped";
}

} // namespace font_cache_cases
