// The list of registered image plug-ins of other makers: each module's
// property file is read (no code of it runs), every acceptable property
// list becomes an entry, and a plug-in's code is opened only to run it,
// after its declared header version was checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/host/orvella_image_plugin.h"

namespace Zantiq::Orvella::Plugins::Host {

// One registered image plug-in.
struct sPluginInfo {
    std::string menuName;          // 'name'; empty when absent
    std::string category;          // 'catg'; empty when absent
    uint32_t kind = 0;             // OIP_KIND_* or another code as read
    int32_t kindMask = 0;          // kImageAcquire, kImageExport, kImageFilter; formats 2 read + 4 write
    int32_t version = 0;           // 'vers' resource 1, first word; 0 without one
    uint32_t fileStampA = 0;       // upper half of the module's status-change time
    uint32_t fileStampB = 0;       // lower half of its modification time
    int16_t codeResourceID = 0;
    uint32_t codeResourceType = 0;
    uint32_t supportedModes = 0;   // OIP_MODE_* flags
    bool usable = false;
    bool hasBundleCode = false;
    bool alreadyTried = false;
    int32_t loadCount = 0;
    int32_t cleanReleaseCount = 0;
    std::string fullPath;          // the module (NAME.oimg)
    void* bundle = nullptr;        // the module's dlopen handle while it runs
    int16_t bundleResFile = 0;
    int16_t resFileAfterOpen = 0;
    std::vector<uint8_t> parameters; // kept from one run to the next
    std::string entryPointName;    // 'mi64'; "PluginMain" when empty
    OrvellaImagePluginEntry entryPoint = nullptr;
    bool progressStarted = false;
    bool userAborted = false;
    bool canRead = false;
    bool canWrite = false;
    int32_t maxChannels = 0;
    uint32_t writeType = 0;
    uint32_t writeCreator = 0;
    uint32_t writeExtension = 0;
    int32_t readTypeCount = 0;
    uint32_t readTypes[8] = {};
    int32_t readExtensionCount = 0;
    uint32_t readExtensions[8] = {};
    // Per filter case 1 to 7 (index 0 unused).
    uint8_t inputHandling[8] = {};
    uint8_t outputHandling[8] = {};
    bool dontCopyToDestination[8] = {};
    bool worksWithBlankData[8] = {};
    bool filtersLayerMasks[8] = {};
    bool writesOutsideSelection[8] = {};
};

// Kind masks.
inline constexpr int32_t kImageFormatReads = 2, kImageFormatWrites = 4, kImageAcquire = 8, kImageExport = 16,
                         kImageFilter = 32;

// The process-wide list, in registration order; it owns the entries.
struct ImagePluginList {
    std::vector<std::unique_ptr<sPluginInfo>> aPluginInfoArrayBase;
    uint32_t num_plugins = 0;
    // What registration refused or replaced, one line each.
    std::vector<std::string> problems;
};
ImagePluginList& image_plugin_list();
// Destroys every entry (the host's end, and tests).
void clear_image_plugins();

// A module's property file: one resource of it.
struct ImageResource {
    uint32_t type = 0;
    int32_t id = 0;
    std::vector<uint8_t> data;
};
struct ImageResourceFile {
    uint32_t header_version = 0;
    std::vector<ImageResource> resources;
};
// Property files larger than this are refused unread.
inline constexpr size_t kMaxPropertyFileSize = size_t(1) << 20;
// Reads a property file's bytes; false, with the reason, when they are not one.
bool read_image_resource_file(const uint8_t* bytes, size_t size, ImageResourceFile& file, std::string& why);
std::vector<uint8_t> write_image_resource_file(uint32_t header_version, const std::vector<ImageResource>& resources);
// NAME.oimgprops beside NAME.oimg.
std::string property_file_of(const std::string& module_path);

// Registers every property list of each module's property file. The kind
// mask does not limit registration. Returns 0 when every path registered at
// least one plug-in, else kImagePluginMissing; each refusal has its line.
int32_t RegisterPluginsInAnArrayOfFiles(const std::vector<std::string>& paths, int kindMask);
// Registers the property lists of one module; returns how many it added.
int MakeEntryForFile(const std::string& module_path);
// Registers the property lists of property-file bytes already read.
int register_image_resources(const std::string& module_path, const ImageResourceFile& file);
int32_t ReRegisterPlugin(sPluginInfo* info);

// The usable registered plug-ins whose kind mask meets `kindMask`, in
// registration order: what the menus, the script line and the runs list.
std::vector<sPluginInfo*> registered_image_plugins(int32_t kindMask);

// Opens a plug-in's code to run it: the module must declare this header's
// version (read before any of its functions is called) and have its entry
// function. False, with the reason, and nothing left open otherwise.
bool open_image_plugin_code(sPluginInfo& info, std::string& why);
void close_image_plugin_code(sPluginInfo& info);

} // namespace Zantiq::Orvella::Plugins::Host
