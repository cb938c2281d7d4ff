// The mosaic's script lines (tokens 157 to 161 and 222 to 226): their
// recorders, text forms, readers and script lists, declared with the token
// descriptors, and their playback through the mosaic effect's IMosaicEffect.
// A stored token is read and checked whole (its length, counts, coordinates
// and attributes) before anything is asked of the mosaic, so a damaged token
// changes nothing.
#include "effects/esoterica/mosaic_script.h"

#include <cstdint>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "effects/line_fields.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_mosaic.h"
#include "platform/core/registered.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Imaging::TileOutline;
using Imaging::TilePoint;
using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

// Coordinates and sizes: within 16384 pixels either way (16.16).
constexpr double kMosaicMostPixels = double(Imaging::kTileCoordinateLimit) / 65536.0;
constexpr FieldRange kMosaicCoordinateText{-kMosaicMostPixels, kMosaicMostPixels};
constexpr FieldRange kMosaicCoordinateStored{-double(Imaging::kTileCoordinateLimit),
                                             double(Imaging::kTileCoordinateLimit)};
// The least above the most: a whole number read as it stands.
constexpr FieldRange kMosaicNoRange{1, 0};
constexpr int32_t kMosaicMostTiles = 1000000;
// A line's count of tiles, and of the lines that follow it.
constexpr FieldRange kMosaicTileCounts{0, double(kMosaicMostTiles)};
// An outline's count of points: at least 3, and no more than one can hold;
// the script list offers up to 100.
constexpr FieldRange kMosaicOutlinePoints{3, double(Imaging::kTileOutlineMaxPoints)};

// A laid tile's values, then its outline's points and its grout outline's,
// as many as the two counts hold (each outline as yet unclosed).
struct MosaicTileHead {
    uint32_t colour = 0;
    int32_t width = 0, length = 0, pressure = 0, grout = 0, cut = 0, lengthTolerance = 0, widthTolerance = 0,
            groutTolerance = 0;
    int16_t points = 3, groutPoints = 3;
    std::vector<TilePoint> outline, grout_outline;
};

// A laying: its tiles, and the token's byte length, which the line names
// and the token keeps in its header alone.
struct MosaicLaying {
    int32_t tiles = 0;
    int32_t length = 0;
    std::vector<MosaicTileHead> laid;
};

// A 16.16 coordinate; beyond 16384 pixels it is refused.
template <class Record>
TokenField<Record> MosaicCoordinate(const char* name, int32_t Record::*member, short label) {
    TokenField<Record> f{name,  member, kMosaicCoordinateText, kMosaicCoordinateStored, "%5.2f",
                         Script::FixedValue(label, 1, 0)};
    f.fixed_point = true;
    f.refuses_outside = true;
    return f;
}

// A colour word under the grouping word `group` (none: the line's own).
template <class Record>
TokenField<Record> MosaicColour(uint32_t Record::*member, const char* group, short label) {
    TokenField<Record> f{"red green blue", member, {0, 255}, Script::kAnyValue, "%d", Script::Pixel(label)};
    f.group = group;
    return f;
}

// The field of a line's count of tiles.
template <class Record> TokenField<Record> MosaicTileCount() {
    return LineField<Record>("tiles", &Record::tiles, kMosaicTileCounts, "%d")
               .listedAs(Script::LongValue(321, 1, 0));
}

TokenDescriptor<TilePoint> MosaicBoundaryPointLine() {
    TokenDescriptor<TilePoint> d{
        0, "mosaic_tile_boundary_point",
        {MosaicCoordinate("x", &TilePoint::x, 331), MosaicCoordinate("y", &TilePoint::y, 332)}};
    d.lists_checked = true;
    return d;
}

TokenDescriptor<MosaicTileHead> MosaicTileHeadLine() {
    using H = MosaicTileHead;
    // Sizes up to 16384 pixels, listed as sliders to 32; the tolerances and
    // the pressure are shares from 0 to 1. A line's value is held to its
    // range, a stored one outside it refuses the token.
    const auto size = [](const char* name, int32_t H::*m, short label) {
        TokenField<H> f{name, m, {0, kMosaicMostPixels}, {0, double(Imaging::kTileCoordinateLimit)}, "%5.2f",
                        Script::SliderFixed(label, 0, 32 << 16, 6554, 2)};
        f.fixed_point = true;
        return f;
    };
    const auto share = [](const char* name, int32_t H::*m, short label) {
        TokenField<H> f{name, m, {0, 1}, {0, 65536}, "%5.2f", Script::SliderFixed(label, 0, 65536, 655, 0)};
        f.fixed_point = true;
        return f;
    };
    const auto points = [](const char* name, int16_t H::*m, short label) {
        TokenField<H> f = LineField<H>(name, m, kMosaicOutlinePoints, "%d")
                              .listedAs(Script::ShortValue(label, 3, 100));
        f.refuses_outside = true;
        return f;
    };
    // The sixth value, the length tolerance, carries the word random_width
    // and the seventh random_length, both ways.
    TokenDescriptor<H> d{0,
                         "mosaic_tile",
                         {MosaicColour(&H::colour, "color", 324), size("width", &H::width, 325),
                          size("length", &H::length, 326), share("pressure", &H::pressure, 327),
                          size("grout", &H::grout, 328), share("random_cut", &H::cut, 333),
                          share("random_width", &H::lengthTolerance, 334),
                          share("random_length", &H::widthTolerance, 335),
                          share("random_grout", &H::groutTolerance, 336), points("n_pts", &H::points, 329),
                          points("n_out_pts", &H::groutPoints, 330)}};
    d.lists_checked = true;
    // Each outline's points, a line each, follow the tile's line.
    const Script::RepeatedForm pointLines{.counts = kMosaicOutlinePoints, .indent = "    "};
    d.repeated = Script::RepeatedInTurn<H>(
        {Script::RepeatedLines(&H::outline, &H::points, MosaicBoundaryPointLine(), pointLines),
         Script::RepeatedLines(&H::grout_outline, &H::groutPoints, MosaicBoundaryPointLine(), pointLines)});
    return d;
}

const TokenDescriptor<MosaicTileHead> kMosaicTileLine = MosaicTileHeadLine();

// The whole length of a laying's token (its header, its count, each tile's
// values and points): 64 bits, so that no count of tiles and points wraps it.
uint64_t MosaicLaidLength(const MosaicLaying& l) {
    uint64_t n = sizeof(token_header) + sizeof(l.tiles);
    for (const MosaicTileHead& t : l.laid) n += Script::RecordLength(kMosaicTileLine, t) - sizeof(token_header);
    return n;
}

// A laying's line and token: the count, then each tile's values and points,
// a line each, then the closing line. A line's length must be its tiles'
// own; a stored token holds exactly its tiles, each value in its stored
// range.
TokenDescriptor<MosaicLaying> LayTilesLine() {
    using L = MosaicLaying;
    TokenDescriptor<L> d{kLayTilesToken,
                         "lay_tiles",
                         {MosaicTileCount<L>(),
                          {"length", &L::length, kMosaicNoRange, kMosaicNoRange, "%d"}}};
    d.fields[1].line_only = true;
    d.values_fill = true;
    d.lists_checked = true;
    d.taken = [](L& l, const void*) {
        return (l.length >= 0 && uint64_t(l.length) == MosaicLaidLength(l)) || script_parse_fail(kErrOutOfRange);
    };
    d.before_text = [](L& l) {
        l.length = int32_t(uint32_t(MosaicLaidLength(l)));
        return true;
    };
    d.repeated = Script::RepeatedLines(
        &L::laid, &L::tiles, kMosaicTileLine,
        {.closing = "end_lay_tiles", .counts = kMosaicTileCounts, .indent = "  "});
    return d;
}

// A counted line: its count, then a line per place and a closing line. A
// stored token holds exactly its places; its list checks each value.
template <class Item> struct MosaicCountedLine {
    int32_t tiles = 0;
    std::vector<Item> places;
};

template <class Item>
TokenDescriptor<MosaicCountedLine<Item>> MosaicCountedLines(short token, const char* keyword, const char* closing,
                                                            TokenDescriptor<Item> place) {
    using L = MosaicCountedLine<Item>;
    TokenDescriptor<L> d{token, keyword, {MosaicTileCount<L>()}};
    d.values_fill = true;
    d.lists_checked = true;
    place.lists_checked = true;
    d.repeated =
        Script::RepeatedLines(&L::places, &L::tiles, std::move(place),
                              {.closing = closing, .counts = kMosaicTileCounts, .indent = "  "});
    return d;
}

TokenDescriptor<MosaicTileLocation> MosaicLocationLine() {
    using L = MosaicTileLocation;
    return {0, "tile_location", {MosaicCoordinate("x", &L::x, 331), MosaicCoordinate("y", &L::y, 332)}};
}

TokenDescriptor<MosaicTileColour> MosaicColouredLocationLine() {
    using L = MosaicTileColour;
    return {0,
            "tile_location",
            {MosaicCoordinate("x", &L::x, 331), MosaicCoordinate("y", &L::y, 332),
             MosaicColour(&L::colour, "color", 324)}};
}

struct MosaicGrout {
    uint32_t colour = 0;
};

TokenDescriptor<MosaicGrout> MosaicGroutLine(short token, const char* keyword, const char* group) {
    TokenDescriptor<MosaicGrout> d{token, keyword, {MosaicColour(&MosaicGrout::colour, group, 106)}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

struct MosaicRespectEdge {
    int16_t on = 0;
};

TokenDescriptor<MosaicRespectEdge> MosaicRespectEdgeLine() {
    TokenDescriptor<MosaicRespectEdge> d{
        kRespectEdgeToken,
        "respect_edge",
        {{"is", &MosaicRespectEdge::on, {0, 255}, Script::kAnyValue, "%d", Script::ShortValue(106, 0, 1)}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const TokenDescriptor<MosaicLaying> kLayTilesLine = LayTilesLine();
const TokenDescriptor<MosaicCountedLine<MosaicTileLocation>> kEraseTilesLine =
    MosaicCountedLines(kEraseTilesToken, "erase_tiles", "end_erase_tiles", MosaicLocationLine());
const TokenDescriptor<MosaicCountedLine<MosaicTileColour>> kColorTilesLine =
    MosaicCountedLines(kColorTilesToken, "color_tiles", "end_color_tiles", MosaicColouredLocationLine());
const TokenDescriptor<MosaicGrout> kInitMosaicLine = MosaicGroutLine(kInitMosaicToken, "init_mosaic", "grout_color");
const TokenDescriptor<MosaicGrout> kGroutColorLine =
    MosaicGroutLine(kGroutColorToken, "grout_color_change", nullptr);
const TokenDescriptor<MosaicRespectEdge> kRespectEdgeLine = MosaicRespectEdgeLine();
const TokenDescriptor<Script::NoValues> kResetMosaicLine =
    Script::BareLine(kResetMosaicToken, "reset_mosaic", Script::LengthCheck::kExact);
const TokenDescriptor<Script::NoValues> kRerenderMosaicLine =
    Script::BareLine(kRerenderMosaicToken, "rerender_mosaic", Script::LengthCheck::kExact);
const TokenDescriptor<Script::NoValues> kTilesIntoMaskLine =
    Script::BareLine(kTilesIntoMaskToken, "render_tiles_into_mask", Script::LengthCheck::kExact);
const TokenDescriptor<Script::NoValues> kAllocTileDatabaseLine =
    Script::BareLine(kAllocTileDatabaseToken, "alloc_fd", Script::LengthCheck::kExact);

// ---- laying tiles: each tile's values, then its outlines' points

MosaicTileHead MosaicHeadOf(const MosaicTileRecord& t) {
    const int32_t* a = t.attributes;
    const auto points = [](const TileOutline& o) {
        return std::vector<TilePoint>(o.points.begin(), o.points.begin() + o.count);
    };
    return {t.colour, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], t.outline.count, t.grout.count,
            points(t.outline), points(t.grout)};
}

MosaicLaying MosaicLayingOf(const std::vector<MosaicTileRecord>& tiles) {
    MosaicLaying l{int32_t(tiles.size()), 0, {}};
    l.laid.reserve(tiles.size());
    for (const MosaicTileRecord& t : tiles) l.laid.push_back(MosaicHeadOf(t));
    return l;
}

// An outline of the points read: closed and its bounds found; false when it
// is not usable.
bool CloseMosaicOutline(const std::vector<TilePoint>& points, TileOutline& o) {
    if (points.empty()) return false;
    o.count = int16_t(points.size());
    o.points.reserve(points.size() + 1);
    o.points.assign(points.begin(), points.end());
    o.points.push_back(points.front());
    return Imaging::tile_boundary_bounds(o);
}

// The tiles of a read laying, each outline closed; false when one is not
// usable.
bool MosaicTilesOf(const MosaicLaying& l, std::vector<MosaicTileRecord>& out) {
    out.reserve(l.laid.size());
    for (const MosaicTileHead& h : l.laid) {
        MosaicTileRecord t;
        t.colour = h.colour;
        const int32_t values[8] = {h.width,           h.length,         h.pressure,       h.grout,
                                   h.cut,             h.lengthTolerance, h.widthTolerance, h.groutTolerance};
        for (int i = 0; i < 8; ++i) t.attributes[i] = values[i];
        if (!CloseMosaicOutline(h.outline, t.outline) || !CloseMosaicOutline(h.grout_outline, t.grout)) return false;
        out.push_back(std::move(t));
    }
    return true;
}

// ---- playback

Picture::IMosaicEffect& MosaicEffect() {
    return Registered<Picture::IMosaicEffect>::get();
}

// The current canvas when the mosaic can play a line on it. Without the
// mosaic effect the line stops its script with that message; without a
// canvas the line fails.
Picture::canvas* MosaicCanvas(const char* keyword) {
    if (!MosaicEffect().mosaic_available()) {
        tell_command_unavailable(keyword);
        aborted = true;
        return nullptr;
    }
    return Picture::canvas::GetCanvasMainBuffer();
}

void WholeMosaicCanvas(const Picture::canvas* c, int32_t* area) {
    area[0] = area[1] = 0;
    area[2] = int32_t(c->width) * 65536;
    area[3] = int32_t(c->height) * 65536;
}

void AddMosaicArea(const int32_t* bounds, int32_t* area, bool& any) {
    if (!any) {
        for (int i = 0; i < 4; ++i) area[i] = bounds[i];
        any = true;
    } else {
        add_bounds_to_bounds(bounds, area);
    }
}

// Every tile is made before any joins the canvas: when one cannot be made,
// those made already are freed and the canvas keeps its tiles as they were.
bool PlayLayTiles(const std::vector<MosaicTileRecord>& tiles) {
    Picture::canvas* c = MosaicCanvas(kLayTilesLine.keyword);
    if (!c) return false;
    if (tiles.empty()) return true;
    Picture::IMosaicEffect& mosaic = MosaicEffect();
    std::vector<mosaic_tile*> made;
    made.reserve(tiles.size());
    int32_t area[4] = {0, 0, 0, 0};
    bool any = false;
    for (const MosaicTileRecord& t : tiles) {
        mosaic_tile* tile = mosaic.alloc_mosaic_tile(c, t.colour, t.attributes, t.outline, t.grout);
        if (!tile) {
            for (mosaic_tile* m : made) mosaic.free_mosaic_tile(m);
            return false;
        }
        made.push_back(tile);
        const int32_t bounds[4] = {t.outline.left, t.outline.top, t.outline.right, t.outline.bottom};
        AddMosaicArea(bounds, area, any);
    }
    for (mosaic_tile* tile : made) insqueue(c->mosaic_tiles.prev, Picture::mosaic_tile_link(tile));
    mosaic.rerender_mosaic_rect(c, area, false);
    c->changes = true;
    rec_lay_tiles(tiles);
    if (init_other_undo(c, Picture::undo_op::mosaic_tiles_laid, kLayTilesToken, false)) {
        for (mosaic_tile* tile : made) Picture::add_undo_mosaic_laid(tile);
        Picture::done_with_undo();
    }
    return true;
}

// Edge tiles stay, places without a tile are passed over; the first tile
// erased opens the step.
bool PlayEraseTiles(const std::vector<MosaicTileLocation>& places) {
    Picture::canvas* c = MosaicCanvas(kEraseTilesLine.keyword);
    if (!c) return false;
    Picture::IMosaicEffect& mosaic = MosaicEffect();
    bool opened = false;
    for (const MosaicTileLocation& at : places) {
        mosaic_tile* tile = mosaic.pick_tile(c, at.x, at.y);
        if (!tile || mosaic.is_edge_tile(tile)) continue;
        if (!opened && !init_other_undo(c, Picture::undo_op::mosaic_tiles_erased, kEraseTilesToken, false)) return false;
        opened = true;
        int32_t bounds[4];
        mosaic.tile_bounds(tile, bounds);
        Picture::add_undo_mosaic_erased(tile);
        // A tile the step could not take stays where it is.
        if (Picture::mosaic_tile_link(tile)->next != nullptr) break;
        mosaic.rerender_mosaic_rect(c, bounds, false);
        c->changes = true;
    }
    if (opened) Picture::done_with_undo();
    return true;
}

bool PlayColorTiles(const std::vector<MosaicTileColour>& places) {
    Picture::canvas* c = MosaicCanvas(kColorTilesLine.keyword);
    if (!c) return false;
    Picture::IMosaicEffect& mosaic = MosaicEffect();
    bool opened = false, any = false;
    int32_t area[4] = {0, 0, 0, 0};
    for (const MosaicTileColour& at : places) {
        mosaic_tile* tile = mosaic.pick_tile(c, at.x, at.y);
        if (!tile) continue;
        if (!opened && !init_other_undo(c, Picture::undo_op::mosaic_tiles_coloured, kColorTilesToken, false)) return false;
        opened = true;
        Picture::add_undo_mosaic_colour(tile);
        mosaic.set_tile_color(tile, at.colour);
        int32_t bounds[4];
        mosaic.tile_bounds(tile, bounds);
        AddMosaicArea(bounds, area, any);
        c->changes = true;
    }
    if (any) mosaic.rerender_mosaic_rect(c, area, false);
    if (opened) Picture::done_with_undo();
    return true;
}

bool PlayInitMosaic(const MosaicGrout& g) {
    Picture::canvas* c = MosaicCanvas(kInitMosaicLine.keyword);
    if (!c) return false;
    aborted = false;
    if (!init_other_undo(c, Picture::undo_op::mosaic_initialised, kInitMosaicToken, false)) return false;
    Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
    if (!background_undo_save(c, &whole, false)) {
        Picture::done_with_undo();
        return false;
    }
    const uint32_t before = c->paper_color;
    c->paper_color = g.colour;
    const bool made = MosaicEffect().init_mosaic(c);
    if (!made) c->paper_color = before;
    Picture::done_with_undo();
    if (made) rec_init_mosaic();
    return made;
}

bool PlayGroutColour(const MosaicGrout& g) {
    return change_mosaic_grout_colour(MosaicCanvas(kGroutColorLine.keyword), g.colour);
}

} // namespace

bool change_mosaic_grout_colour(Picture::canvas* c, uint32_t colour) {
    if (!c || !init_other_undo(c, Picture::undo_op::mosaic_grout_colour, kGroutColorToken, false)) return false;
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) e->saved_int = int32_t(c->paper_color);
    c->paper_color = colour | 0xFF000000u;
    int32_t whole[4];
    WholeMosaicCanvas(c, whole);
    MosaicEffect().rerender_mosaic_rect(c, whole, true);
    c->changes = true;
    Picture::done_with_undo();
    rec_grout_color_change();
    return true;
}

namespace {

// Every tile leaves the canvas into one erasing step, and the colour pixels
// become grout, mask bytes too.
bool PlayResetMosaic() {
    Picture::canvas* c = MosaicCanvas(kResetMosaicLine.keyword);
    if (!c) return false;
    bool opened = false;
    while (!emptyqueue(&c->mosaic_tiles)) {
        if (!opened && !init_other_undo(c, Picture::undo_op::mosaic_tiles_erased, kEraseTilesToken, false)) return false;
        opened = true;
        Utility::queue* first = c->mosaic_tiles.next;
        Picture::add_undo_mosaic_erased(Picture::mosaic_tile_of(first));
        if (first->next != nullptr) break;
    }
    MosaicEffect().set_respect_edge(c, false);
    Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
    const bool filled = Picture::fill_picture_rect(c, &whole, c->paper_color, true, false);
    c->changes = true;
    Picture::inval_picture_rect(c, &whole);
    if (opened) Picture::done_with_undo();
    if (filled) rec_reset_mosaic();
    return filled;
}

bool PlayRerenderMosaic() {
    Picture::canvas* c = MosaicCanvas(kRerenderMosaicLine.keyword);
    if (!c) return false;
    int32_t whole[4];
    WholeMosaicCanvas(c, whole);
    MosaicEffect().rerender_mosaic_rect(c, whole, true);
    c->changes = true;
    rec_rerender_mosaic();
    return true;
}

bool PlayTilesIntoMask() {
    Picture::canvas* c = MosaicCanvas(kTilesIntoMaskLine.keyword);
    if (!c || !MosaicEffect().render_tiles_into_friskets(c)) return false;
    rec_render_tiles_into_mask();
    c->changes = true;
    return true;
}

bool PlayRespectEdge(const MosaicRespectEdge& r) {
    Picture::canvas* c = MosaicCanvas(kRespectEdgeLine.keyword);
    if (!c) return false;
    MosaicEffect().set_respect_edge(c, r.on != 0);
    c->changes = true;
    rec_respect_edge(r.on != 0);
    return true;
}

bool PlayAllocTileDatabase() {
    Picture::canvas* c = MosaicCanvas(kAllocTileDatabaseLine.keyword);
    if (!c || !MosaicEffect().alloc_td(c)) return false;
    rec_alloc_fd();
    return true;
}

// ---- the handlers

bool proc_lay_tiles(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kLayTilesLine,
        [](const MosaicLaying& l) {
            std::vector<MosaicTileRecord> tiles;
            return MosaicTilesOf(l, tiles) && PlayLayTiles(tiles);
        },
        request, channel, header, text);
}

bool proc_erase_tiles(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kEraseTilesLine, [](const MosaicCountedLine<MosaicTileLocation>& l) { return PlayEraseTiles(l.places); },
        request, channel, header, text);
}

bool proc_color_tiles(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kColorTilesLine, [](const MosaicCountedLine<MosaicTileColour>& l) { return PlayColorTiles(l.places); },
        request, channel, header, text);
}

bool proc_init_mosaic(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kInitMosaicLine, PlayInitMosaic, request, channel, header, text);
}

bool proc_grout_color_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kGroutColorLine, PlayGroutColour, request, channel, header, text);
}

bool proc_respect_edge(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kRespectEdgeLine, PlayRespectEdge, request, channel, header, text);
}

bool proc_reset_mosaic(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kResetMosaicLine, PlayResetMosaic, request, channel, header, text);
}

bool proc_rerender_mosaic(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kRerenderMosaicLine, PlayRerenderMosaic, request, channel, header, text);
}

bool proc_render_tiles_into_mask(short request, session_channel* channel, token_header* header, char** text,
                                 bool) {
    return Script::HandleBareToken(kTilesIntoMaskLine, PlayTilesIntoMask, request, channel, header, text);
}

bool proc_alloc_fd(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kAllocTileDatabaseLine, PlayAllocTileDatabase, request, channel, header, text);
}

// The current canvas's grout colour into a token of `d`.
void RecordMosaicGrout(const TokenDescriptor<MosaicGrout>& d) {
    if (const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) Script::PutToken(d, nullptr, MosaicGrout{c->paper_color});
}

} // namespace

MosaicTileLocation mosaic_tile_centre(const int32_t* bounds) {
    return {int32_t((int64_t(bounds[0]) + bounds[2]) / 2), int32_t((int64_t(bounds[1]) + bounds[3]) / 2)};
}

void rec_lay_tiles(const std::vector<MosaicTileRecord>& tiles) {
    Script::PutToken(kLayTilesLine, nullptr, MosaicLayingOf(tiles));
}
void rec_erase_tiles(const std::vector<MosaicTileLocation>& tiles) {
    Script::PutToken(kEraseTilesLine, nullptr, MosaicCountedLine<MosaicTileLocation>{int32_t(tiles.size()), tiles});
}
void rec_color_tiles(const std::vector<MosaicTileColour>& tiles) {
    Script::PutToken(kColorTilesLine, nullptr, MosaicCountedLine<MosaicTileColour>{int32_t(tiles.size()), tiles});
}
void rec_init_mosaic() { RecordMosaicGrout(kInitMosaicLine); }
void rec_grout_color_change() { RecordMosaicGrout(kGroutColorLine); }
void rec_reset_mosaic() { Script::PutToken(kResetMosaicLine, nullptr, Script::NoValues{}); }
void rec_rerender_mosaic() { Script::PutToken(kRerenderMosaicLine, nullptr, Script::NoValues{}); }
void rec_render_tiles_into_mask() { Script::PutToken(kTilesIntoMaskLine, nullptr, Script::NoValues{}); }
void rec_respect_edge(bool on) { Script::PutToken(kRespectEdgeLine, nullptr, MosaicRespectEdge{int16_t(on ? 1 : 0)}); }
void rec_alloc_fd() { Script::PutToken(kAllocTileDatabaseLine, nullptr, Script::NoValues{}); }

void attach_mosaic_scripts() {
    attach_script_handler("proc_lay_tiles", proc_lay_tiles);
    attach_script_handler("proc_erase_tiles", proc_erase_tiles);
    attach_script_handler("proc_color_tiles", proc_color_tiles);
    attach_script_handler("proc_init_mosaic", proc_init_mosaic);
    attach_script_handler("proc_grout_color_change", proc_grout_color_change);
    attach_script_handler("proc_reset_mosaic", proc_reset_mosaic);
    attach_script_handler("proc_rerender_mosaic", proc_rerender_mosaic);
    attach_script_handler("proc_render_tiles_into_mask", proc_render_tiles_into_mask);
    attach_script_handler("proc_respect_edge", proc_respect_edge);
    attach_script_handler("proc_alloc_fd", proc_alloc_fd);
}
// Its start-up.
extern const EffectStartUpRow kMosaicScriptsStartUp{
    "mosaic-scripts", {"declared-effects"}, &without_services<&attach_mosaic_scripts>};

} // namespace Zantiq::Orvella::Effects
