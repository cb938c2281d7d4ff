// Place Elements through the effects framework: the layout over the target's
// rectangle, one dab of the current brush an element, and the token.
#include "effects/esoterica/place_elements_effect.h"

#include <string>
#include <utility>
#include <vector>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/method_table.h"
#include "brush/engine/structured_clone.h"
#include "effects/dialog_memory.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "platform/classic/events.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/stroke_target.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kPlaceElementsNoMemoryAlert = 11;
// The progress title, in string list 400.
constexpr short kPlaceElementsProgressList = 400;
constexpr short kPlaceElementsProgressTitle = 8;
constexpr int kPlaceElementsBusyCursor = 4;
constexpr int kPlaceElementsNormalCursor = -1;

// The busy cursor and the progress report while it lives.
class PlaceElementsProgress {
public:
    PlaceElementsProgress() {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kPlaceElementsBusyCursor);
        std::wstring text;
        (void)GetIndexString(text, kPlaceElementsProgressList, kPlaceElementsProgressTitle);
        wk_start(text);
    }
    ~PlaceElementsProgress() {
        wk_done();
        Registered<Picture::IDocumentWindows>::get().set_cursor(kPlaceElementsNormalCursor);
    }
    PlaceElementsProgress(const PlaceElementsProgress&) = delete;
    PlaceElementsProgress& operator=(const PlaceElementsProgress&) = delete;
    // Reports `fraction` (0..1); true when the user asked to stop.
    static bool stopped(float fraction, IEffectArguments* args) {
        const int value = int(fraction * 65536.0f);
        return wk_fraction(value > 65535 ? 65535 : value, true) || (args->cancel != nullptr && args->cancel->requested());
    }
};

// The settings that shape the layout (the ambient share only shades).
Imaging::SphereElementSettings LayoutPart(Imaging::SphereElementSettings s) {
    s.ambient = 0;
    return s;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Keeps the drawing undo flag of the strokes as it was: the manager saved
// the target before the run, so the dabs save nothing of their own.
class PlaceElementsUndoFlag {
public:
    PlaceElementsUndoFlag() : mSaved(main_drawing_undo) { main_drawing_undo = false; }
    ~PlaceElementsUndoFlag() { main_drawing_undo = mSaved; }
    PlaceElementsUndoFlag(const PlaceElementsUndoFlag&) = delete;
    PlaceElementsUndoFlag& operator=(const PlaceElementsUndoFlag&) = delete;

private:
    bool mSaved;
};

} // namespace

PlaceElementsMemory& place_elements_memory() { return DialogMemoryOfProgram().placeElements.get(); }

int32_t place_elements_seed() {
    const uint32_t ticks = TickCount() % 2147483647u;
    return ticks == 0 ? 19088743 : int32_t(ticks);
}

bool place_elements_taken(const PlaceElementsArguments& a) {
    const Imaging::SphereElementSettings& s = a.settings;
    if (!Imaging::kSphereAmbients.holds(s.ambient)) return false;
    if (!a.elementsGiven) return Imaging::sphere_layout_settings_valid(s);
    for (const Imaging::SphereElement& e : a.elements)
        if (!Imaging::sphere_element_valid(e)) return false;
    return a.elements.size() <= Imaging::kMostSphereElements;
}

bool PlaceElementsEffect::execute(IEffectArguments* args, Rect*, bool, bool, bool) {
    auto* a = PlaceElementsArguments::of(args);
    if (!acceptsArguments(a) || a->isMask || a->targetPicture == nullptr || a->brush == nullptr) return false;
    Picture::picture* target = a->targetPicture;
    // The elements are dabs of the brush the run is handed, its methods bound
    // for the target.
    Brush::IChosenBrush& brush = *a->brush;
    brush.bind_methods();
    if (!set_drawing_buffer(brush.start_stroke())) {
        alert_layer_locked();
        return false;
    }
    if (Picture::main_drawing_picture != target) return false;
    const bool onLayer = target != Picture::main_drawing_buffer;
    // The target's rectangle in canvas pixels: the canvas, or the layer's planes.
    const int16_t originH = onLayer ? target->h : 0, originV = onLayer ? target->v : 0;
    const Rect area{originV, originH, int16_t(originV + target->height), int16_t(originH + target->width)};

    if (!a->elementsGiven &&
        !(a->laidOut && LayoutPart(a->laidOutSettings) == LayoutPart(a->settings) && a->laidOutSeed == a->layoutSeed &&
          SameRect(a->laidOutRect, area))) {
        a->laidOut = false;
        Imaging::SphereLayout laid = Imaging::SphereLayout::laid_out;
        {
            const PlaceElementsProgress progress;
            laid = Imaging::lay_out_sphere_elements(a->settings, area, a->layoutSeed, a->elements,
                                                    [a](float f) { return PlaceElementsProgress::stopped(f, a); });
        }
        if (laid == Imaging::SphereLayout::no_memory) stop_alert(kPlaceElementsNoMemoryAlert);
        if (laid != Imaging::SphereLayout::laid_out) return false;
        a->laidOut = true;
        a->laidOutSettings = a->settings;
        a->laidOutSeed = a->layoutSeed;
        a->laidOutRect = area;
    }

    const Imaging::SphereDepths depths = Imaging::sphere_element_depths(a->elements);
    const PlaceElementsUndoFlag undoFlag;
    const PlaceElementsProgress progress;
    Brush::StructuredCloneParams clone;
    const size_t count = a->elements.size();
    for (size_t i = 0; i < count; ++i) {
        const Imaging::SphereElement& e = a->elements[i];
        int32_t position[2] = {int32_t(uint32_t(e.x - originH) << 16), int32_t(uint32_t(e.y - originV) << 16)};
        Rect touched;
        // The random inputs in the order the dab takes them.
        const int angle = Utility::FixRand();
        const int rank1 = Utility::FixRand(), rank2 = Utility::FixRand(),
                  rank3 = Utility::FixRand();
        dab_of_paint(brush.start_stroke(), position, &touched,
                     Imaging::sphere_element_pressure(e, depths), angle, 0x10000,
                     Imaging::sphere_element_opacity(e, a->settings.ambient), rank1, rank2, rank3,
                     false, clone);
        if (PlaceElementsProgress::stopped(float(double(i) / double(count)), a)) return false;
    }
    return true;
}

bool play_place_elements(const Imaging::SphereElementSettings& settings,
                         std::vector<Imaging::SphereElement> elements, Brush::IChosenBrush* brush) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // No element: nothing to paint, no step.
    if (elements.empty()) return false;
    PlaceElementsArguments args;
    args.settings = settings;
    args.elementsGiven = true;
    args.elements = std::move(elements);
    args.brush = brush;
    // Painted farthest first, whatever order the token gave.
    Imaging::sort_sphere_elements(args.elements);
    if (!EffectsManager::getInstance()->scriptEffect(kPlaceElementsName, &args, kPlaceElementsToken)) return false;
    put_place_elements_token(nullptr, args.settings, args.elements);
    return true;
}

} // namespace Zantiq::Orvella::Effects
