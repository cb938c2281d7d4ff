// The preference files of persistent data sources: loading a file (keeping a
// damaged one aside rather than overwriting it), finding "datasource" entries,
// writing the file whole, the per-path serializers, and the start-up
// initializers.
#include "databinding/data_source_serializer.h"

#include "platform/services/app_services.h"
#include "platform/services/debug_output.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_file_ops.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace Zantiq::Orvella::DataBinding {
namespace {

constexpr const char* kRootName = "preferences";
constexpr const char* kEntryTag = "datasource";
constexpr const char* kNameAttribute = "name";

TKvoStringUTF8 pathString(const std::string& utf8) {
    TKvoStringUTF8 path;
    path.FromUTF8(utf8.c_str());
    return path;
}

// Moves a file that could not be loaded to a free name beside it
// ("<name>.damaged", then "<name>.damaged-2"...); answers the new path, or
// empty when it could not be moved.
std::string keepAside(const std::string& path) {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string aside = path + ".damaged";
        if (attempt != 1) aside += '-' + std::to_string(attempt);
        const int error = Platform::Linux::RenameNoReplace(path, aside);
        if (error == 0) return aside;
        if (error != EEXIST) return {};
    }
    return {};
}

// Whether the preference files still have to be written when the process
// ends (a serializer exists that no shut-down pass has written).
bool gExitFlushPending = false;

void flushAtExit() {
    gExitFlushPending = false;
    DataSourceSerializer::FinalizeInstances();
}

} // namespace

bool DataSourceSerializer::m_valid = false;

std::map<std::wstring, DataSourceSerializer*>& DataSourceSerializer::instances() {
    // Never destroyed, so that data sources finalized by static objects at
    // exit still find it.
    static auto* const map = new std::map<std::wstring, DataSourceSerializer*>;
    return *map;
}

DataSourceSerializer::DataSourceSerializer(const std::wstring& fileName) : mFileName(fileName) {
    _InitFileName(mFileName);
    const std::string path = w_to_utf8(mFileName);
    if (!path.empty() && mDocument.load(pathString(path)) && mDocument.root) {
        mLoadStatus = LoadStatus::Loaded;
        return;
    }
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) {
        mLoadStatus = path.empty() || errno == ENOENT ? LoadStatus::Missing : LoadStatus::Unsafe;
    } else if (S_ISREG(info.st_mode)) {
        // A file that exists but cannot be read is kept, under a new name,
        // for the user to recover; it is never replaced by an empty document.
        mKeptAsidePath = keepAside(path);
        mLoadStatus = mKeptAsidePath.empty() ? LoadStatus::Unsafe : LoadStatus::Damaged;
    } else {
        mLoadStatus = LoadStatus::Unsafe;
    }
    if (mLoadStatus == LoadStatus::Damaged)
        Platform::dbg_printf("preference file \"%s\" could not be read; kept as \"%s\"\n",
                            path.c_str(), mKeptAsidePath.c_str());
    else if (mLoadStatus == LoadStatus::Unsafe)
        Platform::dbg_printf("preference file \"%s\" could not be read nor kept aside; it will "
                            "not be written\n",
                            path.c_str());
    mDocument.create(kRootName);
}

DataSourceSerializer::~DataSourceSerializer() {
    Flush();
}

bool DataSourceSerializer::Flush() {
    // A file that could neither be read nor moved aside is left alone.
    if (mLoadStatus == LoadStatus::Unsafe) return false;
    const std::string path = w_to_utf8(mFileName);
    if (path.empty()) return false;
    return mDocument.save(pathString(path));
}

void DataSourceSerializer::_InitFileName(std::wstring& name) {
    if (!name.empty()) return;
    Framework::ICombinedServices* services = _AppServices();
    const std::wstring fileName = services->getDefaultFileName(22);
    if (services->openUserPrefs(fileName, 3) == 0)
        name = services->getUserPrefsPath(fileName);
    else
        name = services->getUserFolderPath() + fileName;
}

DataSourceSerializer* DataSourceSerializer::Instance(std::wstring name) {
    _InitFileName(name);
    return InstanceWinFullPath(name);
}

DataSourceSerializer* DataSourceSerializer::InstanceWinFullPath(std::wstring name) {
    if (name.empty()) return Instance(name);
    std::map<std::wstring, DataSourceSerializer*>& map = instances();
    const auto found = map.find(name);
    if (found != map.end()) return found->second;
    DataSourceSerializer* made = new DataSourceSerializer(name);
    map.emplace(name, made);
    if (!gExitFlushPending) {
        // A run that ends without the shut-down pass still writes its files.
        gExitFlushPending = std::atexit(flushAtExit) == 0;
    }
    return made;
}

void DataSourceSerializer::FinalizeInstances() {
    std::map<std::wstring, DataSourceSerializer*> all;
    all.swap(instances());
    for (auto& [path, serializer] : all)
        delete serializer;
}

bool DataSourceSerializer::FlushAll() {
    bool ok = true;
    for (auto& [path, serializer] : instances())
        ok = serializer->Flush() && ok;
    return ok;
}

bool DataSourceSerializer::Validate() {
    if (m_valid) return true;
    m_valid = _AppServices()->validateUserPrefs();
    return m_valid;
}

void DataSourceSerializer::ForgetValidation() {
    m_valid = false;
}

Platform::XML::Node* DataSourceSerializer::entry(const std::string& name, bool create) {
    if (!mDocument.root) {
        if (!create) return nullptr;
        mDocument.create(kRootName);
    }
    return mDocument.root->children.get(kEntryTag, kNameAttribute, name, create);
}

std::vector<const GeneralInitializer*>& GeneralInitializer::getList() {
    static std::vector<const GeneralInitializer*> mgListOfInitializers;
    return mgListOfInitializers;
}

void GeneralInitializer::Activate() {
    // By index: an initializer may make further ones while it runs.
    std::vector<const GeneralInitializer*>& list = getList();
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->OnInitialize();
}

} // namespace Zantiq::Orvella::DataBinding
