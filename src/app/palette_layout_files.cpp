// The user's palette layout files and the two layout sets.
#include "app/palette_layout_files.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "platform/core/main_thread.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace Zantiq::Orvella::App {
namespace {

using Framework::PaletteArrangement;
using Framework::PalettePlace;

// The writer and the reader share these names, so changing one makes layout files saved earlier
// unreadable.
constexpr const char* kRoot = "palettelayout";
constexpr const char* kPlace = "place";
constexpr const wchar_t* kExtension = L".xml";
// The closing slash matters: callers append a file name straight to what folder() returns.
constexpr const char* kFolder = "Palette Layouts/";

bool knownArea(const std::string& area) {
    static const std::set<std::string> areas{"left", "right", "top", "bottom", "floating"};
    return areas.count(area) != 0;
}

// A whole decimal number within [low, high]; nothing for anything else.
std::optional<int32_t> number(const std::string& text, int32_t low, int32_t high) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be consumed, so "12px" is refused because reading stops at "p". A
    // leading space or plus sign is refused too, and a value too large for 32 bits comes back as
    // an error instead of wrapping.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < low || value > high) return std::nullopt;
    return value;
}

// Thrown by the checks below and caught in read_palette_layout, which hands the line to its caller
// as the reason.
struct Refused {
    std::string why;
};

// Only a missing attribute takes the fallback. One that is present must read exactly "true" or
// "false", so "True" or "1" refuses the file.
bool flag(const Platform::XML::Node& node, const std::string& name, bool fallback) {
    if (!node.attributes.contains(name)) return fallback;
    const std::string& text = node.attributes[name];
    if (text == "true") return true;
    if (text == "false") return false;
    throw Refused{"\"" + name + "\" is \"" + text + "\", not true or false"};
}

// A missing attribute counts as 0, but one that is present and empty is refused. The caller picks
// the lower bound: negative for positions, 0 for sizes.
int32_t coordinate(const Platform::XML::Node& node, const std::string& name, int32_t low) {
    if (!node.attributes.contains(name)) return 0;
    const std::optional<int32_t> value = number(node.attributes[name], low, kMaxPaletteCoordinate);
    if (!value)
        throw Refused{"\"" + name + "\" of \"" + node.attributes["palette"] + "\" is not a whole number from " +
                      std::to_string(low) + " to " + std::to_string(kMaxPaletteCoordinate)};
    return *value;
}

// Keeps a saved file directly inside the layout folder by refusing separators and the two dot
// names. The length is counted in UTF-8 bytes, not characters: 200 letters of two bytes each make
// 400 and are refused.
bool plainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L".." || w_to_utf8(name).size() > 255) return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) { return c == L'/' || c == L'\\' || c == 0; });
}

// The comparison is exact, so a file ending in ".XML" is not taken for a layout.
bool endsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Without the user-interface bridge there is no message box to show, so the line goes to the
// shell's reporter instead.
void tell(const std::string& line) {
    if (UXBridge::sInstance == nullptr) {
        Registered<IShellReporter>::get().report(line);
        return;
    }
    Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(line));
}

// Null while the bridge does not exist, so callers test the result before using it.
Framework::IPaletteService* framework() {
    return UXBridge::sInstance ? &UXBridge::sInstance->paletteService() : nullptr;
}

} // namespace

std::string palette_layout_text(const PaletteArrangement& arrangement) {
    Platform::XML::Document document;
    Platform::XML::Node* root = document.create(kRoot);
    root->attributes.set("panels", arrangement.panelsShown ? "true" : "false");
    // The places are written in the order given, and that order carries meaning: the reader
    // accepts a tab partner only if it comes earlier in the file.
    for (const PalettePlace& place : arrangement.places) {
        Platform::XML::Node* node = root->children.create(kPlace);
        node->attributes.set("palette", place.palette);
        node->attributes.set("area", place.area);
        node->attributes.set("visible", place.visible ? "true" : "false");
        node->attributes.set("x", std::to_string(place.x));
        node->attributes.set("y", std::to_string(place.y));
        node->attributes.set("width", std::to_string(place.width));
        node->attributes.set("height", std::to_string(place.height));
        // "tab" and "front" are left out when they do not apply; the reader takes a missing
        // "front" as false.
        if (!place.tabbedWith.empty()) node->attributes.set("tab", place.tabbedWith);
        if (place.front) node->attributes.set("front", "true");
    }
    std::string text;
    document.saveToMemory(text);
    return text;
}

std::optional<PaletteArrangement> read_palette_layout(const std::string& text, std::string& why) {
    // The size is tested before parsing, so an oversized text never reaches the XML parser.
    if (text.size() > kMaxPaletteLayoutBytes) {
        why = "the file is larger than " + std::to_string(kMaxPaletteLayoutBytes) + " bytes";
        return std::nullopt;
    }
    Platform::XML::Document document;
    if (!document.loadFromMemory(text) || document.root == nullptr) {
        why = "the file is not well-formed XML";
        return std::nullopt;
    }
    const Platform::XML::Node& root = *document.root;
    try {
        if (root.name != kRoot) throw Refused{"the file holds <" + root.name + ">, not <" + kRoot + ">"};
        PaletteArrangement arrangement;
        arrangement.panelsShown = flag(root, "panels", true);
        if (root.children.size() > kMaxPaletteLayoutPlaces)
            throw Refused{"the file names more than " + std::to_string(kMaxPaletteLayoutPlaces) + " palettes"};
        std::set<std::string> named;
        for (const Platform::XML::Node* node : root.children) {
            if (node->name != kPlace) throw Refused{"<" + node->name + "> is not a <place>"};
            PalettePlace place;
            place.palette = node->attributes["palette"];
            if (place.palette.empty() || place.palette.size() > kMaxPaletteNameBytes)
                throw Refused{"a <place> names no palette, or one longer than " +
                              std::to_string(kMaxPaletteNameBytes) + " bytes"};
            // Inserting a name that is already in the set reports false, which is how a second
            // place for the same palette is noticed.
            if (!named.insert(place.palette).second)
                throw Refused{"the palette \"" + place.palette + "\" is placed twice"};
            place.area = node->attributes.contains("area") ? node->attributes["area"] : std::string("left");
            if (!knownArea(place.area))
                throw Refused{"the area \"" + place.area + "\" of \"" + place.palette +
                              "\" is not left, right, top, bottom or floating"};
            place.visible = flag(*node, "visible", true);
            // A position may be negative, down to -100000, while a width or height starts at 0.
            place.x = coordinate(*node, "x", -kMaxPaletteCoordinate);
            place.y = coordinate(*node, "y", -kMaxPaletteCoordinate);
            place.width = coordinate(*node, "width", 0);
            place.height = coordinate(*node, "height", 0);
            place.tabbedWith = node->attributes["tab"];
            place.front = flag(*node, "front", false);
            arrangement.places.push_back(std::move(place));
        }
        // A tab partner stands before the palette that joins it.
        std::set<std::string> before;
        for (const PalettePlace& place : arrangement.places) {
            // A palette joins the set only after its own check, so it cannot name itself, and two
            // palettes cannot name each other. A followed by B with tab A passes; B with tab A
            // followed by A is refused.
            if (!place.tabbedWith.empty() && before.count(place.tabbedWith) == 0)
                throw Refused{"\"" + place.palette + "\" shares a tab with \"" + place.tabbedWith +
                              "\", which is not placed before it"};
            before.insert(place.palette);
        }
        return arrangement;
    } catch (const Refused& refused) {
        // The arrangement is local to the try block, so a refusal at the last place also drops the
        // places already read.
        why = refused.why;
        return std::nullopt;
    }
}

std::string PaletteLayoutStore::folder() const {
    Framework::ICombinedServices* services = _AppServices();
    const std::wstring user = services ? services->getUserFolderPath() : std::wstring();
    // An empty result tells callers there is no user folder; it has to be tested before a file
    // name is appended.
    if (user.empty()) return {};
    std::string path = w_to_utf8(user);
    if (path.back() != '/') path += '/';
    return path + kFolder;
}

PaletteLayoutStore::Set PaletteLayoutStore::stockLayouts() {
    Framework::IPaletteService* service = framework();
    return service ? service->stockLayouts() : Set();
}

// Reads the folder anew on each call. A position therefore counts in the files present at that
// moment, in key order, not in the order the directory lists them.
PaletteLayoutStore::Set PaletteLayoutStore::userLayouts() {
    Set set;
    const std::string where = folder();
    if (where.empty()) return set;
    std::error_code error;
    // The error code keeps a missing folder from throwing: the loop does not run and the set stays
    // empty.
    for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::wstring name = utf8_to_w(it->path().filename().string());
        // A name of exactly four characters is the bare extension, which would leave nothing to
        // show in a menu.
        if (!endsWith(name, kExtension) || name.size() == 4) continue;
        // The key keeps the extension and the shown name drops it: "Wide.xml" maps to "Wide".
        set.emplace(name, name.substr(0, name.size() - 4));
    }
    return set;
}

void PaletteLayoutStore::applyStockLayout(const uint64_t& position) {
    if (Framework::IPaletteService* service = framework()) service->applyStockLayout(position);
}

bool PaletteLayoutStore::applyUserLayout(const uint64_t& position) {
    // The set stays alive for the whole call because the key below is a reference into it.
    const Set set = userLayouts();
    if (position >= set.size()) return false;
    const std::wstring& key = std::next(set.begin(), std::ptrdiff_t(position))->first;
    const std::string path = folder() + w_to_utf8(key);
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // One byte over the limit is enough to refuse the file.
        text.resize(kMaxPaletteLayoutBytes + 1);
        file.read(text.data(), std::streamsize(text.size()));
        // Cut back to the bytes actually read, since the buffer was sized for the largest case.
        text.resize(size_t(file.gcount()));
    }
    // A file shorter than the buffer ends the read with both fail and end-of-file set, so reaching
    // the end counts as success. A file that did not open has only fail set and gets the message.
    std::string why = file || file.eof() ? std::string() : "it cannot be read";
    std::optional<PaletteArrangement> arrangement;
    if (why.empty()) arrangement = read_palette_layout(text, why);
    if (!arrangement) {
        tell("The palette layout \"" + w_to_utf8(key) +
             "\" was not applied: " + why + ".");
        return false;
    }
    if (Framework::IPaletteService* service = framework()) service->arrange(*arrangement);
    return true;
}

bool PaletteLayoutStore::isNameFree(const std::wstring& name) {
    const Set set = userLayouts();
    // Two lookups cover both spellings. "Wide" is found as "Wide.xml" by the first, and "Wide.xml"
    // by the second, as the first then looks for "Wide.xml.xml".
    return set.count(name + kExtension) == 0 && set.count(name) == 0;
}

bool PaletteLayoutStore::saveUserLayout(const std::wstring& fileName, const std::wstring&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const std::string where = folder();
    // The name and the folder are checked before anything is created on disk.
    if (!plainFileName(fileName) || !endsWith(fileName, kExtension) || where.empty()) {
        tell("The palette layout \"" + w_to_utf8(fileName) + "\" was not saved: " +
             (where.empty() ? "there is no user folder" : "that is not a name a file can have") + ".");
        return false;
    }
    std::error_code error;
    // The return value is ignored because it is false for a folder that already exists; the error
    // code alone tells of a failure.
    std::filesystem::create_directories(where, error);
    Framework::IPaletteService* service = framework();
    const PaletteArrangement arrangement = service ? service->currentArrangement() : PaletteArrangement();
    const std::string path = where + w_to_utf8(fileName);
    // If the folder could not be made, the write is not attempted. A nonzero result from the
    // replacement means failure.
    if (error || Platform::Linux::ReplaceFileContents(path, palette_layout_text(arrangement)) != 0) {
        tell("The palette layout could not be saved in \"" + path + "\".");
        return false;
    }
    return true;
}

bool PaletteLayoutStore::deleteUserLayout(size_t position) {
    const Set set = userLayouts();
    // The position must come from a listing that still matches the folder, because it is looked up
    // in a fresh reading.
    if (position >= set.size()) return false;
    const std::string path = folder() + w_to_utf8(std::next(set.begin(), std::ptrdiff_t(position))->first);
    std::error_code error;
    // Removing a file that is not there returns false without setting an error, so the return
    // value is tested as well as the error code.
    if (!std::filesystem::remove(path, error) || error) {
        tell("The palette layout \"" + path + "\" could not be deleted.");
        return false;
    }
    return true;
}

// The store has no fields of its own, so this shared instance holds no list that could fall behind
// the folder.
PaletteLayoutStore& PaletteLayouts() {
    return TheShellParts().held<PaletteLayoutStore>();
}

} // namespace Zantiq::Orvella::App
