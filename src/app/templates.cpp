/*
 * Finds the template documents, holds them as one list sorted by name, and offers helpers that
 * shorten names to a given room. A rebuild asks TemplatesFolder for the user's folder and then the
 * application's, and addFolder appends the native documents of each before the sort. The global
 * functions at the end forward to the shared list. A rebuild destroys the previous items, so
 * pointers to them must not be kept across it.
 */
#include "app/templates.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "app/shell_folders.h"
#include "fileio/file_types.h"
#include "platform/file/file_iterator.h"
#include "platform/font/text_metrics.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"
#include "utility/file_type_table.h"

#include <algorithm>
#include <cwctype>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {
namespace {

// The native document's four-character code.
constexpr unsigned kNativeCode = Utility::FileTypeCodeOf(FileIO::kNativeFileType);

bool folderExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool regularFileAt(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder name from the string table: one plain name, never a way out of
// the folder above it.
std::string folderNameOf(short list, short index) {
    TKvoStringUTF8 text;
    if (!GetIndexString(text, list, index) || text.IsEmpty()) return {};
    const std::string name = text.GetUTF8();
    if (name == "." || name == ".." || name.find('/') != std::string::npos) return {};
    return name;
}

std::string withoutTrailingSeparator(std::wstring path) {
    // The size test keeps a lone "/" from becoming empty, while "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    return w_to_utf8(path);
}

std::wstring upperCase(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// The file name without ".rif" or ".riff" in any letter case.
std::wstring displayName(const std::wstring& fileName) {
    const std::size_t dot = fileName.find_last_of(L'.');
    // A leading dot is not taken as an extension, so a file called ".rif" keeps its name rather
    // than showing as empty; "Oak.v2.riff" becomes "Oak.v2".
    if (dot == std::wstring::npos || dot == 0) return fileName;
    const std::wstring extension = upperCase(fileName.substr(dot));
    return extension == L".RIF" || extension == L".RIFF" ? fileName.substr(0, dot) : fileName;
}

} // namespace

// Only the base folder is tested here, so the returned path may name a templates folder that does
// not exist; addFolder checks that itself. An empty string means no path could be built.
std::string TemplatesFolder(bool applicationFolder) {
    const std::wstring templatesName = utf8_to_w(Registered<App::IContentDefaults>::get()
                                                     .GetDefaultFileName(App::kTemplatesContentKind)
                                                     .GetUTF8());
    if (templatesName.empty()) return {};
    using Content::ContentDomain;
    if (applicationFolder) {
        const std::string resources = withoutTrailingSeparator(App::ContentFolderPath(ContentDomain::Resources));
        return folderExists(resources) ? resources + "/" + w_to_utf8(templatesName) : std::string();
    }
    const bool inSupportFiles = Feature::Enabled("TemplatesInBundleSupportFiles");
    // The user's templates are in the current workspace.
    const std::string base = withoutTrailingSeparator(
        App::ContentFolderPath(inSupportFiles ? ContentDomain::Resources : ContentDomain::Workspace));
    if (!folderExists(base)) return {};
    if (!inSupportFiles) return base + "/" + w_to_utf8(templatesName);
    // The support-files layout has one more level, whose name comes from the string table; without
    // a usable name there is no path.
    const std::string middle = folderNameOf(1003, 2);
    if (middle.empty()) return {};
    return base + "/" + middle + "/" + w_to_utf8(templatesName);
}

OSErr GetTemplatesFSRef(FSRef* out, bool applicationFolder) {
    if (out == nullptr) return paramErr;
    const std::string folder = TemplatesFolder(applicationFolder);
    if (folder.empty()) return fnfErr;
    return static_cast<OSErr>(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), out, nullptr));
}

TemplateList& TemplateList::instance() {
    return App::TheShellParts().held<TemplateList>();
}

void TemplateList::addFolder(const std::string& folder) {
    if (!folderExists(folder)) return;
    std::unique_ptr<Platform::FileIterator> entries(Platform::FileIterator::Create(Platform::KvoStringFromUtf8(folder)));
    for (TKvoStringUTF8 entry = entries->First(); entries->More(); entry = entries->Next()) {
        if (entry.IsEmpty()) continue;
        const std::string path = entry.GetUTF8();
        // Files only: sub-folders are neither listed nor searched.
        if (!regularFileAt(path)) continue;
        const std::size_t slash = path.find_last_of('/');
        const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
        unsigned type = 0;
        // Chosen by extension alone; the contents are not read here, so a damaged document is
        // still listed.
        if (!GetFileTypeFromExt(Platform::KvoStringFromUtf8(fileName), type) || type != kNativeCode) continue;
        auto item = std::make_unique<TEMPLATE_ITEM>();
        item->path = entry;
        item->name = TKvoStringUTF8(displayName(utf8_to_w(fileName)));
        mItems.push_back(std::move(item));
    }
}

void TemplateList::rebuild() {
    // addFolder only appends, so without this each rebuild would list the templates again.
    mItems.clear();
    addFolder(TemplatesFolder(false));
    addFolder(TemplatesFolder(true));
    // The stable sort keeps the user's template ahead of the application's when both have the same
    // name; neither is dropped.
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const std::unique_ptr<TEMPLATE_ITEM>& a, const std::unique_ptr<TEMPLATE_ITEM>& b) {
                         return a->name < b->name;
                     });
}

// Scales the length by the share of the width available, as if characters were equally wide, so
// the result is an estimate. For 40 characters measuring 400 with 100 available and a limit of 31,
// it gives 40 * 100 / 400 = 10. Text that fits returns the limit itself; zero width counts as
// fitting, so the division never meets zero.
unsigned getMaxCharacters(const std::wstring& text, unsigned availableWidth, unsigned maxCharacters) {
    const long width = Platform::Mac::TextMetrics::measureString(text).width;
    unsigned estimate = maxCharacters;
    if (width > static_cast<long>(availableWidth))
        estimate = static_cast<unsigned>(double(text.size()) * double(availableWidth) / double(width));
    return std::min(estimate, maxCharacters);
}

TKvoStringUTF8 truncate_file_name(const TKvoStringUTF8& name, unsigned maxLength) {
    const std::wstring text = name;
    if (text.size() <= maxLength) return name;
    if (maxLength < 3) return TKvoStringUTF8(text.substr(0, maxLength));
    // The three dots count towards the limit, and an odd character goes to the head. With
    // maxLength 10 the tail is 3 and the head 4, so the 26 letters become "abcd...xyz"; with 3
    // only the dots remain.
    const unsigned tail = (maxLength - 3) / 2;
    const unsigned head = maxLength - 3 - tail;
    return TKvoStringUTF8(text.substr(0, head) + L"..." + text.substr(text.size() - tail));
}

} // namespace Zantiq::Orvella::App

// Refers to the live list, so its contents change with the next rebuild or clear.
const std::vector<std::unique_ptr<Zantiq::Orvella::App::TEMPLATE_ITEM>>& template_vector() {
    return Zantiq::Orvella::App::TemplateList::instance().items();
}

void rebuild_template_vector() {
    Zantiq::Orvella::App::TemplateList::instance().rebuild();
}

void clear_template_vector() {
    Zantiq::Orvella::App::TemplateList::instance().clear();
}
