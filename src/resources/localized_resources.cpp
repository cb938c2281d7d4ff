// Resource lookup in the program's resources folder and its language folders,
// the language folder's name, display paths and the application's folder.
#include "resources/localized_resources.h"

#include "platform/services/app_services.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "utility/fileutils.h"
#include "utility/kept_files.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace Platform = Zantiq::Orvella::Platform;

namespace {

using Zantiq::Orvella::Framework::ICombinedServices;

// The classic folder names of a few languages, for bundles that use them.
struct LanguageName {
    const char* code;
    const char* name;
};
constexpr LanguageName kLanguageNames[] = {
    {"en", "English"},    {"de", "German"},  {"fr", "French"}, {"ja", "Japanese"},
    {"it", "Italian"},    {"es", "Spanish"}, {"nl", "Dutch"},  {"zh-Hans", "zh_CN"},
    {"zh-Hant", "zh_TW"}, {"ko", "Korean"},  {"pl", "Polish"}, {"ru", "Russian"},
};

// 0 nothing, 1 a file, 2 a folder.
int itemKind(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? 2 : 1;
}

// The path with "/" appended when it names a folder.
std::string withFolderSeparator(std::string path) {
    if (itemKind(path) == 2 && (path.empty() || path.back() != '/')) path += '/';
    return path;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// The language part of a code: "zh" of "zh-Hans", "pt" of "pt_BR".
std::string languageOf(const std::string& code) {
    return lower(code.substr(0, code.find_first_of("-_")));
}

// The localisation of the offered ones that best matches the user's code.
std::string bestLocalization(const std::vector<std::string>& offered, const std::string& user) {
    const auto pick = [&](auto matches) -> std::string {
        for (const std::string& l : offered)
            if (matches(l)) return l;
        return {};
    };
    std::string classic;
    for (const LanguageName& row : kLanguageNames)
        if (lower(user) == lower(row.code)) classic = row.name;
    if (auto l = pick([&](const std::string& o) { return lower(o) == lower(user); }); !l.empty())
        return l;
    if (auto l = pick([&](const std::string& o) { return !classic.empty() && o == classic; });
        !l.empty())
        return l;
    if (auto l = pick([&](const std::string& o) { return languageOf(o) == languageOf(user); });
        !l.empty())
        return l;
    // The development localisation, then the first offered.
    if (auto l = pick([](const std::string& o) { return o == "en" || o == "English"; }); !l.empty())
        return l;
    return offered.front();
}

} // namespace

CFBundle* CFBundleGetMainBundle() {
    static CFBundle bundle;
    bundle.resourcesFolder = ICombinedServices::resourcesFolder();
    return &bundle;
}

std::vector<std::string> CFBundleCopyBundleLocalizations(const CFBundle* bundle) {
    std::vector<std::string> found;
    if (!bundle || bundle->resourcesFolder.empty()) return found;
    const std::string& folder = bundle->resourcesFolder;
    // The listing is kept while the folder is the same and unchanged (adding,
    // removing or renaming an entry moves its change times), once its last
    // change has settled (utility/kept_files.h).
    struct stat info;
    const bool stamped = ::stat(folder.c_str(), &info) == 0;
    if (stamped) {
        const std::lock_guard<std::mutex> lock(bundle->listingGuard);
        const CFBundle::Listing& kept = bundle->listing;
        if (kept.folder == folder && Utility::SameUnchangedItem(kept.info, info)) return kept.names;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    static const std::string kSuffix = ".lproj";
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        if (itemKind(folder + "/" + name) != 2) continue;
        found.push_back(name.substr(0, name.size() - kSuffix.size()));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    if (stamped && Utility::ChangeHasSettled(info)) {
        const std::lock_guard<std::mutex> lock(bundle->listingGuard);
        bundle->listing = {folder, info, found};
    }
    return found;
}

bool getPreferredLocalization(CFBundle* bundle, TKvoStringUTF8& language) {
    const std::vector<std::string> offered = CFBundleCopyBundleLocalizations(bundle);
    if (offered.empty()) return false;
    language = Platform::KvoStringFromUtf8(bestLocalization(offered, ICombinedServices::preferredLocalization()));
    return true;
}

TKvoStringUTF8 getUILanguageFolder() {
    TKvoStringUTF8 language;
    if (!getPreferredLocalization(CFBundleGetMainBundle(), language))
        return Platform::KvoStringFromUtf8("English.lproj");
    return Platform::KvoStringFromUtf8(std::string(language.GetUTF8()) + ".lproj");
}

bool getLocalizedResourceDirectly(CFBundle* bundle, TKvoStringUTF8 name, TKvoStringUTF8& path) {
    TKvoStringUTF8 language;
    if (!bundle || !getPreferredLocalization(bundle, language)) return false;
    const std::string wanted = name.GetUTF8();
    if (wanted.empty()) return false;
    const std::string candidate =
        bundle->resourcesFolder + "/" + language.GetUTF8() + ".lproj/" + wanted;
    if (itemKind(candidate) == 0) return false;
    path = Platform::KvoStringFromUtf8(withFolderSeparator(candidate));
    return true;
}

bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool) {
    CFBundle* bundle = CFBundleGetMainBundle();
    if (bundle->resourcesFolder.empty()) return false;
    if (getLocalizedResourceDirectly(bundle, name, path)) return true;

    // The bundle search for the first component, the rest appended unchecked.
    const std::string wanted = name.GetUTF8();
    const size_t slash = wanted.find('/');
    const std::string head = wanted.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : wanted.substr(slash + 1);
    if (head.empty()) return false;
    std::vector<std::string> places{bundle->resourcesFolder};
    TKvoStringUTF8 language;
    if (getPreferredLocalization(bundle, language))
        places.push_back(bundle->resourcesFolder + "/" + language.GetUTF8() + ".lproj");
    places.push_back(bundle->resourcesFolder + "/en.lproj");
    places.push_back(bundle->resourcesFolder + "/English.lproj");
    for (const std::string& place : places) {
        const std::string found = place + "/" + head;
        if (itemKind(found) == 0) continue;
        std::string result = found;
        if (!rest.empty()) result += "/" + rest;
        path = Platform::KvoStringFromUtf8(withFolderSeparator(result));
        return true;
    }
    return false;
}

bool getLocalizedResource(const TKvoStringUTF8& name, FSRef* ref) {
    TKvoStringUTF8 path;
    if (!ref || !getLocalizedResource(name, path, false)) return false;
    return Utility::FSPathMakeRef(path, ref, nullptr) == noErr;
}

bool getNonLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path) {
    const std::string folder = CFBundleGetMainBundle()->resourcesFolder;
    const std::string candidate = folder + "/" + name.GetUTF8();
    path = Platform::KvoStringFromUtf8(withFolderSeparator(candidate));
    return !folder.empty() && itemKind(candidate) != 0;
}

std::wstring getLocalizedPath(const std::wstring& path) {
    FSRef ref;
    if (path.empty() || Utility::FSPathMakeRef(TKvoStringUTF8(path), &ref, nullptr) != noErr)
        return path;
    // Without a trailing separator; the root keeps its "/".
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == L'/')
        trimmed.pop_back();
    if (trimmed == L"/") return L"/";
    // The display name: the item's own name (this system hides no extension
    // and translates no folder name).
    const size_t cut = trimmed.find_last_of(L'/');
    const std::wstring display = cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);
    const std::wstring parent = cut == std::wstring::npos ? std::wstring() : trimmed.substr(0, cut);
    if (parent.empty()) return display;
    return getLocalizedPath(parent) + L"/" + display;
}

void LocalNameToPathName(const TKvoStringUTF8& name, TKvoStringUTF8& path) {
    FSRef folder;
    TKvoStringUTF8 folderPath;
    if (Utility::GetInstallFolderFSRef(&folder, false) &&
        Utility::GetPathFromFSRef(folderPath, &folder)) {
        folderPath.EnsureEndsWithSeparator();
        path = folderPath + name;
    } else {
        path = name;
    }
}
