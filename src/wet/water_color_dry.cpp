// Drying and wetting a whole watercolour layer at once: drying settles the
// suspended pigment of every pixel that holds water into the paper, wetting
// lifts all settled pigment back into suspension under fresh water. Each is
// one undoable step on the current layer of the main document.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "brushdef/brush_definition.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_grain.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr short kDryWaterColorLayerCode = 321;
constexpr short kWetEntireWaterColorLayerCode = 322;
// Grain 0..255 to 0..1; the constant is the one brushes use, not 1/255.
constexpr float kGrainScale = 0.00392157f;


// The area both conversions work on, in layer pixels: the layer's size
// counted from the canvas origin.
Rect ConversionRegion(const water_color_layer* l) {
    return Rect{int16_t(-l->v), int16_t(-l->h), int16_t(l->height - l->v), int16_t(l->width - l->h)};
}

float WaterOf(uint32_t bits) {
    float w;
    std::memcpy(&w, &bits, sizeof w);
    return w;
}

// Opens the layer's step; `opened` says whether one was. False when undo is
// on and the step could not be opened (the opener has told the user): the
// layer must then stay as it is.
bool OpenStep(Picture::canvas* c, water_color_layer* l, short code, bool& opened) {
    opened = init_floating_undo(c, l, false, code, nullptr, false);
    return opened || c->undo_suspended;
}

// Takes a step that could not save what it needed out again and tells the
// user; the layer has not been changed yet.
void WithdrawStep(Picture::canvas* c) {
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) {
        entry->done_with_undo();
        dispose_undo_stack_entry(entry);
    }
    Picture::update_save_undo_redo_state();
    stop_alert(kOutOfMemoryAlert);
}

// Saves the tiles of the suspended-dye, paper-dye and water planes under
// `area` (layer pixels) into the layer's open step; false when one could not
// be saved. Without a step (undo off) there is nothing to save.
bool SavePlaneTiles(water_color_layer* l, bool opened, const Rect& area) {
    Picture::undo_stack_entry* entry = opened ? lattice_undo_entry(l) : nullptr;
    if (entry == nullptr) return true;
    const lattice_saved saved = lattice_saved_of(entry);
    const int top = std::max<int>(area.top, 0), left = std::max<int>(area.left, 0);
    const int bottom = std::min<int>(area.bottom, l->height), right = std::min<int>(area.right, l->width);
    if (top >= bottom || left >= right) return true;
    const std::pair<RIP::IPictureDatabase*, RIP::IPictureDatabase*> planes[] = {
        {l->sus_dye(), saved.sus_dye}, {l->paper_dye(), saved.paper_dye}, {l->water(), saved.water}};
    for (const auto& [db, copy] : planes) {
        if (db == nullptr || copy == nullptr) continue;
        for (int row = top / RIP::kTileSize; row <= (bottom - 1) / RIP::kTileSize; ++row)
            for (int col = left / RIP::kTileSize; col <= (right - 1) / RIP::kTileSize; ++col)
                if (Picture::touch_tile(db, short(col), short(row), true, copy) != 0) return false;
    }
    return true;
}

// The layer rows (from `first` to `last`, inclusive) that canvas rows 0 to
// height - 1 reach inside the layer; rows outside it read as empty and
// change nothing.
struct RowRange {
    int first, last;
};
RowRange LayerRows(const water_color_layer* l) {
    return RowRange{std::max(0, -int(l->v)), std::min(int(l->height) - 1, int(l->height) - 1 - int(l->v))};
}

// Redraws the whole image (its tiles under the wet rectangle saved first),
// closes the step, shows the layer and records the command.
void FinishConversion(const BrushDef::BrushDefinition& brush, Picture::canvas* c, water_color_layer* l, bool opened, short token,
                      bool rows_written) {
    const bool drawn = l->draw_R(brush, nullptr, true);
    if (opened) Picture::done_with_undo();
    if (!drawn || !rows_written) stop_alert(kOutOfMemoryAlert);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    rec_token(token);
}

} // namespace

void water_color_layer::TakeWetStateFromWater() {
    Rect wet{32767, 32767, -32768, -32768};
    RIP::IPictureDatabase* db = water();
    if (db != nullptr && width > 0 && height > 0) {
        std::vector<uint32_t> row(static_cast<size_t>(RIP::kTileSize));
        const int across = tile_store::tiles_across(db), down = tile_store::tiles_down(db);
        for (int ty = 0; ty < down; ++ty)
            for (int tx = 0; tx < across; ++tx) {
                const int top = ty * RIP::kTileSize, left = tx * RIP::kTileSize;
                const int bottom = std::min<int>(top + RIP::kTileSize, height), right = std::min<int>(left + RIP::kTileSize, width);
                if (top >= bottom || left >= right) continue;
                // A constant tile is wet throughout or not at all.
                if (unsigned int value = 0; tile_store::tile_solid(db, tx, ty, &value)) {
                    if (WaterOf(value) > 0.0f)
                        wet = UnitedNonEmptyRects(wet, Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
                    continue;
                }
                for (int y = top; y < bottom; ++y) {
                    if (!tile_store::get_row(db, y, left, right - left, row.data())) {
                        wet = UnitedNonEmptyRects(wet, Rect{int16_t(y), int16_t(left), int16_t(y + 1), int16_t(right)});
                        continue;
                    }
                    int first = right, last = left - 1;
                    for (int x = left; x < right; ++x)
                        if (WaterOf(row[size_t(x - left)]) > 0.0f) {
                            first = std::min(first, x);
                            last = x;
                        }
                    if (last >= first)
                        wet = UnitedNonEmptyRects(wet, Rect{int16_t(y), int16_t(first), int16_t(y + 1), int16_t(last + 1)});
                }
            }
    }
    wet_rect = wet;
    dry = RectIsEmpty(wet) ? 1 : 0;
    if (dry)
        flow_type = kFlowNone;
    else if (flow_type == kFlowNone)
        flow_type = kFlowClassic;
}

water_color_layer* water_color_layer::current_unlocked() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    water_color_layer* l = as_water_color_layer(c->selected_cruiser);
    if (l == nullptr || (l->flags & Picture::kCruiserLocked) != 0) return nullptr;
    return l;
}

namespace {

// The current watercolour layer when it is unlocked and the working rows
// take its width; null otherwise.
water_color_layer* ConvertibleLayer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    water_color_layer* l = water_color_layer::current_unlocked();
    if (l == nullptr || l->width < 1) return nullptr;
    return water_color_layer_buffers::instance().is_ready(static_cast<unsigned long>(l->width)) ? l : nullptr;
}

} // namespace

bool water_color_layer::dry_water_color_layer(const BrushDef::BrushDefinition& brush) {
    water_color_layer* l = ConvertibleLayer();
    if (l == nullptr) return false;
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const int width = l->width;
    const RowRange rows = LayerRows(l);
    const int16_t column = int16_t(-l->h);
    float* water = buffers.get_sus_water_scan();
    auto* water_bits = reinterpret_cast<uint32_t*>(water);

    // Water the wet rectangle does not cover (a rectangle left behind by an
    // older step) still changes: its tiles are saved too, before anything
    // is changed, so the step undoes all of it.
    Rect changing = Rect{32767, 32767, -32768, -32768};
    for (int y = rows.first; y <= rows.last; ++y) {
        if (!tile_store::get_row_extended(l->water(), y, column, width, water_bits)) continue;
        for (int i = 0; i < width; ++i)
            if (water[i] != 0.0f) {
                const int x = i + column;
                changing = UnitedNonEmptyRects(changing, Rect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + 1)});
            }
    }
    bool opened = false;
    if (!OpenStep(c, l, kDryWaterColorLayerCode, opened)) return false;
    if (!SavePlaneTiles(l, opened, UnitedNonEmptyRects(l->wet_rect, changing))) {
        WithdrawStep(c);
        return false;
    }

    uint32_t* paper = buffers.init_paper_dye_scan(static_cast<unsigned long>(width));
    uint32_t* sus = buffers.get_sus_dye_scan();
    bool written = true;
    for (int y = rows.first; y <= rows.last; ++y) {
        if (!tile_store::get_row_extended(l->paper_dye(), y, column, width, paper) ||
            !tile_store::get_row_extended(l->sus_dye(), y, column, width, sus) ||
            !tile_store::get_row_extended(l->water(), y, column, width, water_bits)) {
            written = false;
            continue;
        }
        bool row_changed = false;
        for (int i = 0; i < width; ++i) {
            if (WaterOf(water_bits[i]) == 0.0f) continue;
            uint32_t settled = 0;
            for (int k = 0; k < 3; ++k) {
                const uint32_t sum = std::min<uint32_t>(1023u, dye_field(paper[i], k) + dye_field(sus[i], k));
                settled |= sum << (20 - 10 * k);
            }
            paper[i] = settled;
            sus[i] = 0;
            water_bits[i] = 0;
            row_changed = true;
        }
        if (!row_changed) continue;
        const int16_t row = int16_t(y), count = int16_t(width);
        written = l->put_extended(l->water(), row, column, count, water_bits) && written;
        written = l->put_extended(l->sus_dye(), row, column, count, sus) && written;
        written = l->put_extended(l->paper_dye(), row, column, count, paper) && written;
    }
    l->dry = 0;
    l->wet_rect = ConversionRegion(l);
    FinishConversion(brush, c, l, opened, kDryWaterColorLayerCode, written);
    l->dry = 1;
    return true;
}

bool water_color_layer::wet_entire_water_color_layer(const BrushDef::BrushDefinition& brush) {
    water_color_layer* l = ConvertibleLayer();
    if (l == nullptr) return false;
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const int width = l->width;
    std::unique_ptr<uint8_t[]> grain(new (std::nothrow) uint8_t[size_t(width)]);
    if (grain == nullptr) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    bool opened = false;
    if (!OpenStep(c, l, kWetEntireWaterColorLayerCode, opened)) return false;
    const Rect region = ConversionRegion(l);
    if (!SavePlaneTiles(l, opened, region)) {
        WithdrawStep(c);
        return false;
    }

    const float wetness = brush.wetness;
    const RowRange rows = LayerRows(l);
    const int16_t column = int16_t(-l->h), count = int16_t(width);
    // The paper-dye row stays all zeros: it clears the paper pigment.
    const uint32_t* zeros = buffers.init_paper_dye_scan(static_cast<unsigned long>(width));
    uint32_t* lifted = buffers.get_sus_dye_scan();
    float* water = buffers.get_sus_water_scan();
    ILatticeGrain& grains = LatticeGrain::get();
    bool written = true;
    for (int y = rows.first; y <= rows.last; ++y) {
        if (!tile_store::get_row_extended(l->paper_dye(), y, column, width, lifted)) {
            written = false;
            continue;
        }
        const int16_t row = int16_t(y);
        // What the row held in suspension is replaced, not added to.
        written = l->put_extended(l->sus_dye(), row, column, count, lifted) && written;
        grains.paper_grain(y + l->v, 0, width, grain.get());
        for (int i = 0; i < width; ++i)
            water[i] = lifted[i] != 0 ? wetness * (float(grain[size_t(i)]) * kGrainScale) : 0.0f;
        written = l->put_extended(l->water(), row, column, count, reinterpret_cast<const uint32_t*>(water)) &&
                  written;
        written = l->put_extended(l->paper_dye(), row, column, count, zeros) && written;
    }
    grain.reset();
    l->dry = 0;
    l->wet_rect = region;
    FinishConversion(brush, c, l, opened, kWetEntireWaterColorLayerCode, written);
    return true;
}
