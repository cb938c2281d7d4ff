// Reading and writing variant files and the user cache.
#include "brushlib/variant_files.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/pen_picture.h"
#include "content/content_paths.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "script/playback.h"

#include <sstream>

namespace Zantiq::Orvella::BrushLib {

namespace {

// Finds, reads and writes the definition files of brush variants. Reading tries a list of paths in
// order and stops at the first file whose bytes can be read; writing turns a definition into text
// and replaces the target file through save_variant_file. Edits to the installed brush go to a
// cached copy with the prefix c_, and saving a variant or a new default removes that copy once the
// base file is written. The shared lastSaved definition lets update_brush_cache skip a brush that
// has not changed since.
bool ReadVariantFile(const std::wstring& path, const std::wstring& variant, BrushDef::BrushDefinition& definition) {
    std::string bytes;
    if (!ReadBrushFile(path, bytes)) return false;
    std::istringstream stream(bytes);
    // A text the reader refuses leaves the definition as it was, with the
    // error number set for the caller's message.
    definition.open_from_XML(stream, variant);
    // True says that the bytes were read, not that the text was accepted, so after a refused text
    // the callers do not go on to the next path.
    return true;
}

// Taken from the selection in the category library, not from CurrentBrushSelection; empty when
// there is no library or nothing is selected.
std::wstring SelectedCategoryKey() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    Content::LibraryItem* item = categories ? categories->GetSelected(true) : nullptr;
    return item ? item->GetKey() : std::wstring();
}

// The user's file of the current library's category with that prefix and extension.
std::wstring UserFile(const std::wstring& category, const std::wstring& variant, const wchar_t* prefix,
                      const wchar_t* extension) {
    // Starts empty; callers that are about to write test the result for empty before they use it.
    std::wstring path;
    compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, prefix, extension,
                                      path, kUserDomain);
    return path;
}

constexpr int32_t kCapturedDab = 4;

// Writes the held captured dab picture of a "Captured" brush to path.
void SaveCapturedPicture(const BrushDef::BrushDefinition& definition, const std::wstring& path) {
    // The picture is the one PenPicture holds at this moment, not part of the definition, so the
    // definition passed in must be that of the chosen brush.
    const uint8_t* body = BrushParams::PenPicture::PenPictureBody();
    if (definition.dab_type != kCapturedDab || body == nullptr || path.empty()) return;
    save_JPEG_pen_picture_from_memory(BrushParams::PenPicture::PenPictureHeight(), BrushParams::PenPicture::PenPictureWidth(), body, path);
}

} // namespace

// The cached copy is looked up under the category selected in the library, the later places under
// the category of CurrentBrushSelection. The name is checked first because it becomes part of each
// path.
bool open_variant_file(const std::wstring& variant, BrushDef::BrushDefinition& definition) {
    if (!IsSafeBrushName(variant)) return false;
    const std::wstring& library = GetCurrentBrushLibraryName();
    const std::wstring cached = UserFile(SelectedCategoryKey(), variant, L"c_", L".xml");
    if (ReadVariantFile(cached, variant, definition)) return true;
    const std::wstring category = CurrentBrushSelection::getCategoryKey();
    if (ReadVariantFile(UserFile(category, variant, L"", L".xml"), variant, definition)) return true;
    std::wstring relative;
    // The last place is worked out as a relative path, and ResolveMultiPath has to accept it
    // before it is read.
    if (!compute_library_base_variant_path(library, category, variant, relative, kRelativeDomain))
        return false;
    if (!ResolveMultiPath(State(), relative)) return false;
    return ReadVariantFile(relative, variant, definition);
}

bool open_base_variant_file(const std::wstring& variant, BrushDef::BrushDefinition& definition) {
    const std::wstring category = SelectedCategoryKey();
    const std::wstring& library = GetCurrentBrushLibraryName();
    // The order matters: a default the user saved wins over the file that came with the program,
    // which is read only when the user's file has no path or cannot be read.
    for (int domain : {int(kUserDomain), int(kApplicationDomain)}) {
        std::wstring path;
        if (compute_library_base_variant_path(library, category, variant, path, domain) &&
            ReadVariantFile(path, variant, definition))
            return true;
    }
    return false;
}

std::string variant_file_text(BrushDef::BrushDefinition& definition, bool stampVersion) {
    std::ostringstream text;
    // An empty text stands for failure, and save_variant_file relies on that to leave the old file
    // in place instead of replacing it with nothing.
    if (!definition.save_to_XML(text, false, stampVersion)) return {};
    return text.str();
}

bool save_variant_file(BrushDef::BrushDefinition& definition, const std::wstring& path, bool stampVersion) {
    // Paths outside the user's brush tree are refused here, before the definition is changed or a
    // file is touched.
    if (!InsideUserBrushTree(path)) return false;
    if (definition.pen_control_flags & kSaveColorsFlag) {
        uint32_t fg = 0, bg = 0;
        // The colours go into the caller's own definition, not into a copy, so they remain there
        // after the save. When the host has no current colours, those already in the definition
        // are written.
        if (Host().currentColors(fg, bg)) {
            definition.foreground_color = fg;
            definition.background_color = bg;
        }
    }
    const std::string text = variant_file_text(definition, stampVersion);
    return !text.empty() && ReplaceBrushFile(path, text);
}

void update_brush_cache(bool force) {
    BrushLibraryState& state = State();
    // Each of these cases leaves the cache as it is. The first matters during a deletion: a write
    // at that point would put back the cached file that variant_removal.cpp is removing.
    if (state.currentBrushIsBeingDeleted || isFullPlayback() || state.variantKey.empty() || pdef_modified())
        return;
    // Without force, a brush equal to the last recorded definition needs no write.
    if (!force && !(Brush::ChosenBrush::get().definition() != state.lastSaved)) return;
    state.lastSaved = Brush::ChosenBrush::get().definition();
    const std::wstring& library = state.brush_library_name;
    // The path is built from the installed category and variant, not from the current selection.
    const std::wstring cached = UserFile(state.installed_category, state.installed_variant, L"c_", L".xml");
    if (cached.empty()) return;
    // With force this check is skipped, so a copy is written even for a variant that has no base
    // file in either domain.
    if (!force) {
        std::wstring application, user;
        compute_library_base_variant_path(library, state.installed_category, state.installed_variant,
                                          application, kApplicationDomain);
        compute_library_base_variant_path(library, state.installed_category, state.installed_variant, user,
                                          kUserDomain);
        if (!Content::Paths::FileExists(application) && !Content::Paths::FileExists(user)) {
            // A variant without a base file has no cache.
            RemoveBrushFile(cached);
            return;
        }
    }
    // The new copy replaces the old one whole: a failed write keeps the old.
    bool written = false;
    Brush::ChosenBrush::get().choose(
        [&written, &cached](BrushDef::BrushDefinition& b) { written = save_variant_file(b, cached, false); }, false);
    // The metadata and the picture are written only beside a cached file that is in place.
    if (!written) return;
    if (!SearchIndex().writeVariantMetadata(cached, std::wstring())) return;
    SaveCapturedPicture(Brush::ChosenBrush::get().definition(),
                        UserFile(state.installed_category, state.installed_variant, L"c_", L".jpg"));
}

// Writes the chosen brush as a base file first and tidies up afterwards, so a refusal, a declined
// question or a failed write leaves the older files of that variant alone.
bool save_variant(const std::wstring& category, const std::wstring& variant, bool saveColors,
                  bool askBeforeReplacing, bool detach) {
    const std::wstring base = UserFile(category, variant, L"", L".xml");
    const std::wstring cached = UserFile(category, variant, L"c_", L".xml");
    if (base.empty() || cached.empty()) {
        Host().report("The variant name \"" + w_to_utf8(variant) + "\" cannot be used.");
        return false;
    }
    // The file test comes first, so the question is asked only when something would be replaced.
    if (Content::Paths::FileExists(base) && askBeforeReplacing &&
        !Host().confirm("A variant named \"" + w_to_utf8(variant) + "\" exists. Replace it?"))
        return false;
    bool written = false;
    Brush::ChosenBrush::get().choose(
        [&](BrushDef::BrushDefinition& current) {
            // Both values are set in the chosen brush itself and, unlike the flags below, are not
            // put back after the save.
            if (detach) current.substitution_table = current.substitution_index = -1;
            const int32_t flags = current.pen_control_flags;
            // The colour flag is changed only for the length of the write. With flags 0x0005 and
            // saveColors set, the file gets 0x0007, save_variant_file also takes in the current
            // colours, and the brush goes back to 0x0005.
            current.pen_control_flags = saveColors ? (flags | kSaveColorsFlag) : (flags & ~kSaveColorsFlag);
            written = save_variant_file(current, base, true);
            current.pen_control_flags = flags;
        },
        false);
    const BrushDef::BrushDefinition& current = Brush::ChosenBrush::get().definition();
    if (!written) {
        Host().report("The variant \"" + w_to_utf8(variant) + "\" could not be saved.");
        return false;
    }
    // Only once the new file is in place do the old copies go.
    RemoveBrushFile(cached);
    // The old .txt files go before the search index writes the metadata of the new file.
    RemoveBrushFile(UserFile(category, variant, L"", L".txt"));
    RemoveBrushFile(UserFile(category, variant, L"c_", L".txt"));
    if (!SearchIndex().writeVariantMetadata(base, std::wstring())) return false;
    SaveCapturedPicture(current, UserFile(category, variant, L"", L".jpg"));
    update_brush_cache(false);
    if (_AppServices()->FeatureEnabled("UserContent")) SaveBrushStrokeAndNibPreviews(GetCurrentBrushLibraryName(), category, variant);
    return true;
}

bool set_default_variant() {
    BrushLibraryState& state = State();
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    if (!variants || variants->ItemCount() == 0) return false;
    // Decides only the wording of the question: any domain other than the application's counts as
    // the user's.
    const bool users = GetBrushDomain(state.brush_library_name, CurrentBrushSelection::getCategoryKey(),
                                      CurrentBrushSelection::getVariantKey()) != kApplicationDomain;
    if (!Host().confirm(users ? "Make the current settings this variant's default?"
                              : "Make the current settings the default of this variant? The "
                                "variant that came with the program stays available."))
        return false;
    // Done before the default is written: where the cache can be updated, the settings are still
    // in the cached copy if the base file then cannot be written.
    update_brush_cache(false);
    // With no variant key the first variant of the library takes its place, and it is selected as
    // well if it was not already.
    if (state.variantKey.empty()) {
        Content::LibraryItem* first = variants->GetItem(std::size_t(0));
        state.variantKey = first ? first->GetKey() : std::wstring();
        if (first && first != variants->GetSelected(true)) {
            Content::NonUserSelect guard(variants);
            variants->Select(first, false);
        }
    }
    // Read only now, because the step above may have moved the selection to another variant.
    const std::wstring category = CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = CurrentBrushSelection::getVariantKey();
    const std::wstring base = UserFile(category, variant, L"", L".xml");
    bool written = false;
    // An empty path leaves written false and ends in the same report as a failed write.
    if (!base.empty())
        Brush::ChosenBrush::get().choose(
            [&written, &base](BrushDef::BrushDefinition& b) { written = save_variant_file(b, base, true); }, false);
    if (!written) {
        Host().report("The variant's default could not be saved.");
        return false;
    }
    // The cached copy would hide the new default: it goes once the default is written.
    RemoveBrushFile(UserFile(category, variant, L"c_", L".xml"));
    RemoveBrushFile(UserFile(category, variant, L"c_", L".txt"));
    SearchIndex().writeVariantMetadata(base, std::wstring());
    SaveCapturedPicture(Brush::ChosenBrush::get().definition(), UserFile(category, variant, L"c_", L".jpg"));
    // Records the settings as saved, so that the next unforced update_brush_cache does not write
    // back the cached copy just removed.
    state.lastSaved = Brush::ChosenBrush::get().definition();
    return true;
}

} // namespace Zantiq::Orvella::BrushLib
