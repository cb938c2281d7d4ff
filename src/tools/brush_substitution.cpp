#include "tools/brush_substitution.h"

#include <cmath>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brushparams/current_brush.h"
#include "brushparams/substitution_values.h"

namespace Zantiq::Orvella::Tools {

namespace {

BrushSubstitutionHooks g_hooks;

// Builds the dab of the brush now in the owner's definition unless the pen
// at hand was built from it (the main brush's pen given back).
void buildCurrent(Brush::IActiveBrushOwner& owner) {
    if (g_hooks.build_current_variant) {
        g_hooks.build_current_variant();
        return;
    }
    const Brush::brush_def_record &b = owner.brush().bdef, &built = owner.brush().built_bdef;
    if (owner.engine().pens.pen_vector != nullptr && b.radius == built.radius && b.dab_type == built.dab_type &&
        b.profile == built.profile && b.min_radius_fraction == built.min_radius_fraction)
        return;
    build_brush(Brush::ActiveBrushOwner::get().engine(), BrushParams::active_brush(), nullptr,
                nullptr);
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
        BrushSubstitution* s = BrushSubstitution::existing();
        return s && s->hasSubstitution();
    }
    ::Zantiq::Orvella::Brush::BrushDefinition* substitution_brush() override {
        BrushSubstitution* s = BrushSubstitution::existing();
        return s ? s->getSubstitution() : nullptr;
    }
};

SubstitutionStateOfTools& substitution_state_of_tools() {
    static SubstitutionStateOfTools state;
    return state;
}

} // namespace

BrushSubstitution* BrushSubstitution::instance() {
    if (sInstance == nullptr) {
        sInstance = new BrushSubstitution();
        BrushParams::BrushSubstitutionState::set(&substitution_state_of_tools());
    }
    return sInstance;
}

void BrushSubstitution::finalize() {
    if (&BrushParams::BrushSubstitutionState::get() == &substitution_state_of_tools()) BrushParams::BrushSubstitutionState::set(nullptr);
    delete sInstance;
    sInstance = nullptr;
}

BrushSubstitution::~BrushSubstitution() { delete mainCopy_; }

BrushDefinition* BrushSubstitution::getSubstitution() const {
    return active_ ? &Brush::ActiveBrushOwner::get().brush().bdef : substitution_;
}

BrushDefinition* BrushSubstitution::getCurrentBrush() const {
    if (!active_ && substitution_ != nullptr) return substitution_;
    return &Brush::ActiveBrushOwner::get().brush().bdef;
}

BrushDefinition* BrushSubstitution::getMainBrush() const {
    return active_ ? mainCopy_ : &Brush::ActiveBrushOwner::get().brush().bdef;
}

void BrushSubstitution::StoreMainPen() {
    storeMainPen(Brush::ActiveBrushOwner::get());
}

void BrushSubstitution::storeMainPen(Brush::IActiveBrushOwner& owner) {
    Brush::built_pen_set& pens = owner.engine().pens;
    savedPen_ = pens;
    // The buffer sizes stay until the tool's brush is built.
    pens.pen_vector = nullptr;
    pens.nvector = 0;
    pens.n_rad_steps = 0;
    pens.n_ang_steps = 0;
    pens.n_squeeze_steps = 0;
    owner.brush().built_bdef.radius = 0;
}

bool BrushSubstitution::SwitchPenToMain() {
    return switchPenToMain(Brush::ActiveBrushOwner::get());
}

bool BrushSubstitution::switchPenToMain(Brush::IActiveBrushOwner& owner) {
    Brush::built_pen_set& pens = owner.engine().pens;
    if (pens.pen_vector != nullptr) Brush::dispose_brush(pens);
    pens = savedPen_;
    savedPen_ = Brush::built_pen_set{};
    return pens.pen_vector != nullptr;
}

void BrushSubstitution::switchToSubstitution() {
    if (active_ || substitution_ == nullptr || !allowed_) return;
    if (mainCopy_ == nullptr) mainCopy_ = new BrushDefinition();
    Brush::IActiveBrushOwner& owner = Brush::ActiveBrushOwner::get();
    copyBrush(*mainCopy_, owner.brush().bdef);
    copyBrush(owner.brush().bdef, *substitution_);
    storeMainPen(owner);
    active_ = true;
    buildCurrent(owner);
}

// Steps shared by every switch back: the tool's brush keeps what changed
// while it was in, the main brush and its built dab return.
void BrushSubstitution::swapOut() {
    Brush::IActiveBrushOwner& owner = Brush::ActiveBrushOwner::get();
    Brush::ActiveBrush& current = owner.brush();
    if (substitution_ != nullptr) copyBrush(*substitution_, current.bdef);
    copyBrush(current.bdef, *mainCopy_);
    switchPenToMain(owner);
    active_ = false;
    current.built_bdef = current.bdef;
    buildCurrent(owner);
    Brush::allocate_brush_buffers(owner.engine());
}

void BrushSubstitution::switchToMain() {
    if (!active_ || !allowed_) return;
    swapOut();
}

void BrushSubstitution::setSubstitution(BrushDefinition* brush) {
    invalidateGhost();
    const bool wasActive = active_;
    if (active_ && allowed_) swapOut();
    substitution_ = brush;
    if (brush == nullptr) return;
    if (mainCopy_ == nullptr) mainCopy_ = new BrushDefinition();
    if (wasActive && !active_ && allowed_) switchToSubstitution();
    showSize(brush_size_log(brush->radius));
}

void BrushSubstitution::stopSubstitution() {
    if (active_ && allowed_) swapOut();
    substitution_ = nullptr;
    invalidateGhost();
    showSize(brush_size_log(Brush::ActiveBrushOwner::get().brush().bdef.radius));
}

} // namespace Zantiq::Orvella::Tools
