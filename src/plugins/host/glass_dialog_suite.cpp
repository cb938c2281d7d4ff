// The glass dialog suite.
#include "plugins/host/glass_dialog_suite.h"

#include "platform/core/main_thread.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Refuses a glass dialog request without a layer or any of its three callbacks, hands others to
// the registered dialog on the main thread, and publishes this as a one-entry table.
int32_t show_glass_dialog(const XqzGlassDialogRequest* request) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (request == nullptr || request->layer == nullptr || request->calls == nullptr ||
        request->calls->preview == nullptr || request->calls->ok == nullptr || request->calls->cancelled == nullptr)
        return kXqzBadParameter;
    return GlassLayerDialog::get().show(*request);
}

const XqzGlassDialogSuite kGlassDialogFunctions = {show_glass_dialog};
static_assert(sizeof(XqzGlassDialogSuite) == sizeof(void*));


} // namespace

// Both forms hold the same function; only the flag keeps them apart.
const void* xqzGlassDialogInit() { return keep_table(kGlassDialogFunctions, false); }
const void* xqzGlassDialogInitCFM() { return keep_table(kGlassDialogFunctions, true); }

} // namespace Zantiq::Orvella::Plugins::Host
