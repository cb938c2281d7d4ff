// Posterize Using Color Set: the nearest-colour map with its recent-colour
// cache, the effect that runs it over the target's rows, the menu command
// and the bare script line.
#include "color/posterize_color_set.h"

#include "color/color_sets.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "effects/effect_layer_check.h"
#include "effects/effects_manager.h"
#include "effects/tonal/transfer_correction.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <memory>

namespace Zantiq::Orvella::Color {

namespace {

constexpr short kStopEmptyColorSet = 457;
constexpr short kPosterizeProgressTitle = 272;

struct PosterizeColorSetArgs : Effects::TypedEffectArguments<PosterizeColorSetArgs> {
    std::vector<uint32_t> colours;
};

// The set's colours over the target's rows, through the selection.
class PosterizeColorSetEffect : public Effects::Effect {
public:
    bool create(Effects::IEffectArguments*) override { return true; }
    void finalize() override {}
    bool execute(Effects::IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) override {
        auto* a = PosterizeColorSetArgs::of(args);
        if (a == nullptr || rect == nullptr || a->colours.empty()) return false;
        // One map serves the whole run, so colours found in one row are reused in the next. It
        // outlives the pass, which the lambda's reference capture needs.
        SetColourMap mapping(a->colours);
        return Effects::pass_tonal_rows(
            *a, *rect, maskBySelection, [&mapping](uint32_t* row, int n) { mapping.mapRow(row, n); },
            Effects::TonalPassProgress{kPosterizeProgressTitle, true});
    }
    // Only the token is recorded, no colours: playback reads whichever colour set is current at
    // that time.
    bool record(Effects::IEffectArguments* args) override {
        if (!acceptsArguments(args)) return false;
        rec_token(kPosterizeColorSetToken);
        return true;
    }
    // Rows share one map, and mapping writes its recent entries, its table and the distance
    // buffer, so they must not run in parallel.
    bool isOpenMPEnabled() override { return false; }
    bool acceptsArguments(const Effects::IEffectArguments* args) override {
        const auto* a = PosterizeColorSetArgs::of(args);
        return a != nullptr && !a->colours.empty();
    }
};

// Registers the effect on first use; the lookup keeps later calls from registering it again.
Effects::EffectsManager& ManagerWithPosterize() {
    Effects::EffectsManager& manager = *Effects::EffectsManager::getInstance();
    if (manager.findEffect(kPosterizeColorSetName) == nullptr)
        (void)manager.registerEffect(kPosterizeColorSetName, std::make_unique<PosterizeColorSetEffect>());
    return manager;
}

const Script::TokenDescriptor<Script::NoValues> kPosterizeColorSetLine =
    Script::BareLine(kPosterizeColorSetToken, "posterize_using_color_set", Script::LengthCheck::kExact);

// The run's result is dropped, so an empty set or an absent document is not reported to the script
// as a failed line.
bool PlayPosterizeColorSet() {
    (void)posterize_using_color_set(true);
    return true;
}

bool proc_posterize_using_color_set(short request, session_channel* channel, token_header* header, char** text,
                                    bool) {
    return Script::HandleBareToken(kPosterizeColorSetLine, PlayPosterizeColorSet, request, channel, header, text);
}

void CMDPosterizeUsingColorSet(const CMDParams&) { spot_color_separation(); }

} // namespace

// Splits the channels into separate signed arrays so nearest() can subtract and sum them in a
// plain loop. The original words are kept in the same order, so one index serves all four.
SetColourMap::SetColourMap(const std::vector<uint32_t>& colours) : mWords(colours) {
    mRed.reserve(colours.size());
    mGreen.reserve(colours.size());
    mBlue.reserve(colours.size());
    for (uint32_t c : colours) {
        mRed.push_back(int32_t(c >> 16 & 0xFF));
        mGreen.push_back(int32_t(c >> 8 & 0xFF));
        mBlue.push_back(int32_t(c & 0xFF));
    }
    // Sized once here so that nearest() needs no allocation per colour.
    mDistances.resize(colours.size());
    // 2^18 slots make 262144 entries of 8 bytes, 2 MiB per map. Zero means empty, as a filled slot
    // has bit 24 of its key set.
    mFound.assign(std::size_t(1) << kFoundBits, 0);
}

// For a set of black and white, source 0x808080 is 3 * 128 * 128 = 49152 from black and 3 * 127 *
// 127 = 48387 from white, so white wins. The largest possible distance, 3 * 255 * 255 = 195075,
// fits an int32_t. The set must not be empty, because index 0 is returned without a check.
uint32_t SetColourMap::nearest(uint32_t source) const {
    const int32_t r = int32_t(source >> 16 & 0xFF), g = int32_t(source >> 8 & 0xFF), b = int32_t(source & 0xFF);
    const std::size_t n = mWords.size();
    // The distances in one pass the compiler can vectorise, then the first
    // smallest in a second.
    int32_t* d = mDistances.data();
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t dr = mRed[i] - r, dg = mGreen[i] - g, db = mBlue[i] - b;
        d[i] = dr * dr + dg * dg + db * db;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (d[i] < d[best]) best = i;
    return mWords[best];
}

// Looks in the recent entries, then in the table, and scans the set only when both miss. The top
// byte is stripped first, so pixels that differ only in their mask share an entry.
uint32_t SetColourMap::map(uint32_t source) {
    const uint32_t s = source & 0xFFFFFFu;
    for (int i = 0; i < mRecentCount; ++i)
        if (mRecent[i].source == s) {
            ++mRecent[i].hits;
            return mRecent[i].mapped;
        }
    // The product wraps at 32 bits and its top 18 bits are the slot, which keeps the index within
    // the table: source 1 lands in slot 162013.
    uint64_t& found = mFound[(s * 2654435761u) >> (32 - kFoundBits)];
    // The added bit keeps source black, key 0x01000000, apart from an empty slot. Two colours
    // sharing a slot overwrite each other; the full key comparison makes that cost a new scan, not
    // a wrong colour.
    if (uint32_t(found >> 32) != (s | 0x01000000u)) found = uint64_t(s | 0x01000000u) << 32 | nearest(s);
    const uint32_t m = uint32_t(found);
    int slot = mRecentCount;
    if (mRecentCount < 4) {
        ++mRecentCount;
    } else {
        slot = 0;
        // The entry with the fewest hits gives way, the first one on a tie: hits of 5, 1, 3, 1
        // replace slot 1.
        for (int i = 1; i < 4; ++i)
            if (mRecent[i].hits < mRecent[slot].hits) slot = i;
    }
    mRecent[slot] = Recent{s, m, 1};
    return m;
}

void SetColourMap::mapRow(uint32_t* row, int count) {
    for (int i = 0; i < count; ++i) row[i] = (row[i] & 0xFF000000u) | (map(row[i]) & 0xFFFFFFu);
}

// The colours are copied into the arguments before the effect runs, so the run works on its own
// list. Both the menu and the script come through here and differ only in the branch on playing.
bool posterize_using_color_set(bool playing) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return false;
    PosterizeColorSetArgs args;
    for (const ColorSetEntry& entry : ColorSets::instance().currentSet().entries) args.colours.push_back(entry.colour);
    if (args.colours.empty()) {
        stop_alert(kStopEmptyColorSet);
        return false;
    }
    Effects::EffectsManager& manager = ManagerWithPosterize();
    bool applied = false;
    if (playing) {
        applied = manager.scriptEffect(kPosterizeColorSetName, &args, kPosterizeColorSetToken);
        // Recorded only after a run that applied, so a failed playback leaves no line here.
        if (applied) rec_token(kPosterizeColorSetToken);
    } else {
        // A layer not made of pixels is offered to be committed first.
        if (!Effects::check_effect_layer(document)) return false;
        applied = Effects::run_pixel_effect(kPosterizeColorSetName, args, kPosterizeColorSetToken);
    }
    // Reached after either kind of run, applied or not; the early returns above skip it.
    menu_update();
    return applied;
}

void attach_posterize_color_set_command() {
    attach_command("MenuTonalControl|Posterize_Color_Set", &CMDPosterizeUsingColorSet, nullptr);
    attach_script_handler("proc_posterize_using_color_set", proc_posterize_using_color_set);
}

} // namespace Zantiq::Orvella::Color

void spot_color_separation() { (void)Zantiq::Orvella::Color::posterize_using_color_set(false); }
