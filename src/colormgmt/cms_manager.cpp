// The colour-management manager's profile lists and pixel matching.
#include "colormgmt/cms_manager.h"

#include "platform/core/lasting_standin.h"
#include "platform/services/app_services.h"
#include "resources/alerts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// The teller of profile failures: an alert unless a test or a screen sets
// another. Made on first use and never destroyed, so a failure told while
// static objects are torn down still finds it.
constinit LastingStandin<ProfileFailureTeller> cmTeller;

ProfileFailureTeller& cmFailureTeller() {
    return cmTeller.get([] {
        return new ProfileFailureTeller([](const std::string& message) { error(message.c_str()); });
    });
}

// Files of the profile folders that are meant to be profiles: others (notes,
// measurement data) are passed over without a word.
bool cmNamedAsProfile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".icc" || extension == ".icm";
}

}  // namespace

void setProfileFailureTeller(ProfileFailureTeller tell) { cmFailureTeller() = std::move(tell); }

void tellProfileFailure(const std::string& message) {
    if (cmFailureTeller()) cmFailureTeller()(message);
}

void CMSManager::tellOnceAbout(const std::string& file, const std::string& message) const {
    if (mToldFiles.insert(file).second) tellProfileFailure(message);
}

std::string ProfileMap::lookup(const std::wstring& name) const {
    for (const auto& [path, listed] : *this)
        if (listed == name) return path;
    return {};
}

CMSManager& CMSManager::instance() {
    static CMSManager manager(systemProfileFolders());
    return manager;
}

CMSManager::CMSManager(std::vector<std::string> folders) : mFolders(std::move(folders)) {
    mEngines.emplace(kLittleCmsEngine, getDefaultCMM());
    LoadProfiles();
}

std::wstring CMSManager::getDefaultCMM() { return L"LittleCMS"; }
std::wstring CMSManager::getDefaultRGBProfile() { return L"sRGB IEC61966-2.1"; }
std::wstring CMSManager::getDefaultCMYKProfile() { return L"Coated FOGRA39"; }

void CMSManager::LoadProfiles() {
    for (const std::string& folder : mFolders) LoadProfilesFolder(folder);
}

void CMSManager::LoadProfilesFolder(const std::string& folder) {
    std::error_code failed;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed))
        entries.push_back(it->path());
    // Entries in name order, so that which of two equal duplicates wins does
    // not depend on the file system.
    std::sort(entries.begin(), entries.end());
    Profile profile;
    for (const std::filesystem::path& entry : entries) {
        if (std::filesystem::is_directory(entry, failed)) {
            LoadProfilesFolder(entry.string());
            continue;
        }
        std::string why;
        if (!profile.init(entry.string(), &why)) {
            if (cmNamedAsProfile(entry))
                tellOnceAbout(entry.string(), "The colour profile file \"" + entry.string() +
                                                  "\" cannot be used (" + why +
                                                  "); it is left out of the lists of profiles.");
            continue;
        }
        const ProfileDateTime date = profile.calibrationDateTimeTag();
        if (profile.isRGB()) addProfileToMap(&mRGB, profile.path(), profile.name(), date);
        if (profile.isCMYK()) addProfileToMap(&mCMYK, profile.path(), profile.name(), date);
        if (profile.isProofingCapable())
            addProfileToMap(&mProofing, profile.path(), profile.name(), date);
    }
}

void CMSManager::addProfileToMap(ProfileMap* list, const std::string& path,
                                 const std::wstring& name, const ProfileDateTime& dateTime) {
    if (list == nullptr) return;
    const std::string listed = list->lookup(name);
    const auto found = list->find(listed);
    if (found != list->end() && found->second == name && found->first != path) {
        // A file that can no longer be opened counts as dated zero.
        Profile earlier;
        const ProfileDateTime listedDate =
            earlier.init(listed) ? earlier.calibrationDateTimeTag() : ProfileDateTime{};
        if (dateTime < listedDate) return;
        list->erase(found);
    }
    (*list)[path] = name;
}

bool CMSManager::ApplyTransform(const Transform* transform, uint32_t* pixels, size_t stride,
                                size_t rows) const {
    if (transform == nullptr || !transform->isBuilt() || pixels == nullptr ||
        transform->inputIsCMYK() || transform->outputIsCMYK())
        return false;
    transform->apply(pixels, stride, stride / 4, rows);
    return true;
}

bool CMSManager::ConvertToRGB(const Transform* transform, const void* source, bool sourceIsCMYK,
                              uint32_t* destination, size_t stride, size_t rows) const {
    if (transform == nullptr || !transform->isBuilt() || source == nullptr ||
        destination == nullptr || transform->inputIsCMYK() != sourceIsCMYK ||
        transform->outputIsCMYK())
        return false;
    transform->apply(source, stride, destination, stride, stride / 4, rows);
    return true;
}

std::vector<std::string> systemProfileFolders() {
    std::vector<std::string> folders = {"/usr/share/color/icc", "/usr/local/share/color/icc"};
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && *data)
        folders.push_back(std::string(data) + "/icc");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/icc");
    if (home && *home) folders.push_back(std::string(home) + "/.color/icc");
    // The program's own profiles (its sRGB, the default RGB profile), last,
    // so that an installed copy of equal date is not displaced by it.
    const std::string resources = Zantiq::Orvella::Framework::ICombinedServices::resourcesFolder();
    if (!resources.empty()) folders.push_back(resources + "/Color Profiles");
    return folders;
}

}  // namespace Zantiq::Orvella::ColorMgmt
