// Writes an image plug-in's property file with one property list:
//   make_properties OUT --kind CODE --name TEXT [--category TEXT]
//                   [--entry NAME] [--modes16 HEX] [--version N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/host/image_plugin_properties.h"
#include "plugins/host/image_plugin_registry.h"

using namespace Zantiq::Orvella::Plugins::Host;

// Options are read in pairs from argv[2] on and gathered in memory; the output is opened only
// after the last one, so a refused option leaves no file behind. Exit status 2 means bad
// arguments, 1 a failed write.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_properties OUT --kind CODE --name TEXT ...\n");
        return 2;
    }
    PropertyListWriter list;
    // The version is kept out of the property list because it becomes a resource of its own, added
    // only when --version was given.
    std::vector<uint8_t> version;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        // A kind is packed from exactly four characters; a value of another length matches no
        // branch and ends in the refusal below.
        if (option == "--kind" && value.size() == 4)
            list.add_u32(OIP_PROP_KIND, OIP_CODE(value[0], value[1], value[2], value[3]));
        else if (option == "--name")
            list.add_text(OIP_PROP_NAME, value);
        else if (option == "--category")
            list.add_text(OIP_PROP_CATEGORY, value);
        else if (option == "--entry")
            list.add_text(OIP_PROP_CODE, value);
        else if (option == "--modes16")
            list.add_u16(OIP_PROP_MODES, uint16_t(std::strtoul(value.c_str(), nullptr, 16)));
        else if (option == "--version")
            append_u16_be(version, uint16_t(std::atoi(value.c_str())));
        else {
            std::fprintf(stderr, "make_properties: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::vector<ImageResource> resources{{OIP_RESOURCE_PROPERTY_LIST, 16000, list.bytes()}};
    if (!version.empty()) resources.push_back({OIP_RESOURCE_VERSION, OIP_VERSION_RESOURCE_ID, version});
    const std::vector<uint8_t> bytes = write_image_resource_file(ORVELLA_IMAGE_PLUGIN_HEADER_VERSION, resources);
    FILE* out = std::fopen(argv[1], "wb");
    // The tests run left to right and stop at the first failure. fclose is checked too, since
    // buffered bytes may reach the disk only then.
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_properties: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
