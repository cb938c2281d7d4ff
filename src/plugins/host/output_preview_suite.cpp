// The output preview suite.
#include "plugins/host/output_preview_suite.h"

#include <new>
#include <string>

#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

constexpr XqzOutputPreviewSuite kOutputPreviewFunctions = {xqzAddOutputPreview, nullptr, nullptr};

} // namespace

const void* xqzOutputPreviewInit() { return keep_table(kOutputPreviewFunctions, false); }
const void* xqzOutputPreviewInitCFM() { return keep_table(kOutputPreviewFunctions, true); }

std::u32string bounded_name(const int32_t* name) {
    // At most one character past what the record keeps is read: enough to
    // tell that the name was cut, never a run past a missing terminator.
    std::u32string kept;
    for (size_t i = 0; i <= kMaxNameLength && name[i] != 0; ++i) kept += static_cast<char32_t>(name[i]);
    return kept;
}

int32_t xqzAddOutputPreview(void* plugin_ref, const XqzAddOutputPreviewData* data) {
    if (data == nullptr || data->name == nullptr) return kXqzBadParameter;
    add_AIplugin(kPluginOutputPreview, bounded_name(data->name), {}, kPluginOutputPreview, 0, plugin_ref, 0);
    return kXqzNoError;
}

} // namespace Zantiq::Orvella::Plugins::Host
