// Apply Marbling through the effects framework: the checks, the copy of the
// picture every sample reads, the row pass with its selection blend and
// progress, the recorded "marbling" line and the door of the played
// "apply_marbling" and "marbling" lines.
#include "effects/esoterica/marbling_effect.h"

#include <algorithm>
#include <new>
#include <vector>

#include "effects/effect_utils.h"
#include "effects/effects_services.h"
#include "effects/esoterica/warp_scripts.h"
#include "imaging/line_batches.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// The title of the progress report, in string list 1.
constexpr short kMarblingProgressTitle = 175;

// Chooses what a sample beyond the picture reads. Only pattern mode can wrap, with types 1 to 3
// choosing how; any other type clamps like an ordinary picture.
Imaging::PlaneEdges MarblingEdges(const IEffectArguments& a) {
    if (!a.patternMode) return Imaging::PlaneEdges::kClamp;
    switch (a.patternType) {
    case 1:
        return Imaging::PlaneEdges::kWrap;
    case 2:
        return Imaging::PlaneEdges::kWrapRowsShifted;
    case 3:
        return Imaging::PlaneEdges::kWrapColumnsShifted;
    default:
        return Imaging::PlaneEdges::kClamp;
    }
}

// Played values come in 1/65536, so 32768 becomes 0.5.
float MarblingFixed(int32_t v) { return float(double(v) / 65536.0); }

// The played line's values as a one-step run.
class MarblingLineDoor : public IMarblingScript {
public:
    // The step goes into both current_step and entry 0, because a run writes current_step over the
    // entry at step_index. Any nonzero horizontal value counts as 1.
    MarblingRun play(const MarblingValues& v) override {
        EsotericaApplyMarblingArguments args;
        MarbleStep step;
        step.horizontal = v.horizontal != 0 ? 1 : 0;
        step.spacing = MarblingFixed(v.spacing);
        step.offset = MarblingFixed(v.offset);
        step.pull = MarblingFixed(v.pull);
        step.waviness = MarblingFixed(v.waviness);
        step.wavelength = MarblingFixed(v.wavelength);
        step.phase = MarblingFixed(v.phase);
        args.current_step = step;
        args.steps = {step};
        args.step_index = 0;
        args.quality = v.quality;
        return EffectsManager::getInstance()->scriptEffect(kApplyMarblingName, &args, kApplyMarblingUndoCode)
                   ? MarblingRun::applied
                   : MarblingRun::refused;
    }
};

// A recorded run's passes as the arguments of a run: one pass alone, or the
// dialog's placeholder followed by the passes.
class MarblingRunDoor : public MarblingLineDoor {
public:
    // Unlike play, the numbers here are taken as they are, without scaling from 1/65536.
    MarblingRun playRun(const MarblingRunValues& run) override {
        std::vector<MarbleStep> applied;
        for (const MarblingStepValues& v : run.steps) {
            MarbleStep step;
            step.horizontal = v.horizontal != 0 ? 1 : 0;
            step.spacing = v.spacing;
            step.offset = v.offset;
            step.pull = v.pull;
            step.waviness = v.waviness;
            step.wavelength = v.wavelength;
            step.phase = v.phase;
            applied.push_back(step);
        }
        // With no passes there would be no front step to make current.
        if (applied.empty()) return MarblingRun::refused;
        EsotericaApplyMarblingArguments args;
        args.quality = run.quality;
        // current_step has to equal the step at step_index, since the run copies it there; a
        // different one would replace the first pass.
        args.current_step = applied.front();
        if (applied.size() == 1) {
            args.steps = applied;
            args.step_index = 0;
        } else {
            // Three passes give a list of four with index 1, the same layout the dialog builds
            // with Add.
            args.steps = {MarbleStep{}};
            args.steps.insert(args.steps.end(), applied.begin(), applied.end());
            args.step_index = 1;
        }
        return EffectsManager::getInstance()->scriptEffect(kApplyMarblingName, &args, kApplyMarblingUndoCode)
                   ? MarblingRun::applied
                   : MarblingRun::refused;
    }
};

} // namespace

// Lists the steps a run would apply, with the edited step already in its place. An index outside
// the list gives the quality and no steps.
MarblingRunValues marbling_run_of(const EsotericaApplyMarblingArguments& a) {
    MarblingRunValues run;
    run.quality = a.quality;
    if (a.step_index < 0 || size_t(a.step_index) >= a.steps.size()) return run;
    std::vector<MarbleStep> list = a.steps;
    list[size_t(a.step_index)] = a.current_step;
    for (const MarbleStep& s : applied_marble_steps(list))
        run.steps.push_back({int16_t(s.horizontal != 0 ? 1 : 0), s.spacing, s.offset, s.pull, s.waviness, s.wavelength,
                             s.phase});
    // Limited before the cast, so the count fits; the list of steps itself is not shortened.
    run.count = int16_t(std::min<size_t>(run.steps.size(), size_t(kMostMarblingRunSteps)));
    return run;
}

// Works on a copy of the list with the edited step put in, so it tests what apply_marbling will
// use without changing the arguments. One step that cannot run refuses the whole list.
bool apply_marbling_taken(const EsotericaApplyMarblingArguments& a) {
    if (a.quality < kMarbleNearest || a.quality > kMarbleAdaptiveBilinear) return false;
    if (!marble_step_runnable(a.current_step)) return false;
    if (a.step_index < 0 || size_t(a.step_index) >= a.steps.size()) return false;
    std::vector<MarbleStep> list = a.steps;
    list[size_t(a.step_index)] = a.current_step;
    for (const MarbleStep& s : applied_marble_steps(list))
        if (!marble_step_runnable(s)) return false;
    return true;
}

bool EsotericaApplyMarblingEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = EsotericaApplyMarblingArguments::of(args);
    // Refused before any pixel is read or written.
    if (rect == nullptr || !acceptsArguments(a)) return false;
    return apply_marbling(*a, *rect, maskBySelection);
}

// False means that the run could not start or that a row could not be written. An empty rectangle,
// a list with nothing to prepare and a run the user stopped all give true.
bool apply_marbling(EsotericaApplyMarblingArguments& a, const Rect& rect, bool maskBySelection) {
    RIP::IPictureDatabase* db = a.targetDatabase();
    const int width = a.width, height = a.height;
    if (db == nullptr || width <= 0 || height <= 0) return false;
    if (a.step_index < 0 || size_t(a.step_index) >= a.steps.size()) return false;
    Rect r = rect;
    r.left = int16_t(std::clamp<int>(r.left, 0, width));
    r.top = int16_t(std::clamp<int>(r.top, 0, height));
    // Right and bottom are limited from the already limited left and top, so the sizes cannot be
    // negative. With width 100, left 120 and right 90 both become 100 and w is 0.
    r.right = int16_t(std::clamp<int>(r.right, r.left, width));
    r.bottom = int16_t(std::clamp<int>(r.bottom, r.top, height));
    const int w = r.right - r.left, h = r.bottom - r.top;

    // The picture as it was, whole: a position mapped beyond the rectangle
    // takes what the picture holds there, as the rectangle's own pixels do.
    std::vector<uint32_t> copy, made, prior;
    // The whole picture is copied, which can be a lot of memory; running out ends the run before
    // anything is written.
    try {
        copy.resize(size_t(width) * size_t(height));
        made.resize(size_t(std::clamp(h, 1, Imaging::kLinesPerBatch)) * size_t(std::max(w, 1)));
        prior.resize(size_t(std::max(w, 1)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (w > 0 && !tile_store::get_rows(db, 0, 0, height, width, copy.data())) return false;
    // From here on the caller's list holds the edited step too, and the steps prepared below are
    // taken from it.
    a.steps[size_t(a.step_index)] = a.current_step;
    if (w == 0) return true;

    std::vector<PreparedMarbleStep> prepared;
    if (!prepare_marble_steps(applied_marble_steps(a.steps), prepared)) return true;
    // Samples read the copy, never the database, so rows already written cannot be marbled a
    // second time by later ones.
    const Imaging::SamplePlane source{copy.data(), width, height, width, MarblingEdges(a), a.patternShift};
    // The rows are made a batch at a time on the worker threads, each with a
    // pass of its own (a pass makes a row alike whatever it made before),
    // then blended and written in order here.
    std::vector<MarbleRowPass> passes;
    passes.reserve(size_t(Imaging::filter_threads()));
    for (int t = 0; t < Imaging::filter_threads(); ++t) passes.emplace_back(prepared, source, a.quality, r.left, r.top, w, h);
    // The buffer holds one batch and its slots are reused, so a batch has to be written out before
    // the next one is made.
    const auto madeRow = [&](int i) { return made.data() + size_t(i % Imaging::kLinesPerBatch) * size_t(w); };
    const EffectRowProgress progress(kMarblingProgressTitle);
    // Set while writing and tested in both lambdas, so after a stop or a failure no more rows are
    // made or written.
    bool stopped = false, failed = false;
    const auto make = [&](int i, int thread) {
        if (stopped || failed) return false;
        passes[size_t(thread)].row(r.top + i, madeRow(i));
        return true;
    };
    const auto write = [&](int i) {
        if (stopped || failed) return;
        const int y = r.top + i;
        uint32_t* result = madeRow(i);
        if (maskBySelection) {
            // The blend needs the pixels from before the run, and the copy still has them.
            std::copy_n(copy.data() + size_t(y) * size_t(width) + size_t(r.left), size_t(w), prior.data());
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(y), r.left, short(w), result, prior.data(),
                                 Picture::kFrisketColourBlend);
        }
        if (!tile_store::put_row(db, y, r.left, w, result)) failed = true;
        // A stop keeps the rows written so far.
        else if (run_stopped(a, i + 1, h)) stopped = true;
    };
    (void)Imaging::run_line_batches(h, make, write);
    if (failed) return false;
    // The rectangle is shifted by the origin for the caller. After a stop it still covers the
    // whole area, including rows that were not reached.
    if (a.redrawRect != nullptr) {
        a.redrawRect->left = int16_t(r.left + a.originH);
        a.redrawRect->right = int16_t(r.right + a.originH);
        a.redrawRect->top = int16_t(r.top + a.originV);
        a.redrawRect->bottom = int16_t(r.bottom + a.originV);
    }
    return true;
}

// The services' parts hold the door and MarblingScript is given only its address. One door takes
// both kinds of line, since MarblingRunDoor inherits play and adds playRun.
void attach_apply_marbling_effect(EffectsServices& services) {
    (void)MarblingScript::set(&services.parts.held<MarblingRunDoor>());
}

} // namespace Zantiq::Orvella::Effects
