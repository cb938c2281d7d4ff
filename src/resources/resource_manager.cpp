// The Resource Manager over resource-map files: the chain of open maps, the
// current file, resource handles in native order and writing changes back
// through a whole-file replacement, so that a failed write keeps the old file.
#include "resources/resource_manager.h"

#include "platform/classic/memory.h"
#include "platform/linux/lnx_replace_file.h"
#include "resources/core_endian.h"
#include "resources/resource_fork.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Zantiq::Orvella::Resources::StoredResource;
using Zantiq::Orvella::Resources::StoredResourceMap;

// Largest file taken for a resource map: 24-bit data offsets, the last
// resource's bytes and a 16-bit-addressed map stay well inside it.
constexpr std::streamoff kMaxResourceFileSize = 64L * 1024 * 1024;
constexpr ResID kFirstUniqueID = 128;

struct Entry {
    StoredResource stored;   // bytes as in the file (big-endian)
    Handle loaded = nullptr; // native copy handed out, owned by the manager
    bool changed = false;    // loaded data to be written back
};

struct OpenFile {
    ResFileRefNum refNum = -1;
    std::string path;
    bool writable = false;
    bool mapChanged = false;
    UInt16 attributes = 0;
    std::list<Entry> entries;
};

struct HandleHome {
    OpenFile* file;
    Entry* entry;
};

// In opening order: the newest file is the top of the chain.
std::vector<std::unique_ptr<OpenFile>> g_files;
std::map<Handle, HandleHome> g_handles;
ResFileRefNum g_current = 0;
ResFileRefNum g_nextRefNum = 1;
OSErr g_resError = noErr;
Boolean g_resLoad = true;

OSErr setError(OSErr e) {
    g_resError = e;
    return e;
}

int indexOfFile(ResFileRefNum refNum) {
    for (size_t i = 0; i < g_files.size(); ++i)
        if (g_files[i]->refNum == refNum) return int(i);
    return -1;
}

OpenFile* fileOf(ResFileRefNum refNum) {
    const int i = indexOfFile(refNum);
    return i < 0 ? nullptr : g_files[size_t(i)].get();
}

OpenFile* currentFile() {
    return g_current == 0 ? nullptr : fileOf(g_current);
}

// The files searched from the current one: it, then those opened before it.
std::vector<OpenFile*> chainFromCurrent() {
    std::vector<OpenFile*> chain;
    for (int i = indexOfFile(g_current); i >= 0; --i)
        chain.push_back(g_files[size_t(i)].get());
    return chain;
}

bool pstringEquals(const std::string& name, ConstStr255Param p) {
    return p && name.size() == p[0] && std::memcmp(name.data(), p + 1, p[0]) == 0;
}

Entry* findById(OpenFile* file, ResType type, ResID id) {
    for (Entry& e : file->entries)
        if (e.stored.type == type && e.stored.id == id) return &e;
    return nullptr;
}

Entry* findByName(OpenFile* file, ResType type, ConstStr255Param name) {
    for (Entry& e : file->entries)
        if (e.stored.type == type && e.stored.hasName && pstringEquals(e.stored.name, name))
            return &e;
    return nullptr;
}

// The native copy of a resource, made on first use.
Handle load(OpenFile* file, Entry* e) {
    if (!e->loaded) {
        Handle h = NewHandle(Size(e->stored.data.size()));
        if (!h) {
            setError(memFullErr);
            return nullptr;
        }
        if (!e->stored.data.empty()) std::memcpy(*h, e->stored.data.data(), e->stored.data.size());
        CoreEndianFlipData(kCoreEndianResourceManagerDomain, e->stored.type, e->stored.id, *h,
                           e->stored.data.size(), false);
        e->loaded = h;
        g_handles[h] = HandleHome{file, e};
    }
    setError(noErr);
    return e->loaded;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxResourceFileSize) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(size_t(size));
    return size == 0 || bool(in.read(bytes.data(), size));
}

// Writes the file's map with every changed resource in big-endian order.
OSErr writeFile(OpenFile* file) {
    if (!file->writable) return setError(wrPermErr);
    StoredResourceMap map;
    map.fileAttributes = file->attributes;
    for (Entry& e : file->entries) {
        StoredResource stored = e.stored;
        if (e.loaded && e.changed) {
            const Size size = GetHandleSize(e.loaded);
            stored.data.assign(*e.loaded, *e.loaded + size);
            CoreEndianFlipData(kCoreEndianResourceManagerDomain, stored.type, stored.id,
                               stored.data.data(), stored.data.size(), true);
        }
        map.resources.push_back(std::move(stored));
    }
    std::string bytes;
    if (!Zantiq::Orvella::Resources::SerializeResourceMap(map, bytes))
        return setError(addResFailed);
    if (Zantiq::Orvella::Platform::Linux::ReplaceFileContents(file->path, bytes) != 0)
        return setError(ioErr);
    // The file now holds what was written.
    size_t i = 0;
    for (Entry& e : file->entries) {
        e.stored.data = map.resources[i++].data;
        e.changed = false;
    }
    file->mapChanged = false;
    return setError(noErr);
}

bool hasChanges(const OpenFile* file) {
    if (file->mapChanged) return true;
    for (const Entry& e : file->entries)
        if (e.changed) return true;
    return false;
}

ResFileRefNum newRefNum() {
    for (;;) {
        const ResFileRefNum candidate = g_nextRefNum;
        g_nextRefNum = g_nextRefNum == 0x7FFF ? 1 : ResFileRefNum(g_nextRefNum + 1);
        if (!fileOf(candidate)) return candidate;
    }
}

bool resolvePath(const char* path, std::string& resolved) {
    if (!path || !*path) return false;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr) return false;
    UInt8 buffer[kFSRefPathCapacity];
    if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr) return false;
    resolved = reinterpret_cast<const char*>(buffer);
    return true;
}

OSErr openResolved(const std::string& path, SInt8 permissions, ResFileRefNum* refNum) {
    if (!refNum) return setError(paramErr);
    *refNum = -1;
    for (const auto& file : g_files) {
        if (file->path == path) {
            *refNum = file->refNum;
            g_current = file->refNum;
            return setError(noErr);
        }
    }
    const bool canWrite = ::access(path.c_str(), W_OK) == 0;
    bool writable = false;
    switch (permissions) {
    case fsRdPerm:
        writable = false;
        break;
    case fsCurPerm:
        writable = canWrite;
        break;
    default:
        if (!canWrite) return setError(permErr);
        writable = true;
        break;
    }
    std::string bytes;
    if (!readWholeFile(path, bytes)) return setError(fnfErr);
    StoredResourceMap map;
    if (!Zantiq::Orvella::Resources::ParseResourceMap(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), map))
        return setError(mapReadErr);

    auto file = std::make_unique<OpenFile>();
    file->refNum = newRefNum();
    file->path = path;
    file->writable = writable;
    file->attributes = map.fileAttributes;
    for (StoredResource& stored : map.resources)
        file->entries.push_back(Entry{std::move(stored), nullptr, false});
    *refNum = file->refNum;
    g_current = file->refNum;
    g_files.push_back(std::move(file));
    return setError(noErr);
}

void forgetHandle(Handle h) {
    g_handles.erase(h);
}

} // namespace

OSErr FSGetDataForkName(HFSUniStr255* name) {
    if (name) name->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* name) {
    static const char16_t kName[] = u"RESOURCE_FORK";
    if (name) {
        name->length = UInt16(std::size(kName) - 1);
        for (size_t i = 0; i < name->length; ++i)
            name->unicode[i] = kName[i];
    }
    return noErr;
}

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount, const UniChar*, SInt8 permissions,
                         ResFileRefNum* refNum) {
    if (refNum) *refNum = -1;
    if (!ref) return setError(paramErr);
    UInt8 buffer[kFSRefPathCapacity];
    if (FSRefMakePath(ref, buffer, sizeof buffer) != noErr) return setError(fnfErr);
    return openResolved(reinterpret_cast<const char*>(buffer), permissions, refNum);
}

OSErr OpenResourceFileAtPath(const char* path, SInt8 permissions, ResFileRefNum* refNum) {
    if (refNum) *refNum = -1;
    std::string resolved;
    if (!resolvePath(path, resolved)) return setError(fnfErr);
    return openResolved(resolved, permissions, refNum);
}

OSErr CreateResourceFileAtPath(const char* path) {
    if (!path || !*path) return setError(paramErr);
    std::string existing;
    if (readWholeFile(path, existing) && !existing.empty()) return setError(dupFNErr);
    std::string bytes;
    Zantiq::Orvella::Resources::SerializeResourceMap(StoredResourceMap{}, bytes);
    if (Zantiq::Orvella::Platform::Linux::ReplaceFileContents(path, bytes) != 0)
        return setError(ioErr);
    return setError(noErr);
}

ResFileRefNum FindOpenResourceFile(const char* path) {
    std::string resolved;
    if (!resolvePath(path, resolved)) return -1;
    for (const auto& file : g_files)
        if (file->path == resolved) return file->refNum;
    return -1;
}

void UpdateResFile(ResFileRefNum refNum) {
    OpenFile* file = fileOf(refNum);
    if (!file) {
        setError(resFNotFound);
        return;
    }
    if (hasChanges(file))
        writeFile(file);
    else
        setError(noErr);
}

void CloseResFile(ResFileRefNum refNum) {
    const int index = indexOfFile(refNum);
    if (index < 0) {
        setError(resFNotFound);
        return;
    }
    OpenFile* file = g_files[size_t(index)].get();
    OSErr result = noErr;
    if (file->writable && hasChanges(file)) result = writeFile(file);
    for (Entry& e : file->entries) {
        if (e.loaded) {
            forgetHandle(e.loaded);
            DisposeHandle(e.loaded);
        }
    }
    g_files.erase(g_files.begin() + index);
    if (g_current == refNum) g_current = index > 0 ? g_files[size_t(index - 1)]->refNum : 0;
    setError(result);
}

ResFileRefNum CurResFile() {
    return g_current;
}

void UseResFile(ResFileRefNum refNum) {
    if (refNum != 0 && !fileOf(refNum)) {
        setError(resFNotFound);
        return;
    }
    g_current = refNum;
    setError(noErr);
}

OSErr ResError() {
    return g_resError;
}

void SetResLoad(Boolean load) {
    g_resLoad = load;
}
Boolean LMGetResLoad() {
    return g_resLoad;
}

Handle GetResource(ResType type, ResID id) {
    for (OpenFile* file : chainFromCurrent())
        if (Entry* e = findById(file, type, id)) return load(file, e);
    setError(resNotFound);
    return nullptr;
}

Handle GetNamedResource(ResType type, ConstStr255Param name) {
    for (OpenFile* file : chainFromCurrent())
        if (Entry* e = findByName(file, type, name)) return load(file, e);
    setError(resNotFound);
    return nullptr;
}

SInt16 CountResources(ResType type) {
    int count = 0;
    for (OpenFile* file : chainFromCurrent())
        for (const Entry& e : file->entries)
            if (e.stored.type == type) ++count;
    setError(noErr);
    return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

Handle Get1Resource(ResType type, ResID id) {
    OpenFile* file = currentFile();
    Entry* e = file ? findById(file, type, id) : nullptr;
    if (!e) {
        setError(resNotFound);
        return nullptr;
    }
    return load(file, e);
}

Handle Get1NamedResource(ResType type, ConstStr255Param name) {
    OpenFile* file = currentFile();
    Entry* e = file ? findByName(file, type, name) : nullptr;
    if (!e) {
        setError(resNotFound);
        return nullptr;
    }
    return load(file, e);
}

Handle Get1IndResource(ResType type, SInt16 index) {
    OpenFile* file = currentFile();
    if (file && index >= 1) {
        SInt16 seen = 0;
        for (Entry& e : file->entries)
            if (e.stored.type == type && ++seen == index) return load(file, &e);
    }
    setError(resNotFound);
    return nullptr;
}

SInt16 Count1Resources(ResType type) {
    int count = 0;
    if (OpenFile* file = currentFile())
        for (const Entry& e : file->entries)
            if (e.stored.type == type) ++count;
    setError(noErr);
    return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

namespace {
std::vector<ResType> typesOf(const OpenFile* file) {
    std::vector<ResType> types;
    for (const Entry& e : file->entries) {
        bool seen = false;
        for (ResType t : types)
            seen = seen || t == e.stored.type;
        if (!seen) types.push_back(e.stored.type);
    }
    return types;
}

bool idUsed(const std::vector<OpenFile*>& files, ResType type, ResID id) {
    for (OpenFile* file : files)
        if (findById(file, type, id)) return true;
    return false;
}

ResID uniqueIn(const std::vector<OpenFile*>& files, ResType type) {
    for (int id = kFirstUniqueID; id <= 0x7FFF; ++id)
        if (!idUsed(files, type, ResID(id))) return ResID(id);
    return -1;
}
} // namespace

SInt16 Count1Types() {
    OpenFile* file = currentFile();
    setError(noErr);
    return file ? SInt16(typesOf(file).size()) : 0;
}

void Get1IndType(ResType* type, SInt16 index) {
    if (!type) return;
    *type = 0;
    OpenFile* file = currentFile();
    if (!file || index < 1) return;
    const std::vector<ResType> types = typesOf(file);
    if (size_t(index) <= types.size()) *type = types[size_t(index - 1)];
}

ResID UniqueID(ResType type) {
    std::vector<OpenFile*> all;
    for (const auto& file : g_files)
        all.push_back(file.get());
    return uniqueIn(all, type);
}

ResID Unique1ID(ResType type) {
    OpenFile* file = currentFile();
    if (!file) return kFirstUniqueID;
    return uniqueIn({file}, type);
}

void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end()) {
        setError(resNotFound);
        return;
    }
    const StoredResource& stored = found->second.entry->stored;
    if (id) *id = stored.id;
    if (type) *type = stored.type;
    if (name) {
        name[0] = (unsigned char)stored.name.size();
        std::memcpy(name + 1, stored.name.data(), stored.name.size());
    }
    setError(noErr);
}

ResFileRefNum HomeResFile(Handle resource) {
    const auto found = g_handles.find(resource);
    return found == g_handles.end() ? -1 : found->second.file->refNum;
}

void AddResource(Handle data, ResType type, ResID id, ConstStr255Param name) {
    OpenFile* file = currentFile();
    if (!file || !data || g_handles.count(data) || !file->writable) {
        setError(addResFailed);
        return;
    }
    Entry e;
    e.stored.type = type;
    e.stored.id = id;
    if (name && name[0]) {
        e.stored.hasName = true;
        e.stored.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    e.loaded = data;
    e.changed = true;
    file->entries.push_back(std::move(e));
    g_handles[data] = HandleHome{file, &file->entries.back()};
    file->mapChanged = true;
    setError(noErr);
}

void ChangedResource(Handle resource) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end()) {
        setError(resNotFound);
        return;
    }
    if (!found->second.file->writable) {
        setError(resAttrErr);
        return;
    }
    found->second.entry->changed = true;
    setError(noErr);
}

void WriteResource(Handle resource) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end()) {
        setError(resNotFound);
        return;
    }
    OpenFile* file = found->second.file;
    if (hasChanges(file))
        writeFile(file);
    else
        setError(noErr);
}

void RemoveResource(Handle resource) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end() || !found->second.file->writable) {
        setError(rmvResFailed);
        return;
    }
    OpenFile* file = found->second.file;
    Entry* entry = found->second.entry;
    g_handles.erase(found);
    for (auto it = file->entries.begin(); it != file->entries.end(); ++it) {
        if (&*it == entry) {
            file->entries.erase(it);
            break;
        }
    }
    file->mapChanged = true;
    setError(noErr);
}

void ReleaseResource(Handle resource) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end()) {
        setError(resNotFound);
        return;
    }
    Entry* entry = found->second.entry;
    // A changed resource keeps its handle until it has been written.
    if (entry->changed) {
        setError(resAttrErr);
        return;
    }
    g_handles.erase(found);
    entry->loaded = nullptr;
    DisposeHandle(resource);
    setError(noErr);
}

void DetachResource(Handle resource) {
    const auto found = g_handles.find(resource);
    if (found == g_handles.end()) {
        setError(resNotFound);
        return;
    }
    found->second.entry->loaded = nullptr;
    found->second.entry->changed = false;
    g_handles.erase(found);
    setError(noErr);
}
