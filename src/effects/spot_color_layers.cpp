// The headless spot-colour layers: the separation through the float
// database's softening, and an ordinary image layer per ink.
#include "effects/spot_color_layers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "effects/preview_writer.h"
#include "effects/serigraphy_script.h"
#include "imaging/float_database.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/database_handle.h"
#include "picture/neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"
#include "rip/rip_color_helpers.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kSpotLayerFailedAlert = 590;

// The string of list 1 a spot layer of this ink is named after: by its
// lightness, its saturation, then its hue (256 steps a turn, blue at 0).
short SpotLayerNameEntry(uint32_t ink) {
    const uint32_t hls = RIP_rgb2hsv(ink & 0x00FFFFFFu);
    const int hue = int(hls >> 24), saturation = int((hls >> 16) & 0xFFu), lightness = int((hls >> 8) & 0xFFu);
    // Lightness is tested before saturation and hue, since a nearly black, nearly white or grey
    // ink has no telling hue. A lightness of 240 gives 619 whatever the other two are.
    if (lightness < 25) return 620;
    if (lightness > 230) return 619;
    if (saturation < 50) return 612;
    // The hue circle wraps at 256, so its two ends share one name: hue 10 returns 615 here and hue
    // 240 falls through to the same 615 at the end.
    if (hue < 23) return 615;
    if (hue < 64) return 618;
    if (hue < 108) return 613;
    if (hue < 151) return 616;
    if (hue < 192) return 614;
    if (hue < 235) return 617;
    return 615;
}

// The distances of every pixel of `r` of the source from the match colour,
// stored as floats in place of the pixels of `values` (the rectangle's size).
bool SpotDistances(IPictureDatabase* source, const Rect& r, const Imaging::SpotColourMatcher& matcher,
                   IPictureDatabase* values) {
    // The caller must pass a rectangle that is not empty: a negative width would become a huge
    // size for the row buffer.
    const int w = r.right - r.left;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(source, y, r.left, w, row.data())) return false;
        // Each 32-bit pixel is overwritten by the bits of its float distance, so from here on the
        // row holds numbers and not colours. The same buffer serves for reading and writing.
        for (uint32_t& p : row) p = std::bit_cast<uint32_t>(matcher.distance(p));
        // `values` starts at row 0 and column 0 whatever the position of `r`: with r.top at 40,
        // source row 45 goes to row 5.
        if (!tile_store::put_row(values, y - r.top, 0, w, row.data())) return false;
    }
    return true;
}

// The ink of `r` as pixels of the fill colour whose mask byte is the
// coverage (0 full ink), in a database of the rectangle's size.
bool SpotInk(picture* source, const Rect& r, const SerigraphyArguments& arguments, picture_database& ink) {
    const short w = short(r.right - r.left), h = short(r.bottom - r.top);
    picture_database scratch;
    picture_database::new_database(ink, source, w, h, 0xFF000000u, tile_data_pixels, false, 0, 0);
    picture_database::new_database(scratch, source, w, h, 0xFF000000u, tile_data_pixels, false, 0, 0);
    if (!ink.valid() || !scratch.valid()) return false;
    const Imaging::SpotColourMatcher matcher(spot_colour_settings(arguments));
    // After this step `ink` holds float distances; it becomes a picture again only in the
    // conversion at the end, so nothing may treat it as colours in between.
    if (!SpotDistances(source->pixel_db.get(), r, matcher, ink.get())) return false;
    Rect local{0, 0, h, w};
    // With smoothing at 0 the raw distances go straight to the conversion.
    if (arguments.smoothing > 0.0f) {
        Imaging::CFloatDatabase engine;
        if (engine.Soften(ink.get(), scratch.get(), local, arguments.smoothing, {}) != Imaging::FilterStatus::done)
            return false;
    }
    // Converts in place, and must follow the softening, which works on the distances and not on
    // finished pixels.
    convert_to_masked_pixel(ink, &local, matcher.inkLimit(), arguments.fillColor, nullptr);
    return true;
}

} // namespace

bool serigraphy_arguments_valid(const SerigraphyArguments& a) {
    // Both ends are accepted, so a threshold of exactly 3 passes. A NaN fails both comparisons and
    // is refused like a value out of range.
    const auto within = [](float v, float most) { return v >= 0.0f && v <= most; };
    return within(a.smoothing, 100.0f) && within(a.threshold, 3.0f) && within(a.distanceWeighting, 1.0f) &&
           within(a.hueWeighting, 1.0f) && within(a.satWeighting, 1.0f) && within(a.lumWeighting, 1.0f);
}

Imaging::SpotColourSettings spot_colour_settings(const SerigraphyArguments& a) {
    Imaging::SpotColourSettings s;
    s.smoothing = a.smoothing;
    s.threshold = a.threshold;
    s.distanceWeighting = a.distanceWeighting;
    s.hueWeighting = a.hueWeighting;
    s.satWeighting = a.satWeighting;
    s.lumWeighting = a.lumWeighting;
    // The top byte is dropped from both colours, so records that differ only there give the same
    // settings.
    s.match = a.matchColor & 0x00FFFFFFu;
    s.fill = a.fillColor & 0x00FFFFFFu;
    return s;
}

bool ISpotColorLayers::spot_color_rect(picture* source, picture* destination, const Rect& rect, bool useSelection,
                                       bool preview, const SerigraphyArguments& arguments) {
    if (source == nullptr || !source->pixel_db.valid() || !serigraphy_arguments_valid(arguments)) return false;
    // The rectangle is clipped to the source: rows -10 to 50 on a picture 40 high become rows 0 to
    // 40. A rectangle wholly outside comes out empty or inverted and is refused next, before any
    // buffer is sized from it.
    const Rect r{std::max<short>(rect.top, 0), std::max<short>(rect.left, 0), std::min(rect.bottom, source->height),
                 std::min(rect.right, source->width)};
    if (r.bottom <= r.top || r.right <= r.left) return false;
    const int w = r.right - r.left;
    std::vector<uint32_t> result, under;
    try {
        result.resize(size_t(w));
        under.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    picture_database ink;
    if (!SpotInk(source, r, arguments, ink)) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }

    if (destination == nullptr) {
        if (!preview) return false;
        uint32_t* at = prev_write_start_pix_buf();
        if (at == nullptr) return false;
        // Counts the rows completed, which is what the preview is told at the end. A failed read
        // leaves the loop early, yet the preview buffer that was started is still closed with the
        // rows done so far.
        short rows = 0;
        for (int y = r.top; y < r.bottom; ++y, ++rows) {
            // The source row is read even without a selection, because the ink is composited over
            // it below.
            if (!tile_store::get_row(ink.get(), y - r.top, 0, w, result.data()) ||
                !tile_store::get_row(source->pixel_db.get(), y, r.left, w, under.data()))
                break;
            if (useSelection)
                restore_frisket_mask(source, short(y), r.left, short(w), result.data(), under.data(),
                                     kFrisketMaskOnly);
            for (int x = 0; x < w; ++x) at[x] = Imaging::spot_colour_over(under[size_t(x)], result[size_t(x)]);
            // The step to the next scan comes from the preview writer, not from the row width.
            at += preview_write_next_scan(at, short(w));
        }
        prev_write_end_pix_buf(at, rows);
        return true;
    }

    // Where a source pixel lies in the destination: through the canvas.
    const bool sourceIsCanvas = dynamic_cast<canvas*>(source) != nullptr;
    // Offsets from source to destination coordinates; a canvas source counts as lying at 0,0. A
    // source layer at h 100 and a destination at h 130 give dh -30, so source column 40 lands in
    // destination column 10.
    const int dh = (sourceIsCanvas ? 0 : source->h) - destination->h;
    const int dv = (sourceIsCanvas ? 0 : source->v) - destination->v;
    bool wrote = false;
    for (int y = r.top; y < r.bottom; ++y) {
        const int row = y + dv;
        if (row < 0 || row >= destination->height) continue;
        if (!tile_store::get_row(ink.get(), y - r.top, 0, w, result.data())) return false;
        if (useSelection) {
            if (!tile_store::get_row(source->pixel_db.get(), y, r.left, w, under.data())) return false;
            restore_frisket_mask(source, short(y), r.left, short(w), result.data(), under.data(), kFrisketMaskOnly);
        }
        // The columns that land inside the destination.
        const int first = std::max(0, -(r.left + dh)), last = std::min(w, destination->width - (r.left + dh));
        if (last <= first) continue;
        // A failed store ends the call with false, and the rows already written stay in the
        // destination.
        if (!tile_store::put_row(destination->pixel_db.get(), row, r.left + dh + first, last - first,
                                 result.data() + first))
            return false;
        wrote = true;
    }
    // True needs at least one stored row, so a rectangle that misses the destination entirely
    // returns false.
    return wrote;
}

bool ISpotColorLayers::create_spot_layer(canvas* c, picture* target, const Rect& bounds, bool useSelection,
                                         const SerigraphyArguments& arguments) {
    if (c == nullptr || target == nullptr || !serigraphy_arguments_valid(arguments)) return false;
    layers::LayersModel* model = layers::installed_model();
    // Over the selection's bounds, or the whole canvas.
    Rect over{0, 0, c->height, c->width};
    // An effect rectangle without height or width is ignored, and the layer then covers the whole
    // canvas.
    if (Neighbour<ISelections>::get().is_selection_effect(c) && c->effect_rect.bottom > c->effect_rect.top &&
        c->effect_rect.right > c->effect_rect.left)
        over = c->effect_rect;
    layers::new_layer_options options;
    // The mask byte starts at 255, which is no ink, in the fill colour. Pixels of the layer that
    // the separation does not reach, because `bounds` is smaller than the layer, therefore stay
    // empty.
    options.fill = 0xFF000000u | (arguments.fillColor & 0x00FFFFFFu);
    options.undoable = false; // the caller's undo entry takes the insertion
    options.name_it = false;
    options.select = false;
    options.exact_bounds = true;
    cruiser* made = model == nullptr ? nullptr
                                     : layers::create_floater(*model, c, over.left, over.top, over.right - over.left,
                                                              over.bottom - over.top, options);
    // A null model, a failed creation and a made object that is not an image layer all end as null
    // here and share the one alert.
    auto* l = dynamic_cast<layer*>(made);
    if (l == nullptr) {
        (void)stop_alert(kSpotLayerFailedAlert);
        return false;
    }
    TKvoStringUTF8 base;
    // When the string cannot be fetched, the layer keeps the name it was created with.
    if (GetIndexString(base, 1, SpotLayerNameEntry(arguments.fillColor)))
        layers::set_cruiser_name_to_highest_number(c, base, l->name);
    // Creation was told not to be undoable, so the insertion has to be entered here by hand. It is
    // entered before the ink is written.
    add_undo_insert(l, nullptr, c);
    (void)spot_color_rect(target, l, bounds, useSelection, false, arguments);
    // Recording does not depend on the separation's result: a layer that received no ink is kept,
    // and the call still returns true.
    rec_spot_color(arguments);
    model->layers_changed(c);
    // Invalidated after the ink is in place, so that the redraw shows the finished layer.
    Neighbour<ISelections>::get().inval_floating_selection(c, l, nullptr);
    model->update_menus();
    return true;
}

} // namespace Zantiq::Orvella::Effects
