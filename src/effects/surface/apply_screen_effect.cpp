// Apply Screen through the effects framework: the row pass with its screen
// sources.
#include "effects/surface/apply_screen_effect.h"

#include <string>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/apply_screen_rows.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the run, in string list 1.
constexpr short kApplyScreenProgressTitle = 112;

// A threshold the effect takes (NaN fails).
bool ScreenFractionValid(float v) {
    return v >= kLeastScreenThreshold && v <= kMostScreenThreshold;
}

bool ScreenSourceValid(int16_t source) {
    return (source >= kScreenFromPaper && source <= kScreenFromCloneSource) || source >= kScreenFromFirstChannel;
}

// Where a run's screen values come from, found once before the first row.
struct ScreenSource {
    int16_t from = kScreenFromPaper;
    user_mask* channel = nullptr; // a canvas or layer channel, or a layer mask
    bool maskBytes = false;       // the target's own mask bytes
};

// The channel of a source of 5 or more; false when there is none of a kind
// that holds values.
bool FindScreenChannel(int16_t from, ScreenSource& source) {
    source.from = from;
    if (from < kScreenFromFirstChannel) return true;
    const mask_entry* entry = get_indexed_mask(from - (kScreenFromFirstChannel - 1), false);
    if (entry == nullptr) return false;
    switch (entry->type) {
    case mask_channel:
    case mask_layer_channel:
    case mask_layer_mask: source.channel = entry->mask; return source.channel != nullptr;
    case mask_transparency: source.maskBytes = true; return true;
    default: return false;
    }
}

// The screen values of a row of `width` pixels at (row, left) of the target.
bool FillScreenRow(const ScreenSource& source, const ApplyScreenArgs& a, int row, int left, int width,
                   const uint32_t* pixels, uint8_t* screen, std::vector<uint32_t>& spare) {
    const short v = short(row + a.originV), h = short(left + a.originH);
    if (source.from == kScreenFromPaper) {
        Content::Paper::GetDocumentGrain(v, h, short(width), screen, true);
        return true;
    }
    const uint32_t* from = pixels;
    if (source.from == kScreenFromCloneSource) {
        Masks::clone_get_lum(v, h, short(width), spare.data());
        from = spare.data();
    }
    if (source.channel != nullptr) return get_mask_span_packed(source.channel, short(row), short(left), short(width), screen);
    for (int i = 0; i < width; ++i)
        screen[i] = source.maskBytes ? uint8_t(pixels[i] >> 24) : Imaging::screen_luminance(from[i]);
    return true;
}

} // namespace

bool apply_screen_target_and_values_taken(const ApplyScreenArgs& a) {
    return !a.isMask && ScreenFractionValid(float(a.threshold1)) && ScreenFractionValid(float(a.threshold2)) &&
           ScreenSourceValid(a.usingSource);
}

bool ApplyScreenEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = ApplyScreenArgs::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    const int width = rect->right - rect->left;
    if (db == nullptr || width <= 0 || rect->bottom <= rect->top) return false;
    ScreenSource source;
    // A missing channel, or one of another kind, stops the run before its first row.
    if (!FindScreenChannel(a->usingSource, source)) return false;
    const int16_t upper = Imaging::screen_threshold(a->threshold1);
    const int16_t lower = Imaging::screen_threshold(a->threshold2);
    const Imaging::ScreenColours colours{a->colour1, a->colour2, a->colour3};
    std::vector<uint32_t> row(static_cast<size_t>(width)), prior, spare;
    std::vector<uint8_t> screen(static_cast<size_t>(width));
    if (maskBySelection) prior.resize(row.size());
    if (source.from == kScreenFromCloneSource) spare.resize(row.size());
    const EffectRowProgress progress(kApplyScreenProgressTitle);
    return change_rows_within_selection(*a, db, *rect, maskBySelection, row.data(), prior.data(), [&](int y) {
        if (!FillScreenRow(source, *a, y, rect->left, width, row.data(), screen.data(), spare)) return false;
        Imaging::apply_screen_row(row.data(), screen.data(), width, upper, lower, colours);
        return true;
    });
}

bool ApplyScreenEffect::record(IEffectArguments* args) {
    return acceptsArguments(args) && DeclaredEffectKind::record(args);
}

bool run_apply_screen(const ApplyScreenArgs& settings) {
    ApplyScreenArgs args = settings;
    return run_pixel_effect(kApplyScreenName, args, kApplyScreenToken);
}

bool proc_apply_screen(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate) {
    return EffectDeclaration<ApplyScreenArgs>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
