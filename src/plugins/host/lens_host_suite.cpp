// The lens host suite.
#include "plugins/host/lens_host_suite.h"

#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

int32_t get_checkpoint(void** out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = Picture::get_undo_checkpoint();
    return kXqzNoError;
}

int32_t revert_to_checkpoint(void* checkpoint) {
    if (checkpoint == nullptr) return kXqzBadParameter;
    (void)Picture::revert_to_undo_checkpoint(checkpoint);
    // Success means the revert was requested: the result of revert_to_undo_checkpoint is dropped
    // and does not reach the plug-in.
    return kXqzNoError;
}

int32_t handle_size(char** handle, int64_t* out) {
    if (handle == nullptr || out == nullptr) return kXqzBadParameter;
    *out = int64_t(GetHandleSize(reinterpret_cast<Handle>(handle)));
    return kXqzNoError;
}

int32_t show_posterize(const XqzPosterizeDialogRequest* request) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (request == nullptr || request->layer == nullptr || request->calls == nullptr) return kXqzBadParameter;
    PosterizeLayerDialog::get().show(*request);
    // show returns nothing, so this 0 says only that the request was handed on, not what the user
    // chose.
    return kXqzNoError;
}

int32_t show_equalize(void* layer, char** settings, uint8_t is_new) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The null test must come before GetHandleSize. The size has to be exactly 16, because the
    // dialog reads and writes the block as a packed record of that length.
    if (layer == nullptr || settings == nullptr || GetHandleSize(reinterpret_cast<Handle>(settings)) != 16)
        return kXqzBadParameter;
    return EqualizeLayerDialog::get().show(layer, settings, is_new != 0);
}

// Plug-ins reach these by position, so the order here must stay that of the fields in
// XqzLensHostSuite.
const XqzLensHostSuite kLensHostFunctions = {get_checkpoint, revert_to_checkpoint, handle_size, show_posterize,
                                     show_equalize};
static_assert(sizeof(XqzLensHostSuite) == 5 * sizeof(void*));
// The plug-in fills this record, so its size is part of the binary interface.
static_assert(sizeof(XqzPosterizeDialogRequest) == 32);


} // namespace

const void* xqzLensHostInit() { return keep_table(kLensHostFunctions, false); }
const void* xqzLensHostInitCFM() { return keep_table(kLensHostFunctions, true); }

} // namespace Zantiq::Orvella::Plugins::Host
