// The preset colour schemes and the underpainting's colour match over the
// colour match of Match Palette: a preset gives the target statistics
// directly, a document gives those of its whole canvas.
#include "autopaint/colour_schemes.h"

#include "autopaint/underpainting_steps.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "effects/tonal/match_palette_effect.h"
#include "imaging/colour_match.h"
#include "picture/canvas.h"

#include <cstddef>

namespace Zantiq::Orvella::Effects {

namespace {

// Scheme 1 is all zero: factors of 0 give the area its own mean colour.
// Scheme 4 keeps the area's statistics and only widens their spread.
constexpr UnderpaintingColorScheme kPresetColorSchemes[kLastPresetColorScheme] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {111.4037810661, 36.30686216401, 124.382414976094, 9.70083681675049, 124.29130778891, 9.5026372839464, 0.75,
     0.75, 0.75, 2.0},
    {82.3737154712823, 51.7229824654033, 115.873826151907, 13.064335062842, 138.543912506315, 9.77789618644257, 1.0,
     1.25, 0.75, 1.25},
    {119.353464059989, 60.030034133957, 117.173625632828, 20.4352415393793, 139.407546959309, 19.535069064227, 0.0,
     2.0, 0.0, 2.0},
    {162.974176046346, 43.1948381383691, 124.269666421809, 13.2431741130442, 130.437686044636, 12.9935756212946, 1.0,
     1.0, 1.0, 1.0},
    {175.105090166641, 30.351248789026, 112.796376505761, 4.84840914060306, 139.236230906457, 4.08473023273418,
     0.75, 1.5, 0.75, 0.75},
    {131.209888026204, 44.7572153695923, 108.02810939876, 10.1591377691338, 139.983916401823, 7.42308156225341, 1.0,
     1.0, 1.0, 1.5},
};

// Holds no state of its own: it turns the two interface calls into the shared colour match. Both
// calls return void, so the match's own success or failure ends here and DoColorMatch cannot see
// it.
class SchemeColorMatch final : public IUnderpaintingColorMatch {
public:
    void matchToPreset(int scheme, IEffectArguments& args, const Rect& area, bool maskResult) override {
        // The number is looked up again because this method takes a bare selector; one outside 1
        // to 7 gives null and leaves the area as it is.
        if (const UnderpaintingColorScheme* preset = preset_color_scheme(scheme))
            (void)MatchColourToPreset(*preset, args, area, maskResult);
    }
    void matchToDocument(Picture::canvas* source, IEffectArguments& args, const Rect& area, bool maskResult) override {
        (void)colour_match_to_picture(source, args, area, maskResult, 1.0, 0.0, 1.0, 0.0, 1.0);
    }
};

struct ColorMatchSlot {
    SchemeColorMatch match;
    // The implementation that was registered when the slot attached, kept so that detaching can
    // put it back.
    IUnderpaintingColorMatch* before = nullptr;
    bool attached = false;
};
ColorMatchSlot& TheColorMatchSlot() {
    // Allocated once and never deleted, so the registered pointer to its match stays valid even
    // while static objects are destroyed at exit.
    static ColorMatchSlot* const slot = new ColorMatchSlot;
    return *slot;
}

} // namespace

const UnderpaintingColorScheme* preset_color_scheme(int number) {
    if (number < kFirstPresetColorScheme || number > kLastPresetColorScheme) return nullptr;
    // Preset 1 is entry 0 and preset 7 is entry 6; the range check above keeps the index inside
    // the table.
    return &kPresetColorSchemes[number - kFirstPresetColorScheme];
}

bool MatchColourToPreset(const UnderpaintingColorScheme& scheme, IEffectArguments& args, const Rect& area,
                         bool maskResult) {
    Imaging::YCbCrStatistics target;
    // Index 0 is luma, 1 is Cb and 2 is Cr. The two chroma channels have their own targets but
    // share one amount and one contrast.
    target.mean[0] = scheme.lumaMean;
    target.deviation[0] = scheme.lumaDeviation;
    target.mean[1] = scheme.cbMean;
    target.deviation[1] = scheme.cbDeviation;
    target.mean[2] = scheme.crMean;
    target.deviation[2] = scheme.crDeviation;
    return colour_match_to_statistics(target, args, area, maskResult, scheme.lumaAmount, scheme.lumaContrast,
                                      scheme.chromaAmount, scheme.chromaContrast);
}

// True means that a match was handed to the registered implementation, not that pixels changed.
bool DoColorMatch(IEffectArguments& args, const Rect& area, int scheme, bool maskResult) {
    if (args.database == nullptr) return false;
    if (preset_color_scheme(scheme) != nullptr) {
        UnderpaintingColorMatch::get().matchToPreset(scheme, args, area, maskResult);
        return true;
    }
    // Turning away smaller selectors first keeps the subtraction below from going negative and
    // wrapping to a huge size_t.
    if (scheme < kFirstDocumentColorScheme) return false;
    const auto& windows = Document::windows_on_menu();
    const size_t index = size_t(scheme - kFirstDocumentColorScheme);
    // With three windows on the menu, scheme 9 is index 0 and 11 is index 2, while 12 gives index
    // 3 and is refused.
    if (index >= windows.size() || windows[index] == nullptr) return false;
    Picture::canvas* source = windows[index]->GetCanvas();
    if (source == nullptr || !source->pixel_db.valid()) return false;
    UnderpaintingColorMatch::get().matchToDocument(source, args, area, maskResult);
    return true;
}

void AttachColorSchemes() {
    ColorMatchSlot& slot = TheColorMatchSlot();
    // A second attach would otherwise record this slot's own match as the one before, and
    // detaching would then restore it instead of the earlier one.
    if (slot.attached) return;
    slot.attached = true;
    slot.before = UnderpaintingColorMatch::set(&slot.match);
}

void DetachColorSchemes() {
    ColorMatchSlot& slot = TheColorMatchSlot();
    if (!slot.attached) return;
    slot.attached = false;
    // Restores the earlier implementation only while this one is still in force, so one registered
    // later stays in place.
    if (&UnderpaintingColorMatch::get() == &slot.match) UnderpaintingColorMatch::set(slot.before);
    slot.before = nullptr;
}

} // namespace Zantiq::Orvella::Effects
