/*
 * Swaps a tool's own brush into the program-wide chosen brush and later puts the main brush back
 * with the pens already built for it. A tool hands over its definition with setSubstitution,
 * switches it in for its work and switches back; meanwhile the main definition waits in mainCopy_
 * and its pens in savedPen_. Edits made while the tool's brush is in go to the chosen brush and
 * are copied to the tool's definition on the way out. The brush parameters reach the same
 * singleton through a registered adapter.
 */
#include "tools/brush_substitution.h"

#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brushparams/substitution_values.h"

namespace Zantiq::Orvella::Tools {

namespace {

BrushSubstitutionHooks g_hooks;

// Builds the dab of the chosen brush's definition unless the pen at hand
// was built from it (the main brush's pen given back).
void buildCurrent() {
    // The hook replaces the engine's own build entirely, including its test for an already
    // matching pen.
    if (g_hooks.build_current_variant) {
        g_hooks.build_current_variant();
        return;
    }
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    if (!hand.built_for_variant()) (void)hand.build(nullptr);
}

void showSize(int32_t v) {
    if (g_hooks.show_size) g_hooks.show_size(v);
}

void invalidateGhost() {
    if (g_hooks.invalidate_ghost) g_hooks.invalidate_ghost();
}

void copyBrush(BrushDefinition& to, const BrushDefinition& from) {
    if (&to != &from) to = from;
}

} // namespace

// Radius 1 gives 0, radius 10 gives 150902 and radius 0.5 gives -45426. A radius that rounds to
// zero or below also gives 0, as the logarithm has no value there. The radius must stay below
// 32768 for its 16.16 form to fit 32 bits.
int32_t brush_size_log(float radius) {
    const int32_t t = int32_t(double(radius) * 65536.0 + 0.5);
    if (t <= 0) return 0;
    return int32_t(std::lround(std::log(double(t) / 65536.0) * 65536.0));
}

void BrushSubstitution::SetHooks(const BrushSubstitutionHooks& hooks) { g_hooks = hooks; }

namespace {

// The substitution as the brush parameters see it, registered while the
// substitution exists.
class SubstitutionStateOfTools : public BrushParams::IBrushSubstitutionState {
public:
    bool has_substitution() override {
        // Uses existing() so that a mere question does not create the substitution.
        BrushSubstitution* s = BrushSubstitution::existing();
        return s && s->hasSubstitution();
    }
    const BrushDefinition* substitution_brush() override {
        BrushSubstitution* s = BrushSubstitution::existing();
        return s ? s->getSubstitution() : nullptr;
    }
    // The size, opacity and grain controls change the tool's brush here.
    void change_substitution_brush(const BrushEdit& edit) override {
        if (BrushSubstitution* s = BrushSubstitution::existing()) s->changeSubstitution(edit);
    }
};

SubstitutionStateOfTools& substitution_state_of_tools() {
    static SubstitutionStateOfTools state;
    return state;
}

} // namespace

// Creates the object on first use and registers the adapter with it, so the brush parameters see a
// substitution state only from then on.
BrushSubstitution* BrushSubstitution::instance() {
    if (sInstance == nullptr) {
        sInstance = new BrushSubstitution();
        BrushParams::BrushSubstitutionState::set(&substitution_state_of_tools());
    }
    return sInstance;
}

void BrushSubstitution::finalize() {
    // Unregisters only its own adapter; a state that someone else has set since is left in place.
    if (&BrushParams::BrushSubstitutionState::get() == &substitution_state_of_tools()) BrushParams::BrushSubstitutionState::set(nullptr);
    delete sInstance;
    sInstance = nullptr;
}

// Only the main brush's copy is owned here. The substitution belongs to the tool and must outlive
// its use.
BrushSubstitution::~BrushSubstitution() { delete mainCopy_; }

// While the tool's brush is in, substitution_ lags behind the edits until swapOut copies them
// back, so the chosen brush is the one to read.
const BrushDefinition* BrushSubstitution::getSubstitution() const {
    return active_ ? &Brush::ChosenBrush::get().definition() : substitution_;
}

void BrushSubstitution::changeSubstitution(const std::function<void(BrushDefinition&)>& edit) {
    if (active_)
        Brush::ChosenBrush::get().choose(edit, false);
    else if (substitution_ != nullptr)
        edit(*substitution_);
}

const BrushDefinition* BrushSubstitution::getCurrentBrush() const {
    if (!active_ && substitution_ != nullptr) return substitution_;
    return &Brush::ChosenBrush::get().definition();
}

const BrushDefinition* BrushSubstitution::getMainBrush() const {
    return active_ ? mainCopy_ : &Brush::ChosenBrush::get().definition();
}

void BrushSubstitution::StoreMainPen() {
    // The buffer sizes stay until the tool's brush is built.
    savedPen_ = Brush::ChosenBrush::get().take_built_pens();
}

bool BrushSubstitution::SwitchPenToMain() {
    const bool held = Brush::ChosenBrush::get().give_back_built_pens(savedPen_);
    // Drops the saved set once it has been offered back, whether or not it was accepted.
    savedPen_ = Brush::built_pen_set{};
    return held;
}

void BrushSubstitution::switchToSubstitution() {
    // A second switch while active would store the tool's brush over the main brush's copy.
    if (active_ || substitution_ == nullptr || !allowed_) return;
    if (mainCopy_ == nullptr) mainCopy_ = new BrushDefinition();
    Brush::ChosenBrush::get().choose(
        [this](BrushDefinition& current) {
            // The main brush must be saved before it is overwritten.
            copyBrush(*mainCopy_, current);
            copyBrush(current, *substitution_);
        },
        false);
    // The pens are taken before buildCurrent, while they are still the main brush's; the build
    // then makes the tool's own.
    StoreMainPen();
    active_ = true;
    buildCurrent();
}

// Steps shared by every switch back: the tool's brush keeps what changed
// while it was in, the main brush and its built dab return.
void BrushSubstitution::swapOut() {
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    hand.choose(
        [this](BrushDefinition& current) {
            // If the tool's radius went from 10 to 12 while it was in, 12 is stored in its
            // definition here, and the next line brings the main radius back.
            if (substitution_ != nullptr) copyBrush(*substitution_, current);
            copyBrush(current, *mainCopy_);
        },
        false);
    SwitchPenToMain();
    active_ = false;
    // Records the main definition as the one the returned pens were built from, so that
    // buildCurrent need not build them again.
    hand.change([](Brush::ActiveBrush& current) { current.built_bdef = current.bdef; }, false);
    buildCurrent();
    (void)hand.allocate_buffers();
}

void BrushSubstitution::switchToMain() {
    if (!active_ || !allowed_) return;
    swapOut();
}

void BrushSubstitution::setSubstitution(BrushDefinition* brush) {
    invalidateGhost();
    const bool wasActive = active_;
    // The outgoing brush has to collect its edits before the pointer moves to the new one.
    if (active_ && allowed_) swapOut();
    substitution_ = brush;
    if (brush == nullptr) return;
    if (mainCopy_ == nullptr) mainCopy_ = new BrushDefinition();
    // Puts the new brush in only if this call took the old one out, so a tool that was working
    // carries on with it. A null brush has already returned, leaving the main brush in.
    if (wasActive && !active_ && allowed_) switchToSubstitution();
    showSize(brush_size_log(brush->radius));
}

void BrushSubstitution::stopSubstitution() {
    // swapOut writes through substitution_, so the pointer is cleared only afterwards; the size
    // shown is then the main brush's.
    if (active_ && allowed_) swapOut();
    substitution_ = nullptr;
    invalidateGhost();
    showSize(brush_size_log(Brush::ChosenBrush::get().definition().radius));
}

} // namespace Zantiq::Orvella::Tools
