// A plug-in layer's save object ("PGFL") as a document hands it over: any
// bytes to the record reader, then the same bytes straight to the host's
// reader into a fresh layer, one layer kind registered. What the record
// reader accepts must store again byte for byte; what either refuses must
// leave the layer without pack data; pack data taken must be exactly the
// bytes at 50.
#include "fileio/native_records.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "plugins/host/plugin_layer_save.h"
#include "plugins/host/plugin_registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

int32_t glow_entry(const char* selector, void*) {
    using namespace Zantiq::Orvella::Plugins::Host;
    if (std::strcmp(selector, kXqzStartupSelector) == 0)
        add_AIplugin(kPluginLayerKind, U"Glow", "glow", 6, 0, nullptr, 0);
    return kXqzNoError;
}

bool StartGlow() {
    using namespace Zantiq::Orvella::Plugins::Host;
    auto module = std::make_unique<AI_code_module>();
    module->entry = glow_entry;
    return start_module(std::move(module));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartGlow();
    if (!started) std::abort();
    FileIO::PluginRecord record;
    std::string error;
    if (FileIO::unpack_plugin(data, size, record, error)) {
        std::vector<uint8_t> again;
        FileIO::pack_plugin(record, again);
        if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) std::abort();
        if (record.pack().size() + FileIO::kPluginSaveBytes != record.save.size()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    Handle block = NewHandle(Size(size));
    if (block == nullptr) return 0;
    if (size > 0) std::memcpy(*block, data, size);
    {
        Picture::cruiser_plugin layer;
        layer.kind = Picture::kCruiserPlugin;
        bool mark = false, base = false, legacy = false;
        const bool usable =
            Zantiq::Orvella::Plugins::Host::pf_unpack_save_obj(block, &layer, &mark, &base, &legacy);
        if (layer.plugin_data != nullptr) {
            int32_t n = 0;
            std::memcpy(&n, data + FileIO::kPluginPackSizeAt, 4);
            if (!usable || n <= 0 || size_t(n) + FileIO::kPluginSaveBytes > size ||
                GetHandleSize(layer.plugin_data) != Size(n) ||
                std::memcmp(*layer.plugin_data, data + FileIO::kPluginPackAt, size_t(n)) != 0)
                std::abort();
        }
        layer.plugin_instance = nullptr; // the registry's, not the layer's
    }
    DisposeHandle(block);
    return 0;
}
