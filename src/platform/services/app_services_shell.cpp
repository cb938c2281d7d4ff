// The headless defaults of the application services the shell answers once it
// runs: plain folder and file operations, the image and framework-folder
// lookups (through the object's own operations, so an override of one is
// honoured by the others), and the empty answers of a program without a
// platform environment or record store.
#include "platform/services/app_services.h"

#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"

#include <cerrno>
#include <cstring>
#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::Framework {
namespace {

bool isFolderAt(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const std::string& emptyEnvironmentValue() {
    static const std::string* const empty = new std::string;
    return *empty;
}

// A name below a folder: not empty, not absolute, no ".." component, no NUL.
bool staysBelowFolder(const std::wstring& name) {
    if (name.empty() || name[0] == L'/' || name.find(L'\0') != std::wstring::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find(L'/', start);
        const std::size_t end = slash == std::wstring::npos ? name.size() : slash;
        if (name.compare(start, end - start, L"..") == 0) return false;
        if (slash == std::wstring::npos) break;
        start = slash + 1;
    }
    return true;
}

} // namespace

bool ICombinedServices::CreateFolder(const TKvoStringUTF8& path) {
    const std::string bytes = path.GetUTF8();
    if (bytes.empty()) return false;
    if (::mkdir(bytes.c_str(), 0755) != 0 && errno != EEXIST) return false;
    return isFolderAt(bytes);
}

bool ICombinedServices::EraseFile(const TKvoStringUTF8& path) {
    const std::string bytes = path.GetUTF8();
    if (bytes.empty()) return false;
    struct stat info;
    if (::lstat(bytes.c_str(), &info) != 0) return false;
    const int status = S_ISDIR(info.st_mode) ? ::rmdir(bytes.c_str()) : ::unlink(bytes.c_str());
    return status == 0;
}

std::wstring ICombinedServices::getImagePath(const std::string& name) {
    return getImagePath(mb_to_w(name));
}

std::wstring ICombinedServices::getImagePath(const std::wstring& name) {
    // Names come from layout files: one that would leave the folders finds
    // nothing.
    if (!staysBelowFolder(name)) return {};
    const std::wstring relative = L"Images/" + name;
    const std::wstring folder = getUserFolderPath();
    if (!folder.empty()) {
        const std::wstring user = folder + relative;
        if (FileExists(TKvoStringUTF8(user))) return user;
    }
    return getFrameworkPath(relative);
}

std::wstring ICombinedServices::getLocalizedFrameworkPath() {
    const std::string folder = resourcesFolder();
    if (folder.empty()) return {};
    return utf8_to_w(folder + "/" + preferredLocalization() + ".lproj/Framework");
}

std::wstring ICombinedServices::getLocalizedPath(const std::wstring& path) {
    return path;
}

bool ICombinedServices::checkOS(const char* name) {
    return name != nullptr && std::strcmp(name, "mac") == 0;
}

float ICombinedServices::getApplicationDefaultsFloatForKey(const std::string& key, float fallback) {
    const std::string text = getApplicationDefaultsValueForKey(key);
    // The leading number, read the same whatever the user's decimal separator.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    if (!(stream >> value)) return fallback;
    return value;
}

const std::string& ICombinedServices::getEnvVariable(const std::string&) {
    return emptyEnvironmentValue();
}

std::string ICombinedServices::getFileVersionStr() const {
    return {};
}

void** ICombinedServices::NewResourceHandle(const unsigned long& size) {
    return reinterpret_cast<void**>(NewHandle(static_cast<Size>(size)));
}

void ICombinedServices::DisposeResourceHandle(void** handle) {
    if (handle) DisposeHandle(reinterpret_cast<Handle>(handle));
}

bool ICombinedServices::GetByOstAndId(unsigned int, short, void**& handle, unsigned long& size) {
    handle = nullptr;
    size = 0;
    return false;
}

bool ICombinedServices::ExistsByOstAndId(unsigned int, short) {
    return false;
}

bool ICombinedServices::UpdateByOstAndId(void**, unsigned int, short, const TKvoStringUTF8&) {
    return false;
}

int ICombinedServices::UpdateByOstAndUniqueId(void**, unsigned int, const TKvoStringUTF8&) {
    return 0;
}

TKvoStringUTF8 ICombinedServices::GetRecordName(unsigned int, short) {
    return TKvoStringUTF8();
}

} // namespace Zantiq::Orvella::Framework
