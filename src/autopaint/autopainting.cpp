// The auto-painting engine: the singleton, a run from start to its one undo
// step, the play and stop states, the random-stroke generator, pacing and
// cancelling, the strokes list and the settings swap.
#include "autopaint/autopainting.h"

#include "autopaint/autopainting_clone.h"
#include "autopaint/autopainting_default.h"
#include "brushdef/brush_definition.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/current_variant.h"
#include "brushparams/deformable_media.h"
#include "commands/update_dispatch.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "effects/effect_utils.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "tools/brush_substitution.h"
#include "tools/tool_selector.h"
#include "utility/random.h"
#include "wet/lattice_engine.h"
#include "autopaint/ap_style_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace DB = DataBinding;
using Effects::copy_database;
using Tools::BrushSubstitution;

namespace {

// The four sources are made and dropped together, so a caller never finds one of them without the
// others.
struct Sources {
    DB::DataSource<bool> enabled{"autopainting-enabled", false, false};
    DB::DataSource<bool> playing{"autopainting-playing", false, false};
    DB::DataSource<bool> done{"autopainting-done", false, false};
    DB::ListDataSource<short> strokes{"autopainting-strokes", 0, false};
};
// Hands out the holder without filling it, which lets isAutopaintingOrUnderpaintingPlaying ask
// about a run without creating the sources as a side effect.
std::unique_ptr<Sources>& sources() {
    static std::unique_ptr<Sources> made;
    return made;
}
// Fills the holder on first use. After DropAutoPaintingSources the next accessor call makes a new
// set with its starting values, so a reference taken before the drop must not be kept.
Sources& theSources() {
    if (!sources()) sources() = std::make_unique<Sources>();
    return *sources();
}

// The categories enabled only while a document is open and smart strokes are off.
constexpr short arNoDocumentEnableDisable[] = {kCatStrokeFlyout, kCatStroke,         kCatRandomness, kCatPressure,
                                               kCatLength,       kCatDirection,      kCatSize,       kCatPressureRandom,
                                               kCatLengthRandom, kCatDirectionRandom};

// The two categories are written as opposites in one place, so Play and Stop are not both offered:
// true gives playing on and stopping off, false the reverse.
void showPlayControl(bool playOffered) {
    update_bool_dispatcher(kCatScriptPlaying, playOffered, true);
    update_bool_dispatcher(kCatScriptStopping, !playOffered, true);
}

void enableCategory(short category, bool on) { enable_disable_objects_in_updt_cat(on, category, false); }

// The brush a run paints with.
const BrushDef::BrushDefinition& currentBrush() {
    // A substituted brush goes before the chosen one; without a substitution object, or when it
    // has no current brush, the chosen brush's definition is used.
    if (BrushSubstitution* s = BrushSubstitution::instance())
        if (const BrushDef::BrushDefinition* b = s->getCurrentBrush()) return *b;
    return Brush::ChosenBrush::get().definition();
}




std::string textOf(const char (&field)[kTextFieldBytes]) { return TextField(field); }

// The stroke a run paints when no saved stroke is chosen and none was
// recorded: a gently curving dash, centred, with a pressure swell.
void builtInStroke(Utility::BrushSavePnt* points, int16_t& count) {
    constexpr int kPoints = 24;
    for (int i = 0; i < kPoints; ++i) {
        // Dividing by 23 rather than 24 makes the last of the 24 points reach t = 1 exactly, so
        // the dash ends as far from the centre as it begins.
        const double t = double(i) / (kPoints - 1);
        Utility::BrushSavePnt p;
        // In 16.16, x runs from -12 (-786432) at the first point to +12 at the last. The sine is 0
        // at both ends, so y starts and ends at 0 and comes close to -2 in the middle.
        p.x = int32_t(std::lround((t - 0.5) * 24.0 * 65536.0));
        p.y = int32_t(std::lround(std::sin(t * 3.14159265358979) * -2.0 * 65536.0));
        p.time = i;
        // Pressure is 0.55 at both ends and rises to just under 1.0 in the middle, so it stays
        // within the 16.16 full value.
        p.pressure = int32_t(std::lround((0.55 + 0.45 * std::sin(t * 3.14159265358979)) * 65536.0));
        points[i] = p;
    }
    count = kPoints;
}

} // namespace

DB::DataSource<bool>& AutopaintingEnabled() { return theSources().enabled; }
DB::DataSource<bool>& AutopaintingPlaying() { return theSources().playing; }
DB::DataSource<bool>& AutopaintingDone() { return theSources().done; }
DB::ListDataSource<short>& AutopaintingStrokes() { return theSources().strokes; }
void MakeAutoPaintingSources() { (void)theSources(); }
void DropAutoPaintingSources() { sources().reset(); }

bool DocumentOpen() { return Picture::canvas::GetCanvasMainBuffer() != nullptr; }

// ---- the singleton

AutoPainting::AutoPainting() { MakeAutoPaintingSources(); }

AutoPainting::~AutoPainting() = default;

// The engine is made on the first call and lives until finalize deletes it, so pointers to it must
// not outlive that call.
AutoPainting* AutoPainting::instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The behaviour follows the feature "AutoPaintingPresets" when the engine
    // is made, and never changes afterwards.
    if (!sInstance) {
        if (Document::DocumentHost::get().featureEnabled("AutoPaintingPresets"))
            sInstance = new AutoPaintingCloneBehavior();
        else
            sInstance = new AutoPaintingDefaultBehavior();
    }
    return sInstance;
}

void AutoPainting::finalize() {
    delete sInstance;
    sInstance = nullptr;
}

// Before the sources exist nothing can be playing, so the answer is false.
bool AutoPainting::isAutopaintingOrUnderpaintingPlaying() {
    return sources() ? sources()->playing.getValue() : false;
}

bool AutoPainting::currently_photopainting() {
    return DocumentOpen() && Picture::clone_source != nullptr && (Picture::clone_source->flags & Picture::kClonePictureFlag) != 0;
}

void AutoPainting::setCurrentAutopaintingStyleId(short n) { StyleState().currentStyle = int32_t(n); }

float AutoPainting::NumberOfRandomStrokes() {
    // The clone source gives the size; without one, the document painted.
    const Picture::picture* source = Picture::clone_source;
    if (source == nullptr) source = Picture::canvas::GetCanvasMainBuffer();
    if (source == nullptr) return 0.f;
    // The setting is a 16.16 fraction held between 0.01 and 1.0, so even a zero setting asks for
    // some strokes: 500 to 50000 per million pixels. A setting of 0x8000 over 1000 x 2000 pixels
    // gives 0.5 * 50000 * 2 = 50000.
    const float density = std::min(std::max(float(instance()->settings().numberOfStrokes) / 65536.f, 0.01f), 1.0f);
    return density * 50000.f * (float(source->height) * float(source->width) / 1000000.f);
}

// ---- states

void AutoPainting::stop() { showPlayControl(true); }

void AutoPainting::set_play_state() {
    // A cancel left over from an earlier run would make test_cancel answer true at once, so it is
    // cleared before the new run is announced.
    m_bCancel = false;
    AutopaintingEnabled().setValue(false, nullptr);
    AutopaintingPlaying().setValue(true, nullptr);
    AutopaintingDone().setValue(false, nullptr);
}

void AutoPainting::set_stop_state() {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    // A postponed update of the document's embedded clone source is made up for here, before the
    // done source is worked out from the current clone source.
    if (doc != nullptr && doc->clone_update_pending) UpdateEmbeddedCloneSource(*doc);
    AutopaintingEnabled().setValue(DocumentOpen(), nullptr);
    AutopaintingPlaying().setValue(false, nullptr);
    AutopaintingDone().setValue(currently_photopainting(), nullptr);
}

// Sets the sources again from m_bAutoPlayback. Taking the playing branch also clears m_bCancel, so
// a cancel request still waiting at that moment is forgotten.
void AutoPainting::invalidatePlayingState() {
    if (m_bAutoPlayback) set_play_state();
    else set_stop_state();
    AutopaintingPlaying().notify(nullptr);
    AutopaintingDone().notify(nullptr);
}

// The engine's own flag is asked first, then the mouse, then the keys and the event queue. A press
// or key found here is not stored in m_bCancel, so the caller has to act on the answer it gets.
bool AutoPainting::test_cancel() {
    AutoPainting* engine = instance();
    if (engine->m_bCancel) return true;
    IAutoPaintingEvents& events = AutoPaintingEvents::get();
    if (events.MouseButtonDownInFront()) return true;
    return events.CancelKeysHeld() || CheckEventQueueForUserCancel();
}

// ---- a run

std::wstring AutoPainting::chosenStrokeName() const {
    DB::ListDataSource<short>& list = AutopaintingStrokes();
    const unsigned long at = list.getSelectedIndex();
    // An empty name stands for no stroke, both when nothing is selected and when the index lies
    // beyond the list; loadTemplate then goes straight to its fallbacks.
    if (at == DB::NoSelection || at >= list.count()) return {};
    return list.getValueAtIndex(at);
}

// Keeps two copies of the stroke: mTemplate stays unchanged, while the recorded stroke's array is
// the one overwritten for each new stroke. Turning and scaling therefore start from the original
// points and do not add up over a run.
void AutoPainting::loadTemplate(const std::vector<Utility::BrushSavePnt>& recorded,
                                int16_t recordedCount) {
    recorded_stroke_state& stroke = recorded_stroke();
    mTemplate.assign(kStrokeBufferPoints, Utility::BrushSavePnt{});
    // Taken after the assign, which may move the vector's storage and leave an older pointer
    // dangling.
    m_pTemplateStroke = mTemplate.data();
    int16_t count = 0;
    const std::wstring name = chosenStrokeName();
    // A load counts only when it succeeds with 1 to kStrokeBufferPoints points; an empty or
    // oversized result is treated like a missing stroke.
    const bool loaded = !name.empty() && SavedStrokes::get().set_stroke(name, mTemplate.data(), kStrokeBufferPoints, count) &&
                        count > 0 && count <= kStrokeBufferPoints;
    if (!loaded) {
        // No saved stroke to load: the stroke the user recorded, else the
        // built-in one, rather than points left at the origin.
        if (recordedCount > 0) {
            count = recordedCount;
            std::copy_n(recorded.begin(), count, mTemplate.begin());
        } else {
            builtInStroke(mTemplate.data(), count);
        }
    }
    // The point count and the array are set together, since generateNextStroke goes by nstroke
    // when it walks both copies.
    stroke.nstroke = count;
    std::copy_n(mTemplate.begin(), count, stroke.stroke_array);
}

void AutoPainting::play() {
    ORVELLA_ASSERT_MAIN_THREAD();
    set_play_state();
    if (!ValidateCanvas()) return;
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    Tools::CToolSelector::StateManager scope;
    // A refusal comes before any undo group is opened, so only the control and the sources need
    // putting back.
    if (!scope.AcceptStateChange(kAutoPaintingStateChange)) {
        update_bool_dispatcher(kCatScriptPlaying, true, false);
        set_stop_state();
        return;
    }
    if (!HandleEmptyCanvas()) return;

    const BrushDef::BrushDefinition& brush = currentBrush();
    const bool lattice = brush.takes_pen_types() && brush.pen_type == 30;
    // Done before startMetaUndo, so whatever this finalizing changes comes ahead of the run's own
    // undo group.
    if (lattice) LBM_Watercolor::instance()->Finalize(true, false);
    // The lattice case gets 1 even when the brush also counts as a water colour brush; 0 is left
    // for the other water colour and liquid ink brushes.
    const short kind = !lattice && (brush.is_water_color_brush() || brush.is_liquid_ink_brush()) ? 0 : 1;
    // From here on each way out has to close the group: with false when the underpainting does not
    // start, with true after a source copy, and by the result of the painting otherwise.
    doc->startMetaUndo(L"AutoPainting", L"Auto Playback", kind);
    if (!StartUnderPainting()) {
        doc->finalizeMetaUndo(false);
        // The run is over: the controls offer Play again.
        set_stop_state();
        return;
    }

    // In this mode the source's pixels are copied over in one go and no strokes are painted. A
    // missing source, or the document being its own source, copies nothing.
    if (settings().sourceCopy) {
        Picture::picture* source = Picture::clone_source;
        if (source != nullptr && source != doc) {
            Rect r = source->effect_rect;
            // A source that keeps no effect rectangle copies whole; never
            // beyond either picture.
            if (r.bottom <= r.top || r.right <= r.left) r = Rect{0, 0, source->height, source->width};
            r.top = std::max<short>(r.top, 0);
            r.left = std::max<short>(r.left, 0);
            // The far edges are cut to both pictures. A source 1000 high and 800 wide without an
            // effect rectangle, over a document 600 high and 900 wide, copies the rectangle 600
            // high and 800 wide.
            r.bottom = short(std::min<int>({r.bottom, source->height, doc->height}));
            r.right = short(std::min<int>({r.right, source->width, doc->width}));
            // The old pixels are saved before the copy overwrites them; when the rectangle is
            // empty or the save fails, the document's pixels stay untouched.
            if (r.bottom > r.top && r.right > r.left && save_for_undo(doc, &r, 341)) {
                (void)copy_database(source->pixel_db, doc->pixel_db, &r, nullptr, false);
                Picture::done_with_undo();
                Picture::inval_picture_rect(doc, &r);
                doc->changes = true;
            }
        }
        showPlayControl(true);
        // The behaviour puts back what it prepared (the paper colour), as
        // after painted strokes.
        FinalizeUnderPainting();
        doc->finalizeMetaUndo(true);
        set_stop_state();
        return;
    }

    int P = 0;
    {
        // Every change the run makes for itself (the brush, the clone mode,
        // the deformable brush's state, the stroke array) is put back when
        // the block ends, whichever way it ends.
        BrushLib::CurrentBrushScope brushBefore;
        // Read before a variant can be switched in, because the switch may bring a different
        // radius.
        const float R0 = brushBefore.radiusBefore();
        // A chosen variant replaces the owner's current brush in place.
        const BrushDef::BrushDefinition& current = Brush::ChosenBrush::get().definition();
        bool C = current.clone_sample != 0;
        bool S = false;
        const std::wstring category = utf8_to_w(textOf(settings().brushCategory));
        const std::wstring variant = utf8_to_w(textOf(settings().brushVariant));
        // Both names are needed to find a variant; with either one empty the run keeps the current
        // brush.
        if (!category.empty() && !variant.empty()) {
            S = brushBefore.switchVariant(category, variant);
            // Read again because the switch changed the definition behind `current`. It must also
            // come before SetCloneMode, so that C holds the brush's own clone setting for
            // RestoreCloneMode.
            C = current.clone_sample != 0;
        }
        SetCloneMode();
        brushBefore.atEnd([this, C] {
            showPlayControl(true);
            RestoreCloneMode(C);
        });
        if (S) RestoreBrushRadius(R0);
        // Asked after the switch, so the brush that really paints decides. D is captured by value,
        // which makes the closing call match the opening one even if the current brush has changed
        // by then.
        const bool D = currentBrush().is_deformable_brush();
        if (D) deformable_brush_changeproc(0, false);
        brushBefore.atEnd([D] {
            if (D) deformable_brush_changeproc(0, true);
        });

        showPlayControl(false);
        AutoPaintingEvents::get().DispatchEvents();

        // The stroke array becomes the run's working buffer; the recorded
        // stroke comes back afterwards.
        (void)brushBefore.borrowRecordedStroke();
        brushBefore.atEnd([this] {
            // The pointer is cleared before its storage is freed; generateNextStroke leaves the
            // stroke array alone while it is null.
            m_pTemplateStroke = nullptr;
            mTemplate.clear();
            mTemplate.shrink_to_fit();
        });
        // The points come from the scope's copy of the recorded stroke, because loadTemplate
        // writes over the live array.
        loadTemplate(brushBefore.recordedPointsBefore(), brushBefore.recordedCountBefore());

        // Random strokes paint at the run's share of the brush's size.
        std::optional<BrushLib::CurrentBrushScope> sizeBefore;
        // This inner scope is declared after brushBefore and so ends first: the size goes back
        // before the brush itself does.
        if (settings().randomStrokes) {
            sizeBefore.emplace();
            const double R1 = sizeBefore->radiusBefore();
            // The setting is a 16.16 share of the radius: a radius of 20 at 0x8000 paints at 10.
            // The floor of 1 keeps small brushes paintable, as when 1.5 at the same setting would
            // give 0.75.
            sizeBefore->setRadius(float(std::max(1.0, R1 * double(settings().brushSize) / 65536.0)));
        }
        // The random stream is not reseeded here: a script's start_random (or
        // the program's fixed start seed) decides the strokes, so a run is
        // repeatable.
        AutoPaintingEvents::get().DrawPicture(doc);
        P = ApplyAutoPainting();
    }
    // Runs after the block, when the brush, clone mode and stroke array of before the run are
    // back.
    FinalizeUnderPainting();
    set_stop_state();
    // Events dispatched during the run may have switched documents: the group
    // closes on the document it was opened on, unless that one was closed.
    const std::vector<Picture::canvas*>& open = Document::open_documents();
    // The document pointer is only compared until it is found to be open; a document closed during
    // the run must not be touched. A result of 0 from ApplyAutoPainting closes the group with
    // false.
    if (doc == Picture::canvas::GetCanvasMainBuffer() || std::find(open.begin(), open.end(), doc) != open.end())
        doc->finalizeMetaUndo(P != 0);
    // A mouse press is one of the ways to cancel a run, so the rest of that click is dropped
    // rather than left to act on the document.
    AutoPaintingEvents::get().DiscardEventsUpToLeftMouseUp();
}

// Fills the stroke array with the template turned, scaled and pressed by the settings. Random
// draws are made only for the options switched on, in the order pressure, length, rotation;
// changing that order changes what a repeated run paints from the same seed.
void AutoPainting::generateNextStroke() {
    const AutoPaintingSettings& s = settings();
    const float r = float(s.randomness) / 65536.f;
    const float g = 2.f * r;
    const float h = 1.f - r;
    // With the share v * h added by the caller, a draw from 0 to 1 in 16.16 lands between v * (1 -
    // r) and v * (1 + r). For r = 0.25 a draw of 0 gives 0.75 v, 0x8000 gives v itself, and
    // 0x10000 would give 1.25 v.
    auto spread = [&](int32_t v) {
        const int X = Utility::FixRand();
        return int32_t(double(float(X) * g) * (1.0 / 65536.0) * double(v));
    };
    float p = float(s.pressure) / 65536.f;
    if (s.randomPressure) p = (float(spread(s.pressure)) + float(s.pressure) * h) / 65536.f;
    int32_t L = s.length;
    if (s.randomLength) L = int32_t(float(spread(s.length)) + float(s.length) * h);
    int32_t a = s.rotation;
    // The spread is a share of the setting, so a rotation of 0 stays 0 however high the randomness
    // is.
    if (s.randomRotation) a = int32_t(float(spread(s.rotation)) + float(s.rotation) * h);

    // A length of 0x10000 keeps the template's size, and the rotation is a 16.16 angle in radians.
    const double scale = double(L) / 65536.0, theta = double(a) / 65536.0;
    const float c = float(scale * std::cos(theta));
    const float sn = float(scale * std::sin(theta));
    recorded_stroke_state& stroke = recorded_stroke();
    if (m_pTemplateStroke == nullptr) return;
    for (int i = 0; i < stroke.nstroke && i < kStrokeBufferPoints; ++i) {
        const Utility::BrushSavePnt& from = m_pTemplateStroke[i];
        Utility::BrushSavePnt& to = stroke.stroke_array[i];
        to = from;
        // Pressure is multiplied and then capped at full: 0.8 in the template with a factor of 1.5
        // would be 1.2 and becomes 1.0.
        to.pressure = std::min(int32_t(float(from.pressure) * p), int32_t(0x10000));
        const float x = float(from.x), y = float(from.y);
        // Turns about the template's origin, so an off-centre template also moves. At length 1 and
        // a quarter turn (theta = pi / 2) the point (10, 0) goes to (0, -10).
        to.x = int32_t(c * x + sn * y);
        to.y = int32_t(-sn * x + c * y);
    }
}

// Waits between strokes as the speed setting asks, then lets events through. It returns false only
// when a cancel is noticed during the wait.
bool AutoPainting::YieldToSpeedSettings() {
    // The wait is half a second at speed 0 and none at speed 1; a speed of 0.5 gives 0.25 s, which
    // is 15 ticks.
    const double w = (1.0 - double(GetYieldSpeedSetting())) * 0.5;
    if (w > 0.0001) {
        IEventClock& clock = EventClock::get();
        const uint32_t t0 = clock.ticks();
        const uint32_t deadline = uint32_t(int64_t(60.0 * w + double(t0)));
        // The wait is skipped when it rounds to no ticks, and when the deadline lies within 120
        // ticks of the 32-bit counter's end, where a wrapped count could stay below the deadline
        // for a very long time.
        if (t0 < deadline && uint64_t(deadline) + 120 < (uint64_t(1) << 32)) {
            uint32_t t = 0;
            do {
                t = clock.ticks();
                if (test_cancel()) return false;
                // The short sleep keeps the loop from using a whole processor while still asking
                // for a cancel about every millisecond.
                if (t < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } while (t < deadline);
        }
    }
    DispatchCurrentEvent();
    return true;
}

// ---- the strokes list

void AutoPainting::selectStrokeItem() {
    DB::ListDataSource<short>& list = AutopaintingStrokes();
    // m_StrokeNumber counts from 1, so 0 means no stroke; that, like a number beyond the list,
    // clears the selection.
    const int k = m_StrokeNumber - 1;
    const unsigned long at = k >= 0 && (unsigned long)k < list.count() ? (unsigned long)k : DB::NoSelection;
    list.setSelectedIndex(at);
}

void AutoPainting::redo_stroke_menu() {
    std::vector<std::wstring> names;
    SavedStrokes::get().get_strokes(names);
    DB::ListDataSource<short>& list = AutopaintingStrokes();
    list.clear();
    // The stored value is the position counted from 1, the same numbering as m_StrokeNumber.
    for (size_t i = 0; i < names.size(); ++i) list.addBack(short(i + 1), names[i]);
    selectStrokeItem();
}

void AutoPainting::DeleteStroke() {
    if (m_StrokeNumber <= 0) return;
    SavedStrokes::get().delete_stroke_resource(chosenStrokeName());
    const long n = long(AutopaintingStrokes().count());
    // A number beyond the list's count is pulled down to it: 5 with four strokes listed becomes 4,
    // and with an empty list 0, which selects nothing.
    if (m_StrokeNumber > n) m_StrokeNumber = int16_t(n);
    selectStrokeItem();
}

// ---- controls and settings

void AutoPainting::updateUI(bool setValues) {
    // During a run the controls stay as play set them; going on would offer Play again through
    // showPlayControl.
    if (m_bAutoPlayback) return;
    const AutoPaintingSettings& s = settings();
    update_bool_dispatcher(kCatPressureRandom, s.randomPressure, false);
    update_bool_dispatcher(kCatLengthRandom, s.randomLength, false);
    update_bool_dispatcher(kCatDirectionRandom, s.randomRotation, false);
    showPlayControl(true);
    const bool doc = DocumentOpen();
    for (short c : {kCatSmartStroke, kCatScriptPlaying, kCatScriptStopping, kCatStyle, kCatColor, kCatBrushesDrawer,
                    kCatCustomStrokes})
        enableCategory(c, doc);
    enableCategory(kCatSmartSettings, doc && s.smartStrokes);
    update_bool_dispatcher(kCatSmartSettings, s.smartSettings, false);
    for (short c : arNoDocumentEnableDisable) enableCategory(c, doc && !s.smartStrokes);
    // Without setValues only the enabling, the random switches and the smart settings switch are
    // refreshed; the smart stroke switch and the sliders keep what they show.
    if (!setValues) return;
    update_bool_dispatcher(kCatSmartStroke, s.smartStrokes, false);
    update_fixed_dispatcher(kCatRandomness, s.randomness, true);
    update_fixed_dispatcher(kCatPressure, s.pressure, true);
    update_fixed_dispatcher(kCatLength, s.length, true);
    update_fixed_dispatcher(kCatDirection, s.rotation, true);
    update_fixed_dispatcher(kCatSpeed, s.speed, true);
    update_fixed_dispatcher(kCatSize, s.brushSize, true);
}

// Writes the chosen stroke's name into the live settings before handing them out, so the reference
// returned is the engine's own record and changes made through it take effect.
AutoPaintingSettings& AutoPainting::GetSettings() {
    AutoPaintingSettings& s = settings();
    // The chosen stroke's name in the system's 8-bit form, cut to the
    // field's 100 bytes.
    std::string name = w_to_mb(chosenStrokeName());
    if (name.size() > 100) name.resize(100);
    // Clearing the whole field first leaves no tail of a longer earlier name behind a shorter one.
    std::memset(s.strokeName, 0, sizeof s.strokeName);
    // The field holds a length byte followed by the characters: "Dash" is stored as 4, then its
    // four letters.
    s.strokeName[0] = uint8_t(name.size());
    std::memcpy(s.strokeName + 1, name.data(), name.size());
    return s;
}

void AutoPainting::SetSettings(const AutoPaintingSettings& s) {
    settings() = s;
    // The length byte can say up to 255, so it is held to 100 to keep the read within the name's
    // bytes.
    const uint8_t length = std::min<uint8_t>(s.strokeName[0], 100);
    const std::string wanted(reinterpret_cast<const char*>(s.strokeName + 1), length);
    DB::ListDataSource<short>& list = AutopaintingStrokes();
    for (unsigned long i = 0; i < list.count(); ++i) {
        // Names are compared in the same 8-bit form GetSettings writes. The first match wins, and
        // when none matches the stroke chosen before stays chosen.
        if (w_to_mb(list.getValueAtIndex(i)) == wanted) {
            m_StrokeNumber = int16_t(i + 1);
            // The list shows the document's stroke: a run paints the one it shows.
            selectStrokeItem();
            break;
        }
    }
    updateUI(true);
}

void AutoPainting::ApplicationFinishedLoading() {
    AutoPaintingStylesFinishedLoading();
    // Asked after the styles have finished loading. A custom style keeps the settings it has;
    // otherwise the preset is set up.
    if (StyleState().isCustomStyle) return;
    InitAutoPaintingPreset();
}

} // namespace Zantiq::Orvella::AutoPaint
