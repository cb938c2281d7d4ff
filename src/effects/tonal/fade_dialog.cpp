// Edit > Fade's dialog and effect.
#include "effects/tonal/fade_dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effect_utils.h"
#include "effects/effects.h"
#include "effects/show_dialogs.h"
#include "imaging/fade_rows.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the fade, in string list 1.
constexpr short kFadeDialogProgressTitle = 99;

// Makes `item` (a layer, or none for the canvas) the current one and redraws it.
void MakeFadeLayerCurrent(Picture::canvas* c, Picture::cruiser* item) {
    // Both calls get the same item, null included, so the layer that becomes current is also the
    // one redrawn.
    Registered<Picture::ILayersModel>::get().set_floating_picture(c, item, true, true);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
}

} // namespace

// A kept amount is not checked: it is held to 0 to 1 on its way in. The
// slider shows the amounts the effect runs, in hundredths.
constexpr FloatSliderFamily<FadeArguments, 1>::Rows kFadeAmountSlider{{
    {kFadeAmountName, &FadeArguments::amount, 0.0f, kAnyKeptValue,
     slider_shows_ends(kLeastFadeAmount, kMostFadeAmount, 100, 2), &fade_amount_of},
}};

// Written as a negated comparison so that a value that is not a number, for which every comparison
// is false, also becomes the least amount.
float fade_amount_of(float value) {
    if (!(value >= kLeastFadeAmount)) return kLeastFadeAmount;
    if (value >= kMostFadeAmount) return kMostFadeAmount;
    // Works in double and rounds to the nearest hundredth: 0.256 becomes 25.6, then 26, then 0.26.
    // The recorded percent therefore names the same amount the preview ran.
    return float(std::lround(double(value) * 100.0)) / 100.0f;
}

// ---------------------------------------------------------------- the effect

bool FadeEffect::acceptsArguments(const IEffectArguments* args) {
    // Unlike fade_amount_of, this refuses rather than corrects. A not-a-number amount fails the
    // first comparison, and a record without saved pixels fails however good its amount is.
    const auto* a = FadeArguments::of(args);
    return a != nullptr && a->amount >= kLeastFadeAmount && a->amount <= kMostFadeAmount &&
           a->before.valid();
}

// Mixes the saved pixels back into the live ones, row by row and cell by cell, inside the clipped
// rectangle. Rows are written as they are finished, so a false return part way leaves the earlier
// ones changed; this method does not put them back.
bool FadeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool, bool) {
    auto* a = FadeArguments::of(args);
    // The acceptance test stands before the reads of the target. The target must be the very
    // picture the step changed, since the saved cells are addressed by that picture's coordinates.
    if (rect == nullptr || !acceptsArguments(a) || a->targetPicture == nullptr || a->targetPicture != a->faded)
        return false;
    RIP::IPictureDatabase* live = a->targetPicture->pixel_db.get();
    RIP::IPictureDatabase* saved = a->before.get();
    if (live == nullptr || !tile_store::live(saved)) return false;
    const uint16_t weight = Imaging::fade_weight(a->amount);
    const auto* layer = dynamic_cast<const Picture::layer*>(a->targetPicture);
    // Only the floating-layer mode lets the mask byte fade, and the layer's inverted flag then
    // picks between the two mask rules. Any other mode, kNone included, keeps the mask.
    const auto rule = a->mode != FadeMode::kFloatingLayer       ? Imaging::FadeRule::kKeepMask
                      : layer != nullptr && layer->mask_inverted ? Imaging::FadeRule::kFadeMaskInverted
                                                                 : Imaging::FadeRule::kFadeMask;
    const int across = tile_store::tiles_across(saved), down = tile_store::tiles_down(saved);
    // Clipping to the picture keeps the coordinates at zero or above, so the divisions by the tile
    // size below round down to the right cell.
    const int left = std::max<int>(rect->left, 0), right = std::min<int>(rect->right, a->targetPicture->width);
    const int top = std::max<int>(rect->top, 0), bottom = std::min<int>(rect->bottom, a->targetPicture->height);
    // An empty area counts as success: there is nothing to fade.
    if (left >= right || top >= bottom) return true;
    // Sized for the full clipped width and reused for every cell, as no cell's part of a row can
    // be longer.
    std::vector<uint32_t> now(size_t(right - left)), before(now.size());
    const EffectRowProgress progress(kFadeDialogProgressTitle);
    for (int y = top; y < bottom; ++y) {
        const int row = y / RIP::kTileSize;
        // Only the cells the step saved changed; the others are as they were.
        for (int column = left / RIP::kTileSize; column * RIP::kTileSize < right; ++column) {
            // The grid bounds are tested first, so cell_saved is asked only about cells within the
            // saved grid.
            if (row >= down || column >= across || !tile_store::cell_saved(saved, column, row)) continue;
            // The part of this row that lies in the cell. If tiles were 100 wide, a span from 150
            // to 320 would be handled as 150 to 200, 200 to 300 and 300 to 320.
            const int from = std::max(left, column * RIP::kTileSize), to = std::min(right, (column + 1) * RIP::kTileSize);
            const int count = to - from;
            if (!tile_store::get_row(saved, y, from, count, before.data()) ||
                !tile_store::get_row(live, y, from, count, now.data()))
                return false;
            // The mixed result lands in the live row's buffer, which is then written back; the
            // saved pixels are only read, so another preview can start from them again.
            Imaging::fade_row(now.data(), before.data(), count, weight, rule);
            if (!tile_store::put_row(live, y, from, count, now.data())) return false;
        }
        // Counts finished rows, so the last row reports the full total. Both ways of stopping are
        // checked once per row, after its cells are written.
        if (EffectRowProgress::cancelled(y + 1 - top, bottom - top)) return false;
        if (a->cancel != nullptr && a->cancel->requested()) return false;
    }
    return true;
}

bool FadeEffect::record(IEffectArguments* args) {
    const auto* a = FadeArguments::of(args);
    if (a == nullptr) return false;
    // The amount becomes whole percent, 0.35 giving 35, and is clamped while still a long so that
    // the narrowing to 16 bits cannot wrap.
    rec_fade(int16_t(std::clamp<long>(std::lround(double(a->amount) * 100.0), 0, 100)));
    return true;
}

// ---------------------------------------------------------------- the dialog

FadeDialog::FadeDialog() : amountSlider(kFadeAmountSlider) {}

FadeDialog::~FadeDialog() {
    // The flag is set only once initialize has switched layers, so a dialog refused earlier leaves
    // the current layer alone.
    if (layerChanged) {
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
            // The layer is looked up afresh by its index. If the canvas itself comes back, null is
            // passed instead, which is how MakeFadeLayerCurrent is told to choose the canvas.
            Picture::cruiser* item = Layers::get_indexed_floating_picture(savedLayerIndex);
            MakeFadeLayerCurrent(c, item == c ? nullptr : item);
        }
    }
    // Done here because the slider is bound to the base's params and calls back into this object,
    // and the base is torn down after this body.
    amountSlider.disconnect();
    amountSlider.finalize();
}

bool FadeDialog::initialize() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // With no step to fade the dialog does not open.
    if (c == nullptr || !find_fade_source(c, source)) return false;
    // No selected layer means the canvas is current. The index must be taken before the switch
    // below, which changes the selection.
    Picture::cruiser* current = c->selected_cruiser != nullptr ? c->selected_cruiser : c;
    savedLayerIndex = Layers::get_floating_picture_index(current);
    Picture::cruiser* faded = source.onLayer != nullptr ? static_cast<Picture::cruiser*>(source.onLayer) : nullptr;
    MakeFadeLayerCurrent(c, faded);
    // Set before the base initializes, so the destructor restores the layer even if that step
    // fails.
    layerChanged = true;
    return EffectsDialog::initialize();
}

bool FadeDialog::setupEffect() {
    // The preview starts at the amount the slider shows.
    amountSlider.bind(params, [this] { executeEffectSoon(); });
    // These fields must be filled before createEffect receives the record: execute refuses one
    // without saved pixels or with a faded picture other than its target.
    params.mode = source.onLayer != nullptr ? FadeMode::kFloatingLayer : FadeMode::kCanvas;
    params.before = source.saved;
    params.faded = source.target;
    if (!createEffect(kFadeName, &params, false, kFadeToken)) return false;
    // The first preview runs directly, whereas slider moves go through executeEffectSoon.
    executeEffect();
    return true;
}

// The source found here is thrown away; initialize searches again when the dialog opens.
bool fade_dialog_may_open() {
    FadeSource found;
    return effectDialogMayOpen() && find_fade_source(Picture::canvas::GetCanvasMainBuffer(), found);
}

void show_fade_dialog() {
    // Does nothing if no entry is registered under this menu path.
    if (const EffectDialogEntry* entry = find_effect_dialog_entry("MenuEdit|Fade"))
        (void)show_effect_dialog_entry(*entry, false);
}

namespace {

void FadeDialogCommand(const CMDParams&) { show_fade_dialog(); }

// The general Fade rule runs first and receives the parameters; the search for a step is made only
// if it agrees.
bool FadeDialogUpdate(CMDUpdateParams& params) { return CMDFadeUpdate(params) && fade_dialog_may_open(); }

} // namespace

void attach_fade_dialog() { attach_command("MenuEdit|Fade", &FadeDialogCommand, &FadeDialogUpdate); }
// Its start-up: Edit > Fade is enabled only while there is a step to fade.
extern const EffectStartUpRow kFadeDialogStartUp{
    "fade-dialog", {"declared-effects"}, &without_services<&attach_fade_dialog>};

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kFadeAmountSliderEnds{90, [](const std::string& source) {
    return shown_in(kFadeAmountSlider, source);
}};

} // namespace Zantiq::Orvella::Effects
