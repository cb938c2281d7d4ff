// The underpainting object's two forms, its making and deleting, the undo
// services that commit or drop a pending preview, and the Apply and Reset
// commands.
#include "autopaint/underpainting_behavior.h"

#include <cmath>
#include <memory>

#include "autopaint/colour_schemes.h"
#include "autopaint/underpainting_edge.h"
#include "autopaint/underpainting_steps.h"
#include "commands/command_table.h"
#include "document/document_host.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "picture/canvas.h"
#include "picture/undo_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr const char* kPresetsFeature = "AutoPaintingPresets";

struct BehaviorSlot {
    std::unique_ptr<UnderpaintingBehavior> instance;
};
// The slot is made once and kept until the process ends, so no static destructor deletes the
// object late; finalize does that at a chosen time. The assertion binds instance, exists and
// finalize to the main thread.
BehaviorSlot& Slot() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static BehaviorSlot* const slot = new BehaviorSlot;
    return *slot;
}

// The underpainting's brightness and contrast step: Correct Colours' own,
// over the prepared target.
class CorrectionBrightnessContrast final : public IBrightnessContrast {
public:
    void apply(Picture::picture* target, const Rect& area, bool maskResult, int brightness, int contrast) override {
        if (target == nullptr) return;
        TransferCorrectionArgs args;
        args.init(target);
        (void)do_brightness_contrast(args, area, maskResult, brightness, contrast);
    }
};

// Rounds both values to whole hundredths before comparing: 0.496 and 0.504 both give 50 and count
// as equal, while 0.506 gives 51.
bool SameHundredths(double a, double b) { return std::lround(a * 100.0) == std::lround(b * 100.0); }

// Commits a pending preview before undoable operations, and drops it before
// undo; every other call goes on to the services registered before.
class UnderpaintingUndoServices final : public Picture::ForwardingUndoServices {
public:
    // Once: services registered in front later forward to these, so a
    // second registration would make a loop.
    void attach() {
        if (mAttached) return;
        mAttached = true;
        Picture::IUndoServices* previous = Registered<Picture::IUndoServices>::set(this);
        // Keeps the services that were in front as the next link; a link to itself would make
        // forwarding call back here without end.
        before = previous == this ? nullptr : previous;
    }
    void detach() {
        // Steps out only while these services are at the front. If others were registered later
        // they may still forward here, so the link and mAttached stay as they are, and a later
        // attach changes nothing.
        if (!mAttached || &Registered<Picture::IUndoServices>::get() != this) return;
        Registered<Picture::IUndoServices>::set(before);
        before = nullptr;
        mAttached = false;
    }

    void ResetUnderpainting() override {
        next().ResetUnderpainting();
        ResetPendingUnderpainting();
    }
    void ApplyUnderpainting() override {
        next().ApplyUnderpainting();
        ApplyPendingUnderpainting();
    }

private:
    bool mAttached = false;
};

UnderpaintingUndoServices& UndoLink() {
    static UnderpaintingUndoServices* const link = new UnderpaintingUndoServices;
    return *link;
}

void CMDUnderpaintingApply(const CMDParams&) { ApplyPendingUnderpainting(); }
void CMDUnderpaintingReset(const CMDParams&) { ResetPendingUnderpainting(); }

} // namespace

UnderpaintingBehavior* UnderpaintingBehavior::instance() {
    BehaviorSlot& slot = Slot();
    // The feature is read just while the slot is empty, so switching it has no effect on a living
    // object; after finalize the next call reads it again.
    if (slot.instance == nullptr) {
        if (Document::DocumentHost::get().featureEnabled(kPresetsFeature))
            slot.instance = std::make_unique<UnderpaintingCloneBehavior>();
        else
            slot.instance = std::make_unique<UnderpaintingDefaultBehavior>();
    }
    return slot.instance.get();
}

void UnderpaintingBehavior::finalize() { Slot().instance.reset(); }

bool UnderpaintingBehavior::exists() { return Slot().instance != nullptr; }

// Edge type, edge size and colour scheme are not compared here: their controls start the preview
// themselves.
void UnderpaintingDefaultBehavior::DoEffectIfStyleChanged() {
    if (SameHundredths(m_SmartBlur, m_LastSmartBlur) && SameHundredths(m_Brightness, m_LastBrightness) &&
        SameHundredths(m_Contrast, m_LastContrast) && SameHundredths(m_Hue, m_LastHue) &&
        SameHundredths(m_Saturation, m_LastSaturation) && SameHundredths(m_Value, m_LastValue))
        return;
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    DoUnderpainting();
}

void ApplyPendingUnderpainting() {
    // Asks first, because instance() would make an object merely to find nothing pending. The busy
    // test below keeps a call that arrives during a run from applying a half-made result.
    if (!UnderpaintingBehavior::exists()) return;
    UnderpaintingBehavior* u = UnderpaintingBehavior::instance();
    if (u->prepared() && !u->busy()) u->ApplyEffect();
}

void ResetPendingUnderpainting() {
    if (!UnderpaintingBehavior::exists()) return;
    UnderpaintingBehavior* u = UnderpaintingBehavior::instance();
    if (u->prepared() && !u->busy()) u->ResetEffect();
}

// Busy is also held through setBusy while a control asks the user something, so this can be true
// with no sequence running.
bool UnderpaintingRunning() { return UnderpaintingBehavior::exists() && UnderpaintingBehavior::instance()->busy(); }

void AttachUnderpainting() {
    // Static because its address is registered and must stay valid after this function returns.
    static CorrectionBrightnessContrast brightnessContrast;
    (void)BrightnessContrast::set(&brightnessContrast);
    AttachUnderpaintingEdge();
    AttachColorSchemes();
    UndoLink().attach();
    attach_command("MenuUnknown|UnderpaintingApply", &CMDUnderpaintingApply, &CMDGenericUpdate);
    attach_command("MenuUnknown|UnderpaintingReset", &CMDUnderpaintingReset, &CMDGenericUpdate);
}

void DetachUnderpainting() {
    // The object goes first: from here on the undo services and the Apply and Reset commands find
    // none and do nothing, unless something calls instance() again.
    UnderpaintingBehavior::finalize();
    DetachUnderpaintingEdge();
    DetachColorSchemes();
    UndoLink().detach();
}

} // namespace Zantiq::Orvella::Effects
