// The Growth dialog and its menu item.
#include "effects/esoterica/growth_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/engine/engine_host.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects.h"
#include "effects/effects_manager.h"
#include "effects/show_dialogs.h"
#include "tools/dropper_tool.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The preview's own seed and size, so that it is the same for the same settings.
constexpr int32_t kGrowthPreviewSeed = 0x1234567;
// 140 pixels in 16.16, half the preview's edge. It serves as both coordinates of the centre and as
// the size, so the growth sits in the middle and its rings reach about as far as the edges.
constexpr int32_t kGrowthPreviewSize = 140 << 16;

uint32_t GrowthColour() { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }

} // namespace

// Runs the same growth_coverage as the effect, over a square of the preview's size, and copies the
// block it returns into a white picture. Only the settings and the colour vary between calls;
// place, size and seed are fixed.
std::vector<uint32_t> growth_preview_pixels(const GrowthSettings& s, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(kGrowthPreviewEdge) * kGrowthPreviewEdge, 0x00FFFFFFu);
    // growth_coverage reseeds the program's random stream. Without this copy, put back at the end,
    // each redraw would leave the stream at the same state, and the next growth dragged on the
    // document, which takes its seed from there, would repeat a shape.
    const int32_t streamState = ::Zantiq::Orvella::Utility::seed;
    Growth g;
    g.centre = {kGrowthPreviewSize, kGrowthPreviewSize};
    g.size = kGrowthPreviewSize;
    g.seed = kGrowthPreviewSeed;
    g.settings = s;
    g.colour = colour & 0x00FFFFFFu;
    const Rect whole{0, 0, short(kGrowthPreviewEdge), short(kGrowthPreviewEdge)};
    Rect drawn;
    std::vector<uint32_t> lines;
    // On false no block was made, and the picture stays plain white.
    if (growth_coverage(g, whole, drawn, lines)) {
        // The block is packed to its own width, not the preview's, so rows are copied one at a
        // time. Its bounds were clipped to the square, which keeps each row inside the picture.
        const size_t w = size_t(drawn.right - drawn.left);
        for (int y = drawn.top; y < drawn.bottom; ++y)
            std::copy_n(lines.data() + size_t(y - drawn.top) * w, w,
                        pixels.data() + size_t(y) * kGrowthPreviewEdge + size_t(drawn.left));
    }
    ::Zantiq::Orvella::Utility::seed = streamState;
    return pixels;
}

// mSettings is declared before the data sources, so its default values exist by the time each
// source is given one here. The sources may then hold other values, which takeValues brings back
// into mSettings.
EsotericaGrowthDialog::EsotericaGrowthDialog()
    : flatness(kFlatnessName, mSettings.flatness, true),
      thinout(kThinoutName, mSettings.thinout, true),
      random(kRandomName, mSettings.random, true),
      thickness(kThicknessName, mSettings.thickness, true),
      branch(kBranchName, mSettings.branch, true),
      maxLevel(kMaxLevelName, mSettings.maxLevel, true),
      fork(kForkName, mSettings.fork, true),
      forkRatio(kForkRatioName, mSettings.forkRatio, true),
      hardEdges(kHardEdgesName, mSettings.hardEdges, true),
      fractal(kFractalName, mSettings.fractal, true),
      mPreview(kPreviewImageName, &mPreviewImage, false),
      mResetHandler(kResetEventName, this, &EsotericaGrowthDialog::onResetEffect) {
    // Drawn before the dialog's controls are made, so that they are laid
    // out around the whole picture.
    takeValues();
    drawPreview();
}

// The preview source holds a pointer to mPreviewImage, a member of this dialog, so it is emptied
// before the members are destroyed.
EsotericaGrowthDialog::~EsotericaGrowthDialog() {
    mResetHandler.clear();
    mPreview.setValue(nullptr, nullptr);
}

// Copies the sources into mSettings. The preview and the release of a drag read only mSettings, so
// this has to run after a source changes and before either of them.
void EsotericaGrowthDialog::takeValues() {
    mSettings.flatness = flatness.getValue();
    mSettings.thinout = thinout.getValue();
    mSettings.random = random.getValue();
    mSettings.thickness = thickness.getValue();
    mSettings.branch = branch.getValue();
    mSettings.maxLevel = maxLevel.getValue();
    mSettings.fork = fork.getValue();
    mSettings.forkRatio = forkRatio.getValue();
    mSettings.hardEdges = hardEdges.getValue();
    mSettings.fractal = fractal.getValue();
}

// With a setting out of range the last good picture stays up and the count of previews does not
// move.
void EsotericaGrowthDialog::drawPreview() {
    // Values outside their ranges are kept but draw nothing.
    if (!growth_settings_valid(mSettings)) return;
    const std::vector<uint32_t> pixels = growth_preview_pixels(mSettings, GrowthColour());
    mPreviewImage.fromRawPixels(kGrowthPreviewEdge, kGrowthPreviewEdge, pixels.data(), 0xFF000000u);
    ++mPreviewsDrawn;
    // The source's value is a pointer that stays the same while the pixels behind it change, so
    // the change has to be announced by hand.
    mPreview.notify(nullptr);
}

bool EsotericaGrowthDialog::setupEffect() {
    for (DataBinding::ResettableDataSource<float>* s :
         {&flatness, &thinout, &random, &thickness, &branch, &maxLevel, &fork, &forkRatio})
        bindings.bind(s, this, &EsotericaGrowthDialog::onValueChanged, false);
    bindings.bind(&hardEdges, this, &EsotericaGrowthDialog::onValueChanged, false);
    bindings.bind(&fractal, this, &EsotericaGrowthDialog::onValueChanged, false);
    // The preview was drawn with these values when the dialog was built.
    takeValues();
    // The run is given the address of params, the same record to which each finished drag later
    // adds its growth.
    return createEffect(kGrowthName, &params, true, kGrowthUndoCode);
}

void EsotericaGrowthDialog::onValueChanged(const DataBinding::IDataSource*) {
    takeValues();
    drawPreview();
}

void EsotericaGrowthDialog::onResetEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // There may be no shown dialog; the sources below are reset either way.
    if (Framework::IDialog* shown = getDialog()) shown->resetControls();
    for (DataBinding::ResettableDataSource<float>* s :
         {&flatness, &thinout, &random, &thickness, &branch, &maxLevel, &fork, &forkRatio})
        s->reset();
    hardEdges.reset();
    fractal.reset();
    takeValues();
    drawPreview();
}

void EsotericaGrowthDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    // Dropped before the checks, so that a refused press leaves no drag behind and the moves and
    // release that follow it do nothing.
    mTracking.reset();
    if (area == nullptr || !ownsEffect() || !executeEnabled) return;
    Point window = event.windowPoint.toPoint();
    // The centre is worked out from the window point in 16.16, which keeps the fraction of a
    // picture pixel that a whole picture point would lose.
    area->window_point_to_picture_fixed(&window, mPressPicture);
    mTracking = std::make_unique<ImageWarpEventDelegate>(area, window, event.picturePoint.toPoint());
}

void EsotericaGrowthDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    if (mTracking) mTracking->moved(event.windowPoint.toPoint());
}

// Turns the finished drag into one growth, adds it to the list and runs the effect again. The
// circle is cleared and redrawn even when the drag turns out to draw nothing.
void EsotericaGrowthDialog::onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) {
    if (!mTracking) return;
    mTracking->moved(event.windowPoint.toPoint());
    // Read now, since the reset below destroys the tracker.
    const double dragged = mTracking->radius();
    // The circle goes with the release.
    mTracking.reset();
    if (area != nullptr) {
        area->invalidateWindow();
        area->invalidateOverlay(false);
    }
    if (area == nullptr || dragged <= 1e-4 || !growth_settings_valid(mSettings)) return;
    // The drag in picture pixels, at most the largest brush radius.
    const double perWindowPixel = double(area->one_pixel()) / 65536.0;
    // For example, when a window pixel spans half a picture pixel (one_pixel gives 0x8000), a drag
    // of 120 window pixels makes a radius of 60. A null brush limit leaves the radius as dragged.
    double radius = dragged * perWindowPixel;
    if (const float* most = Brush::EngineAppHost::get().max_brush_radius();
        most != nullptr && radius > double(*most))
        radius = double(*most);
    Growth g;
    // In the target's own coordinates: a layer's less its origin.
    g.centre = {mPressPicture[0] - (int32_t(params.originH) << 16), mPressPicture[1] - (int32_t(params.originV) << 16)};
    g.size = int32_t(radius * 65536.0 + 0.5);
    // The stream's present state is stored with the growth, so every later run draws the same
    // shape. Drawing it moves the stream on, which gives the next growth another seed.
    g.seed = ::Zantiq::Orvella::Utility::seed;
    g.settings = mSettings;
    g.colour = GrowthColour();
    params.growths.push_back(g);
    // Runs the whole list, the earlier growths as well as the new one.
    executeEffect();
}

void EsotericaGrowthDialog::onSemiModalOverlayDraw(Document::IOverlayContext& context, Document::EditArea*) {
    if (mTracking) mTracking->DrawOverlay(context);
}

namespace {

void GrowthMenuCommand(const CMDParams&) {
    showEffectDialogModeless<EsotericaGrowthDialog>(kGrowthLayout, true);
}

// The second test is asked only when the first has passed.
bool GrowthMenuUpdate(CMDUpdateParams& params) { return CMDNoDocumentUpdate(params) && effectDialogMayOpen(); }

} // namespace

void attach_growth_command() { attach_command(kGrowthCommand, &GrowthMenuCommand, &GrowthMenuUpdate); }
// Its start-up.
extern const EffectStartUpRow kGrowthCommandStartUp{
    "growth-command", {"declared-effects"}, &without_services<&attach_growth_command>};

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kGrowthShownSlidersEnds{160, [](const std::string& source) {
    return shown_in(kGrowthShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
