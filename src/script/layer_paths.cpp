// Layer selection by recorded path.
#include "script/layer_paths.h"

#include "platform/core/registered.h"
#include "resources/alerts.h"

#include <cctype>
#include <climits>

namespace Zantiq::Orvella::Script {

// Turns a recorded path such as "/2/1,3" into a layer selection. set_float_path clears the old
// selection, then selectPath checks the opening and selectInList walks the positions, selecting as
// it reads. Groups recurse through float_select_path, and the layers are reached through the
// registered IScriptLayers. A failure partway keeps what was already selected.
IScriptLayers& ScriptLayers() { return Registered<IScriptLayers>::get(); }

// Positions count from the opposite end to indices, except that 0 stays 0: with count 5, position
// 1 gives 4, position 4 gives 1, and 5 gives -1.
int layer_position_index(int count, long position) {
    if (count <= 0 || position < 0) return -1;
    if (position == 0) return 0;
    if (position >= count) return -1;
    return int(count - position);
}

} // namespace Zantiq::Orvella::Script

namespace {

using Zantiq::Orvella::Script::IScriptLayers;
using Zantiq::Orvella::Script::ScriptLayers;

constexpr short kAlertNotAGroup = 243;
constexpr short kAlertBadPath = 244;
constexpr short kAlertNoSuchLayer = 245;

// Reads a run of digits; positions too large for any list saturate.
bool readPosition(const std::string& path, size_t& at, long& position) {
    const size_t start = at;
    position = 0;
    while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at]))) {
        if (position < INT_MAX) position = position * 10 + (path[at] - '0');
        if (position > INT_MAX) position = INT_MAX;
        ++at;
    }
    return at > start;
}

// Positions of one list from `at` (just past its "/"), nesting into groups.
bool selectInList(IScriptLayers::layer group, const std::string& path, size_t at) {
    IScriptLayers& layers = ScriptLayers();
    while (true) {
        long position = 0;
        // A trailing comma, as in "/3,", fails here without an alert, after layer 3 was selected.
        if (!readPosition(path, at, position)) return false;
        const int index = Zantiq::Orvella::Script::layer_position_index(layers.Count(group), position);
        IScriptLayers::layer element = index >= 0 ? layers.At(group, index) : nullptr;
        if (!element) {
            stop_alert(kAlertNoSuchLayer);
            return false;
        }
        if (at < path.size() && path[at] == '/') {
            if (!layers.IsGroup(element)) {
                stop_alert(kAlertNotAGroup);
                return false;
            }
            layers.OpenGroup(element);
            // The slash stays in the substring because selectPath requires it. The rest of the
            // path belongs to this group, so in "/2/1,3" both 1 and 3 are looked up inside group
            // 2.
            return float_select_path(element, path.substr(at));
        }
        if (!layers.HasCurrentFloating()) layers.MakeCurrent(element);
        layers.Select(element);
        if (at == path.size()) return true;
        if (path[at] != ',') {
            stop_alert(kAlertBadPath);
            return false;
        }
        ++at;
    }
}

// A path must start with "/"; without it one position is read and the path fails.
bool selectPath(IScriptLayers::layer group, const std::string& path) {
    size_t at = 0;
    const bool slash = !path.empty() && path[0] == '/';
    if (slash) ++at;
    long position = 0;
    // This only checks that a digit follows; selectInList reads the same position again from index
    // 1.
    if (!readPosition(path, at, position) || !slash) return false;
    return selectInList(group, path, 1);
}

} // namespace

bool float_select_path(IScriptLayers::layer group, const std::string& rest) { return selectPath(group, rest); }

bool set_float_path(const std::string& path) {
    IScriptLayers& layers = ScriptLayers();
    if (layers.HasCurrentLayer()) layers.InvalidateSelection();
    layers.DeselectAll();
    // An empty path succeeds with nothing selected; the null group stands for the outermost list.
    const bool ok = path.empty() || selectPath(nullptr, path);
    layers.ResetMasksAndFloaters();
    return ok;
}
