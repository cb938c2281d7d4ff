// The spot-colour separation (distances from the match colour, softened
// through the float database, turned into ink coverage) and the layers it
// makes, one image layer per ink, noted, recorded and shown in the panel.
#include "effects/surface/spot_color_layers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "commands/menu_refresh.h"
#include "effects/effect_utils.h"
#include "effects/preview_writer.h"
#include "effects/surface/serigraphy_script.h"
#include "imaging/float_database.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/database_handle.h"
#include "picture/obey_frisket.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"
#include "rip/rip_color_helpers.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kSpotLayerFailedAlert = 590;
constexpr short kSpotProgressTitle = 611;
// The longest note a layer keeps.
constexpr size_t kSpotNoteLength = 255;

// The string of list 1 a spot layer of this ink is named after: by its
// lightness, its saturation, then its hue (256 steps a turn, blue at 0).
short SpotLayerNameEntry(uint32_t ink) {
    const uint32_t hls = RIP::RIP_rgb2hsv(ink & 0x00FFFFFFu);
    const int hue = int(hls >> 24), saturation = int((hls >> 16) & 0xFFu), lightness = int((hls >> 8) & 0xFFu);
    if (lightness < 25) return 620;
    if (lightness > 230) return 619;
    if (saturation < 50) return 612;
    if (hue < 23) return 615;
    if (hue < 64) return 618;
    if (hue < 108) return 613;
    if (hue < 151) return 616;
    if (hue < 192) return 614;
    if (hue < 235) return 617;
    return 615;
}

// The progress report of a separation in four equal stages (distances,
// softening, coverage, writing), or nothing for a preview. Every stage's
// progress goes through `report`, which keeps the report's answer: once the
// user asks to stop, `stopped` stays true.
class SpotStages {
public:
    static constexpr float kStage = 0.25f;

    explicit SpotStages(bool reported) : mWas(progress_mapping()) {
        if (!reported) return;
        mReport.emplace(kSpotProgressTitle);
        progress_mapping() = {kStage, 0.0f};
    }
    ~SpotStages() {
        if (mReport) progress_mapping() = mWas;
    }
    SpotStages(const SpotStages&) = delete;
    SpotStages& operator=(const SpotStages&) = delete;

    bool reported() const { return mReport.has_value(); }
    // The stage's progress; true once stopped.
    bool report(float fraction) {
        if (mReport && fracproc(fraction)) mStopped = true;
        return stopped();
    }
    // The stage's progress for a pass that reports without asking back.
    Imaging::FilterProgress progress() {
        if (!mReport) return {};
        return [this](float f) { (void)report(f); };
    }
    // Ends a stage; true when the separation goes on.
    bool next() {
        if (mReport) progress_mapping().offset += kStage;
        return !stopped();
    }
    bool stopped() const { return mStopped; }

private:
    ProgressMapping mWas;
    std::optional<EffectRowProgress> mReport;
    bool mStopped = false;
};

// The distances of every pixel of `r` of the source from the match colour,
// stored as floats in place of the pixels of `values` (the rectangle's size).
SpotColorResult SpotDistances(RIP::IPictureDatabase* source, const Rect& r, const Imaging::SpotColourMatcher& matcher,
                              RIP::IPictureDatabase* values, SpotStages& stages) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    Imaging::SpotDistanceMemo memo(matcher);
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(source, y, r.left, w, row.data())) return SpotColorResult::failed;
        for (uint32_t& p : row) p = std::bit_cast<uint32_t>(memo.distance(p));
        if (!tile_store::put_row(values, y - r.top, 0, w, row.data())) return SpotColorResult::failed;
        if (stages.report(float(y - r.top + 1) / float(h))) return SpotColorResult::cancelled;
    }
    return SpotColorResult::done;
}

// The ink of `r` as pixels of the fill colour whose mask byte is the
// coverage (0 full ink), in a database of the rectangle's size.
SpotColorResult SpotInk(Picture::picture* source, const Rect& r, const SerigraphyArguments& arguments, Picture::picture_database& ink,
                        SpotStages& stages) {
    const short w = short(r.right - r.left), h = short(r.bottom - r.top);
    Picture::picture_database scratch;
    Picture::picture_database::new_database(ink, source, w, h, 0xFF000000u, RIP::tile_data_pixels, false, 0, 0);
    Picture::picture_database::new_database(scratch, source, w, h, 0xFF000000u, RIP::tile_data_pixels, false, 0, 0);
    if (!ink.valid() || !scratch.valid()) return SpotColorResult::failed;
    const Imaging::SpotColourMatcher matcher(spot_colour_settings(arguments));
    const SpotColorResult measured = SpotDistances(source->pixel_db.get(), r, matcher, ink.get(), stages);
    if (measured != SpotColorResult::done) return measured;
    if (!stages.next()) return SpotColorResult::cancelled;
    Rect local{0, 0, h, w};
    if (arguments.smoothing > 0.0f) {
        Imaging::CFloatDatabase engine;
        if (engine.Soften(ink.get(), scratch.get(), local, arguments.smoothing, stages.progress()) !=
            Imaging::FilterStatus::done)
            return stages.stopped() ? SpotColorResult::cancelled : SpotColorResult::failed;
    }
    if (!stages.next()) return SpotColorResult::cancelled;
    convert_to_masked_pixel(ink, &local, matcher.inkLimit(), arguments.fillColor, stages.progress());
    if (!stages.next()) return SpotColorResult::cancelled;
    return SpotColorResult::done;
}

// The part of `rect` inside the source; empty when they do not meet.
Rect SpotArea(const Picture::picture* source, const Rect& rect) {
    return Rect{std::max<short>(rect.top, 0), std::max<short>(rect.left, 0), std::min(rect.bottom, source->height),
                std::min(rect.right, source->width)};
}

bool SpotUsable(const Picture::picture* source, const Rect& r, const SerigraphyArguments& arguments) {
    return source != nullptr && source->pixel_db.valid() && serigraphy_arguments_valid(arguments) &&
           r.bottom > r.top && r.right > r.left;
}

// The separated ink of `r` laid over the source into the preview's rows.
SpotColorResult SpotPreviewRows(Picture::picture* source, const Rect& r, bool useSelection, const Picture::picture_database& ink,
                                std::vector<uint32_t>& result, std::vector<uint32_t>& under) {
    const int w = r.right - r.left;
    uint32_t* at = prev_write_start_pix_buf();
    if (at == nullptr) return SpotColorResult::failed;
    short rows = 0;
    for (int y = r.top; y < r.bottom; ++y, ++rows) {
        if (!tile_store::get_row(ink.get(), y - r.top, 0, w, result.data()) ||
            !tile_store::get_row(source->pixel_db.get(), y, r.left, w, under.data()))
            break;
        if (useSelection)
            restore_frisket_mask(source, short(y), r.left, short(w), result.data(), under.data(), Picture::kFrisketMaskOnly);
        for (int x = 0; x < w; ++x) at[x] = Imaging::spot_colour_over(under[size_t(x)], result[size_t(x)]);
        at += preview_write_next_scan(at, short(w));
    }
    prev_write_end_pix_buf(at, rows);
    return SpotColorResult::done;
}

// The separated ink of `r` written into the destination where each source
// pixel lies on the canvas.
SpotColorResult SpotLayerRows(Picture::picture* source, Picture::picture* destination, const Rect& r, bool useSelection,
                              const Picture::picture_database& ink, std::vector<uint32_t>& result,
                              std::vector<uint32_t>& under, SpotStages& stages) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool sourceIsCanvas = dynamic_cast<Picture::canvas*>(source) != nullptr;
    const int dh = (sourceIsCanvas ? 0 : source->h) - destination->h;
    const int dv = (sourceIsCanvas ? 0 : source->v) - destination->v;
    bool wrote = false;
    for (int y = r.top; y < r.bottom; ++y) {
        const int row = y + dv;
        if (row < 0 || row >= destination->height) continue;
        if (!tile_store::get_row(ink.get(), y - r.top, 0, w, result.data())) return SpotColorResult::failed;
        if (useSelection) {
            if (!tile_store::get_row(source->pixel_db.get(), y, r.left, w, under.data()))
                return SpotColorResult::failed;
            restore_frisket_mask(source, short(y), r.left, short(w), result.data(), under.data(), Picture::kFrisketMaskOnly);
        }
        // The columns that land inside the destination.
        const int first = std::max(0, -(r.left + dh)), last = std::min(w, destination->width - (r.left + dh));
        if (last <= first) continue;
        if (!tile_store::put_row(destination->pixel_db.get(), row, r.left + dh + first, last - first,
                                 result.data() + first))
            return SpotColorResult::failed;
        wrote = true;
        // Once writing has begun the layer is finished whole.
        if (stages.reported()) {
            const float written = float(y - r.top + 1) / float(h);
            (void)wk_fraction((3.0f + written) * SpotStages::kStage, false);
        }
    }
    return wrote ? SpotColorResult::done : SpotColorResult::failed;
}

// The separation of a usable area into `ink`, with the two row buffers;
// alert 11 when memory runs out.
SpotColorResult SpotSeparate(Picture::picture* source, const Rect& r, const SerigraphyArguments& arguments,
                             Picture::picture_database& ink, std::vector<uint32_t>& result, std::vector<uint32_t>& under,
                             SpotStages& stages) {
    try {
        result.resize(size_t(r.right - r.left));
        under.resize(size_t(r.right - r.left));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return SpotColorResult::failed;
    }
    const SpotColorResult separated = SpotInk(source, r, arguments, ink, stages);
    if (separated == SpotColorResult::failed) (void)stop_alert(kOutOfMemoryAlert);
    return separated;
}

} // namespace

bool serigraphy_arguments_valid(const SerigraphyArguments& a) {
    const auto within = [](float v, float most) { return v >= 0.0f && v <= most; };
    return within(a.smoothing, kMostSpotSmoothing) && within(a.threshold, kMostSpotThreshold) &&
           within(a.distanceWeighting, kMostSpotWeighting) &&
           within(a.hueWeighting, kMostSpotWeighting) &&
           within(a.satWeighting, kMostSpotWeighting) && within(a.lumWeighting, kMostSpotWeighting);
}

Imaging::SpotColourSettings spot_colour_settings(const SerigraphyArguments& a) {
    Imaging::SpotColourSettings s;
    s.smoothing = a.smoothing;
    s.threshold = a.threshold;
    s.distanceWeighting = a.distanceWeighting;
    s.hueWeighting = a.hueWeighting;
    s.satWeighting = a.satWeighting;
    s.lumWeighting = a.lumWeighting;
    s.match = a.matchColor & 0x00FFFFFFu;
    s.fill = a.fillColor & 0x00FFFFFFu;
    return s;
}

SpotColorResult spot_color_rect(Picture::picture* source, Picture::picture* destination, const Rect& rect, bool useSelection,
                                bool preview, const SerigraphyArguments& arguments) {
    if (source == nullptr) return SpotColorResult::failed;
    const Rect r = SpotArea(source, rect);
    if (!SpotUsable(source, r, arguments) || (destination == nullptr && !preview)) return SpotColorResult::failed;
    SpotStages stages(destination != nullptr);
    Picture::picture_database ink;
    std::vector<uint32_t> result, under;
    const SpotColorResult separated = SpotSeparate(source, r, arguments, ink, result, under, stages);
    if (separated != SpotColorResult::done) return separated;
    if (destination == nullptr) return SpotPreviewRows(source, r, useSelection, ink, result, under);
    return SpotLayerRows(source, destination, r, useSelection, ink, result, under, stages);
}

SpotColorResult create_spot_layer(Picture::canvas* c, Picture::picture* target, const Rect& bounds, bool useSelection,
                                  const SerigraphyArguments& arguments, const std::function<bool()>& openStep) {
    Layers::LayersModel* model = Layers::installed_model();
    if (c == nullptr || target == nullptr || model == nullptr) return SpotColorResult::failed;
    const Rect r = SpotArea(target, bounds);
    if (!SpotUsable(target, r, arguments)) return SpotColorResult::failed;
    aborted = false;
    SpotStages stages(true);
    // The ink first: a stopped separation leaves the document as it was.
    Picture::picture_database ink;
    std::vector<uint32_t> result, under;
    const SpotColorResult separated = SpotSeparate(target, r, arguments, ink, result, under, stages);
    if (separated != SpotColorResult::done) {
        aborted = false;
        return separated;
    }
    if (openStep && !openStep()) return SpotColorResult::failed;

    // Over the selection's bounds, or the whole canvas.
    Rect over{0, 0, c->height, c->width};
    if (Registered<Picture::ISelections>::get().is_selection_effect(c) &&
        c->effect_rect.bottom > c->effect_rect.top && c->effect_rect.right > c->effect_rect.left)
        over = c->effect_rect;
    Layers::new_layer_options options;
    options.fill = 0xFF000000u | (arguments.fillColor & 0x00FFFFFFu);
    options.undoable = false; // the caller's undo entry takes the insertion
    options.name_it = false;
    options.select = false;
    options.exact_bounds = true;
    auto* l = dynamic_cast<Picture::layer*>(Layers::create_floater(*model, c, over.left, over.top, over.right - over.left,
                                                          over.bottom - over.top, options));
    if (l == nullptr) {
        (void)stop_alert(kSpotLayerFailedAlert);
        return SpotColorResult::failed;
    }
    TKvoStringUTF8 base;
    if (GetIndexString(base, 1, SpotLayerNameEntry(arguments.fillColor)))
        Layers::set_cruiser_name_to_highest_number(c, base, l->name);
    add_undo_insert(l, nullptr, c);
    (void)SpotLayerRows(target, l, r, useSelection, ink, result, under, stages);

    std::string note = spot_color_line(arguments);
    while (!note.empty() && note.back() == '\n') note.pop_back();
    if (note.size() > kSpotNoteLength) note.resize(kSpotNoteLength);
    TKvoStringUTF8 text;
    text.FromUTF8(note.c_str());
    l->AddNote(text);
    rec_spot_color(arguments);
    model->RunCreateRawLayer(c, l);
    model->flo_reset(true);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    menu_update();
    return SpotColorResult::done;
}

} // namespace Zantiq::Orvella::Effects
