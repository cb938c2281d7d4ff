// The edge host suite.
#include "plugins/host/edge_host_suite.h"

#include "platform/core/main_thread.h"
#include "plugins/host/suite_table.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Checks a plug-in's edge dialog request, passes it on the main thread to the dialog registered
// with EdgeLayerDialog, and offers this and the edge alert in one table.
int32_t show_edge_dialog(const XqzEdgeDialogRequest* request) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (request == nullptr || request->layer == nullptr || request->settings == nullptr || request->calls == nullptr)
        return kXqzBadParameter;
    return EdgeLayerDialog::get().show(*request);
}

// Shows the note for kXqzCannot and reports success, since the alert's answer does not matter to
// the plug-in.
int32_t edge_alert() {
    (void)note_alert_plugin(0, kXqzCannot, nullptr);
    return kXqzNoError;
}

const XqzEdgeHostSuite kEdgeHostFunctions = {show_edge_dialog, edge_alert};
static_assert(sizeof(XqzEdgeHostSuite) == 2 * sizeof(void*));
static_assert(sizeof(XqzEdgeDialogRequest) == 32);


} // namespace

const void* xqzEdgeHostInit() { return keep_table(kEdgeHostFunctions, false); }
const void* xqzEdgeHostInitCFM() { return keep_table(kEdgeHostFunctions, true); }

} // namespace Zantiq::Orvella::Plugins::Host
