// The lens dialog suite.
#include "plugins/host/lens_dialog_suite.h"

#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// The tests run left to right, so the handle is known to be non-null before *settings reads
// through it. A handle whose block is gone is refused as well.
int32_t show_lens_dialog(const char* identifier, void* layer, char** settings, uint8_t is_new) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (identifier == nullptr || layer == nullptr || settings == nullptr || *settings == nullptr)
        return kXqzBadParameter;
    return LensLayerDialogs::get().show(identifier, layer, settings, is_new != 0);
}

int32_t show_lens_tools_dialog(const char* identifier, void* layer, char** settings, uint8_t is_new,
                               const XqzLensDialogTools* tools) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // All five procedures are tested before the dialog opens, so a dialog can call any of them
    // without testing again.
    if (identifier == nullptr || layer == nullptr || settings == nullptr || *settings == nullptr || tools == nullptr ||
        tools->Rain == nullptr || tools->Clear == nullptr || tools->Stroke == nullptr ||
        tools->Ball == nullptr || tools->Finish == nullptr)
        return kXqzBadParameter;
    // The record goes on by reference, so a dialog that kept it beyond this call would depend on
    // the plug-in keeping it alive.
    return LensLayerDialogs::get().show_with_tools(identifier, layer, settings, is_new != 0, *tools);
}

const XqzLensDialogSuite kLensDialogFunctions = {show_lens_dialog};
const XqzLensToolsDialogSuite kLensToolsDialogFunctions = {show_lens_tools_dialog};
// One function pointer and nothing else, which agrees with the count of 1 in kLensDialogSuiteRow.
static_assert(sizeof(XqzLensDialogSuite) == sizeof(void*));


} // namespace

const void* xqzLensDialogInit() { return keep_table(kLensDialogFunctions, false); }
const void* xqzLensDialogInitCFM() { return keep_table(kLensDialogFunctions, true); }
const void* xqzLensToolsDialogInit() { return keep_table(kLensToolsDialogFunctions, false); }
const void* xqzLensToolsDialogInitCFM() {
    return keep_table(kLensToolsDialogFunctions, true);
}

} // namespace Zantiq::Orvella::Plugins::Host
