// The mosaic's script lines (tokens 157 to 161 and 222 to 226): their
// recorders, text forms, readers and script lists, declared with the token
// descriptors, and their playback through the mosaic effect's IMosaicEffect.
// A stored token is read and checked whole (its length, counts, coordinates
// and attributes) before anything is asked of the mosaic, so a damaged token
// changes nothing.
#include "effects/mosaic_script.h"

#include <cstdint>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/neighbour.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_mosaic.h"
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
// Text values are in pixels, while the stored range on the next line is in 16.16 units. The two
// constants describe the same limits, so a change to one needs the same change to the other.
constexpr FieldRange kMosaicCoordinateText{-kMosaicMostPixels, kMosaicMostPixels};
constexpr FieldRange kMosaicCoordinateStored{-double(Imaging::kTileCoordinateLimit),
                                             double(Imaging::kTileCoordinateLimit)};
// The least above the most: a whole number read as it stands.
constexpr FieldRange kMosaicNoRange{1, 0};
// The ceiling holds for a line's count and a stored token's count alike, in laying, erasing and
// colouring. It bounds the loops that read one item per counted tile.
constexpr int32_t kMosaicMostTiles = 1000000;
constexpr short kMosaicLineRoom = 260;

// A line's tile count (and, for laying, the token's byte length).
struct MosaicCountLine {
    // The erasing and colouring lines keep their count in MosaicCountedLine instead; this record
    // serves laying alone.
    int32_t tiles = 0;
    // Filled from the text head line and compared there with the length the tiles add up to. When
    // a token is put it stays 0, because kLayTilesCount has no field for it.
    int32_t length = 0;
};

// The values of a laid tile before its outlines' points.
struct MosaicTileHead {
    // The members are declared in the order MosaicHeadOf fills them by position, so moving one
    // silently shifts the values. The two counts start at 3, the least the descriptor accepts.
    uint32_t colour = 0;
    int32_t width = 0, length = 0, pressure = 0, grout = 0, cut = 0, lengthTolerance = 0, widthTolerance = 0,
            groutTolerance = 0;
    int16_t points = 3, groutPoints = 3;
};

// Shared by the text head and the token's count, so a count that parses is also one that a stored
// token may hold.
TokenField<MosaicCountLine> MosaicCountField() {
    return {"tiles",
            &MosaicCountLine::tiles,
            {0, double(kMosaicMostTiles)},
            {0, double(kMosaicMostTiles)},
            "%d",
            Script::LongValue(321, 1, 0)};
}

// The token form of laying: the count alone. Its TokenLength is the base to which MosaicLaidLength
// adds the bytes of each tile.
TokenDescriptor<MosaicCountLine> MosaicCountHead(short token, const char* keyword) {
    return {token, keyword, {MosaicCountField()}};
}

// The head line of laying names the token's length too; the token keeps it
// in its header alone.
TokenDescriptor<MosaicCountLine> LayTilesHeadLine() {
    // The length is taken without a range here because it can be judged only once the tiles are
    // read; ParseMosaicLaying then compares it with their sum.
    return {kLayTilesToken,
            "lay_tiles",
            {MosaicCountField(), {"length", &MosaicCountLine::length, kMosaicNoRange, kMosaicNoRange, "%d"}}};
}

// A 16.16 coordinate; beyond 16384 pixels it is refused.
template <class Record>
TokenField<Record> MosaicCoordinate(const char* name, int32_t Record::*member, short label) {
    // Both ranges are passed because text and token differ in unit: 2.50 in a line is 163840 (2.5
    // * 65536) in the member and in the token.
    TokenField<Record> f{name,  member, kMosaicCoordinateText, kMosaicCoordinateStored, "%5.2f",
                         Script::FixedValue(label, 1, 0)};
    f.fixed_point = true;
    // Without this an outside value would be pulled to the limit, which would bend an outline or
    // point at a different place on the canvas.
    f.refuses_outside = true;
    return f;
}

// A colour word under the grouping word `group` (none: the line's own).
template <class Record>
TokenField<Record> MosaicColour(uint32_t Record::*member, const char* group, short label) {
    // Three numbers of the line, each 0 to 255, share one colour word. The stored word is taken
    // with any value, so its top byte does not make a token fail.
    TokenField<Record> f{"red green blue", member, {0, 255}, Script::kAnyValue, "%d", Script::Pixel(label)};
    // A null group leaves the three components directly after the line's keyword, as
    // grout_color_change has them; init_mosaic puts them under grout_color.
    f.group = group;
    return f;
}

// Describes everything a tile has before its points. The field order is the byte order in the
// token as well as the order in the text, so reordering the list makes stored scripts unreadable.
TokenDescriptor<MosaicTileHead> MosaicTileHeadLine() {
    using H = MosaicTileHead;
    // Sizes up to 16384 pixels, listed as sliders to 32; the tolerances and
    // the pressure are shares from 0 to 1. A line's value is held to its
    // range, a stored one outside it refuses the token.
    const auto size = [](const char* name, int32_t H::*m, short label) {
        // The slider's ends are 16.16 like the member: 32 << 16 is 2097152, or 32 pixels, and 6554
        // is about 0.1. A value above 32 pixels is still accepted up to the range's 16384.
        TokenField<H> f{name, m, {0, kMosaicMostPixels}, {0, double(Imaging::kTileCoordinateLimit)}, "%5.2f",
                        Script::SliderFixed(label, 0, 32 << 16, 6554, 2)};
        f.fixed_point = true;
        return f;
    };
    const auto share = [](const char* name, int32_t H::*m, short label) {
        // A share of 0.25 in the text becomes 16384 in the token, and 1 becomes 65536, the top of
        // the stored range.
        TokenField<H> f{name, m, {0, 1}, {0, 65536}, "%5.2f", Script::SliderFixed(label, 0, 65536, 655, 0)};
        f.fixed_point = true;
        return f;
    };
    // An outline has at least 3 points and no more than one can hold.
    const auto points = [](const char* name, int16_t H::*m, short label) {
        // One range serves text and token, since a count has no fixed-point form.
        const FieldRange counts{3, double(Imaging::kTileOutlineMaxPoints)};
        TokenField<H> f{name, m, counts, counts, "%d", Script::ShortValue(label, 3, 100)};
        // The count says how many point lines follow, so it cannot be adjusted to fit. Raising a
        // count of 2 to 3, for example, would make the reader look for a point that was not
        // written.
        f.refuses_outside = true;
        return f;
    };
    // The sixth value, the length tolerance, carries the word random_width
    // and the seventh random_length, both ways.
    return {0,
            "mosaic_tile",
            {MosaicColour(&H::colour, "color", 324), size("width", &H::width, 325),
             size("length", &H::length, 326), share("pressure", &H::pressure, 327),
             size("grout", &H::grout, 328), share("random_cut", &H::cut, 333),
             share("random_width", &H::lengthTolerance, 334), share("random_length", &H::widthTolerance, 335),
             share("random_grout", &H::groutTolerance, 336), points("n_pts", &H::points, 329),
             points("n_out_pts", &H::groutPoints, 330)}};
}

// Token number 0, as for the tile head: these values have no header of their own and lie inside a
// lay_tiles token, after the head that counts them.
TokenDescriptor<TilePoint> MosaicBoundaryPointLine() {
    return {0,
            "mosaic_tile_boundary_point",
            {MosaicCoordinate("x", &TilePoint::x, 331), MosaicCoordinate("y", &TilePoint::y, 332)}};
}

// A counted line: its count, then a line per place and a closing line. A
// stored token holds exactly its places; its list checks each value.
template <class Item> struct MosaicCountedLine {
    // Kept apart from the vector because it is a value of the token. Whoever builds a line by hand
    // must set it to the size of places, as the recorders at the end do.
    int32_t tiles = 0;
    std::vector<Item> places;
};

// Builds the erasing and the colouring line from one pattern: a count, one place for each tile
// counted, and the closing keyword. The caller's place descriptor is the whole difference between
// them.
template <class Item>
TokenDescriptor<MosaicCountedLine<Item>> MosaicCountedLines(short token, const char* keyword, const char* closing,
                                                            TokenDescriptor<Item> place) {
    using L = MosaicCountedLine<Item>;
    const FieldRange counts{0, double(kMosaicMostTiles)};
    TokenDescriptor<L> d{token, keyword, {{"tiles", &L::tiles, counts, counts, "%d", Script::LongValue(321, 1, 0)}}};
    d.values_fill = true;
    d.lists_checked = true;
    place.lists_checked = true;
    // The place descriptor is moved into the repetition here, so its own flags have to be set
    // before this line. The count member is tied to the vector, and the same bounds apply to the
    // repetition as to the count field.
    d.repeated = Script::RepeatedLines(&L::places, &L::tiles, std::move(place),
                                       {.closing = closing, .counts = counts, .indent = "  "});
    return d;
}

TokenDescriptor<MosaicTileLocation> MosaicLocationLine() {
    using L = MosaicTileLocation;
    return {0, "tile_location", {MosaicCoordinate("x", &L::x, 331), MosaicCoordinate("y", &L::y, 332)}};
}

// The keyword is the same as for an erased tile's place; the enclosing line decides which of the
// two forms is read, and so whether a colour must follow the coordinates.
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

// Serves two tokens with the same single value. The exact length check refuses a token that is
// shorter or longer than that one colour word.
TokenDescriptor<MosaicGrout> MosaicGroutLine(short token, const char* keyword, const char* group) {
    TokenDescriptor<MosaicGrout> d{token, keyword, {MosaicColour(&MosaicGrout::colour, group, 106)}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A number rather than a bool, since the line may give 0 to 255 and a token any value. Playback
// takes every nonzero value as on, and rec_respect_edge writes 1 or 0.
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

// Laying needs two descriptors for one token number: this one for the text, with the length
// written out, and the next for the token, whose header carries the length. Mixing them up would
// put the length into the token twice.
const TokenDescriptor<MosaicCountLine> kLayTilesHead = LayTilesHeadLine();
const TokenDescriptor<MosaicCountLine> kLayTilesCount = MosaicCountHead(kLayTilesToken, "lay_tiles");
const TokenDescriptor<MosaicCountedLine<MosaicTileLocation>> kEraseTilesLine =
    MosaicCountedLines(kEraseTilesToken, "erase_tiles", "end_erase_tiles", MosaicLocationLine());
const TokenDescriptor<MosaicCountedLine<MosaicTileColour>> kColorTilesLine =
    MosaicCountedLines(kColorTilesToken, "color_tiles", "end_color_tiles", MosaicColouredLocationLine());
const TokenDescriptor<MosaicTileHead> kMosaicTileHead = MosaicTileHeadLine();
const TokenDescriptor<TilePoint> kMosaicBoundaryPoint = MosaicBoundaryPointLine();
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

// The bytes of a descriptor's values after the header.
template <class Record> uint32_t MosaicItemBytes(const TokenDescriptor<Record>& d) {
    // TokenLength counts the header's 8 bytes, which an item inside a token does not have.
    return Script::TokenLength(d) - 8;
}

// The whole length of a counted token; above 32 bits when it cannot be one.
template <class Item> uint64_t MosaicCountedLength(const TokenDescriptor<Item>& item, uint64_t count) {
    return Script::TokenLength(kLayTilesCount) + count * MosaicItemBytes(item);
}

void WriteMosaicLine(const std::string& line) { script_output(line.c_str()); }

// Lists each value's control, then reads it (checked as playback checks it).
template <class Record>
bool ListMosaicValues(const TokenDescriptor<Record>& d, session_channel* channel, Record& r) {
    // The offset is taken before the value is read, because reading moves the channel on and the
    // control must refer to where its value begins. The first value that fails its check ends the
    // listing; controls already listed stay.
    for (const auto& f : d.fields) {
        Script::descriptor_detail::ListField(f, get_session_offset(channel));
        if (!Script::descriptor_detail::ReadField(f, channel, r, true)) return false;
    }
    return true;
}

// ---- laying tiles: each tile's head, then its outlines' points

uint32_t MosaicTileBytes(const MosaicTileRecord& t) {
    // Uses the counts, not the sizes of the point vectors: a closed outline holds one point more
    // than its count, and that point is not stored. Two outlines of 4 points each cost the head
    // and 8 points, though their vectors hold 10.
    return MosaicItemBytes(kMosaicTileHead) + uint32_t(t.outline.count + t.grout.count) *
                                                  MosaicItemBytes(kMosaicBoundaryPoint);
}

// The one calculation of a laying token's length, used for the header, for the text's length value
// and for checking that value on parsing, so the three agree. It sums in 64 bits so that a large
// list cannot wrap round.
uint64_t MosaicLaidLength(const std::vector<MosaicTileRecord>& tiles) {
    uint64_t n = Script::TokenLength(kLayTilesCount);
    for (const MosaicTileRecord& t : tiles) n += MosaicTileBytes(t);
    return n;
}

// The inverse of MosaicRecordOf: attributes 0 to 7 are width, length, pressure, grout, cut, length
// tolerance, width tolerance and grout tolerance. Both functions must keep this order, or a tile
// read and written again would change.
MosaicTileHead MosaicHeadOf(const MosaicTileRecord& t) {
    const int32_t* a = t.attributes;
    return {t.colour, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], t.outline.count, t.grout.count};
}

MosaicTileRecord MosaicRecordOf(const MosaicTileHead& h) {
    MosaicTileRecord t;
    t.colour = h.colour;
    const int32_t values[8] = {h.width,           h.length,         h.pressure,       h.grout,
                               h.cut,             h.lengthTolerance, h.widthTolerance, h.groutTolerance};
    for (int i = 0; i < 8; ++i) t.attributes[i] = values[i];
    t.outline.count = h.points;
    // Room for one point more than the count, for the closing point that CloseMosaicOutline adds.
    t.outline.points.reserve(size_t(h.points) + 1);
    t.grout.count = h.groutPoints;
    t.grout.points.reserve(size_t(h.groutPoints) + 1);
    return t;
}

// An outline whose points are all read: closed and its bounds found; false
// when it is not usable.
bool CloseMosaicOutline(TileOutline& o) {
    // Checked first because front() of an empty vector is undefined.
    if (o.points.empty()) return false;
    // The first point is repeated at the end, while count stays as it was. Code that writes or
    // measures an outline must therefore go by count: 3 points read give a count of 3 and a vector
    // of 4.
    o.points.push_back(o.points.front());
    return Imaging::tile_boundary_bounds(o);
}

// Reads the text form line by line: the head, then for each tile its values, its outline's points
// and its grout outline's points, and last the closing line. On failure out may already hold
// earlier tiles, so a caller must drop it, as proc_lay_tiles does.
bool ParseMosaicLaying(char** text, std::vector<MosaicTileRecord>& out) {
    MosaicCountLine count;
    if (!Script::ParseLine(kLayTilesHead, text, count)) return false;
    char buffer[kMosaicLineRoom];
    for (int32_t i = 0; i < count.tiles; ++i) {
        char* cursor = nullptr;
        MosaicTileHead head;
        if (!continuation_line(&cursor, buffer, kMosaicTileHead.keyword) ||
            !Script::ParseLine(kMosaicTileHead, &cursor, head))
            return false;
        MosaicTileRecord t = MosaicRecordOf(head);
        // Outline first, grout second. The same order is used in PutMosaicLaying, ReadMosaicLaying
        // and WriteMosaicLaying, and nothing in the data marks which of the two a point belongs
        // to.
        for (TileOutline* o : {&t.outline, &t.grout}) {
            for (int16_t p = 0; p < o->count; ++p) {
                TilePoint point;
                if (!continuation_line(&cursor, buffer, kMosaicBoundaryPoint.keyword) ||
                    !Script::ParseLine(kMosaicBoundaryPoint, &cursor, point))
                    return false;
                o->points.push_back(point);
            }
            if (!CloseMosaicOutline(*o)) return script_parse_fail(kErrOutOfRange);
        }
        out.push_back(std::move(t));
    }
    char* cursor = nullptr;
    // The closing line is required even when the count is 0, and nothing may follow it on its
    // line. A tile too many is caught here, since its line has another keyword.
    if (!continuation_line(&cursor, buffer, "end_lay_tiles") || !assure_eol(&cursor)) return false;
    // The head line's length is the token's: it must be the tiles' own.
    if (uint64_t(uint32_t(count.length)) != MosaicLaidLength(out) || count.length < 0)
        return script_parse_fail(kErrOutOfRange);
    return true;
}

// Writes the token that ReadMosaicLaying reads back. The full length has to be handed to PutToken
// up front, because the descriptor knows only the count's own bytes; the tiles then follow as bare
// fields.
void PutMosaicLaying(session_channel* channel, const std::vector<MosaicTileRecord>& tiles) {
    Script::PutToken(kLayTilesCount, channel, MosaicCountLine{int32_t(tiles.size()), 0},
                     uint32_t(MosaicLaidLength(tiles)));
    for (const MosaicTileRecord& t : tiles) {
        Script::PutFields(kMosaicTileHead, channel, MosaicHeadOf(t));
        for (const TileOutline* o : {&t.outline, &t.grout})
            for (int16_t p = 0; p < o->count; ++p) Script::PutFields(kMosaicBoundaryPoint, channel, o->points[size_t(p)]);
    }
}

// A stored token read whole, before any tile is made: a count in range,
// every value in range, every outline usable and exactly the length the
// tiles give. `list` shows each value's control before it is read.
bool ReadMosaicLaying(session_channel* channel, const token_header* header, std::vector<MosaicTileRecord>& out,
                   bool list = false) {
    if (!channel || !header) return false;
    // One walk serves playback, writing and listing: the lambda chooses whether each value is
    // merely read or has its control listed first, so the order of values cannot differ between
    // them.
    const auto read = [&](const auto& d, auto& r) {
        return list ? ListMosaicValues(d, channel, r) : Script::ReadToken(d, channel, header, r);
    };
    MosaicCountLine count;
    if (!read(kLayTilesCount, count)) return false;
    // Every tile takes at least its head's bytes: a count the length cannot
    // hold is refused before any is read.
    const uint64_t least = MosaicCountedLength(kMosaicTileHead, uint64_t(count.tiles));
    if (!list && header->length < least) return false;
    uint64_t length = Script::TokenLength(kLayTilesCount);
    for (int32_t i = 0; i < count.tiles; ++i) {
        MosaicTileHead head;
        if (!read(kMosaicTileHead, head)) return false;
        MosaicTileRecord t = MosaicRecordOf(head);
        length += MosaicTileBytes(t);
        // Checked after each head and before its points are read, so a head that claims more
        // points than the header's length leaves room for is refused without reading past the
        // token. Listing goes without the length checks.
        if (!list && length > header->length) return false;
        for (TileOutline* o : {&t.outline, &t.grout}) {
            for (int16_t p = 0; p < o->count; ++p) {
                TilePoint point;
                if (!read(kMosaicBoundaryPoint, point)) return false;
                o->points.push_back(point);
            }
            if (!CloseMosaicOutline(*o)) return false;
        }
        out.push_back(std::move(t));
    }
    // Equality, not just enough bytes: a token with bytes left over after its last tile is refused
    // too. A listing that got this far succeeds whatever the header says.
    return list || length == header->length;
}

// The text made here parses again with ParseMosaicLaying: the length on the head line comes from
// the same sum that the parser compares it with, and the repeated closing points are left out.
void WriteMosaicLaying(const std::vector<MosaicTileRecord>& tiles) {
    WriteMosaicLine(Script::TextLine(kLayTilesHead,
                               MosaicCountLine{int32_t(tiles.size()), int32_t(uint32_t(MosaicLaidLength(tiles)))}));
    for (const MosaicTileRecord& t : tiles) {
        WriteMosaicLine("  " + Script::TextLine(kMosaicTileHead, MosaicHeadOf(t)));
        for (const TileOutline* o : {&t.outline, &t.grout})
            for (int16_t p = 0; p < o->count; ++p)
                WriteMosaicLine("    " + Script::TextLine(kMosaicBoundaryPoint, o->points[size_t(p)]));
    }
    WriteMosaicLine("end_lay_tiles\n");
}

// ---- playback

IMosaicEffect& MosaicEffect() { return Neighbour<IMosaicEffect>::get(); }

// The current canvas when the mosaic can play a line on it. Without the
// mosaic effect the line stops its script with that message; without a
// canvas the line fails.
canvas* MosaicCanvas(const char* keyword) {
    if (!MosaicEffect().mosaic_available()) {
        tell_command_unavailable(keyword);
        // Set together with the message, so the script stops instead of giving the same message
        // for each further mosaic line.
        aborted = true;
        return nullptr;
    }
    // May be null when there is no canvas; every caller tests the result or hands it to
    // change_mosaic_grout_colour, which does.
    return canvas::GetCanvasMainBuffer();
}

// Fills left, top, right, bottom in 16.16, the order tile bounds use. A canvas of 800 by 600 gives
// 0, 0, 52428800, 39321600. Note that Rect elsewhere in these functions goes top, left, bottom,
// right and in whole pixels.
void WholeMosaicCanvas(const canvas* c, int32_t* area) {
    area[0] = area[1] = 0;
    area[2] = int32_t(c->width) * 65536;
    area[3] = int32_t(c->height) * 65536;
}

// The first bounds are copied rather than joined, as the area starts as zeros: joining a tile at
// 100 to 110 pixels with that would stretch the area to the canvas's corner and redraw far too
// much.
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
    canvas* c = MosaicCanvas(kLayTilesHead.keyword);
    if (!c) return false;
    // No tiles is a success that leaves the canvas, the undo steps and the recording untouched.
    if (tiles.empty()) return true;
    IMosaicEffect& mosaic = MosaicEffect();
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
    // Each tile goes in behind the list's present last one, so the canvas holds them in the order
    // the script laid them. This runs only when all were made, and from here on the canvas's list
    // holds them.
    for (mosaic_tile* tile : made) insqueue(c->mosaic_tiles.prev, mosaic_tile_link(tile));
    // One redraw over the joined bounds of all the tiles, after the whole list is linked in.
    mosaic.rerender_mosaic_rect(c, area, false);
    c->changes = true;
    rec_lay_tiles(tiles);
    // The step is opened after the tiles are in place, unlike erasing and colouring, which open
    // theirs first. If it cannot be opened, the tiles stay laid and the line still succeeds.
    if (init_other_undo(c, undo_op::mosaic_tiles_laid, kLayTilesToken, false)) {
        for (mosaic_tile* tile : made) add_undo_mosaic_laid(tile);
        done_with_undo();
    }
    return true;
}

// Edge tiles stay, places without a tile are passed over; the first tile
// erased opens the step.
bool PlayEraseTiles(const std::vector<MosaicTileLocation>& places) {
    canvas* c = MosaicCanvas(kEraseTilesLine.keyword);
    if (!c) return false;
    IMosaicEffect& mosaic = MosaicEffect();
    bool opened = false;
    for (const MosaicTileLocation& at : places) {
        mosaic_tile* tile = mosaic.pick_tile(c, at.x, at.y);
        if (!tile || mosaic.is_edge_tile(tile)) continue;
        // Opened at the first tile that will really go, so a line that hits nothing leaves no
        // empty step. A failure here can occur only before the first erasure, when nothing has
        // changed yet.
        if (!opened && !init_other_undo(c, undo_op::mosaic_tiles_erased, kEraseTilesToken, false)) return false;
        opened = true;
        int32_t bounds[4];
        // The bounds are fetched while the tile is still on the canvas, since
        // add_undo_mosaic_erased takes it away and the redraw below needs the area it covered.
        mosaic.tile_bounds(tile, bounds);
        add_undo_mosaic_erased(tile);
        // A tile the step could not take stays where it is.
        if (mosaic_tile_link(tile)->next != nullptr) break;
        mosaic.rerender_mosaic_rect(c, bounds, false);
        c->changes = true;
    }
    if (opened) done_with_undo();
    return true;
}

// Recolours the tile found at each place, edge tiles included, and passes over places without one.
// When two places fall on the same tile, they are applied in the script's order.
bool PlayColorTiles(const std::vector<MosaicTileColour>& places) {
    canvas* c = MosaicCanvas(kColorTilesLine.keyword);
    if (!c) return false;
    IMosaicEffect& mosaic = MosaicEffect();
    bool opened = false, any = false;
    int32_t area[4] = {0, 0, 0, 0};
    for (const MosaicTileColour& at : places) {
        mosaic_tile* tile = mosaic.pick_tile(c, at.x, at.y);
        if (!tile) continue;
        if (!opened && !init_other_undo(c, undo_op::mosaic_tiles_coloured, kColorTilesToken, false)) return false;
        opened = true;
        // Must come before set_tile_color, or the step would keep the new colour instead of the
        // old one.
        add_undo_mosaic_colour(tile);
        mosaic.set_tile_color(tile, at.colour);
        int32_t bounds[4];
        mosaic.tile_bounds(tile, bounds);
        AddMosaicArea(bounds, area, any);
        c->changes = true;
    }
    // Redrawn once over the joined area after all colours are set; with no tile hit there is no
    // area to draw.
    if (any) mosaic.rerender_mosaic_rect(c, area, false);
    if (opened) done_with_undo();
    return true;
}

// Starts a mosaic with the line's colour as grout, which the canvas keeps as its paper colour. The
// whole canvas is saved into the undo step first, and if that fails the step is closed before
// anything changes.
bool PlayInitMosaic(const MosaicGrout& g) {
    canvas* c = MosaicCanvas(kInitMosaicLine.keyword);
    if (!c) return false;
    aborted = false;
    if (!init_other_undo(c, undo_op::mosaic_initialised, kInitMosaicToken, false)) return false;
    Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
    if (!background_undo_save(c, &whole, false)) {
        done_with_undo();
        return false;
    }
    const uint32_t before = c->paper_color;
    c->paper_color = g.colour;
    const bool made = MosaicEffect().init_mosaic(c);
    // A failed start puts the former paper colour back; the step is closed on both paths.
    if (!made) c->paper_color = before;
    done_with_undo();
    // Recorded after the colour is set, because rec_init_mosaic takes no argument and reads the
    // paper colour from the current canvas.
    if (made) rec_init_mosaic();
    return made;
}

bool PlayGroutColour(const MosaicGrout& g) {
    // A null canvas is passed on as it is: the function called tests it and returns false.
    return change_mosaic_grout_colour(MosaicCanvas(kGroutColorLine.keyword), g.colour);
}

} // namespace

bool change_mosaic_grout_colour(canvas* c, uint32_t colour) {
    if (!c || !init_other_undo(c, undo_op::mosaic_grout_colour, kGroutColorToken, false)) return false;
    // The old colour goes into the step just opened, before the next line overwrites it. The cast
    // to a signed number keeps all 32 bits.
    if (undo_stack_entry* e = newest_undo_entry(c)) e->saved_int = int32_t(c->paper_color);
    // The top byte is forced to FF whatever the line gave: 0x00336699 becomes 0xFF336699.
    c->paper_color = colour | 0xFF000000u;
    int32_t whole[4];
    WholeMosaicCanvas(c, whole);
    MosaicEffect().rerender_mosaic_rect(c, whole, true);
    c->changes = true;
    done_with_undo();
    rec_grout_color_change();
    return true;
}

namespace {

// Every tile leaves the canvas into one erasing step, and the colour pixels
// become grout, mask bytes too.
bool PlayResetMosaic() {
    canvas* c = MosaicCanvas(kResetMosaicLine.keyword);
    if (!c) return false;
    bool opened = false;
    // Takes the first tile until the list is empty. A canvas without tiles opens no step, and as
    // in erasing, a step that cannot be opened ends the line before any tile has moved.
    while (!emptyqueue(&c->mosaic_tiles)) {
        if (!opened && !init_other_undo(c, undo_op::mosaic_tiles_erased, kEraseTilesToken, false)) return false;
        opened = true;
        queue* first = c->mosaic_tiles.next;
        add_undo_mosaic_erased(mosaic_tile_of(first));
        // A tile still linked was not taken by the step. Without this exit the loop would meet the
        // same first tile again and not end.
        if (first->next != nullptr) break;
    }
    MosaicEffect().set_respect_edge(c, false);
    Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
    // Runs after the tiles have left, with the grout colour the canvas has now. Its result decides
    // both what the line returns and whether it is recorded.
    const bool filled = fill_picture_rect(c, &whole, c->paper_color, true, false);
    c->changes = true;
    inval_picture_rect(c, &whole);
    if (opened) done_with_undo();
    if (filled) rec_reset_mosaic();
    return filled;
}

// Redraws the whole canvas from the tiles it has. No undo step is opened.
bool PlayRerenderMosaic() {
    canvas* c = MosaicCanvas(kRerenderMosaicLine.keyword);
    if (!c) return false;
    int32_t whole[4];
    WholeMosaicCanvas(c, whole);
    MosaicEffect().rerender_mosaic_rect(c, whole, true);
    c->changes = true;
    rec_rerender_mosaic();
    return true;
}

bool PlayTilesIntoMask() {
    canvas* c = MosaicCanvas(kTilesIntoMaskLine.keyword);
    // When the tiles cannot be rendered the line fails with nothing recorded and the canvas not
    // marked as changed.
    if (!c || !MosaicEffect().render_tiles_into_friskets(c)) return false;
    rec_render_tiles_into_mask();
    c->changes = true;
    return true;
}

bool PlayRespectEdge(const MosaicRespectEdge& r) {
    canvas* c = MosaicCanvas(kRespectEdgeLine.keyword);
    if (!c) return false;
    // A stored 255 turns the edge on just as 1 does, and is recorded again as 1.
    MosaicEffect().set_respect_edge(c, r.on != 0);
    c->changes = true;
    rec_respect_edge(r.on != 0);
    return true;
}

bool PlayAllocTileDatabase() {
    canvas* c = MosaicCanvas(kAllocTileDatabaseLine.keyword);
    if (!c || !MosaicEffect().alloc_td(c)) return false;
    rec_alloc_fd();
    return true;
}

// ---- the handlers

bool proc_lay_tiles(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Laying answers the requests itself, because its tiles hold two point lists of varying
    // length, where the other counted lines repeat one flat place and go through HandleToken.
    std::vector<MosaicTileRecord> tiles;
    switch (request) {
    case kRequestParse:
        if (!ParseMosaicLaying(text, tiles)) return false;
        // Without a channel the text is only checked; the token is put once the whole text has
        // parsed, so a faulty line leaves no partial token.
        if (channel) PutMosaicLaying(channel, tiles);
        return true;
    case kRequestWrite:
        if (!ReadMosaicLaying(channel, header, tiles)) return false;
        WriteMosaicLaying(tiles);
        return true;
    // The && keeps the order: no tile is asked for until the token has been read to its end and
    // found to match its length.
    case kRequestReplay: return ReadMosaicLaying(channel, header, tiles) && PlayLayTiles(tiles);
    case kRequestList: return ReadMosaicLaying(channel, header, tiles, true);
    default: return true;
    }
}

bool proc_erase_tiles(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Playback gets just the places; the count has served its purpose once the token is read.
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
    // Reads the colour from the canvas, so a caller must have set it already. Without a current
    // canvas nothing is recorded.
    if (const canvas* c = canvas::GetCanvasMainBuffer()) Script::PutToken(d, nullptr, MosaicGrout{c->paper_color});
}

} // namespace

MosaicTileLocation mosaic_tile_centre(const int32_t* bounds) {
    // The sums are made in 64 bits because two coordinates at the limit, 1073741824 each, add up
    // to 2147483648, one more than a signed 32-bit number holds. The halved result fits again.
    return {int32_t((int64_t(bounds[0]) + bounds[2]) / 2), int32_t((int64_t(bounds[1]) + bounds[3]) / 2)};
}

// A null channel is what all the recorders pass, where parsing hands on the channel it was given.
void rec_lay_tiles(const std::vector<MosaicTileRecord>& tiles) { PutMosaicLaying(nullptr, tiles); }
void rec_erase_tiles(const std::vector<MosaicTileLocation>& tiles) {
    // The count is taken from the vector, which keeps the two in step as the token's form
    // requires.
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

// Registers each handler under its own name as text. The string is separate from the function, so
// renaming a function does not rename what the script side looks up.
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

} // namespace Zantiq::Orvella::Effects
