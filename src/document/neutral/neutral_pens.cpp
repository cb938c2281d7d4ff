// Pens, brushes, patterns and the stock set, made over Cairo sources.
#include "document/neutral/neutral_pens.h"

#include <cairo.h>

#include "document/neutral/neutral_cairo.h"

namespace Zantiq::Neutral {

namespace {

// Makes pens and brushes that each hold a Cairo pattern, either one colour or an 8 x 8 tile. What
// the Create functions return belongs to the caller. The stock functions instead hand out shared
// objects from one table, filled on first request, which callers must not delete. A stock pattern
// pen is built from the stock brush of the same design and shares its Cairo pattern.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;


cairo_pattern_t* solidSource(uint32_t colour) {
    float a, r, g, b;
    CNDrawingContext::PixelToARGBf(colour, a, r, g, b);
    // This call takes colour that is not premultiplied, unlike the words of the tile below.
    return cairo_pattern_create_rgba(r, g, b, a);
}

// The 64 words as an 8 x 8 tile repeated over the plane, pixel for pixel.
cairo_pattern_t* patternSource(const CNBrushPattern& pattern) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // Direct writes to a surface's pixels must stand between a flush and a mark-dirty call, or
    // Cairo may go on using what it held before.
    cairo_surface_flush(tile);
    uint8_t* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    // data is null when Cairo could not make the tile.
    if (data != nullptr) {
        for (int y = 0; y < 8; ++y) {
            // The stride is in bytes, so the row is found before the cast to words.
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < 8; ++x) row[x] = CairoPremultiplied(pattern.words[y * 8 + x]);
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    // The pattern keeps its own reference, so the tile lives on until the pattern is destroyed.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps neighbouring tile words from being blended together.
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    return source;
}

// The stock objects, made on first use and deleted at process exit.
struct PenBrushHelper {
    // The count comes last in each list and sizes its array, so a new slot must go before it.
    enum PenSlot { kBlackPen, kWhitePen, kTransparentPen, kZebraPen, kTightZebraPen, kChecker1Pen,
                   kChecker2Pen, kChecker4Pen, kOddPen, kWingPen, kPathPen, kPenCount };
    enum BrushSlot { kBlackBrush, kWhiteBrush, kTransparentBrush, kMidGrayBrush, kAnchorBrush,
                     kZebraBrush, kTightZebraBrush, kChecker1Brush, kChecker2Brush,
                     kChecker4Brush, kOddBrush, kBrushCount };
    CNPen* pens[kPenCount] = {};
    CNBrush* brushes[kBrushCount] = {};
    // Pens and brushes may be deleted in either order, because a pattern pen holds a reference to
    // the Cairo pattern and not to the brush.
    ~PenBrushHelper() {
        for (CNPen*& p : pens) {
            delete p;
            p = nullptr;
        }
        for (CNBrush*& b : brushes) {
            delete b;
            b = nullptr;
        }
    }
};

PenBrushHelper& stock() {
    static PenBrushHelper helper;
    return helper;
}

const CNPen* solidPen(int slot, uint32_t colour) {
    // A reference to the table entry, so the assignment below fills the slot. The colour matters
    // only on the call that fills it.
    CNPen*& p = stock().pens[slot];
    if (p == nullptr) p = CNPen::Create(colour, 1.0f);
    return p;
}

const CNBrush* solidBrush(int slot, uint32_t colour) {
    CNBrush*& b = stock().brushes[slot];
    if (b == nullptr) b = CNBrush::Create(colour);
    return b;
}

template <class Fill>
const CNBrush* patternBrush(int slot, Fill fill) {
    CNBrush*& b = stock().brushes[slot];
    if (b == nullptr) {
        CNBrushPattern pattern;
        fill(pattern);
        b = CNBrush::Create(pattern);
    }
    return b;
}

const CNPen* patternPen(int slot, const CNBrush* brush) {
    CNPen*& p = stock().pens[slot];
    if (p == nullptr) p = CNPen::Create(brush, 1.0f);
    return p;
}

// A pen or brush that follows a preference colour: remade when it changed.
const CNPen* followingPen(int slot, uint32_t rgb) {
    // The top byte is replaced before the comparison, so a change there alone does not remake the
    // pen: 0x80336699 and 0x00336699 both become 0xFF336699.
    const uint32_t colour = (rgb & 0x00FFFFFFu) | 0xFF000000u;
    CNPen*& p = stock().pens[slot];
    if (p != nullptr && p->Colour() != colour) {
        // Pens returned earlier for this slot end here, so callers must ask again for each use and
        // not keep the pointer.
        delete p;
        p = nullptr;
    }
    if (p == nullptr) p = CNPen::Create(colour, 1.0f);
    return p;
}

int marqueePhase() {
    return NeutralDrawHost::get().marqueePhase();
}

} // namespace

// Null dashes or a count of 0 or less make the range empty, which gives a style without dashes.
CNDashStyle::CNDashStyle(const double* dashes, int count, int offset)
    : mDashes(dashes, dashes + (dashes != nullptr && count > 0 ? count : 0)), mOffset(offset) {}

// ---- patterns

void CNBrushPattern::WipeTo(uint32_t colour) {
    for (uint32_t& w : words) w = colour;
}

// i / n and j / n number the squares, and the lowest bit of their exclusive or picks the colour.
// With n = 2, row 1 and column 2 give 0 ^ 1 = 1, so c1; column 5 gives 0 ^ 2 = 2, so c0. An n
// below 1 is raised to 1, which avoids a division by zero.
void CNBrushPattern::Checkered(uint32_t c0, uint32_t c1, int n) {
    if (n <= 0) n = 1;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) words[i * 8 + j] = (((i / n) ^ (j / n)) & 1) ? c1 : c0;
}

// Turns the byte left by n places, with bits leaving the top coming back at the bottom: 0xF0
// turned by 1 is 0xE1. A negative n turns right, since -1 becomes 7.
uint8_t CNBrushPattern::rot(uint8_t byte, int n) {
    n %= 8;
    if (n < 0) n += 8;
    return uint8_t((byte << n) | (byte >> ((8 - n) & 7)));
}

void CNBrushPattern::Pattern(uint32_t c0, uint32_t c1, uint8_t bits, int phase, int step) {
    for (int i = 0; i < 8; ++i) {
        // Each row is turned step places further than the one above, which makes slanted stripes.
        // With bits 0xF0, phase 0 and step 1, row 0 has c1 in columns 0 to 3, and row 1 in columns
        // 0 to 2 and 7.
        const uint8_t b = rot(bits, phase + step * i);
        for (int j = 0; j < 8; ++j) words[i * 8 + j] = (b >> (7 - j)) & 1 ? c1 : c0;
    }
}

void CNBrushPattern::Set(int x, int y, uint32_t colour) {
    // Positions outside the tile are dropped, not wrapped round.
    if (x < 0 || x > 7 || y < 0 || y > 7) return;
    words[y * 8 + x] = colour;
}

// ---- Cairo pens and brushes

CNPen_Cairo::CNPen_Cairo(uint32_t colour, float width, cairo_pattern_t* source)
    : CNPen(colour, width), mSource(source) {}

CNPen_Cairo::~CNPen_Cairo() {
    // Gives up this pen's reference only; a brush sharing the pattern keeps it alive.
    if (mSource != nullptr) cairo_pattern_destroy(mSource);
}

CNBrush_Cairo::CNBrush_Cairo(uint32_t colour, cairo_pattern_t* source)
    : CNBrush(colour), mSource(source) {}

CNBrush_Cairo::CNBrush_Cairo(CNBrushPattern& pattern, cairo_pattern_t* source)
    : CNBrush(pattern), mSource(source) {}

CNBrush_Cairo::~CNBrush_Cairo() {
    if (mSource != nullptr) cairo_pattern_destroy(mSource);
}

// ---- factories

CNPen* CNPen::Create(uint32_t colour, float width) {
    return new CNPen_Cairo(colour, width, solidSource(colour));
}

CNPen* CNPen::Create(const CNBrush* brush, float width) {
    const auto* cairoBrush = dynamic_cast<const CNBrush_Cairo*>(brush);
    // The cast gives null for a null brush and for one of another class, and then no pen is made,
    // so callers must check the result.
    if (cairoBrush == nullptr || cairoBrush->Source() == nullptr) return nullptr;
    // The added reference is the pen's own, to match the one its destructor gives up.
    return new CNPen_Cairo(0, width, cairo_pattern_reference(cairoBrush->Source()));
}

CNBrush* CNBrush::Create(uint32_t colour) {
    return new CNBrush_Cairo(colour, solidSource(colour));
}

CNBrush* CNBrush::Create(CNBrushPattern& pattern) {
    return new CNBrush_Cairo(pattern, patternSource(pattern));
}

// ---- stock pens

const CNPen* CNPen::BlackPen() { return solidPen(PenBrushHelper::kBlackPen, kBlack); }
const CNPen* CNPen::WhitePen() { return solidPen(PenBrushHelper::kWhitePen, kWhite); }
const CNPen* CNPen::TransparentPen() {
    return solidPen(PenBrushHelper::kTransparentPen, 0x00FFFFFFu);
}
const CNPen* CNPen::ZebraPen() {
    return patternPen(PenBrushHelper::kZebraPen, CNBrush::ZebraBrush());
}
const CNPen* CNPen::TightZebraPen() {
    return patternPen(PenBrushHelper::kTightZebraPen, CNBrush::TightZebraBrush());
}
const CNPen* CNPen::Checkered1Pen() {
    return patternPen(PenBrushHelper::kChecker1Pen, CNBrush::Checkered1Brush());
}
const CNPen* CNPen::Checkered2Pen() {
    return patternPen(PenBrushHelper::kChecker2Pen, CNBrush::Checkered2Brush());
}
const CNPen* CNPen::Checkered4Pen() {
    return patternPen(PenBrushHelper::kChecker4Pen, CNBrush::Checkered4Brush());
}
const CNPen* CNPen::OddPen() { return patternPen(PenBrushHelper::kOddPen, CNBrush::OddBrush()); }
// The host's colour is read on each call, so a changed preference shows the next time the pen is
// requested.
const CNPen* CNPen::ShapeWingPen() {
    return followingPen(PenBrushHelper::kWingPen, NeutralDrawHost::get().shapeWingColour());
}
const CNPen* CNPen::ShapePathPen() {
    return followingPen(PenBrushHelper::kPathPen, NeutralDrawHost::get().shapeOutlinePathColour());
}

// ---- stock brushes

const CNBrush* CNBrush::BlackBrush() { return solidBrush(PenBrushHelper::kBlackBrush, kBlack); }
const CNBrush* CNBrush::WhiteBrush() { return solidBrush(PenBrushHelper::kWhiteBrush, kWhite); }
const CNBrush* CNBrush::TransparentBrush() {
    return solidBrush(PenBrushHelper::kTransparentBrush, 0x00FFFFFFu);
}
const CNBrush* CNBrush::MidGrayBrush() {
    // Black at alpha 64 of 255, about a quarter: composited over white it leaves 191 in each
    // colour channel.
    return solidBrush(PenBrushHelper::kMidGrayBrush, 0x40000000u);
}
const CNBrush* CNBrush::ShapeControlPointSelectedBrush() {
    const uint32_t colour =
        (NeutralDrawHost::get().shapeSelectedAnchorColour() & 0x00FFFFFFu) | 0xFF000000u;
    CNBrush*& b = stock().brushes[PenBrushHelper::kAnchorBrush];
    if (b != nullptr && b->Colour() != colour) {
        // As with followingPen, a changed colour ends the brush handed out before, so the pointer
        // must not be kept.
        delete b;
        b = nullptr;
    }
    if (b == nullptr) b = CNBrush::Create(colour);
    return b;
}
const CNBrush* CNBrush::ZebraBrush() {
    return patternBrush(PenBrushHelper::kZebraBrush, [](CNBrushPattern& p) {
        // Four set and four clear bits give black and white bands four pixels wide, and the phase
        // shifts them sideways.
        p.Pattern(kWhite, kBlack, 0xF0, marqueePhase(), 1);
    });
}
const CNBrush* CNBrush::TightZebraBrush() {
    return patternBrush(PenBrushHelper::kTightZebraBrush, [](CNBrushPattern& p) {
        // 0xCC alternates two set and two clear bits, so these bands are two pixels wide.
        p.Pattern(kWhite, kBlack, 0xCC, marqueePhase(), 1);
    });
}
const CNBrush* CNBrush::Checkered1Brush() {
    return patternBrush(PenBrushHelper::kChecker1Brush,
                        [](CNBrushPattern& p) { p.Checkered(kWhite, kBlack, 1); });
}
const CNBrush* CNBrush::Checkered2Brush() {
    return patternBrush(PenBrushHelper::kChecker2Brush,
                        [](CNBrushPattern& p) { p.Checkered(kWhite, kBlack, 2); });
}
const CNBrush* CNBrush::Checkered4Brush() {
    return patternBrush(PenBrushHelper::kChecker4Brush,
                        [](CNBrushPattern& p) { p.Checkered(kWhite, kBlack, 4); });
}
const CNBrush* CNBrush::OddBrush() {
    return patternBrush(PenBrushHelper::kOddBrush, [](CNBrushPattern& p) {
        // Each row alternates two black and two white pixels and appears twice. The sideways shift
        // from pair to pair is uneven, one column or two, so the result is neither a checkerboard
        // nor an even slant.
        static const char* const rows[8] = {".##..##.", ".##..##.", "##..##..", "##..##..",
                                             "..##..##", "..##..##", "#..##..#", "#..##..#"};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) p.Set(x, y, rows[y][x] == '#' ? kBlack : kWhite);
    });
}

} // namespace Zantiq::Neutral
