// Fuzz target: layer paths and replayed file paths from script text. The
// first byte chooses the reader; the rest is the path. A layer path may only
// select layers that exist; a resolved file path must lie in the allowed
// folder, and a path written to must not name an existing file.
#include "script_fuzz_support.h"

#include "script/layer_paths.h"
#include "script/replay_paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Zantiq::Orvella::Script::IScriptLayers;
using Zantiq::Orvella::Script::ReplayPathPolicy;

// Three layers at the top, the middle one a group of two, whose last is a
// group of one.
struct LayerNode {
    bool group = false;
    std::vector<LayerNode*> children;
};

class TreeLayers : public IScriptLayers {
public:
    TreeLayers() {
        inner.group = true;
        inner.children = {&deep};
        group.group = true;
        group.children = {&b1, &inner};
        top = {&a, &group, &c};
        for (LayerNode* n : {&a, &group, &c, &b1, &inner, &deep}) known.insert(n);
    }
    int Count(layer g) override { return int(list(g).size()); }
    layer At(layer g, int i) override {
        const auto& l = list(g);
        if (i < 0 || size_t(i) >= l.size()) std::abort();
        return l[size_t(i)];
    }
    bool IsGroup(layer l) override { return node(l)->group; }
    void MakeCurrent(layer l) override { node(l); }
    void Select(layer l) override { node(l); }
    void OpenGroup(layer l) override {
        if (!node(l)->group) std::abort();
    }

private:
    LayerNode* node(layer l) {
        LayerNode* n = const_cast<LayerNode*>(static_cast<const LayerNode*>(l));
        if (!known.count(n)) std::abort();
        return n;
    }
    const std::vector<LayerNode*>& list(layer g) { return g ? node(g)->children : top; }
    LayerNode a, group, c, b1, inner, deep;
    std::vector<LayerNode*> top;
    std::set<LayerNode*> known;
};

bool within(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    if (size == 0) return 0;
    static TreeLayers layers;
    Zantiq::Orvella::Script::ScriptLayersSlot::set(&layers);
    static const std::string root = [] {
        const std::string r = fs::weakly_canonical(orvella_fuzz::ScratchFolder() + "/allowed").string();
        fs::create_directories(r + "/sub");
        orvella_fuzz::WriteFile(r + "/sub/existing.png", reinterpret_cast<const uint8_t*>("x"), 1);
        std::error_code ignored;
        fs::create_symlink(orvella_fuzz::ScratchFolder(), r + "/out", ignored);
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        set_float_path(text);
        break;
    case 1: {
        ReplayPathPolicy policy;
        policy.SetAllowedRoots({root});
        // Relative inputs are tried inside the root as well as from the top.
        for (const std::string& candidate : {text, pathname_to_script_encoded_path(root) + ":" + text}) {
            for (auto use : {ReplayPathPolicy::Use::Read, ReplayPathPolicy::Use::Write}) {
                const std::string resolved = policy.Resolve(script_encoded_path_to_pathname(candidate), use);
                if (resolved.empty()) continue;
                if (!within(resolved, root)) std::abort();
                if (use == ReplayPathPolicy::Use::Write && fs::exists(fs::symlink_status(resolved))) std::abort();
            }
        }
        break;
    }
    default: {
        unsigned char name[256];
        const size_t n = text.size() < 255 ? text.size() : 255;
        name[0] = uint8_t(n);
        text.copy(reinterpret_cast<char*>(name + 1), n);
        const std::string path = make_local_content_path(name);
        if (!path.empty() && fs::path(path).parent_path() != fs::path(local_content_folder())) std::abort();
        break;
    }
    }
    Zantiq::Orvella::Script::ScriptLayersSlot::set(nullptr);
    return 0;
}
