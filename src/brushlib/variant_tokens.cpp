// The variant script lines: recorded from the current brush, written and
// read as script text (the variant body as lines of hexadecimal bytes) and
// played back by selecting the named brush or writing the carried variant
// into the user's brush tree.
#include "brushlib/variant_tokens.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushparams/brush_parameters.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"
#include "resources/category_names.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"

#include "utility/start_up_rows.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace Zantiq::Orvella::BrushLib {
namespace {

constexpr short kTokenVariant = kVariantChangeScriptLine.token;
constexpr short kTokenVariantBody = kVariantBodyScriptLine.token;
constexpr short kTokenRestoreVariant = kRestoreCurrentVariantScriptLine.token;

// The three names of a variant line as they are carried (UTF-8, at most 255
// bytes each).
struct VariantNames {
    std::string library, category, variant;
    bool fit() const { return library.size() <= 255 && category.size() <= 255 && variant.size() <= 255; }
};

// The three names as quoted texts of at most 255 bytes (a longer one
// refuses the line), each a padded string in the token, listed under the
// library's, the category's and the variant's labels.
template <class Record> std::vector<Script::TokenField<Record>> VariantNameFields() {
    const Script::FieldRange names{0, 255};
    const bool refused = true;
    return {{"", &Record::library, names, Script::kAnyValue, "%d", Script::PascalString(36), false, refused},
            {"", &Record::category, names, Script::kAnyValue, "%d", Script::PascalString(37), false, refused},
            {"", &Record::variant, names, Script::kAnyValue, "%d", Script::PascalString(38), false, refused}};
}

// "variant "library" "category" "variant"": playback needs all three names
// in the token; writing and listing read what it holds.
Script::TokenDescriptor<VariantNames> VariantDescriptor() {
    Script::TokenDescriptor<VariantNames> d{kTokenVariant, "variant", VariantNameFields<VariantNames>()};
    d.length_check = Script::LengthCheck::kAtLeastReplayed;
    d.lists_read = true;
    return d;
}
const Script::TokenDescriptor<VariantNames> kVariantLine = VariantDescriptor();

// The variant library's selection made to agree with the variant to be
// current (its first one when none is named).
void SyncVariantSelection(BrushLibraryState& state, BrushVariantLibrary* variants) {
    if (!variants || variants->ItemCount() == 0) return;
    if (state.variantKey.empty()) state.variantKey = variants->GetItem(std::size_t(0))->GetKey();
    LibraryItem* item = variants->GetItem(state.variantKey);
    if (item && variants->GetSelected(true) != item) {
        Content::NonUserSelect guard(variants);
        variants->Select(item, false);
    }
}

// ---- "variant"

void ReplaceSlashes(std::wstring& name) { std::replace(name.begin(), name.end(), L'/', L'-'); }

// The lost-item question; true when the user goes on without the brush.
bool ContinueWithoutBrush(short kind, const std::string& what) {
    std::string name = what.substr(0, 255);
    unsigned char pascal[256] = {static_cast<unsigned char>(name.size())};
    std::memcpy(pascal + 1, name.data(), name.size());
    return handle_lost_lib_item(kind, pascal, 0);
}

// A brush recorded into a script played scaled into a selection is scaled with it.
void ScaleBrushWithPlayback(const playback_state* playback) {
    if (!playback || !playback->mapped || playback->scale_h <= 0 || playback->scale_h == 65536) return;
    const int32_t position = Registered<IBrushControls>::get().size_position();
    const double log = std::log(double(playback->scale_h) / 65536.0);
    set_max_radius_log(int32_t(std::lround(double(position) + log * 65536.0)));
    change_radius();
    (void)standard_build_test(false, false);
}

// The item of a library whose key, or else whose shown name, is `name`.
LibraryItem* ItemByName(Content::Library* library, const std::wstring& name) {
    if (!library) return nullptr;
    if (LibraryItem* item = library->GetItem(name)) return item;
    LibraryItem* found = nullptr;
    library->ForEachItem([&](LibraryItem* item) {
        if (!found && item && item->GetDisplayName() == name) found = item;
    });
    return found;
}

// A brush that clones paints from the clone source: without one, playing on
// would paint nothing the script meant.
bool CloneSourceReady() {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    int16_t category = 0, submethod = 0;
    type_to_method_indexes(int16_t(b.pen_type), category, submethod);
    if (category != kClonerMethodCategory && !b.clone_sample) return true;
    if (Brush::BrushDynamicsHost::get().has_clone_source()) return true;
    Host().report("The script's brush clones, but there is no clone source; the script stops.");
    return false;
}

bool PlayVariant(const VariantNames& recorded, const playback_state* playback) {
    std::wstring library;
    convert_library_file_name_to_directory_name(utf8_to_w(recorded.library), library);
    std::wstring category = utf8_to_w(recorded.category);
    std::wstring variant = utf8_to_w(recorded.variant);
    ReplaceSlashes(category);
    ReplaceSlashes(variant);
    // Names from a script become paths only when they cannot leave the brush tree.
    if (!IsSafeBrushName(utf8_to_w(recorded.library)) || !IsSafeBrushName(library) || !IsSafeBrushName(category) || (!variant.empty() && !IsSafeBrushName(variant))) {
        Host().report("The script names a brush that cannot be used: \"" + recorded.library + "\", \"" +
                      recorded.category + "\", \"" + recorded.variant + "\".");
        aborted = true;
        return false;
    }
    bool found = false;
    if (playback && playback->script_version < 7) {
        for (const wchar_t* generation : {L"Ver 6", L"Ver 5", L"Ver 4", L"Old"}) {
            if (test_variant_exists(generation, category, variant)) {
                library = generation;
                found = true;
                break;
            }
        }
    }
    if (!found) found = variant.empty() || test_variant_exists(library, category, variant);
    // A variant renamed since the script was recorded is found by its old name.
    if (!found) found = is_legacy_variant(library, category, variant);
    if (!found) {
        const bool sameLibrary = library == State().brush_library_name;
        const bool goOn = sameLibrary ? ContinueWithoutBrush(11, recorded.category + "/" + recorded.variant)
                                      : ContinueWithoutBrush(10, recorded.library);
        if (!goOn) {
            aborted = true;
            return false;
        }
    } else {
        if (!address_variant(library, category, variant, true)) {
            aborted = true;
            return false;
        }
        // The settings that follow the line differ from the variant's base
        // file: the replay starts from that file, whatever this program's
        // user last did with the variant, and a recording running meanwhile
        // learns the brush anew.
        if (!variant.empty()) {
            restore_base_variant();
            rec_current_variant_complete();
        }
        ScaleBrushWithPlayback(playback);
    }
    if (!CloneSourceReady()) {
        aborted = true;
        return false;
    }
    return true;
}

bool proc_variant_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kVariantLine, PlayVariant, request, channel, header, text);
}

// ---- "variant_body"

// A body line's values: the names and the variant file's text.
struct VariantBody {
    std::string library, category, variant, data;
};

// "variant_body "library" "category" "variant" size N" and its hex_data
// lines. The stream keeps tokens at even lengths: odd data gets a zero byte
// after it, which the reader drops (variant files are text and never end
// with one).
Script::TokenDescriptor<VariantBody> VariantBodyDescriptor() {
    Script::TokenDescriptor<VariantBody> d{kTokenVariantBody, "variant_body", VariantNameFields<VariantBody>()};
    d.body = &VariantBody::data;
    d.body_form.most = uint32_t(kLargestVariantBody);
    d.body_form.padded = true;
    return d;
}
const Script::TokenDescriptor<VariantBody> kVariantBodyLine = VariantBodyDescriptor();

// The carried variant is written into the user's tree unless it is there.
bool PlayVariantBody(const VariantBody& body) {
    if (!assure_variant(utf8_to_w(body.library), utf8_to_w(body.category), utf8_to_w(body.variant), body.data)) {
        aborted = true;
        return false;
    }
    return true;
}

bool proc_variant_body(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kVariantBodyLine, PlayVariantBody, request, channel, header, text);
}

// ---- "plugin_method"

constexpr short kTokenPluginMethod = kPluginMethodScriptLine.token;
constexpr int16_t kFallbackMethod = 2;

// "plugin_method "identifier"": a quoted identifier of at most 255 bytes
// (a longer one refuses the line), listed over the whole token.
struct PluginMethodLine {
    std::string identifier;
};
Script::TokenDescriptor<PluginMethodLine> PluginMethodDescriptor() {
    Script::TokenField<PluginMethodLine> identifier{"",    &PluginMethodLine::identifier, {0, 255}, Script::kAnyValue,
                                                    "%d",  Script::PascalString(425),      false,    true};
    identifier.lists_rest = true;
    Script::TokenDescriptor<PluginMethodLine> d{kTokenPluginMethod, "plugin_method", {identifier}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    return d;
}
const Script::TokenDescriptor<PluginMethodLine> kPluginMethodLine = PluginMethodDescriptor();

void ToPascal(const std::string& text, unsigned char (&pascal)[256]) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    pascal[0] = static_cast<unsigned char>(n);
    std::memcpy(pascal + 1, text.data(), n);
}

// The plug-in brush of the identifier becomes the brush's method; an
// identifier no loaded plug-in has gives the plain method 2. The method is
// recorded again through its setter.
bool PlayPluginMethod(const PluginMethodLine& line) {
    std::string identifier = line.identifier;
    if (identifier.size() > 1 && identifier.front() == '"') {
        identifier.erase(0, 1);
        if (!identifier.empty() && identifier.back() == '"') identifier.pop_back();
    }
    unsigned char pascal[256];
    ToPascal(identifier, pascal);
    BrushDef::IPluginBrushes& plugins = Registered<BrushDef::IPluginBrushes>::get();
    if (plugins.set_plugin_brush_by_identifier(pascal)) {
        Brush::ChosenBrush::get().bind_methods();
        Brush::ChosenBrush::get().choose([&plugins](BrushDef::BrushDefinition& b) { plugins.plugin_brush_variant_save(b); },
                                         false);
        Script::PutToken(kPluginMethodLine, nullptr, PluginMethodLine{identifier});
    } else if (!set_method(kFallbackMethod)) {
        return false;
    }
    inval_method_popup();
    return true;
}

bool proc_plugin_method(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kPluginMethodLine, PlayPluginMethod, request, channel, header, text);
}

// ---- "restore_current_variant"

bool proc_restore_current_variant(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(
        Script::BareLine(kTokenRestoreVariant, "restore_current_variant"),
        [] {
            BrushLibraryState& state = State();
            BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
            if (!variants || variants->ItemCount() == 0) return true;
            SyncVariantSelection(state, variants);
            restore_current_variant(false, false);
            return true;
        },
        request, channel, header, text);
}

struct Face {
    const char* name;
    script_handler handler;
};
const Face kVariantFaces[] = {
    {"proc_variant_change", proc_variant_change},
    {"proc_variant_body", proc_variant_body},
    {"proc_restore_current_variant", proc_restore_current_variant},
    {"proc_plugin_method", proc_plugin_method},
};

} // namespace

bool is_legacy_variant(std::wstring library, const std::wstring& category, std::wstring& variant) {
    if (!IsSafeBrushName(library) || !IsSafeBrushName(category) || !IsSafeBrushName(variant)) return false;
    std::wstring folder;
    if (!compute_library_path(library, folder, kApplicationDomain) || !Content::Paths::FolderExists(folder))
        return false;
    if (!select_library(library, false)) return false;
    // Only categories the table of older category names knows are looked for.
    const std::string name = w_to_utf8(category).substr(0, 255);
    unsigned char pascal[256] = {static_cast<unsigned char>(name.size())};
    std::memcpy(pascal + 1, name.data(), name.size());
    unsigned char key[256] = {};
    if (!CCategoryNameLookupTable::getInstance()->getKey(pascal, key)) return false;
    BrushLibraryState& state = State();
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(state);
    if (!categories) return false;
    LibraryItem* picked = ItemByName(categories, category);
    if (!picked) {
        categories->Select(categories->GetDefaultItem(), false);
        return false;
    }
    categories->Select(picked, false);
    LibraryItem* item = ItemByName(BrushVariantLibrary::Current(state), variant);
    if (!item) return false;
    variant = item->GetKey();
    return true;
}

bool address_variant(const std::wstring& library, const std::wstring& category, const std::wstring& variant,
                     bool report) {
    if (!select_library(library, report)) return false;
    BrushLibraryState& state = State();
    if (BrushCategoryLibrary::Current(state)) (void)select_category(category, report);
    bool result = true;
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    if (!variant.empty()) {
        if (!variants || !variants->GetItem(variant)) {
            if (report)
                Host().report("The brush variant \"" + w_to_utf8(variant) + "\" is not in the category \"" +
                              w_to_utf8(category) + "\" of the library \"" + w_to_utf8(state.brush_library_name) +
                              "\".");
            result = false;
        } else {
            result = install_current_variant(variant);
        }
    } else {
        restore_current_variant(false, false);
    }
    inval_method_popup();
    Host().brushChanged(kUpdateCurrentVariant);
    Host().brushChanged(kUpdateCurrentVariantLabel);
    Host().brushChanged(kUpdateCurrentBrush);
    if (result) rec_current_variant_complete();
    state.installed_category = CurrentBrushSelection::getCategoryKey();
    state.installed_variant = CurrentBrushSelection::getVariantKey();
    return result;
}

void rec_current_variant_complete_direct(session_channel* channel) {
    if (!channel && script_sessions().broadcasting_suspended) return;
    BrushLibraryState& state = State();
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    const VariantNames names{w_to_utf8(state.brush_library_name),
                             w_to_utf8(CurrentBrushSelection::getCategoryKey()),
                             w_to_utf8(CurrentBrushSelection::getVariantKey())};
    // A name too long for the line cannot be recorded; nothing is.
    if (!names.fit()) return;
    Script::PutToken(kVariantLine, channel, names);
    SyncVariantSelection(state, variants);
    const std::wstring selected = CurrentBrushSelection::getVariantKey();
    if (selected.empty()) return;
    BrushDef::BrushDefinition base;
    if (open_base_variant_file(selected, base))
        Brush::ChosenBrush::get().definition().encode_modified_fields(base, channel);
}

void rec_current_variant_complete() { rec_current_variant_complete_direct(nullptr); }

void rec_restore_current_variant() { rec_token(kTokenRestoreVariant); }

bool assure_variant(const std::wstring& library, const std::wstring& category, const std::wstring& variant,
                    const std::string& data) {
    if (!IsSafeBrushName(library) || !IsSafeBrushName(category) || !IsSafeBrushName(variant)) {
        Host().report("A script carries a brush variant whose name cannot be used: \"" + w_to_utf8(library) +
                      "\", \"" + w_to_utf8(category) + "\", \"" + w_to_utf8(variant) + "\".");
        return false;
    }
    if (test_variant_exists(library, category, variant)) return true;
    // Only a category that exists receives a variant from a script.
    std::wstring userCategory, applicationCategory;
    const bool inUserTree = compute_library_category_path(library, category, userCategory, kUserDomain) &&
                            Content::Paths::FolderExists(userCategory);
    const bool inApplicationTree =
        compute_library_category_path(library, category, applicationCategory, kApplicationDomain) &&
        Content::Paths::FolderExists(applicationCategory);
    if (!inUserTree && !inApplicationTree) {
        Host().report("A script carries the brush variant \"" + w_to_utf8(variant) + "\" for the category \"" +
                      w_to_utf8(category) + "\", which the library \"" + w_to_utf8(library) + "\" does not have.");
        return false;
    }
    BrushDef::BrushDefinition check;
    std::istringstream in(data);
    std::wstring path;
    if (!compute_library_base_variant_path(library, category, variant, path, kUserDomain)) return false;
    if (!check.open_from_XML(in, path)) {
        Host().report("A script carries the brush variant \"" + w_to_utf8(variant) + "\" in a form that cannot be read (" +
                      BrushDef::brush_error_text(check.last_error) + ").");
        return false;
    }
    if (!ReplaceBrushFile(path, data)) {
        Host().report("The brush variant \"" + w_to_utf8(variant) + "\" carried by a script could not be written.");
        return false;
    }
    // The open library shows the new variant at once.
    if (library == State().brush_library_name)
        if (BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State()))
            if (auto* item = dynamic_cast<BrushCategory*>(categories->GetItem(category)))
                if (BrushVariantLibrary* variants = item->GetVariantLibrary()) variants->Reload();
    return true;
}

void AttachVariantScripts() {
    for (const Face& f : kVariantFaces) attach_script_handler(f.name, f.handler);
}

void DetachVariantScripts() {
    for (const Face& f : kVariantFaces) attach_script_handler(f.name, nullptr);
}

// The variant lines play once the brush engine runs.
extern const Utility::StartUpRow kVariantLinesStartUp{.name = "variant-lines",
                                                      .phase = Utility::StartUpPhase::modules,
                                                      .after = {"brush-engine"},
                                                      .run = [] {
                                                          AttachVariantScripts();
                                                          return true;
                                                      }};

} // namespace Zantiq::Orvella::BrushLib
