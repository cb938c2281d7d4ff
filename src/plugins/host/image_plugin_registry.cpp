// Registration of image plug-ins from their property files, and the opening
// of a registered plug-in's code.
#include "plugins/host/image_plugin_registry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

#include "plugins/host/image_plugin_properties.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Turns the property file beside each plug-in module into entries of one shared list, and loads or
// unloads the code of an entry on request. MakeEntryForFile reads the file,
// read_image_resource_file splits it into resources, and register_image_resources passes each
// property list to register_property_list, which fills an entry and appends it.
// CommonSetPluginInfo then completes that last entry, or removes it when it is unacceptable or
// loses to another of the same name. Refusals are reported as text in the list's problems. No
// module is loaded during registration; that waits for open_image_plugin_code.
constexpr size_t kFileHeaderSize = 12;
// Three big-endian words: type, id and data length.
constexpr size_t kResourceHeaderSize = 12;

std::string code_text(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(code >> shift);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// Returns the first match, or null. The pointer leads into `file`, so it is good only while that
// file's resources stay unchanged.
const ImageResource* find_resource(const ImageResourceFile& file, uint32_t type, int32_t id, bool any_id) {
    for (const ImageResource& r : file.resources)
        if (r.type == type && (any_id || r.id == id)) return &r;
    return nullptr;
}

bool holds(const uint32_t* values, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i)
        if (values[i] == value) return true;
    return false;
}

// Cases are numbered from 1 in the entry but from 0 in the property, hence cases[c - 1]. Only the
// first `covered` cases are written; the others keep the defaults set in register_property_list.
// The low four bits of flags1 each become one boolean.
void set_filter_cases(sPluginInfo& info, const OrvellaFilterCaseInfo* cases, size_t covered) {
    for (size_t c = 1; c <= covered; ++c) {
        const OrvellaFilterCaseInfo& one = cases[c - 1];
        info.inputHandling[c] = one.input_handling;
        info.outputHandling[c] = one.output_handling;
        info.dontCopyToDestination[c] = (one.flags1 & 1) != 0;
        info.worksWithBlankData[c] = (one.flags1 & 2) != 0;
        info.filtersLayerMasks[c] = (one.flags1 & 4) != 0;
        info.writesOutsideSelection[c] = (one.flags1 & 8) != 0;
    }
}

// The older information record of a format plug-in that declared neither
// reading nor writing. Counts are taken only as far as the record holds
// whole entries; a record too short for its fixed fields fails.
int32_t read_old_info(sPluginInfo& info, const ImageResourceFile& file) {
    const ImageResource* record = find_resource(file, OIP_RESOURCE_OLD_INFO, 0, true);
    // This size test lets the fixed fields below be read without further checks, and it keeps size
    // - at from wrapping, since `at` starts at OIP_OLD_INFO_ENTRIES.
    if (record == nullptr || record->data.size() < OIP_OLD_INFO_ENTRIES) return kImagePluginMissing;
    const uint8_t* p = record->data.data();
    const size_t size = record->data.size();
    if (p[OIP_OLD_INFO_CAN_READ] == 0 && p[OIP_OLD_INFO_CAN_WRITE] == 0) return kImagePluginMissing;
    // The counts are signed, so a negative one makes its loop run zero times.
    const int16_t types = int16_t(read_u16_be(p + OIP_OLD_INFO_TYPE_COUNT));
    const int16_t extensions = int16_t(read_u16_be(p + OIP_OLD_INFO_EXTENSION_COUNT));
    size_t at = OIP_OLD_INFO_ENTRIES;
    // The offset moves on even for a type that is a duplicate or finds all 8 slots taken, because
    // the extensions start after the declared types, not after the kept ones. With 3 types
    // declared and 20 bytes left, 20 / 8 = 2 entries fit, two types are taken, and the test after
    // the loop then skips the extensions.
    for (int16_t i = 0; i < types && size - at >= 8; ++i, at += 8) {
        uint32_t type;
        std::memcpy(&type, p + at, 4);
        if (info.readTypeCount < 8 && !holds(info.readTypes, info.readTypeCount, type))
            info.readTypes[info.readTypeCount++] = type;
    }
    // Extensions follow all the declared types; none when those do not fit.
    if (types > 0 && size_t(types) > (size - OIP_OLD_INFO_ENTRIES) / 8) at = size;
    for (int16_t i = 0; i < extensions && size - at >= 4; ++i, at += 4) {
        const uint32_t extension = read_u32_be(p + at);
        if (info.readExtensionCount < 8 && !holds(info.readExtensions, info.readExtensionCount, extension))
            info.readExtensions[info.readExtensionCount++] = extension;
    }
    info.canRead = p[OIP_OLD_INFO_CAN_READ] != 0;
    info.canWrite = p[OIP_OLD_INFO_CAN_WRITE] != 0;
    // File types and creators are copied as stored bytes, as PiPL_Access_GetReadFiletypes does,
    // while extensions are read as big-endian numbers.
    std::memcpy(&info.writeType, p + OIP_OLD_INFO_WRITE_TYPE, 4);
    std::memcpy(&info.writeCreator, p + OIP_OLD_INFO_WRITE_CREATOR, 4);
    info.maxChannels = int16_t(read_u16_be(p + OIP_OLD_INFO_MAX_CHANNELS));
    if (info.supportedModes == 0) {
        const uint16_t modes = read_u16_be(p + OIP_OLD_INFO_MODES);
        // The record counts modes from the lowest bit, the entry from the highest: bit 0 becomes
        // 0x80000000 and bit 3 becomes 0x10000000.
        for (int k = 0; k < 15; ++k)
            if (modes & (1u << k)) info.supportedModes |= 1u << (31 - k);
    }
    return 0;
}

void take_file_stamps(sPluginInfo& info) {
    struct stat status;
    // When the file cannot be examined the stamps stay as they were and registration goes on.
    if (::stat(info.fullPath.c_str(), &status) != 0) return;
    const uint64_t changed = uint64_t(status.st_ctim.tv_sec) * 1000000000u + uint64_t(status.st_ctim.tv_nsec);
    const uint64_t modified = uint64_t(status.st_mtim.tv_sec) * 1000000000u + uint64_t(status.st_mtim.tv_nsec);
    // The stamps come from two different times: the upper half of the status change time and the
    // lower half of the modification time, both in nanoseconds.
    info.fileStampA = uint32_t(changed >> 32);
    info.fileStampB = uint32_t(modified);
}

// Comparing the sizes first matters: strncasecmp over a.size() characters alone would accept a
// longer `b` that merely begins with `a`.
bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string describe(const sPluginInfo& info) {
    return "\"" + info.menuName + "\" (" + code_text(info.kind) + ", " + info.fullPath + ")";
}

// Completes the entry just appended at the end of the list; removes it
// again when it is not acceptable or another entry keeps its place.
int32_t CommonSetPluginInfo(sPluginInfo* entry, const ImageResourceFile& file, const std::string& path) {
    ImagePluginList& list = image_plugin_list();
    // Popping destroys the entry, so `entry` must not be used after drop(). Messages that describe
    // it are therefore made first. It must be the last in the list, or another entry would be
    // removed.
    auto drop = [&list]() { list.aPluginInfoArrayBase.pop_back(); };
    entry->usable = true;
    entry->fullPath = path;
    entry->hasBundleCode = true; // every registered module is a shared object
    take_file_stamps(*entry);
    // Only a format plug-in with neither flag falls back to the older record. When read_old_info
    // succeeds it has set at least one of the two flags.
    if (entry->kind == OIP_KIND_FORMAT && !entry->canRead && !entry->canWrite &&
        read_old_info(*entry, file) != 0) {
        list.problems.push_back(describe(*entry) + ": a format plug-in that neither reads nor writes; not registered");
        drop();
        return kImagePluginMissing;
    }
    // The version word is big-endian like every number of the file.
    if (const ImageResource* vers = find_resource(file, OIP_RESOURCE_VERSION, OIP_VERSION_RESOURCE_ID, false);
        vers != nullptr && vers->data.size() >= 2)
        entry->version = int16_t(read_u16_be(vers->data.data()));
    if (entry->supportedModes == 0) entry->supportedModes = OIP_MODE_RGB;
    // Only the top five bits count as modes here; a set such as 0x04000000 is refused.
    if ((entry->supportedModes & 0xF8000000u) == 0) {
        list.problems.push_back(describe(*entry) + ": supports no image mode of this program; not registered");
        drop();
        return kImagePluginNoModes;
    }
    // Done before kindMask is worked out, so that a plug-in without RGB is not offered for
    // writing. If it cannot read either, its mask becomes 0.
    if (entry->canWrite && !(entry->supportedModes & OIP_MODE_RGB)) entry->canWrite = false;
    switch (entry->kind) {
    case OIP_KIND_ACQUIRE: entry->kindMask = kImageAcquire; break;
    case OIP_KIND_EXPORT: entry->kindMask = kImageExport; break;
    case OIP_KIND_FILTER: entry->kindMask = kImageFilter; break;
    case OIP_KIND_FORMAT:
        entry->kindMask = (entry->canRead ? kImageFormatReads : 0) + (entry->canWrite ? kImageFormatWrites : 0);
        break;
    // An entry with mask 0 stays in the list, but registered_image_plugins cannot return it, as no
    // mask shares a bit with 0.
    default: entry->kindMask = 0; break;
    }
    // One entry per kind, name and category (letter case not counting): the
    // higher version takes the listed entry's place, otherwise the first stays.
    for (size_t i = 0; i + 1 < list.aPluginInfoArrayBase.size(); ++i) {
        sPluginInfo& other = *list.aPluginInfoArrayBase[i];
        if (!other.usable || other.kind != entry->kind || !same_text_ignoring_case(other.menuName, entry->menuName) ||
            !same_text_ignoring_case(other.category, entry->category))
            continue;
        // Version 3 replaces a listed 2; an equal version does not, so the entry registered first
        // stays.
        if (entry->version > other.version) {
            // The text is made before the move below, which may empty the strings of *entry and
            // overwrites the path of `other`.
            list.problems.push_back(describe(*entry) + ": version " + std::to_string(entry->version) +
                                    " replaces version " + std::to_string(other.version) + " of " + other.fullPath);
            // The contents move into the listed object, so the entry keeps its place in the list
            // and pointers to it still lead to an entry.
            other = std::move(*entry);
        } else {
            list.problems.push_back(describe(*entry) + ": the same plug-in as " + other.fullPath +
                                    ", which is kept (version " + std::to_string(other.version) + ")");
        }
        // Either way one object is left over and num_plugins does not change. The result is 0
        // although nothing was added, which is why register_image_resources compares the count
        // instead.
        drop();
        return 0;
    }
    ++list.num_plugins;
    return 0;
}

// One property list: an entry when it is acceptable.
bool register_property_list(const std::string& path, const ImageResource& resource, const ImageResourceFile& file) {
    ImagePluginList& list = image_plugin_list();
    // The conversion works in place, so it gets a copy; `file` keeps its stored order.
    std::vector<uint8_t> bytes = resource.data;
    convert_property_list_to_host(bytes.data(), bytes.size());
    const PIPropertyList properties{bytes.data(), bytes.size()};
    auto entry = std::make_unique<sPluginInfo>();
    // Starting values for three of the filter cases; they must be set before set_filter_cases,
    // which overwrites the cases the property covers.
    for (int c : {1, 2, 6}) entry->inputHandling[c] = entry->outputHandling[c] = 1;
    const std::string where = path + " (property list " + std::to_string(resource.id) + ")";
    if (PiPL_Access_GetKinD(properties, entry->kind) != 0) {
        list.problems.push_back(where + ": no readable kind; not registered");
        return false;
    }
    (void)PiPL_Access_GetMenuNameCstring(properties, entry->menuName, entry->category);
    if (PiPL_Access_GetCodeLocatioN(properties, entry.get()) != 0) {
        list.problems.push_back(where + ": names no entry function; not registered");
        return false;
    }
    sPluginInfo& info = *entry;
    if (info.kind == OIP_KIND_FORMAT) {
        // A missing flags property leaves 0, so the plug-in counts as neither reading nor writing,
        // and CommonSetPluginInfo then tries the older record.
        uint32_t flags = 0;
        (void)PiPL_Access_GetFormatFlags(properties, &flags);
        info.canRead = (flags & OIP_FORMAT_CAN_READ) != 0;
        info.canWrite = (flags & OIP_FORMAT_CAN_WRITE) != 0;
        if (info.canRead) {
            (void)PiPL_Access_GetReadFiletypes(properties, info.readTypeCount, info.readTypes, 8);
            (void)PiPL_Access_GetReadExtensions(properties, info.readExtensionCount, info.readExtensions, 8);
        }
        if (info.canWrite) {
            // Reading comes first because its results serve here as substitutes: a missing write
            // type takes the first read type, and a missing write extension takes the first read
            // extension, or the write type when there is none.
            if (PiPL_Access_GetWriteFiletype(properties, &info.writeType) != 0) info.writeType = info.readTypes[0];
            if (PiPL_Access_GetWriteExtension(properties, &info.writeExtension) != 0)
                info.writeExtension = info.readExtensions[0] != 0 ? info.readExtensions[0] : info.writeType;
        }
        // Entries the property does not cover read 0.
        int16_t channels[16] = {};
        // The capacity is the 32 bytes of the table; a longer property counts as missing. Entry 3
        // needs 8 bytes, so a property of 6 bytes gives maxChannels 0.
        if (PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(properties, channels, sizeof channels) == 0)
            info.maxChannels = channels[3];
    }
    // Missing modes, or a value of more than 4 bytes, are taken as RGB alone.
    if (PiPL_Access_GetImageModesSupported(properties, &info.supportedModes) != 0) {
        info.supportedModes = OIP_MODE_RGB;
    } else {
        // An export plug-in must take RGB itself; for other kinds one of the top five mode bits is
        // enough.
        const bool accepted = info.kind == OIP_KIND_EXPORT ? (info.supportedModes & OIP_MODE_RGB) != 0
                                                           : (info.supportedModes & 0xF8000000u) != 0;
        if (info.kind == OIP_KIND_FILTER) {
            // Cases the property does not cover keep their defaults.
            OrvellaFilterCaseInfo cases[OIP_FILTER_CASE_COUNT] = {};
            // The length is divided by 4 to count whole entries: 10 bytes cover 2 cases, and the
            // partial third keeps its default.
            if (PiPL_Access_GetFilterCaseInfo(properties, cases, sizeof cases) == 0)
                set_filter_cases(info, cases, property_length(properties, OIP_PROP_FILTER_CASES) / 4);
        }
        if (!accepted) {
            list.problems.push_back(where + ": supports no image mode this kind can be given; not registered");
            return false;
        }
    }
    // Appended before it is completed, because CommonSetPluginInfo expects the entry at the end of
    // the list and may remove it there.
    list.aPluginInfoArrayBase.push_back(std::move(entry));
    return CommonSetPluginInfo(list.aPluginInfoArrayBase.back().get(), file, path) == 0;
}

} // namespace

// Created at the first call and shared by the functions here.
ImagePluginList& image_plugin_list() {
    static ImagePluginList list;
    return list;
}

void clear_image_plugins() {
    ImagePluginList& list = image_plugin_list();
    // The entries hold the library handles, so the code is closed before they are destroyed.
    // Pointers from registered_image_plugins are invalid afterwards.
    for (auto& entry : list.aPluginInfoArrayBase) close_image_plugin_code(*entry);
    list.aPluginInfoArrayBase.clear();
    list.num_plugins = 0;
    list.problems.clear();
}

// When this returns false, `file` may already hold the resources read before the error, so the
// caller must not use it.
bool read_image_resource_file(const uint8_t* bytes, size_t size, ImageResourceFile& file, std::string& why) {
    file = {};
    if (size > kMaxPropertyFileSize) {
        why = "property file larger than " + std::to_string(kMaxPropertyFileSize) + " bytes";
        return false;
    }
    if (size < kFileHeaderSize || read_u32_be(bytes) != OIP_PROPERTY_FILE_MAGIC) {
        why = "not a property file";
        return false;
    }
    file.header_version = read_u32_be(bytes + 4);
    const uint32_t count = read_u32_be(bytes + 8);
    // Dividing the space left avoids a product that could overflow: a file of 36 bytes can hold at
    // most (36 - 12) / 12 = 2 resources.
    if (count > (size - kFileHeaderSize) / kResourceHeaderSize) {
        why = "declares " + std::to_string(count) + " resources, more than the file holds";
        return false;
    }
    size_t at = kFileHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < kResourceHeaderSize) {
            why = "resource " + std::to_string(i + 1) + " runs past the end of the file";
            return false;
        }
        ImageResource resource;
        resource.type = read_u32_be(bytes + at);
        resource.id = int32_t(read_u32_be(bytes + at + 4));
        const uint32_t length = read_u32_be(bytes + at + 8);
        at += kResourceHeaderSize;
        // `at` never passes `size`, so the subtraction cannot wrap, whereas at + length might on a
        // narrow size_t.
        if (length > size - at) {
            why = "resource " + std::to_string(i + 1) + " declares " + std::to_string(length) +
                  " bytes, more than the file holds";
            return false;
        }
        resource.data.assign(bytes + at, bytes + at + length);
        // Data are padded to a multiple of 4, but the last resource may come without its padding:
        // with length 5 and 6 bytes left, `at` moves by 6, not 8.
        at += std::min(size - at, (size_t(length) + 3) & ~size_t(3));
        file.resources.push_back(std::move(resource));
    }
    return true;
}

std::vector<uint8_t> write_image_resource_file(uint32_t header_version, const std::vector<ImageResource>& resources) {
    std::vector<uint8_t> out;
    append_u32_be(out, OIP_PROPERTY_FILE_MAGIC);
    append_u32_be(out, header_version);
    append_u32_be(out, uint32_t(resources.size()));
    for (const ImageResource& r : resources) {
        append_u32_be(out, r.type);
        append_u32_be(out, uint32_t(r.id));
        append_u32_be(out, uint32_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
        // The headers are 12 bytes each, so `out` is a multiple of 4 before the data, and rounding
        // its whole size pads just this resource. The length written above leaves the padding out.
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    return out;
}

// A path without the module suffix is kept whole and gets the property suffix added at its end.
std::string property_file_of(const std::string& module_path) {
    const std::string suffix = ORVELLA_IMAGE_PLUGIN_MODULE_SUFFIX;
    std::string stem = module_path;
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    return stem + ORVELLA_IMAGE_PLUGIN_PROPERTY_SUFFIX;
}

int register_image_resources(const std::string& module_path, const ImageResourceFile& file) {
    ImagePluginList& list = image_plugin_list();
    // Checked before any property list is looked at, so one mismatch refuses the whole module with
    // a single message.
    if (file.header_version != ORVELLA_IMAGE_PLUGIN_HEADER_VERSION) {
        list.problems.push_back(module_path + ": built for image plug-in header version " +
                                std::to_string(file.header_version) + ", this program has " +
                                std::to_string(ORVELLA_IMAGE_PLUGIN_HEADER_VERSION) + "; not registered");
        return 0;
    }
    int added = 0;
    bool any_list = false;
    for (const ImageResource& resource : file.resources) {
        if (resource.type != OIP_RESOURCE_PROPERTY_LIST) continue;
        any_list = true;
        // The number added is taken from num_plugins, as a duplicate also ends in success without
        // a new entry.
        const uint32_t before = list.num_plugins;
        (void)register_property_list(module_path, resource, file);
        added += int(list.num_plugins - before);
    }
    if (!any_list) list.problems.push_back(module_path + ": its property file holds no property list; not registered");
    return added;
}

int MakeEntryForFile(const std::string& module_path) {
    ImagePluginList& list = image_plugin_list();
    const std::string properties = property_file_of(module_path);
    std::ifstream in(properties, std::ios::binary);
    if (!in) {
        list.problems.push_back(module_path + ": no property file " + properties + " beside it; not registered");
        return 0;
    }
    // A file too large to be one is refused unread.
    std::error_code error;
    // If the size cannot be found out, reading goes on, and the loop below applies the limit
    // itself.
    if (const uintmax_t size = std::filesystem::file_size(properties, error); !error && size > kMaxPropertyFileSize) {
        list.problems.push_back(properties + ": property file larger than " + std::to_string(kMaxPropertyFileSize) +
                                " bytes; not registered");
        return 0;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(4096);
    char chunk[4096];
    // The last read usually comes up short and fails the stream, yet gcount() still tells how many
    // bytes arrived; without that test the end of the file would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        // Stops once past the limit; read_image_resource_file then refuses the bytes for their
        // size.
        if (bytes.size() > kMaxPropertyFileSize) break;
    }
    ImageResourceFile file;
    std::string why;
    if (!read_image_resource_file(bytes.data(), bytes.size(), file, why)) {
        list.problems.push_back(properties + ": " + why + "; not registered");
        return 0;
    }
    return register_image_resources(module_path, file);
}

// One file that adds no entry makes the result kImagePluginMissing, but the remaining files are
// still registered. A file that only replaces or repeats a listed plug-in counts as adding none.
// An empty list gives 0.
int32_t RegisterPluginsInAnArrayOfFiles(const std::vector<std::string>& paths, int kindMask) {
    (void)kindMask; // every kind is registered
    int32_t result = 0;
    for (const std::string& path : paths)
        if (MakeEntryForFile(path) == 0) result = kImagePluginMissing;
    return result;
}

int32_t ReRegisterPlugin(sPluginInfo* info) {
    (void)info;
    return 0;
}

// Returns entries that share at least one bit with `kindMask`. The list keeps ownership, and since
// it holds pointers, its growth does not move the entries.
std::vector<sPluginInfo*> registered_image_plugins(int32_t kindMask) {
    std::vector<sPluginInfo*> found;
    for (auto& entry : image_plugin_list().aPluginInfoArrayBase)
        if (entry->usable && (entry->kindMask & kindMask) != 0) found.push_back(entry.get());
    return found;
}

bool open_image_plugin_code(sPluginInfo& info, std::string& why) {
    // Drops a library opened earlier, so that its handle is not overwritten; after a failure the
    // entry is therefore closed.
    close_image_plugin_code(info);
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the plug-in's symbols from libraries loaded afterwards.
    void* library = dlopen(info.fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        why = info.fullPath + ": cannot be loaded: " + (error ? error : "unknown reason");
        return false;
    }
    const auto* declared = static_cast<const uint32_t*>(dlsym(library, ORVELLA_IMAGE_PLUGIN_VERSION_SYMBOL));
    const std::string entry_name = info.entryPointName.empty() ? "PluginMain" : info.entryPointName;
    // Stays null unless the version matches and the function is found, so one test below covers
    // every failure after loading.
    void* entry = nullptr;
    if (declared == nullptr)
        why = "declares no image plug-in header version";
    else if (*declared != ORVELLA_IMAGE_PLUGIN_HEADER_VERSION)
        why = "declares image plug-in header version " + std::to_string(*declared) + ", this program has " +
              std::to_string(ORVELLA_IMAGE_PLUGIN_HEADER_VERSION);
    else if ((entry = dlsym(library, entry_name.c_str())) == nullptr)
        why = "has no entry function " + entry_name;
    if (entry == nullptr) {
        why = info.fullPath + ": " + why + "; not run";
        dlclose(library);
        return false;
    }
    // Both fields are set only on success, so the handle and the entry point are present together
    // or not at all.
    info.bundle = library;
    info.entryPoint = reinterpret_cast<OrvellaImagePluginEntry>(entry);
    return true;
}

// May be called on an entry that is not open. The entry point is cleared too, as it leads into
// code that dlclose may unload.
void close_image_plugin_code(sPluginInfo& info) {
    if (info.bundle != nullptr) dlclose(info.bundle);
    info.bundle = nullptr;
    info.entryPoint = nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Host
