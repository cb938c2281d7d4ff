// The doors and hosts the effects register come from the services object an
// attachment is handed: attaching again with the same object leaves the same
// door registered, and another object registers its own.
#include "effects_fixture.h"

#include "canvasedit/fill_scripts.h"
#include "commands/dialog_layout_source.h"
#include "content/content_services.h"
#include "document/grid_paper.h"
#include "effects/declared_layouts.h"
#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/grid_paper_effect.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/fill/fill_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/correction_transfer.h"
#include "effects/esoterica/warp_scripts.h"

namespace effects_test {
namespace {

// Asks isRegistered() before get(), so an empty slot comes back as null. The callers can then
// compare slots by address, before anything is attached as well as after.
template <class Interface> Interface* Current() {
    return Registered<Interface>::isRegistered() ? &Registered<Interface>::get() : nullptr;
}

// Attaches through the program's services twice, then through a services
// object of the test's own; the slot is given back as it was found.
template <class Interface>
void ExpectDoorOfServices(const char* name, void (*attach)(Fx::EffectsServices&)) {
    SCOPED_TRACE(name);
    // Null when nothing was registered yet, and the same value goes back through set() at the end.
    // When the program's own door is already in place, before and kept may be equal, so the two
    // are not compared.
    Interface* const before = Current<Interface>();
    attach(Fx::effects_services());
    Interface* const kept = Current<Interface>();
    // Stops this helper only; the test goes on with the next door. Without it, an attachment that
    // registers nothing would pass the next check, null being equal to null.
    ASSERT_NE(kept, nullptr);
    attach(Fx::effects_services());
    // Compared by address: a second door that behaves just like the first would still fail.
    EXPECT_EQ(Current<Interface>(), kept);
    {
        Fx::EffectsServices own;
        attach(own);
        EXPECT_NE(Current<Interface>(), kept);
        // Needed beside the check above, which an emptied slot would also pass, since null differs
        // from kept.
        EXPECT_NE(Current<Interface>(), nullptr);
        // Put back inside the block, while own is still alive, so the slot does not go on pointing
        // at a door of a services object that has ended.
        Registered<Interface>::set(before);
    }
    EXPECT_EQ(Current<Interface>(), before);
}

// The interface is spelled out in each call because it appears in no parameter of the helper and
// cannot be deduced. It has to be the one whose slot the attachment fills: with a wrong pair the
// slot is either still empty after the first attach or still holds kept after own is attached.
TEST(EffectsServices, EachAttachmentRegistersThePartOfTheServicesItIsHanded) {
    ExpectDoorOfServices<Fx::IMotionBlurScript>("motion blur", &Fx::install_motion_blur_door);
    ExpectDoorOfServices<Fx::IPopArtScript>("pop art", &Fx::install_pop_art_door);
    ExpectDoorOfServices<Fx::IBrightnessContrastScript>("brightness contrast",
                                                        &Fx::install_brightness_contrast_door);
    ExpectDoorOfServices<Fx::ICorrectionTransfer>("correction transfer",
                                                  &Fx::install_correction_transfer);
    ExpectDoorOfServices<Zantiq::Orvella::CanvasEdit::IEditFillPlayback>("fill",
                                                                         &Fx::attach_fill_effect);
    ExpectDoorOfServices<Zantiq::Orvella::Commands::IDialogLayoutSource>(
        "declared layouts", &Fx::install_declared_layouts);
    ExpectDoorOfServices<Zantiq::Orvella::Content::IContentHost>("semi-modal content",
                                                                 &Fx::install_semi_modal_dialogs);
    ExpectDoorOfServices<Fx::IWoodcutScript>("woodcut", &Fx::attach_woodcut_effect);
    ExpectDoorOfServices<::IGridPaperEffect>("grid paper", &Fx::attach_grid_paper_effect);
    ExpectDoorOfServices<Fx::IBlobsScript>("blobs", &Fx::attach_blobs_effect);
    ExpectDoorOfServices<Fx::IMarblingScript>("marbling", &Fx::attach_apply_marbling_effect);
}

} // namespace
} // namespace effects_test
