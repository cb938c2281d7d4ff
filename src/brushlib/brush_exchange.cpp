// Exchange files of variants, categories and brush libraries (see the header).
#include "brushlib/brush_exchange.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/abr_dabs.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_save_dialogs.h"
#include "brushlib/brush_search_metadata.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_transfer.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/file/compression.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/file_dialogs.h"
#include "resources/progress.h"
#include "utility/fileutils.h"

#include <stdlib.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace Zantiq::Orvella::BrushLib {
namespace {

namespace fs = std::filesystem;
using Content::Paths::FsPath;

constexpr unsigned kExchangeCreator = 0x46535043; // "FSPC"
constexpr const wchar_t* kOrderingFile = L"Ordering.dat";
constexpr const wchar_t* kCategoryDataFile = L"Category.data";

// A private folder of one operation, removed with everything in it at the
// end. (A fixed name in the shared temporary folder could be taken over or
// raced by another user, and two operations would share it.)
class ExchangeStaging {
public:
    // mkdtemp replaces the X's in place with a unique ending and creates the folder. On failure
    // mRoot stays empty, which Made() reports and the destructor takes as nothing to remove.
    ExchangeStaging() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "orvella-brushes-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr) mRoot = utf8_to_w(pattern) + L"/";
    }
    ~ExchangeStaging() {
        std::error_code error;
        if (!mRoot.empty()) fs::remove_all(FsPath(mRoot), error);
    }
    ExchangeStaging(const ExchangeStaging&) = delete;
    ExchangeStaging& operator=(const ExchangeStaging&) = delete;
    // Must be tested before a path is built: with an empty mRoot, operator/ would give a path
    // relative to the working directory. Unpack and MakeOut both do so.
    bool Made() const { return !mRoot.empty(); }
    // A path inside the folder (ends with "/" for a folder).
    std::wstring operator/(const std::wstring& name) const { return mRoot + name; }
    // The exchange file unpacked and checked into "in/".
    bool Unpack(const std::wstring& file, ExchangeKind kind, ExchangeContent& content, std::string& error) const {
        if (Made()) return ReadExchangeFile(file, kind, mRoot + L"in", content, error);
        error = "no staging folder can be made";
        return false;
    }
    // The folder "out/" an export stages its files in.
    bool MakeOut(std::string& error) const {
        if (Made() && Content::Paths::MakeFolder(mRoot + L"out/")) return true;
        error = "no staging folder can be made";
        return false;
    }

private:
    std::wstring mRoot;
};

// What an import wrote into the user's tree, taken away again unless kept.
class ImportUndo {
public:
    // Runs on every return of an import that did not reach Keep(), so the error paths need no
    // clean-up of their own. Paths go in reverse order of Add, and errors are ignored because the
    // import has already failed.
    ~ImportUndo() {
        if (mKept) return;
        std::error_code error;
        for (auto it = mPaths.rbegin(); it != mPaths.rend(); ++it) fs::remove_all(FsPath(*it), error);
    }
    // remove_all deletes whatever stands at the path, a whole folder included, so add only what
    // the import itself creates. A path may be added before it exists, which also covers a copy
    // that breaks off halfway.
    void Add(const std::wstring& path) { mPaths.push_back(path); }
    void Keep() { mKept = true; }

private:
    std::vector<std::wstring> mPaths;
    bool mKept = false;
};

std::string U8(const std::wstring& text) { return w_to_utf8(text); }

// The file's name without its folder and extension.
std::wstring FileStem(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'/');
    return WithoutExtension(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The brush file kinds a variant is made of, by extension.
bool IsVariantFileExtension(const std::wstring& extension) {
    // The set is built once, on the first call. Extensions come without the dot and are compared
    // in lower case, so "XML" counts as "xml".
    static const std::set<std::wstring> kKinds = {L"xml", L"nib", L"stk", L"jpg", L"header", L"txt"};
    return kKinds.count(Platform::LowerCaseText(extension)) != 0;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the stream, so a write that fails only at the end, as on a full disk, still
    // shows in the result. A file that did not open gives false too.
    out.close();
    return bool(out);
}

bool CopyOneFile(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    return fs::copy_file(FsPath(from), FsPath(to), fs::copy_options::overwrite_existing, error) && !error;
}

// ---- checking an unpacked exchange file

bool CheckVariantLayout(const std::wstring& folder, ExchangeContent& content, std::string& error) {
    if (!FolderEntries(folder, true).empty()) {
        error = "a variant file holds no folders";
        return false;
    }
    // One file of each kind at most: ImportBrushVariant names the files after the variant plus
    // their extension, so "a.xml" and "b.XML" would both become the same file.
    std::set<std::wstring> kinds;
    for (const std::wstring& name : FolderEntries(folder, false)) {
        const std::wstring extension = Platform::LowerCaseText(ExtensionOf(name));
        if (!IsVariantFileExtension(extension)) continue; // not a brush file: left out
        if (!kinds.insert(extension).second) {
            error = "the variant file holds two \"." + U8(extension) + "\" files";
            return false;
        }
        // Only names that passed get into content.files, and the import reads just these.
        content.files.push_back(name);
    }
    if (!kinds.count(L"xml")) {
        error = "the variant file holds no brush definition (\".xml\")";
        return false;
    }
    return true;
}

// One category folder: brush files only, its icon beside it.
bool CheckCategoryFolder(const std::wstring& parent, const std::wstring& name, std::string& error) {
    const std::wstring folder = parent + name + L"/";
    if (!IsSafeBrushName(name)) {
        error = "\"" + U8(name) + "\" cannot name a category";
        return false;
    }
    if (!Content::Paths::FileExists(parent + name + L".jpg")) {
        error = "the category \"" + U8(name) + "\" has no icon (\"" + U8(name) + ".jpg\")";
        return false;
    }
    if (!FolderEntries(folder, true).empty()) {
        error = "the category \"" + U8(name) + "\" holds folders";
        return false;
    }
    return true;
}

// One check for both kinds: a library may hold any number of categories above zero, a category
// file exactly one. The first folder that fails ends the check, and its error is the one reported.
bool CheckCategoriesLayout(const std::wstring& folder, bool library, ExchangeContent& content,
                           std::string& error) {
    content.categories = FolderEntries(folder, true);
    if (content.categories.empty()) {
        error = library ? "the library file holds no category" : "the category file holds no category folder";
        return false;
    }
    if (!library && content.categories.size() != 1) {
        error = "the category file holds more than one category folder";
        return false;
    }
    for (const std::wstring& name : content.categories)
        if (!CheckCategoryFolder(folder, name, error)) return false;
    return true;
}

bool CheckLayout(ExchangeKind kind, const std::wstring& folder, ExchangeContent& content, std::string& error) {
    switch (kind) {
    case ExchangeKind::Variant:
        return CheckVariantLayout(folder, content, error);
    case ExchangeKind::Category:
        return CheckCategoriesLayout(folder, false, content, error);
    case ExchangeKind::Library:
        return CheckCategoriesLayout(folder, true, content, error);
    }
    // Reached only with a value outside the enum; the switch has no default, so compilers can warn
    // when a new kind is not handled.
    return false;
}

// The unpacked sizes exchange files may have: far more than any brush library
// holds, far less than would fill the disk.
Compression::Limits ExchangeLimits() {
    Compression::Limits limits;
    limits.maxEntries = 100000;
    // Widened before the shift, since 2 << 30 does not fit a 32-bit int. The limit is
    // 2,147,483,648 bytes.
    limits.maxTotalBytes = std::uint64_t(2) << 30;
    return limits;
}

// The common end of both readers. `unpacked` is 0 on success, and a text the unpacker has set is
// kept. `content` is reset before the check so that nothing from an earlier read stays in it, and
// a folder whose layout is refused is removed whole.
bool FinishRead(int unpacked, ExchangeKind kind, const std::wstring& folder, ExchangeContent& content,
                std::string& error) {
    if (unpacked != 0) {
        if (error.empty()) error = "the file cannot be unpacked";
        return false;
    }
    content = ExchangeContent();
    if (CheckLayout(kind, folder + L"/", content, error)) return true;
    std::error_code removed;
    fs::remove_all(FsPath(folder), removed);
    return false;
}

// ---- copying a variant's files out of the open library

struct CopyConditions {
    bool useCurrentBrush;
    bool clearSubstitution;
    bool copyHeader;
};

// The path of one file of the open library in the given domain, or empty when no path can be
// formed or no file is there. CopyFirstExisting skips the empty ones, so callers can list
// candidates without testing them.
std::wstring LibraryFile(const std::wstring& category, const std::wstring& variant, const wchar_t* prefix,
                         const wchar_t* extension, int domain) {
    std::wstring path;
    if (!compute_library_variant_file_path(State().brush_library_name, category, variant, prefix, extension, path,
                                           domain))
        return std::wstring();
    return Content::Paths::FileExists(path) ? path : std::wstring();
}

// The first of the candidates that exists, copied to target.
bool CopyFirstExisting(std::initializer_list<std::wstring> candidates, const std::wstring& target, bool& failed) {
    for (const std::wstring& from : candidates) {
        if (from.empty()) continue;
        if (!CopyOneFile(from, target)) failed = true;
        return true;
    }
    return false;
}

// Copies one variant's files of the open library into folder (ending with
// "/") under name. True when the definition was written.
bool CopyVariantFiles(const std::wstring& category, const std::wstring& variant, const std::wstring& name,
                      const std::wstring& folder, const CopyConditions& conditions) {
    const std::wstring stem = folder + name;
    auto user = [&](const wchar_t* prefix, const wchar_t* extension) {
        return LibraryFile(category, variant, prefix, extension, kUserDomain);
    };
    auto application = [&](const wchar_t* extension) {
        return LibraryFile(category, variant, L"", extension, kApplicationDomain);
    };
    bool failed = false;
    bool definition = false;
    // The text of the brush as it is set now, written in place of a file. If it is empty or cannot
    // be written, `definition` stays false and the files below are tried.
    if (conditions.useCurrentBrush) {
        std::string text;
        Brush::ChosenBrush::get().choose([&text](BrushDef::BrushDefinition& b) { text = variant_file_text(b, true); },
                                         false);
        definition = !text.empty() && WriteWholeFile(stem + L".xml", text);
    }
    // Order of preference: the user's "c_" file, the application's file, then the user's plain
    // file. The first that exists wins, so a plain user file counts only where the application has
    // none.
    if (!definition)
        definition = CopyFirstExisting({user(L"c_", L".xml"), application(L".xml"), user(L"", L".xml")},
                                       stem + L".xml", failed) &&
                     !failed;
    if (!definition) return false;
    // Works on the staged copy, so the library's own file keeps its substitution. The copy is
    // written again only when DetachSubstitution changed the text.
    if (conditions.clearSubstitution) {
        std::string bytes;
        if (!ReadBrushFile(stem + L".xml", bytes)) return false;
        const std::string before = bytes;
        DetachSubstitution(bytes);
        if (bytes != before && !WriteWholeFile(stem + L".xml", bytes)) return false;
    }
    for (const wchar_t* extension : {L".nib", L".stk"})
        CopyFirstExisting({user(L"", extension), application(extension)}, stem + extension, failed);
    // The picture follows another order than the definition: here both user files come before the
    // application's.
    CopyFirstExisting({user(L"c_", L".jpg"), user(L"", L".jpg"), application(L".jpg")}, stem + L".jpg", failed);
    if (conditions.copyHeader) CopyFirstExisting({user(L"", L".header")}, stem + L".header", failed);
    return !failed;
}

// Stages one category: its visible variants with their headers, its data
// file and ordering in folder + category, its icon beside. True when at
// least one variant was staged.
// A progress report open while it lives; the user may stop the export at
// each step.
class ExportProgress {
public:
    // The constructor starts the report and the destructor ends it, so an early return cannot
    // leave it open. Copying is deleted because a copy would end it twice.
    explicit ExportProgress(const char* titleKey) { wk_start(std::string(titleKey)); }
    ~ExportProgress() { wk_done(); }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
    // True when the user stopped the export here.
    bool stoppedAt(std::size_t done, std::size_t count) {
        // With a count of 0 nothing is divided and the answer is false. Otherwise the share done
        // is passed on: 3 of 12 gives 0.25.
        return count > 0 && wk_fraction(float(done) / float(count), true);
    }
};

constexpr const char* kExportStopped = "the export was stopped";

// `folder` must end with "/". On an error what was staged so far stays there and is removed with
// the caller's staging folder.
bool StageCategory(const std::wstring& category, const std::wstring& folder, std::string& error) {
    BrushVariantLibrary* variants = BrushCategoryLibrary::VariantLibraryOfCategory(State(), category);
    if (!variants) {
        error = "the open library has no category \"" + U8(category) + "\"";
        return false;
    }
    const std::wstring target = folder + category + L"/";
    std::error_code made;
    // create_directories returns false for a folder that already exists, so a category can be
    // staged only once in a staging folder.
    if (!fs::create_directories(FsPath(target), made) || made) {
        error = "no staging folder for the category \"" + U8(category) + "\"";
        return false;
    }
    bool copied = false;
    {
        ExportProgress progress("Export Library Dialog|BrushCategoryProgress");
        const std::size_t count = variants->ItemCount();
        for (std::size_t i = 0; i < count; ++i) {
            Content::LibraryItem* item = variants->GetItem(i);
            if (item && item->IsVisible()) {
                // Copies the saved files under their own key, substitutions kept and headers
                // included. A single variant that cannot be copied fails the whole category.
                if (!CopyVariantFiles(category, item->GetKey(), item->GetKey(), target, {false, false, true})) {
                    error = "the variant \"" + U8(item->GetKey()) + "\" cannot be copied";
                    return false;
                }
                copied = true;
            }
            // A stopped export writes no archive at all.
            if (progress.stoppedAt(i + 1, count)) {
                error = kExportStopped;
                return false;
            }
        }
    }
    if (!copied) {
        // ExportBrushLibrary searches for the words "no visible variant" in this text to pass over
        // such a category; change both together.
        error = "the category \"" + U8(category) + "\" has no visible variant";
        return false;
    }
    const std::wstring write = Content::Paths::WithSeparator(variants->GetWritePath());
    // The data file is optional: only one that exists and cannot be copied is an error.
    if (Content::Paths::FileExists(write + kCategoryDataFile) &&
        !CopyOneFile(write + kCategoryDataFile, target + kCategoryDataFile)) {
        error = "the category data of \"" + U8(category) + "\" cannot be copied";
        return false;
    }
    variants->SaveAbbriviatedOrdering(target + kOrderingFile);
    // The icon beside the user's folder, else beside the application's.
    auto icon = [](std::wstring path) {
        while (!path.empty() && path.back() == L'/') path.pop_back();
        return path.empty() ? path : path + L".jpg";
    };
    // The trailing slash goes before the extension is added: "/u/Oils/" gives "/u/Oils.jpg", the
    // file beside the folder. Unlike the data file, the icon is required, since
    // CheckCategoryFolder refuses a category without one.
    std::wstring from = icon(variants->GetWritePath());
    if (!Content::Paths::FileExists(from)) from = icon(variants->GetReadPath());
    if (!Content::Paths::FileExists(from) || !CopyOneFile(from, folder + category + L".jpg")) {
        error = "the category \"" + U8(category) + "\" has no icon to export";
        return false;
    }
    return true;
}

bool PackStaged(const std::wstring& folder, const std::wstring& path, unsigned type, std::string& error) {
    // Compress returns 0 on success. Its own error text is kept, and the general one is used only
    // when it gave none. The creator and type are set once the file is written, and a failure to
    // set them does not fail the export.
    if (Compression::Compress(TKvoStringUTF8(folder), TKvoStringUTF8(path), nullptr, &error) != 0) {
        if (error.empty()) error = "the file cannot be written";
        return false;
    }
    (void)Utility::SetCreatorAndFiletype(TKvoStringUTF8(path), kExchangeCreator, type);
    return true;
}

void ShowCurrentInSelector() {
    ShowCurrentVariantInSelector(State());
    if (BrushSelector* selector = State().selector.get()) selector->RefreshLibraries();
}

} // namespace

// Looks for the file first to give a clear message, then unpacks within ExchangeLimits and leaves
// the layout check to FinishRead. `folder` comes without a final slash.
bool ReadExchangeFile(const std::wstring& archive, ExchangeKind kind, const std::wstring& folder,
                      ExchangeContent& content, std::string& error) {
    if (!Content::Paths::FileExists(archive)) {
        error = "the file \"" + U8(archive) + "\" cannot be found";
        return false;
    }
    const int unpacked =
        Compression::Decompress(TKvoStringUTF8(archive), nullptr, TKvoStringUTF8(folder), &error, ExchangeLimits());
    return FinishRead(unpacked, kind, folder, content, error);
}

// As ReadExchangeFile, for an archive already in memory; limits and checks are the same.
bool ReadExchangeBytes(const void* data, std::size_t size, ExchangeKind kind, const std::wstring& folder,
                       ExchangeContent& content, std::string& error) {
    const int unpacked = Compression::DecompressBytes(data, size, TKvoStringUTF8(folder), &error, ExchangeLimits());
    return FinishRead(unpacked, kind, folder, content, error);
}

bool ImportBrushVariant(const std::wstring& file, const std::wstring& categoryKey, const std::wstring& nameIn,
                        std::string& error) {
    BrushVariantLibrary* current = BrushVariantLibrary::Current(State());
    // An empty category key means the current variant library's category. If there is none either,
    // the key stays empty and the lookup below reports the error.
    const std::wstring category = categoryKey.empty() && current ? current->GetKey() : categoryKey;
    BrushVariantLibrary* variants = BrushCategoryLibrary::VariantLibraryOfCategory(State(), category);
    if (!variants) {
        error = "the open library has no category \"" + U8(category) + "\"";
        return false;
    }
    std::wstring name;
    const std::wstring wanted = nameIn.empty() ? FileStem(file) : nameIn;
    // Unsafe names count as taken. A name must be free both among the loaded items and on disk, so
    // that the import replaces no existing variant.
    auto taken = [&](const std::wstring& candidate) {
        return !IsSafeBrushName(candidate) || variants->GetItem(candidate) ||
               test_variant_exists(State().brush_library_name, category, candidate);
    };
    if (!IsSafeBrushName(wanted) || !FreeExchangeName(wanted, taken, name)) {
        error = "no variant can be named \"" + U8(wanted) + "\"";
        return false;
    }
    ExchangeStaging staging;
    ExchangeContent content;
    if (!staging.Unpack(file, ExchangeKind::Variant, content, error)) return false;
    std::wstring stem;
    // Empty prefix and extension give the bare path in the user's folder, to which each file's own
    // extension is added.
    if (!compute_library_variant_file_path(State().brush_library_name, category, name, L"", L"", stem, kUserDomain)) {
        error = "no variant can be named \"" + U8(name) + "\"";
        return false;
    }
    // Everything is read before anything is written.
    std::vector<std::pair<std::wstring, std::string>> writes;
    for (const std::wstring& entry : content.files) {
        std::string bytes;
        if (!ReadBrushFile(staging / (L"in/" + entry), bytes)) {
            error = "\"" + U8(entry) + "\" is too large for a brush file";
            return false;
        }
        // The archive's file names are dropped and only the extension is kept, in lower case:
        // "Old.XML" becomes the stem plus ".xml".
        writes.emplace_back(stem + L"." + Platform::LowerCaseText(ExtensionOf(entry)), std::move(bytes));
    }
    ImportUndo undo;
    for (const auto& [path, bytes] : writes) {
        if (!ReplaceBrushFile(path, bytes)) {
            error = "\"" + U8(path) + "\" cannot be written";
            return false;
        }
        // Added after each successful write, so if the third file fails, the two before it are
        // removed.
        undo.Add(path);
    }
    // From here the files stay. What follows only makes the variant known and shown, and its
    // results do not change the outcome.
    undo.Keep();
    (void)SearchIndex().writeVariantMetadata(stem + L".xml", std::wstring());
    // The item for the new files exists only after the reload; its shown name is then set to the
    // name found free, whatever an imported header says.
    variants->Reload();
    if (auto* item = dynamic_cast<BrushVariant*>(variants->GetItem(name))) {
        item->ReplaceDisplayName(name);
        (void)item->SaveHeader();
    }
    (void)goto_brush_by_key(category, name);
    ShowCurrentInSelector();
    return true;
}

bool ImportBrushCategory(const std::wstring& file, std::string& error) {
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
    if (!library) {
        error = "no brush library is open";
        return false;
    }
    ExchangeStaging staging;
    ExchangeContent content;
    if (!staging.Unpack(file, ExchangeKind::Category, content, error)) return false;
    const std::wstring write = Content::Paths::WithSeparator(library->GetWritePath());
    std::wstring name;
    // Variant libraries are found by the category key alone, so a key that an open one already
    // uses would tie the new category to the wrong variants. The disk is checked for the folder as
    // well as the icon.
    auto taken = [&](const std::wstring& candidate) {
        return !IsSafeBrushName(candidate) || State().variants.GetLibraryByKey(candidate) ||
               library->GetItem(candidate) || Content::Paths::FolderExists(write + candidate) ||
               Content::Paths::FileExists(write + candidate + L".jpg");
    };
    if (!FreeExchangeName(FileStem(file), taken, name)) {
        error = "no category can be named \"" + U8(FileStem(file)) + "\"";
        return false;
    }
    // The files come from the archive's own category, whatever the file is called.
    const std::wstring archived = content.categories.front();
    const std::wstring folder = write + name;
    if (!InsideUserBrushTree(folder)) {
        error = "no category can be named \"" + U8(name) + "\"";
        return false;
    }
    // Both paths are added before the copy, so that a folder copied halfway is removed too.
    // `taken` has found both free.
    ImportUndo undo;
    undo.Add(folder + L".jpg");
    undo.Add(folder);
    std::error_code copied;
    // Icon and folder must be in place before AddUserCategory, which reads the icon and opens the
    // variant library from disk. The folder is copied only if the icon was, and `copied` keeps the
    // first error.
    fs::copy(FsPath(staging / (L"in/" + archived + L".jpg")), FsPath(folder + L".jpg"), copied);
    if (!copied) fs::copy(FsPath(staging / (L"in/" + archived)), FsPath(folder), fs::copy_options::recursive, copied);
    if (copied) {
        error = "the category cannot be copied into the library: " + copied.message();
        return false;
    }
    if (!library->AddUserCategory(name, name)) {
        error = "the category \"" + U8(name) + "\" cannot be added to the library";
        return false;
    }
    // The category has joined the library, so its files must no longer be removed on return.
    undo.Keep();
    (void)goto_brush_by_key(name, std::wstring());
    for (const std::wstring& entry : FolderEntries(folder + L"/", false))
        if (ExtensionOf(entry) == L"xml" && entry.find(L"c_") == std::wstring::npos)
            (void)SearchIndex().writeVariantMetadata(folder + L"/" + entry, std::wstring());
    ShowCurrentInSelector();
    return true;
}

bool ImportBrushLibrary(const std::wstring& file, std::string& error) {
    std::wstring brushes, applicationBrushes;
    if (!compute_brushes_path(brushes, kUserDomain) || !compute_brushes_path(applicationBrushes, kApplicationDomain)) {
        error = "the brushes folder cannot be found";
        return false;
    }
    brushes = Content::Paths::WithSeparator(brushes);
    applicationBrushes = Content::Paths::WithSeparator(applicationBrushes);
    DataBinding::ListDataSource<std::wstring>* list = BrushCategoryLibrary::SelectorLibraryList();
    // Compares with both the key and the shown name, so an import cannot look like a listed
    // library that has another key. Before the list is registered nothing counts as listed.
    auto listed = [list](const std::wstring& candidate) {
        if (!list) return false;
        for (unsigned long i = 0; i < list->count(); ++i)
            if (list->getKeyAtIndex(i) == candidate || list->getValueAtIndex(i) == candidate) return true;
        return false;
    };
    std::wstring name;
    // A name is also taken when anything of that name exists in the user's or the application's
    // brushes folder, listed or not.
    auto taken = [&](const std::wstring& candidate) {
        return !IsSafeBrushName(candidate) || listed(candidate) || fs::exists(FsPath(brushes + candidate)) ||
               fs::exists(FsPath(applicationBrushes + candidate));
    };
    if (!FreeExchangeName(FileStem(file), taken, name)) {
        error = "no library can be named \"" + U8(FileStem(file)) + "\"";
        return false;
    }
    ExchangeStaging staging;
    ExchangeContent content;
    if (!staging.Unpack(file, ExchangeKind::Library, content, error)) return false;
    const std::wstring target = brushes + name;
    if (!InsideUserBrushTree(target)) {
        error = "no library can be named \"" + U8(name) + "\"";
        return false;
    }
    ImportUndo undo;
    undo.Add(target);
    std::error_code copied;
    // The target does not exist yet, so the copy creates it and fills it with the contents of
    // "in"; the categories land directly under the library's folder.
    fs::copy(FsPath(staging / L"in"), FsPath(target), fs::copy_options::recursive, copied);
    if (copied) {
        error = "the library cannot be copied into the brushes folder: " + copied.message();
        return false;
    }
    // Copied before the switch, since opening changes the state's name. If the new library does
    // not open, the previous one is opened again and `undo` then removes the copied folder on
    // return.
    const std::wstring previous = State().brush_library_name;
    if (!open_brush_library(name, false)) {
        error = "the imported library \"" + U8(name) + "\" does not open";
        if (!previous.empty()) (void)open_brush_library(previous, false);
        return false;
    }
    undo.Keep();
    if (BrushSelector* selector = State().selector.get()) selector->RefreshLibraries();
    // The refresh may already have listed and selected the library. If not, it is selected by key,
    // and added first when the list does not know the key.
    if (list && list->getKeyAtIndex(list->getSelectedIndex()) != name) {
        if (!list->setSelectedKey(name)) {
            list->addBack(name, name, true);
            (void)list->setSelectedKey(name);
        }
    }
    (void)BrushMetadata::createCurrentUserBrushLibraryMetadata(target + L"/");
    ShowCurrentInSelector();
    return true;
}

bool ImportAbrBrushDabs(const std::wstring& file, const std::wstring& key, const std::wstring& name, int& count,
                        std::string& error) {
    // Set to 0 at once, so a failed import reports no dabs; the real number is stored only at the
    // end.
    count = 0;
    // 256 << 20 is 268,435,456 bytes, passed to ReadBrushFile as its limit in place of the
    // default.
    constexpr std::size_t kLargestAbrFile = std::size_t(256) << 20;
    constexpr int32_t kCapturedDab = 4; // the dab type that stamps the captured dab picture
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
    if (!library) {
        error = "no brush library is open";
        return false;
    }
    std::string bytes;
    std::vector<AbrDab> dabs;
    if (!ReadBrushFile(file, bytes, kLargestAbrFile)) {
        error = "the file \"" + U8(file) + "\" cannot be read";
        return false;
    }
    // Parsed in full before anything is written, so a damaged file leaves the library as it was.
    if (!ReadAbrDabs(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dabs, error)) return false;
    if (dabs.empty()) {
        error = "the file holds no sampled dab";
        return false;
    }
    if (!IsSafeBrushName(key) || library->GetItem(key)) {
        error = "no category can be named \"" + U8(key) + "\"";
        return false;
    }
    const std::wstring folder = Content::Paths::WithSeparator(library->GetWritePath()) + key;
    ImportUndo undo;
    undo.Add(folder + L".jpg");
    undo.Add(folder);
    // Every variant is written before the category joins the library.
    BrushDef::BrushDefinition definition = Brush::ChosenBrush::get().definition();
    definition.dab_type = kCapturedDab;
    std::vector<std::wstring> variants;
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        wchar_t number[8];
        // Numbered from 1 with at least three digits, so the first dab with the name "Ink" becomes
        // "001-Ink". This keeps the variants of one file apart and their keys in file order up to
        // 999.
        std::swprintf(number, 8, L"%03d", int(i + 1));
        const std::wstring variant = std::wstring(number) + L"-" + name;
        std::wstring xml, jpg;
        if (!IsSafeBrushName(variant) ||
            !compute_library_variant_file_path(State().brush_library_name, key, variant, L"", L".xml", xml,
                                               kUserDomain) ||
            !compute_library_variant_file_path(State().brush_library_name, key, variant, L"", L".jpg", jpg,
                                               kUserDomain)) {
            error = "no variant can be named \"" + U8(variant) + "\"";
            return false;
        }
        // Half the longer side: a dab of 30 x 50 pixels gets a radius of 25.
        definition.radius = float(std::max(dabs[i].width, dabs[i].height)) / 2.0f;
        const std::string text = variant_file_text(definition, true);
        // The text is tested first, so an empty definition is never written. The picture call
        // takes the height before the width, returns 0 on success, and its 16-bit sizes hold since
        // a side is at most 2500.
        if (text.empty() || !ReplaceBrushFile(xml, text) ||
            save_JPEG_pen_picture_from_memory(int16_t(dabs[i].height), int16_t(dabs[i].width), dabs[i].grey.data(),
                                              jpg) != 0) {
            error = "the variant \"" + U8(variant) + "\" cannot be written";
            return false;
        }
        variants.push_back(variant);
    }
    // The icon is saved first because AddUserCategory expects to find it beside the folder.
    if (!save_brush_style(key, DefaultCategoryIconPath(), true) || !library->AddUserCategory(key, name)) {
        error = "the category \"" + U8(name) + "\" cannot be made";
        return false;
    }
    // The category is in the library now; previews or metadata that fail below no longer undo the
    // import.
    undo.Keep();
    if (BrushVariantLibrary* made = BrushCategoryLibrary::VariantLibraryOfCategory(State(), key)) {
        made->Reload();
        // AddUserCategory has made the category under `key`; the name is set and saved separately
        // only where it differs.
        if (name != key) (void)made->SetLibraryNameAndSave(name);
    }
    // Each variant made the brush once, so that its dab and stroke previews
    // show the dab it stamps; the first is the brush in the end.
    for (auto it = variants.rbegin(); it != variants.rend(); ++it) {
        std::wstring xml;
        if (compute_library_variant_file_path(State().brush_library_name, key, *it, L"", L".xml", xml, kUserDomain))
            (void)SearchIndex().writeVariantMetadata(xml, std::wstring());
        // A variant that cannot be chosen gets no previews, since these are made from the chosen
        // brush.
        if (!goto_brush_by_key(key, *it)) continue;
        (void)PreviewWriter().saveDabPreview(State().brush_library_name, key, *it);
        (void)PreviewWriter().saveStrokePreview(key, *it);
    }
    // Looked up again and not kept from above, because choosing brushes in between may have
    // changed what is open. The reload comes after the previews are written, and the first variant
    // is chosen once more after it.
    if (BrushVariantLibrary* made = BrushCategoryLibrary::VariantLibraryOfCategory(State(), key)) made->Reload();
    (void)goto_brush_by_key(key, variants.front());
    PreviewWriter().updateCurrentPreview(true);
    ShowCurrentInSelector();
    count = int(variants.size());
    return true;
}

bool ExportBrushVariant(const std::wstring& category, const std::wstring& variant, bool useCurrentBrush,
                        const std::wstring& path, std::string& error) {
    BrushVariantLibrary* variants = BrushCategoryLibrary::VariantLibraryOfCategory(State(), category);
    if (!variants || !variants->GetItem(variant)) {
        error = "the open library has no variant \"" + U8(variant) + "\" in \"" + U8(category) + "\"";
        return false;
    }
    ExchangeStaging staging;
    if (!staging.MakeOut(error)) return false;
    // Unlike a category export, this detaches the substitution and leaves the header out, so the
    // variant stands on its own.
    if (!CopyVariantFiles(category, variant, variant, staging / L"out/", {useCurrentBrush, true, false})) {
        error = "the variant \"" + U8(variant) + "\" cannot be copied";
        return false;
    }
    return PackStaged(staging / L"out", path, kVariantExchangeType, error);
}

bool ExportBrushCategory(const std::wstring& category, const std::wstring& path, std::string& error) {
    ExchangeStaging staging;
    if (!staging.MakeOut(error)) return false;
    if (!StageCategory(category, staging / L"out/", error)) return false;
    return PackStaged(staging / L"out", path, kCategoryExchangeType, error);
}

// `error` must be empty on entry: the loop, the packing and the final test use it as their stop
// signal, so an old text would end the export before it starts.
bool ExportBrushLibrary(const std::wstring& libraryKey, const std::wstring& path, std::string& error) {
    if (!IsSafeBrushName(libraryKey)) {
        error = "\"" + U8(libraryKey) + "\" is not a brush library name";
        return false;
    }
    // Another library is opened for the export, the open one reopened after.
    const std::wstring previous = GetCurrentBrushLibraryName();
    const std::wstring previousCategory = CurrentBrushSelection::getCategoryKey();
    const std::wstring previousVariant = CurrentBrushSelection::getVariantKey();
    const bool switched = libraryKey != previous;
    if (switched) {
        update_brush_cache(false);
        if (!open_brush_library(libraryKey, false)) {
            error = "the brush library \"" + U8(libraryKey) + "\" does not open";
            return false;
        }
    }
    bool written = false;
    {
        // This block ends before the previous library is opened again, so the staging folder is
        // removed and the progress report closed by then.
        ExchangeStaging staging;
        BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
        if (staging.MakeOut(error) && library) {
            library->SaveOrdering();
            bool staged = false;
            ExportProgress progress("Export Library Dialog|BrushLibraryProgress");
            const std::size_t count = library->ItemCount();
            for (std::size_t i = 0; i < count && error.empty(); ++i) {
                Content::LibraryItem* item = library->GetItem(i);
                if (item && item->IsVisible()) {
                    (void)item->SaveHeader();
                    std::string why;
                    if (StageCategory(item->GetKey(), staging / L"out/", why)) staged = true;
                    else if (why.find("no visible variant") == std::string::npos) error = why;
                }
                if (error.empty() && progress.stoppedAt(i + 1, count)) error = kExportStopped;
            }
            // Passed-over categories set no error, so a library in which nothing was staged is
            // caught here.
            if (error.empty() && !staged) error = "the library has no visible category with a visible variant";
            if (error.empty()) {
                library->SaveAbbriviatedOrdering(staging / (std::wstring(L"out/") + kOrderingFile));
                written = PackStaged(staging / L"out", path, kLibraryExchangeType, error);
            }
        }
    }
    // Runs after a failed export too, so the user gets back the library, category and variant from
    // before.
    if (switched && !previous.empty() && open_brush_library(previous, false)) {
        (void)goto_brush_by_key(previousCategory, previousVariant);
        ShowCurrentInSelector();
    }
    return written;
}

// ---- the menu items

namespace {

std::wstring DialogText(const char* category, const char* key, const char* fallback) {
    const std::wstring text = Platform::String::Table::instance()->getString(utf8_to_w(category), utf8_to_w(key));
    // An empty text, as for a key without a translation, gives the fallback.
    return text.empty() ? utf8_to_w(fallback) : text;
}

// The parameter is called `why` since one called `error` would hide the alert function called
// here. The reason follows the general text in brackets and is left out when empty.
void TellFailure(bool import, const std::string& why) {
    const std::wstring text = import ? DialogText("Message Boxes", "ImportBrushFailed", "The brushes could not be imported.")
                                     : DialogText("Message Boxes", "ExportBrushFailed", "The brushes could not be exported.");
    error((U8(text) + (why.empty() ? std::string() : " (" + why + ")")).c_str());
}

// The save panel's path, with the type's extension when the name has none.
bool ChooseExportPath(const char* titleKey, const std::wstring& proposed, unsigned type,
                      Resources::IFileDialogLocations& where, std::wstring& path) {
    TKvoStringUTF8 chosen;
    const TKvoStringUTF8 extension = GetExtFromFileType(type, true);
    if (!PSaveFileDialogEx(chosen, TKvoStringUTF8(DialogText("SaveOpen Dialog", titleKey, titleKey)),
                           TKvoStringUTF8(proposed), 1, &type, where))
        return false;
    path = utf8_to_w(chosen.GetUTF8() ? chosen.GetUTF8() : "");
    const std::wstring wanted = L"." + utf8_to_w(extension.GetUTF8() ? extension.GetUTF8() : "");
    // Compared without regard to case, and added behind any other ending: with the extension
    // "ext", "Ink.EXT" stays and "Ink.v2" becomes "Ink.v2.ext". A type without an extension makes
    // `wanted` just ".", and nothing is added.
    if (wanted.size() > 1 && Platform::LowerCaseText(ExtensionOf(path)) != Platform::LowerCaseText(wanted.substr(1))) path += wanted;
    return !path.empty();
}

bool ChooseImportPath(const char* titleKey, unsigned type, Resources::IFileDialogLocations& where,
                      std::wstring& path) {
    TKvoStringUTF8 chosen;
    // The dialog can change its own copy of the type; the caller has asked for one type only, so
    // the result is not used.
    unsigned int chosenType = type;
    if (!POpenFileDialogEx(chosen, chosenType, TKvoStringUTF8(DialogText("SaveOpen Dialog", titleKey, titleKey)), 1,
                           &type, where))
        return false;
    path = utf8_to_w(chosen.GetUTF8() ? chosen.GetUTF8() : "");
    return !path.empty();
}

constexpr int kDialogOK = 1;

} // namespace

// The shown name is only proposed as the file name; the variant itself is found by its keys.
// Without a selected variant, or when the dialog is cancelled, nothing happens and no alert
// appears.
void ExportCurrentVariant(bool useCurrentBrush, Resources::IFileDialogLocations& where) {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
    auto* item = variants ? dynamic_cast<BrushVariant*>(variants->GetSelected(false)) : nullptr;
    if (!item) return;
    std::wstring path;
    if (!ChooseExportPath("ExportBrush", item->GetDisplayName(), kVariantExchangeType, where, path)) return;
    std::string why;
    if (!ExportBrushVariant(variants->GetKey(), item->GetKey(), useCurrentBrush, path, why)) TellFailure(false, why);
}

void ExportCategoryCommand(bool chooseCategory, Resources::IFileDialogLocations& where) {
    std::wstring name, key;
    if (chooseCategory) {
        Content::Library* chosen = nullptr;
        // The dialog lists variant libraries, not categories. That works because a category and
        // its variant library share one key, which ExportBrushCategory takes.
        if (!Content::Library::ChooseLibraryDialog(State().variants, &chosen, Content::Library::FilterNoLibraries,
                                                   L"Export Library Dialog|ExportCategoryTitle",
                                                   L"Export Library Dialog|ExportCategoryPrompt") ||
            !chosen)
            return;
        name = chosen->GetLibraryName();
        key = chosen->GetKey();
    } else if (BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State())) {
        if (Content::LibraryItem* item = library->GetSelected(false)) {
            name = item->GetDisplayName();
            key = item->GetKey();
        }
    }
    if (name.empty() || key.empty()) return;
    std::wstring path;
    if (!ChooseExportPath("ExportCategory", name, kCategoryExchangeType, where, path)) return;
    std::string why;
    if (!ExportBrushCategory(key, path, why)) TellFailure(false, why);
}

void ExportLibraryCommand(Resources::IFileDialogLocations& where) {
    DataBinding::ListDataSource<std::wstring>* libraries = BrushCategoryLibrary::SelectorLibraryList();
    if (!libraries) return;
    std::wstring key, shown;
    {
        // Title, prompt and list must live while the dialog runs, and the choice is copied out
        // before the block ends. The list is a copy, so a choice made here does not move the
        // selection of the brush selector.
        DataBinding::DataSource<std::wstring> title(
            "select-library-title", DialogText("Export Library Dialog", "BrushLibraryTitle", "Export Brush Library"),
            false);
        DataBinding::DataSource<std::wstring> prompt(
            "select-library-prompt", DialogText("Export Library Dialog", "BrushLibraryPrompt", "Library:"), false);
        DataBinding::ListDataSource<std::wstring> list("export-library-library-list", L"", false);
        const unsigned long selected = libraries->getSelectedIndex();
        for (unsigned long i = 0; i < libraries->count(); ++i)
            list.addBack(libraries->getKeyAtIndex(i), libraries->getValueAtIndex(i), true);
        // Starts on the library the selector shows, or on the first when that index is out of
        // range; an empty list gets no selection.
        if (selected < list.count()) list.setSelectedIndex(selected);
        else if (list.count() > 0) list.setSelectedIndex(0UL);
        if (Content::LibraryDialogs().runDialog(L"Libraries/Select Library") != kDialogOK) return;
        const unsigned long row = list.getSelectedIndex();
        // Covers a dialog closed with OK while no row is selected.
        if (row >= list.count()) return;
        key = list.getKeyAtIndex(row);
        shown = list.getValueAtIndex(row);
    }
    if (key.empty()) return;
    std::wstring path;
    if (!ChooseExportPath("ExportLibrary", shown, kLibraryExchangeType, where, path)) return;
    std::string why;
    if (!ExportBrushLibrary(key, path, why)) TellFailure(false, why);
}

void ImportLibraryCommand(Resources::IFileDialogLocations& where) {
    std::wstring path;
    if (!ChooseImportPath("ImportBrushLibrary", kLibraryExchangeType, where, path)) return;
    std::string why;
    if (!ImportBrushLibrary(path, why)) TellFailure(true, why);
}

void ImportCategoryCommand(Resources::IFileDialogLocations& where) {
    std::wstring path;
    if (!ChooseImportPath("ImportBrushCategory", kCategoryExchangeType, where, path)) return;
    std::string why;
    if (!ImportBrushCategory(path, why)) TellFailure(true, why);
}

void ImportVariantCommand(Resources::IFileDialogLocations& where) {
    std::wstring path;
    if (!ChooseImportPath("ImportBrushVariant", kVariantExchangeType, where, path)) return;
    std::wstring category, name;
    {
        SaveVariantDialog dialog;
        // The dialog makes a category typed as new before it closes.
        if (!dialog.showUI(FileStem(path), category, name, false)) return;
        // Tested here so that the alert names the category that is missing, before the file is
        // unpacked.
        if (!BrushCategoryLibrary::VariantLibraryOfCategory(State(), category)) {
            TellFailure(true, "the category \"" + U8(category) + "\" cannot be made");
            return;
        }
    }
    std::string why;
    if (!ImportBrushVariant(path, category, name, why)) TellFailure(true, why);
}

// The extension alone, in lower case, picks the import. A variant goes into the current category
// under the file's own name, since both keys are passed empty. NotExchange comes back without an
// alert so the caller can treat the path otherwise; Failed means the user has already been told.
OpenedExchange OpenBrushExchangeFile(const std::wstring& path) {
    const std::wstring extension = Platform::LowerCaseText(ExtensionOf(path));
    std::string why;
    bool imported = false;
    if (extension == L"brushvariant") imported = ImportBrushVariant(path, std::wstring(), std::wstring(), why);
    else if (extension == L"brushcategory") imported = ImportBrushCategory(path, why);
    else if (extension == L"brushlibrary") imported = ImportBrushLibrary(path, why);
    else return OpenedExchange::NotExchange;
    if (imported) return OpenedExchange::Imported;
    TellFailure(true, why);
    return OpenedExchange::Failed;
}

void ImportAbrDabsCommand(Resources::IFileDialogLocations& where) {
    std::wstring path;
    if (!ChooseImportPath("ImportABRBrushDab", kAbrBrushType, where, path)) return;
    std::wstring key, name;
    {
        SaveCategoryDialog dialog(FileStem(path));
        // The dialog supplies the key for the new category's folder and its shown name. Cancelling
        // or an empty key ends the command without an alert.
        if (!dialog.execute(key, name) || key.empty()) return;
    }
    std::string why;
    int count = 0;
    if (!ImportAbrBrushDabs(path, key, name, count, why)) TellFailure(true, why);
}

} // namespace Zantiq::Orvella::BrushLib
