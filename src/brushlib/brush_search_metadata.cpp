/*
 * Turns brush variants into text files of searchable properties, and answers whether a variant or
 * category is hidden or renamed and what name it shows. A write takes the category and library
 * names from the variant's path, reads the category's data file, works out the display names, then
 * loads the variant's XML definition and builds the text from it. The run over the installed
 * library lists a category's folders once and shares them among its variants, while a single write
 * looks up each file by itself. Category data and headers are looked for in the current library,
 * so that must be the library the variants belong to.
 */
#include "brushlib/brush_search_metadata.h"

#include "brushdef/brush_definition.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_services.h"
#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "script/playback.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

namespace {

namespace fs = std::filesystem;
using Platform::String::Table;

// Three bytes plus the terminator. A hidden variant's file consists of just these three, which is
// why that write passes an explicit length of 3.
constexpr const char kBom[] = "\xEF\xBB\xBF";
// The largest file the display-name readers take; a category data file or
// header beyond it is treated as missing.
constexpr std::uintmax_t kMetaMaxSideFile = 1u << 20;

// Table strings are wide while the metadata text is UTF-8, so lookups for the text are converted
// here, by number or, in the next function, by key.
std::string bm_Lookup(const wchar_t* category, uint32_t id) {
    return w_to_utf8(Table::instance()->getString(category, id));
}
std::string bm_LookupKey(const wchar_t* category, const std::string& key) {
    return w_to_utf8(Table::instance()->getString(category, utf8_to_w(key)));
}

// The file's name, its folder's name and that folder's folder's name.
struct bm_PathNames {
    // base is the whole path without its extension; the other three are bare names with no
    // separators.
    std::wstring base, file, category, library;
};
// For "/b/Lib/Oils/c_Flat.xml" this gives file "c_Flat", category "Oils", library "Lib" and base
// "/b/Lib/Oils/c_Flat". The "c_" prefix stays, so callers that need the variant's own name strip
// it. Nothing is looked up on disk; the path must have the library/category/file shape for the
// names to mean anything.
bm_PathNames bm_Names(const std::wstring& path) {
    const fs::path p = Content::Paths::FsPath(path);
    // Back from the UTF-8 bytes on disk: the path's own wide conversion
    // follows the locale and throws on names outside ASCII under "C".
    const auto wide = [](const fs::path& part) { return utf8_to_w(part.string()); };
    bm_PathNames n;
    n.file = wide(p.stem());
    n.category = wide(p.parent_path().filename());
    n.library = wide(p.parent_path().parent_path().filename());
    n.base = wide(p.parent_path() / p.stem());
    return n;
}

// Removes one leading "c_": "c_Flat" becomes "Flat", and "Flat" stays as it is. The cached copy
// thus shares its hidden key and header with the variant it was made from.
std::wstring bm_StripCached(const std::wstring& name) {
    return name.rfind(L"c_", 0) == 0 ? name.substr(2) : name;
}

// The size is asked for before anything is read, so a missing file or one above the limit is
// refused without loading it. A file of exactly 1048576 bytes still passes.
bool bm_ReadSmallFile(const std::wstring& path, std::string& text) {
    std::error_code ec;
    const fs::path p = Content::Paths::FsPath(path);
    const auto size = fs::file_size(p, ec);
    if (ec || size > kMetaMaxSideFile) return false;
    std::ifstream in(p, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The category data file of a category of the current library, silently:
// a file that cannot be used counts as missing.
bool bm_CategoryData(const std::wstring& category, CategoryData& data) {
    // Only kRead counts as success. The line and column of a parse error are dropped, since
    // callers treat a bad file just like an absent one.
    std::wstring path;
    if (!compute_existing_brush_file_path(category, L"Category", L".data", path)) return false;
    std::string text;
    if (!bm_ReadSmallFile(path, text)) return false;
    unsigned long line = 0, column = 0;
    return parse_category_data(text, data, line, column) == CategoryDataResult::kRead;
}

// True only if the header was found, could be read and has its override flag set. The override
// text may still be empty, so a caller that wants a name to show must check that as well.
bool bm_Header(const std::wstring& category, const std::wstring& variant, BrushVariantHeader& header) {
    std::wstring path;
    if (!IsSafeBrushName(variant) || !compute_existing_brush_file_path(category, variant, L".header", path))
        return false;
    return header.fromXML(path) && header.hasNameOverride;
}

// The folders of a category of the current library that its files are
// looked for in (compute_existing_brush_file_path: the user's, then the
// application's) and the names each holds, listed once for all the variants
// of a category written together instead of asking for each candidate file.
// A listed name is still asked for, so a name that is no file counts as
// missing, as it does there; in a folder that could not be listed whole,
// every candidate is asked for.
struct bm_CategoryFolders {
    struct Folder {
        std::wstring path;
        std::vector<std::wstring> names; // sorted
        bool whole = true;
    };
    // False means the folders were never looked at, not that they are empty. bm_WriteVariant tests
    // it to choose between these lists and a lookup for each header.
    bool listed = false;
    // Empty when no path could be computed for that domain; existing() then skips its candidates.
    std::optional<Folder> user, application;

    // The error-code forms keep a failing folder from throwing: the loop stops at the first error,
    // and the names gathered so far stay. Such a folder is marked as not whole, so a name absent
    // from it is not taken as proof that the file is missing.
    static std::optional<Folder> List(const std::wstring& category, int domain) {
        std::wstring path;
        if (!compute_library_category_path(GetCurrentBrushLibraryName(), category, path, domain)) return std::nullopt;
        Folder folder{path, {}};
        std::error_code error;
        fs::directory_iterator it(Content::Paths::FsPath(path), error);
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            folder.names.push_back(utf8_to_w(it->path().filename().string()));
        // A folder that is not there holds no file; any other failure lists nothing for sure.
        if (error && error != std::errc::no_such_file_or_directory) folder.whole = false;
        // existing() searches with binary_search, which needs this order.
        std::sort(folder.names.begin(), folder.names.end());
        return folder;
    }
    static bm_CategoryFolders Of(const std::wstring& category) {
        return {true, List(category, kUserDomain), List(category, kApplicationDomain)};
    }
    // As compute_existing_brush_file_path for a name that is not empty.
    bool existing(const std::wstring& name, const std::wstring& extension, std::wstring& out) const {
        // On false, out may hold the last candidate that was tried, so it is of use only when the
        // result is true.
        out.clear();
        if (!IsSafeBrushName(name)) return false;
        // The order decides which file wins. For the name "Flat" and ".header" it is the user's
        // "c_Flat.header", then the user's "Flat.header", then the application's "Flat.header".
        const struct {
            const std::optional<Folder>& folder;
            const wchar_t* prefix;
        } candidates[] = {{user, L"c_"}, {user, L""}, {application, L""}};
        for (const auto& candidate : candidates) {
            if (!candidate.folder) continue;
            const std::wstring file = candidate.prefix + name + extension;
            const std::vector<std::wstring>& names = candidate.folder->names;
            // The listing can only rule a name out, and only when it is whole. A name that passes
            // still goes to FileExists.
            if (candidate.folder->whole && !std::binary_search(names.begin(), names.end(), file)) continue;
            // No separator is added here, so the folder's path has to end in one already.
            out = candidate.folder->path + file;
            if (Content::Paths::FileExists(out)) return true;
        }
        return false;
    }
};

// A category's data file as the metadata of its variants reads it: whether
// it could be used, and what it holds. Read once for all the variants of a
// category written together, with the category's folders' names.
struct bm_Category {
    // The category the data belongs to. bm_WriteVariant compares it with the folder name in the
    // variant's path before it uses the rest.
    std::wstring name;
    // When false, data must not be relied on: the category then counts as having no hidden
    // variants and no name override.
    bool read = false;
    CategoryData data;
    bm_CategoryFolders folders;
};
// Leaves the folders unlisted, which suits a single variant: its header is then looked up directly
// instead of listing two folders for it.
bm_Category bm_ReadCategory(const std::wstring& category) {
    bm_Category c;
    c.name = category;
    c.read = bm_CategoryData(category, c.data);
    return c;
}
// The same, with the category's folders listed for the headers of its variants.
bm_Category bm_ReadListedCategory(const std::wstring& category) {
    bm_Category c;
    c.name = category;
    c.folders = bm_CategoryFolders::Of(category);
    std::wstring path;
    std::string text;
    unsigned long line = 0, column = 0;
    // The order of the tests matters: path is filled by the lookup before the read uses it, and
    // text by the read before the parse.
    c.read = c.folders.existing(L"Category", L".data", path) && bm_ReadSmallFile(path, text) &&
             parse_category_data(text, c.data, line, column) == CategoryDataResult::kRead;
    return c;
}
// Hidden keys are compared exactly, case included, with the variant's name without "c_". A
// category whose data file could not be used hides nothing.
bool bm_Hidden(const bm_Category& c, const std::wstring& variant) {
    return c.read && std::find(c.data.hiddenKeys.begin(), c.data.hiddenKeys.end(), variant) != c.data.hiddenKeys.end();
}
// The first name that exists wins: the override from the data file, then the string table's entry
// for the category under "<library> - Brush Categories", then the folder name itself. The library
// name matters only for choosing that table.
std::wstring bm_CategoryDisplay(const bm_Category& c, const std::wstring& library, const std::wstring& category) {
    if (c.read && !c.data.nameOverride.empty()) return c.data.nameOverride;
    bool found = false;
    const std::wstring localised = Table::instance()->getString(library + L" - Brush Categories", category, found);
    return found ? localised : category;
}

// Pairs the identifier stored in a brush definition with a string table key of the form
// "table|entry". metadataText splits it at the bar, so each key needs one.
struct bm_PluginName {
    const char* identifier;
    const char* key;
};
constexpr bm_PluginName kBmPluginKeys[] = {
    {"XQZ VKJ Glow Brush", "Plugins|Glow_Brush"},
    {"XQZ WQK Graphic Print Brush", "Plugins|Graphic_Print_Brush"},
    {"XQZ VKJ Overlay Brush", "Plugins|Overlay_Brush"},
    {"XQZ VKJ Hue Brush", "Plugins|Hue_Brush"},
    {"XQZ VKJ Hue Add Brush", "Plugins|Hue_Add_Brush"},
    {"XQZ VKJ Hue Sat Brush", "Plugins|Hue_Sat_Brush"},
    {"XQZ VKJ Sat Add Brush", "Plugins|Sat_Add_Brush"},
    {"XQZ VKJ Val Add Brush", "Plugins|Val_Add_Brush"},
    {"XQZ VKJ Val Add Sat Sub Brush", "Plugins|Val_Add_Sat_Sub_Brush"},
    {"XQZ WQK Bulge Brush", "Plugins|Bulge_Brush"},
    {"XQZ WQK Deep Well Brush", "Plugins|Deep_Well_Brush"},
    {"XQZ WQK Diffuse Motion Brush", "Plugins|Diffuse_Motion_Brush"},
    {"XQZ WQK Diffuse Pull Brush", "Plugins|Diffuse_Pull_Brush"},
    {"XQZ WQK Horizontal Crease Brush", "Plugins|Horizontal_Crease_Brush"},
    {"XQZ WQK Left Twirl Brush", "Plugins|Left_Twirl_Brush"},
    {"XQZ WQK Liquid Brush", "Plugins|Liquid_Brush"},
    {"XQZ WQK Pinch Brush", "Plugins|Pinch_Brush"},
    {"XQZ WQK Right Twirl Brush", "Plugins|Right_Twirl_Brush"},
    {"XQZ WQK Simple Diffuse Brush", "Plugins|Simple_Diffuse_Brush"},
    {"XQZ WQK Vertical Crease Brush", "Plugins|Vertical_Crease_Brush"},
    {"XQZ WQK Add Grain Brush", "Plugins|Add_Grain_Brush"},
    {"XQZ WQK Blur Brush", "Plugins|Blur_Brush"},
    {"XQZ WQK Comb Brush", "Plugins|Comb_Brush"},
    {"XQZ WQK Relief Brush", "Plugins|Relief_Brush"},
    {"XQZ WQK Sharpen Brush", "Plugins|Sharpen_Brush"},
    {"XQZ WQK Confusion Brush", "Plugins|Confusion_Brush"},
    {"XQZ WQK Scratch Remover Brush", "Plugins|Scratch_Remover_Brush"},
};

// The submethod keys by method type (index 0 and the types 34 to 39 have none).
constexpr const char* kBmSubMethodKeys[46] = {
    "",
    "Flat Cover", "Soft Cover", "Soft Buildup", "Grainy Flat Cover", "Grainy Soft Cover",
    "Grainy Soft Buildup", "Grainy Edge Flat Cover", "Grainy Hard Cover", "Grainy Hard Buildup",
    "Soft Variable Buildup", "Soft Cover Cloning", "Grainy Soft Cover Cloning", "Hard Cover Cloning",
    "Grainy Hard Cover Cloning", "Soft Paper Color", "Soft Alpha Colorize", "Drip", "Drip Cloning",
    "Soft Paint Remover", "Soft Paint Thickener", "Grainy Edge Flat Buildup", "Grainy Wet Abrasive",
    "Wet Remove Density", "Grainy Wet Buildup", "Real Wet Buildup", "Real Wet Cover", "Real Wet Replace",
    "Real Dry Buildup", "Real Dry Cover", "Real Oil", "Grainy Drip", "Hard Drip", "Grainy Hard Drip",
    "", "", "", "", "", "",
    "Soft Grain Colorize", "Grainy Digital Wet Abrasive", "Digital Wet Remove Density",
    "Grainy Digital Wet Buildup", "Grainy Marker Abrasive", "Grainy Marker Soft Cover",
};

// Indexed by animator source minus 2, so the order is fixed: source 2 is "Velocity", source 4 is
// "Pressure" and source 11 is "Sequential". A new entry also needs the loop bound in
// getBrushExpressions raised.
constexpr const char* kBmExpressionKeys[] = {"Velocity", "Direction", "Pressure", "Wheel", "Tilt",
                                             "Bearing", "Rotation", "Source", "Random", "Sequential"};

bool bm_OneOf(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Every line ends in a tab and a newline, even an empty one. With 2 tabs, "[" becomes two tabs,
// the bracket, a tab and the newline.
void bm_Line(std::string& out, int tabs, const std::string& text) {
    out.append(size_t(tabs), '\t');
    out += text;
    out += "\t\n";
}

} // namespace

// Puts the metadata beside the variant file under the same stem, "c_" included: "Oils/c_Flat.xml"
// gives "Oils/c_Flat.txt".
std::wstring BrushMetadata::MetadataPathOf(const std::wstring& variantFile) {
    return bm_Names(variantFile).base + L".txt";
}

// Walks the ten animator sources in number order, so the localised names come out in that order
// whatever the brush. A brush that uses none gives an empty list.
std::vector<std::string> BrushMetadata::getBrushExpressions(const BrushDef::BrushDefinition& d) {
    std::vector<std::string> list;
    for (int source = 2; source <= 11; ++source)
        if (d.using_animator(source)) list.push_back(bm_LookupKey(L"BrushExpression", kBmExpressionKeys[source - 2]));
    return list;
}

// Each test adds at most one localised name, and the order of the tests is the order in the file.
// The tests are independent, so a brush can have several behaviours or none.
std::vector<std::string> BrushMetadata::getBrushBehaviors(const BrushDef::BrushDefinition& d) {
    std::vector<std::string> list;
    auto add = [&list](const char* key) { list.push_back(bm_LookupKey(L"BrushBehaviorsMetadata", key)); };
    const int dab = d.dab_type, pen = d.pen_type;
    // The flag alone is not enough: the dab type must also be one of those listed, so a flag set
    // on another dab type is ignored.
    if ((d.behavior_flags & 0x400000) &&
        bm_OneOf(dab, {8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33, 52}))
        add("RealBristle");
    if (d.uses_stroke_attributes() && d.use_stroke_attributes) add("Stroke Attributes");
    if (d.uses_grain()) add("Grain");
    // Beyond the watercolor case, this takes pen type 30, whose submethod key is "Real Oil", and
    // then only with dab types below 6 or among the four listed.
    if (d.use_flowmap_as_source &&
        (d.is_LBM_watercolor() || (pen == 30 && (dab < 6 || bm_OneOf(dab, {48, 49, 50, 52})))))
        add("Flow Map");
    // The listed pen types are those whose submethod keys end in "Cloning". If that table is
    // renumbered, this list has to follow.
    if (d.clone_sample || bm_OneOf(pen, {11, 12, 13, 14, 18})) add("Clone Color");
    // One squeeze value below 1.0 is enough, so a brush with 1.0, 1.0, 0.8 and 1.0 counts,
    // provided that its dab and stroke types fit.
    if (bm_OneOf(dab, {0, 4, 6}) && d.stroke_type != 3 &&
        (d.max_x_squeeze < 1.0f || d.max_y_squeeze < 1.0f || d.min_x_squeeze < 1.0f || d.min_y_squeeze < 1.0f))
        add("Hard Media");
    if (d.is_impasto_depth_only() || d.is_impasto_color_and_depth()) add("Impasto");
    if (d.using_jitter_or_jitter_animators()) add("Jitter");
    if (d.isUsingAudioExpression()) add("Audio");
    return list;
}

std::string BrushMetadata::getPluginKey(const BrushDef::BrushDefinition& d) {
    // The identifier is a length byte followed by its characters; "XQZ VKJ Glow Brush" has 18 in
    // front. The length is capped at the array size less one, so that a damaged length byte cannot
    // lead the read past the array.
    const size_t length = std::min<size_t>(d.identifier[0], sizeof d.identifier - 1);
    const std::string id(reinterpret_cast<const char*>(d.identifier + 1), length);
    // Only a whole, exact match counts. An unknown plug-in gives an empty key.
    for (const bm_PluginName& name : kBmPluginKeys)
        if (id == name.identifier) return name.key;
    return std::string();
}

std::string BrushMetadata::getBrushSubMethodKey(const BrushDef::BrushDefinition& d) {
    const int pen = d.pen_type;
    // Keeps the index within the 46 entries. Type 0 and types outside the table give an empty key,
    // as do 34 to 39, whose entries are empty.
    if (pen <= 0 || pen > 45) return std::string();
    return kBmSubMethodKeys[pen];
}

// Builds the whole text in memory: a byte order mark, an outer brace, the "BrushFinderFile" line
// and its block, in which each key is followed by its items between square brackets, one to a
// line. Despite the braces there are no quotes, colons or commas, so a JSON parser will not take
// it.
std::string BrushMetadata::metadataText(const std::wstring& categoryDisplay, const std::wstring& variantDisplay,
                                        const BrushDef::BrushDefinition& d) {
    char number[64];
    // The formatted version is both written out and used as the key for the application's name, so
    // a change of format must also fit the keys in the SearchMetadataKeyMap table.
    const std::string version = BrushDef::format_float(d.version_number, "%5.1f", number);
    Table& table = *Table::instance();
    bool found = false;
    const std::wstring appName = table.getString(L"SearchMetadataKeyMap", utf8_to_w(version), found);
    // Both stay empty for a brush that uses no methods; their keys are still written, each with an
    // empty item.
    std::string method, submethod;
    if (d.uses_methods()) {
        int16_t methodIndex = 0, submethodIndex = 0;
        type_to_method_indexes(d.pen_type, methodIndex, submethodIndex);
        // The step through uint16_t stops sign extension: an index of -1 becomes 65535 rather than
        // 4294967295.
        method = bm_Lookup(L"Method", uint32_t(uint16_t(methodIndex)));
        // A plug-in brush is named by its plug-in instead of its pen type. Its key names both
        // table and entry, as in "Plugins|Glow_Brush", while the other branch looks in the
        // SubMethod table.
        if (d.is_plugin_brush())
            submethod = w_to_utf8(table.getString(utf8_to_w(getPluginKey(d)), '|'));
        else
            submethod = bm_LookupKey(L"SubMethod", getBrushSubMethodKey(d));
    }
    struct Value {
        const char* key;
        std::vector<std::string> items;
        bool list;
    };
    // The order here is the order in the file. Values that do not apply to the brush become an
    // empty string rather than being left out, so each file has the same twelve keys.
    const Value values[] = {
        {"bffversion", {version}, false},
        {"bfflanguage", {"en"}, false}, // the language of the only localised resources
        {"bffappName", {" " + (found ? w_to_utf8(appName) : std::string())}, false},
        {"bffcategory", {w_to_utf8(categoryDisplay)}, false},
        {"bffvariant", {w_to_utf8(variantDisplay)}, false},
        {"bffdabtype", {bm_Lookup(L"DabType", uint32_t(d.dab_type))}, false},
        {"bffstroketype", {d.uses_stroke_type() ? bm_Lookup(L"StrokeType", uint32_t(uint16_t(d.stroke_type))) : ""}, false},
        {"bffmethod", {method}, false},
        {"bffsubcategory", {submethod}, false},
        {"bffsource", {d.uses_brush_source() ? bm_Lookup(L"Source", uint32_t(uint16_t(d.brush_source))) : ""}, false},
        {"bffexpressions", getBrushExpressions(d), true},
        {"bffbehaviors", getBrushBehaviors(d), true},
    };
    std::string out = kBom;
    out += "{\t\n";
    bm_Line(out, 1, "BrushFinderFile");
    bm_Line(out, 1, "{");
    for (const Value& v : values) {
        bm_Line(out, 2, v.key);
        bm_Line(out, 2, "[");
        // Only the expression and behaviour lists can be empty here, since the other values hold
        // one item even if it is an empty string. The filler line keeps a line between the two
        // brackets.
        if (v.items.empty()) bm_Line(out, 0, "");
        for (const std::string& item : v.items) bm_Line(out, 3, item);
        bm_Line(out, 2, "]");
    }
    bm_Line(out, 1, "}");
    // The last brace is added directly because, unlike the other lines, it has no tab or newline
    // after it.
    out += "}";
    return out;
}

bool BrushMetadata::writeBDefMetadataJSON(const std::wstring& categoryDisplay, const std::wstring& variantDisplay,
                                          const BrushDef::BrushDefinition& definition, const std::wstring& output) {
    // Opening the file empties what was there before. The stream does not create folders, so the
    // output's folder must exist already; otherwise this returns false.
    std::ofstream out(Content::Paths::FsPath(output), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = metadataText(categoryDisplay, variantDisplay, definition);
    out.write(text.data(), std::streamsize(text.size()));
    return true;
}

namespace {

// A variant file's metadata, with its category's data file as already read.
bool bm_WriteVariant(const std::wstring& variantFile, const std::wstring& output, const bm_Category& read) {
    const bm_PathNames n = bm_Names(variantFile);
    std::optional<bm_Category> other;
    // The data passed in is used only if it belongs to the variant's own folder. Otherwise that
    // category is read here and kept in other, which has to outlive the reference below.
    if (read.name != n.category) other = bm_ReadCategory(n.category);
    const bm_Category& category = other ? *other : read;
    // An empty output means beside the variant file, under its own stem.
    const std::wstring target = output.empty() ? n.base + L".txt" : output;
    const std::wstring variant = bm_StripCached(n.file);
    // A hidden variant gets a file with only the byte order mark. This replaces any earlier text,
    // so its names and properties can no longer be found there, and it counts as a successful
    // write.
    if (bm_Hidden(category, variant)) {
        std::ofstream out(Content::Paths::FsPath(target), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(kBom, 3);
        return true;
    }
    std::wstring variantDisplay = variant;
    // Both branches follow the same rule, a non-empty override or else the variant's name. They
    // differ only in how the header is found: by a lookup of its own, or through the listed
    // folders.
    if (!category.folders.listed) {
        variantDisplay = BrushMetadata::GetVariantDisplayName(n.category, variant);
    } else {
        std::wstring path;
        BrushVariantHeader header;
        if (category.folders.existing(variant, L".header", path) && header.fromXML(path) && header.hasNameOverride &&
            !header.nameOverride.empty())
            variantDisplay = header.nameOverride;
    }
    const std::wstring categoryDisplay = bm_CategoryDisplay(category, n.library, n.category);
    // The definition is loaded before the target is opened, so a variant that cannot be read
    // returns false and leaves any earlier metadata untouched.
    std::ifstream in(Content::Paths::FsPath(variantFile), std::ios::binary);
    if (!in) return false;
    BrushDef::BrushDefinition definition;
    if (!definition.open_from_XML(in, variantFile)) return false;
    return BrushMetadata::writeBDefMetadataJSON(categoryDisplay, variantDisplay, definition, target);
}

} // namespace

bool BrushMetadata::writeVariantMetadataJSON(const std::wstring& variantFile, const std::wstring& output) {
    // Only the category's name is taken from the path; its data file is then looked up again on
    // each call.
    const bm_Category category = bm_ReadCategory(bm_Names(variantFile).category);
    return bm_WriteVariant(variantFile, output, category);
}

bool BrushMetadata::writeCachedVariantMetadataJSON(const std::wstring& category, const std::wstring& variant) {
    std::wstring cached;
    // The source is tried in the order cached copy, user's file, application's file. Whichever is
    // used, the metadata goes beside the cached path, so one variant keeps one metadata file as
    // its source changes.
    if (!compute_cached_variant_path(category, variant, cached)) return false;
    if (Content::Paths::FileExists(cached)) return writeVariantMetadataJSON(cached, std::wstring());
    std::wstring source;
    // The user's file must exist to be chosen. For the application's file it is enough that a path
    // can be computed; whether it can be opened shows in the write below.
    if (!compute_base_variant_path(category, variant, source, kUserDomain) || !Content::Paths::FileExists(source))
        if (!compute_base_variant_path(category, variant, source, kApplicationDomain)) return false;
    return writeVariantMetadataJSON(source, MetadataPathOf(cached));
}

// Writes each variant's metadata beside its file and returns how many writes succeeded, hidden
// variants included. The category's data file is read anew for each variant.
int BrushMetadata::createCurrentUserBrushLibraryMetadata(const std::wstring& libraryFolder) {
    int written = 0;
    const std::wstring library = Content::Paths::WithSeparator(libraryFolder);
    for (const std::wstring& category : FolderEntries(library, true)) {
        const std::wstring folder = library + category + L"/";
        for (const std::wstring& file : FolderEntries(folder, false)) {
            // Files with the "c_" prefix are passed over, so a cached copy is neither written nor
            // counted here.
            if (ExtensionOf(file) != L"xml" || file.rfind(L"c_", 0) == 0) continue;
            if (writeVariantMetadataJSON(folder + file, std::wstring())) ++written;
        }
    }
    return written;
}

// Rebuilds the index folder of the current library from the application's files, as
// "<index>/<library>/<category>/<variant>.txt". Returns 0 when the index path or the library's
// path cannot be worked out, before anything is changed.
int BrushMetadata::createCurrentInstalledBrushLibraryMetadata() {
    const std::wstring index = GetBrushLibraryInstalledSearchIndexPath();
    std::wstring source;
    if (index.empty() || !compute_library_path(GetCurrentBrushLibraryName(), source, kApplicationDomain)) return 0;
    // Stroke previews stay suppressed until the matching call at the end. A return added in
    // between would leave them off.
    Script::PlaybackHost().SuppressStrokePreview(true);
    const std::wstring target = index + L"/" + GetCurrentBrushLibraryName();
    // The old folder goes first, so that metadata of variants or categories no longer installed
    // does not stay in the index.
    if (Content::Paths::FolderExists(target)) Content::Paths::RemoveAll(target);
    int count = 0;
    if (Content::Paths::MakeFolder(target)) {
        for (const std::wstring& category : FolderEntries(source, true)) {
            const std::wstring folder = target + L"/" + category;
            // A category whose folder cannot be made is skipped, and the others still go on.
            if (!Content::Paths::MakeFolder(folder)) continue;
            const std::wstring from = source + category + L"/";
            // Read once here and passed to each variant below, which saves parsing the data file
            // and probing for header files again for each one.
            const bm_Category data = bm_ReadListedCategory(category);
            for (const std::wstring& file : FolderEntries(from, false)) {
                std::wstring lower = file;
                // Lowercased only for the comparison with the data file's name, so that
                // "CategoryData.xml" is skipped in any spelling of case; the output keeps the
                // original name.
                std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
                if (lower == L"categorydata.xml" || ExtensionOf(file) != L"xml") continue;
                (void)bm_WriteVariant(from + file, folder + L"/" + WithoutExtension(file) + L".txt", data);
                // Counts the variant files taken up, whatever the write returned, unlike the count
                // for the user's library.
                ++count;
            }
        }
    }
    Script::PlaybackHost().SuppressStrokePreview(false);
    return count;
}

std::wstring BrushMetadata::GetBrushLibraryInstalledSearchIndexPath() {
    // The user's content root is the current workspace's folder; its
    // configuration lives beside the workspaces folder as "<workspaces> Config".
    std::wstring root;
    // Without a user root there is no index path; the empty result tells callers to do nothing.
    if (!DomainRoot(kUserDomain, root)) return std::wstring();
    fs::path workspace = Content::Paths::FsPath(root);
    // A root that ends in a separator has no file name, and its parent would be the workspace
    // itself. With "/u/Spaces/Default/" this step gives "/u/Spaces/Default", so the next one gives
    // "/u/Spaces" and the result starts with "/u/Spaces Config/".
    if (!workspace.has_filename()) workspace = workspace.parent_path();
    const fs::path workspaces = workspace.parent_path();
    const Table& table = *Table::instance();
    return utf8_to_w(workspaces.string()) + L" Config/" + table.getString(L"NTS Search", L"InstallFolder") + L"/" +
           table.getString(L"NTS Search", L"BrushesFolder");
}

// The same folder that createCurrentInstalledBrushLibraryMetadata fills. An empty index path is
// passed on as empty, so that the library's name is not appended to nothing.
std::wstring BrushMetadata::GetCurrentBrushLibraryInstalledSearchIndexPath() {
    const std::wstring index = GetBrushLibraryInstalledSearchIndexPath();
    return index.empty() ? index : index + L"/" + GetCurrentBrushLibraryName();
}

// Falls back to the variant's own name when there is no usable header, no override flag or an
// empty override, so the result is empty only if the variant's name is.
std::wstring BrushMetadata::GetVariantDisplayName(const std::wstring& category, const std::wstring& variant) {
    BrushVariantHeader header;
    if (bm_Header(category, variant, header) && !header.nameOverride.empty()) return header.nameOverride;
    return variant;
}

// The library argument only chooses the table of localised names; the data file is that of the
// current library. It is read on each call, which adds up when naming many categories.
std::wstring BrushMetadata::GetCategoryDisplayName(const std::wstring& library, const std::wstring& category) {
    return bm_CategoryDisplay(bm_ReadCategory(category), library, category);
}

bool BrushMetadata::IsVariantHidden(const std::wstring& category, const std::wstring& variant) {
    return bm_Hidden(bm_ReadCategory(category), variant);
}

// Goes by the header's override flag alone, so it can be true while GetVariantDisplayName still
// returns the plain name because the override text is empty.
bool BrushMetadata::IsVariantRenamed(const std::wstring& category, const std::wstring& variant) {
    BrushVariantHeader header;
    return bm_Header(category, variant, header);
}

// Needs a non-empty override in the data file. A localised name from the string table does not
// count as a rename.
bool BrushMetadata::IsCategoryRenamed(const std::wstring& category) {
    CategoryData data;
    return bm_CategoryData(category, data) && !data.nameOverride.empty();
}

namespace {

// Lets callers that know only the index interface reach the static BrushMetadata functions. It has
// no data of its own, so one object serves them all.
class MetadataSearchIndex final : public IBrushSearchIndex {
public:
    bool writeVariantMetadata(const std::wstring& variantFile, const std::wstring& output) override {
        return BrushMetadata::writeVariantMetadataJSON(variantFile, output);
    }
    bool writeCachedVariantMetadata(const std::wstring& category, const std::wstring& variant) override {
        return BrushMetadata::writeCachedVariantMetadataJSON(category, variant);
    }
    // The interface returns nothing, so the count is dropped.
    void writeInstalledLibraryMetadata() override { (void)BrushMetadata::createCurrentInstalledBrushLibraryMetadata(); }
};

} // namespace

void RegisterBrushSearchIndex() {
    // Static, so that the registered pointer stays valid after this function returns. An index
    // registered earlier is kept, which also makes repeated calls harmless.
    static MetadataSearchIndex index;
    if (!Registered<IBrushSearchIndex>::isRegistered()) Registered<IBrushSearchIndex>::set(&index);
}

} // namespace Zantiq::Orvella::BrushLib
