// The plug-in layer save object and the native format's plug-in layers.
#include "plugins/host/plugin_layer_save.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "fileio/native_content.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "plugins/host/host_services.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"

namespace Zantiq::Orvella::Plugins::Host {

namespace {

SaveObjectAllocator gAllocator = &NewHandleClear;

// The identifier of the dynamic text layers of an older release: its length
// byte says 20, so only the first 20 of these characters are compared.
constexpr unsigned char kLegacyText[] = "\x14JVT Dynamic Text Floater";

Size PackSize(const Picture::cruiser_plugin* layer) {
    return layer->plugin_data != nullptr ? GetHandleSize(layer->plugin_data) : 0;
}

// Identifiers compare length byte first, then as many characters as it says.
bool SameIdentifier(const unsigned char* stored, const std::string& registered) {
    const size_t n = std::min<size_t>(registered.size(), kMaxIdentifierLength);
    return stored[0] == n && std::memcmp(stored + 1, registered.data(), n) == 0;
}

// A length byte above 31 names no kind: no kind is registered with more.
AI_plugin_instance* FindKind(const unsigned char* identifier) {
    if (identifier[0] > kMaxIdentifierLength) return nullptr;
    for (AI_plugin_instance* kind : registry().floater_kinds)
        if (kind != nullptr && SameIdentifier(identifier, kind->identifier)) return kind;
    return nullptr;
}

Handle CopyToHandle(const uint8_t* bytes, size_t n) {
    Handle h = NewHandle(Size(n));
    if (h != nullptr && n > 0) std::memcpy(*h, bytes, n);
    return h;
}

std::string Named(const Picture::cruiser& item) { return "\"" + std::string(item.name.GetUTF8()) + "\""; }

class PluginLayerSave final : public FileIO::INativePlugins {
public:
    bool plugin_record(Picture::cruiser_plugin& item, FileIO::PluginRecord& record, std::string& error) override {
        // A layer whose kind was missing when it was read saves as it was
        // read, so that the plug-in's settings survive until it is back.
        auto* kept = dynamic_cast<FileIO::kept_plugin*>(&item);
        if (kept != nullptr && kind_record_of(&item) == nullptr && !kept->record.save.empty())
            return INativePlugins::plugin_record(item, record, error);
        Handle block = pf_allocate_save_obj(&item);
        if (block == nullptr) {
            // Leaving the record out would make the document unreadable.
            error = "there is no memory to store the settings of the plug-in layer " + Named(item);
            return false;
        }
        const bool base = (item.plugin_flags & 3u) != 0 && item.plugin_object != nullptr;
        pf_pack_save_obj(&item, block, true, base);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
        record.save.assign(bytes, bytes + GetHandleSize(block));
        DisposeHandle(block);
        return true;
    }
    Picture::cruiser_plugin* make_plugin(Picture::canvas& document) override {
        reading_ = &document;
        auto* p = new FileIO::kept_plugin;
        p->kind = Picture::kCruiserPlugin;
        return p;
    }
    bool load_plugin(Picture::cruiser_plugin& item, FileIO::PluginRecord&& record) override {
        std::string ignored;
        return load_plugin_noted(item, std::move(record), ignored);
    }
    bool load_plugin_noted(Picture::cruiser_plugin& item, FileIO::PluginRecord&& record, std::string& note) override {
        Handle block = CopyToHandle(record.save.data(), record.save.size());
        if (block == nullptr) return false;
        bool legacy = false;
        const bool usable = pf_unpack_save_obj(block, &item, nullptr, nullptr, &legacy, reading_);
        DisposeHandle(block);
        if (usable && !legacy) return true;
        // The text layers of the old dynamic text plug-in are not rebuilt
        // here, and a kind that is not registered renders nothing: the
        // layer keeps its pixels, base picture and stored settings.
        auto* kept = dynamic_cast<FileIO::kept_plugin*>(&item);
        if (kept == nullptr) return false;
        if (item.plugin_data != nullptr) DisposeHandle(item.plugin_data);
        item.plugin_data = nullptr;
        item.plugin_instance = nullptr;
        note = "the plug-in layer kind \"" + record.kind() + "\" is not installed: its layer keeps its pixels and "
               "settings, and is not rendered again";
        kept->record = std::move(record);
        return true;
    }

private:
    Picture::canvas* reading_ = nullptr; // the document the layers being read go into
};

} // namespace

Handle pf_allocate_save_obj(Picture::cruiser_plugin* layer) {
    if (layer == nullptr) return nullptr;
    const Size n = PackSize(layer);
    if (n < 0 || n > Size(INT32_MAX) - Size(FileIO::kPluginSaveBytes)) return nullptr;
    return gAllocator(n + Size(FileIO::kPluginSaveBytes));
}

void pf_pack_save_obj(Picture::cruiser_plugin* layer, Handle block, bool plugin_layer, bool base_follows) {
    if (layer == nullptr || block == nullptr || *block == nullptr) return;
    const Size n = PackSize(layer);
    // A block not made for this layer's pack data is left alone.
    if (GetHandleSize(block) < n + Size(FileIO::kPluginSaveBytes)) return;
    unsigned char identifier[FileIO::kPluginKindBytes] = {};
    if (AI_plugin_instance* kind = kind_record_of(layer)) {
        const size_t length = std::min<size_t>(kind->identifier.size(), kMaxIdentifierLength);
        identifier[0] = uint8_t(length);
        std::memcpy(identifier + 1, kind->identifier.data(), length);
    }
    FileIO::fill_plugin_save(reinterpret_cast<uint8_t*>(*block), plugin_layer, base_follows, identifier,
                             layer->plugin_flags, lens_interest(layer),
                             n > 0 ? reinterpret_cast<const uint8_t*>(*layer->plugin_data) : nullptr, int32_t(n));
}

bool is_legacy_text_identifier(const unsigned char* identifier) {
    return identifier != nullptr && identifier[0] == kLegacyText[0] &&
           std::memcmp(identifier + 1, kLegacyText + 1, kLegacyText[0]) == 0;
}

bool pf_unpack_save_obj(Handle block, Picture::cruiser_plugin* layer, bool* plugin_layer, bool* base_follows, bool* legacy,
                        Picture::canvas* parent) {
    if (block == nullptr || *block == nullptr || layer == nullptr) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(*block);
    std::string refused;
    if (!FileIO::check_plugin_save(data, size_t(GetHandleSize(block)), refused)) return false;
    if (plugin_layer != nullptr) *plugin_layer = data[0] != 0;
    if (base_follows != nullptr) *base_follows = data[1] != 0;
    if (legacy != nullptr) *legacy = false;
    uint32_t flags = 0;
    int16_t edges[4] = {};
    int32_t n = 0;
    std::memcpy(&flags, data + FileIO::kPluginFlagsAt, 4);
    std::memcpy(edges, data + FileIO::kPluginInterestAt, 8);
    std::memcpy(&n, data + FileIO::kPluginPackSizeAt, 4);
    layer->plugin_flags = flags;
    const unsigned char* identifier = data + FileIO::kPluginKindAt;
    AI_plugin_instance* kind = FindKind(identifier);
    layer->plugin_instance = kind;
    if (kind != nullptr) {
        // The host takes the layer into its care: a lens is counted and a
        // lens or a layer that asks for it holds its module until the layer
        // is destroyed.
        adopt_plugin_layer(layer, parent);
        if ((flags & Picture::kPluginLens) != 0) set_lens_interest(layer, Rect{edges[0], edges[1], edges[2], edges[3]});
        if (layer->plugin_data != nullptr) DisposeHandle(layer->plugin_data);
        // Without memory for it the layer goes on without pack data.
        layer->plugin_data = n > 0 ? CopyToHandle(data + FileIO::kPluginPackAt, size_t(n)) : nullptr;
        return true;
    }
    if (n > 0 && is_legacy_text_identifier(identifier)) {
        Handle pack = CopyToHandle(data + FileIO::kPluginPackAt, size_t(n));
        if (pack == nullptr) return false;
        if (layer->plugin_data != nullptr) DisposeHandle(layer->plugin_data);
        layer->plugin_data = pack;
        if (legacy != nullptr) *legacy = true;
        return true;
    }
    // The plug-in that made the layer is not here.
    return false;
}

SaveObjectAllocator set_save_object_allocator(SaveObjectAllocator allocator) {
    SaveObjectAllocator before = gAllocator;
    gAllocator = allocator != nullptr ? allocator : &NewHandleClear;
    return before;
}

void register_plugin_layer_save() {
    std::unique_ptr<FileIO::INativePlugins>& save = host_services().layer_save;
    if (save == nullptr) save = std::make_unique<PluginLayerSave>();
    Registered<FileIO::INativePlugins>::set(save.get());
}

} // namespace Zantiq::Orvella::Plugins::Host
