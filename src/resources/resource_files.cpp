// Opening resource maps by path or folder and name, and the add, read and
// count routines that make a file current only for the call. Also the builder
// of classic string-list images.
#include "resources/resource_files.h"

#include "platform/classic/memory.h"
#include "resources/common_routines.h"
#include "resources/resource_manager.h"
#include "utility/fileutils.h"

#include <algorithm>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Makes a file current for the lifetime of the object and the previous
// current file current again afterwards.
class CurrentResourceFile {
public:
    explicit CurrentResourceFile(short file) : mPrevious(CurResFile()) {
        UseResFile(file);
        mOk = ResError() == noErr;
    }
    ~CurrentResourceFile() { UseResFile(mPrevious); }
    bool ok() const { return mOk; }

private:
    short mPrevious;
    bool mOk;
};

// Steps of the string-list image; its size is kept in 16 bits.
constexpr int kStrPoundStep = 1000;
constexpr int kStrPoundLimit = 0x7FFF;

// The common part of both add_resource forms: h is added on success (the
// manager then owns it) and is left an ordinary handle otherwise.
bool addHandle(short file, Handle h, unsigned int type, short& id, unsigned char* name,
               bool replace) {
    if (file == -1 || !h) return false;
    CurrentResourceFile current(file);
    if (!current.ok()) return false;
    short chosen = id;
    if (chosen < 0) {
        chosen = UniqueID(type);
        if (chosen < 0) return false;
    } else if (Handle old = Get1Resource(type, chosen)) {
        if (!replace) return false;
        // The old resource leaves the map; its handle is ours to free.
        DestroyResourceAndHandle(old);
        if (ResError() != noErr) return false;
        DisposeHandle(old);
    }
    AddResource(h, type, chosen, name);
    if (ResError() != noErr) return false;
    WriteResource(h);
    if (ResError() != noErr) {
        RemoveResource(h);
        return false;
    }
    id = chosen;
    ReleaseResource(h);
    return true;
}

bool copyResource(Handle h, int size, void* out) {
    if (!h) return false;
    const Size available = GetHandleSize(h);
    const Size count = std::min<Size>(available, size < 0 ? 0 : size);
    if (count > 0 && out) std::memcpy(out, *h, size_t(count));
    return true;
}

} // namespace

short open_resource_file_fork(const TKvoStringUTF8& path, bool write) {
    FSRef ref;
    if (Utility::FSPathMakeRef(path, &ref, nullptr) != noErr) return -1;
    // An open map is handed back as it is; the current file stays.
    const short open = FindOpenResourceFile(reinterpret_cast<const char*>(ref.hidden));
    if (open != -1) return open;
    short refNum = -1;
    if (FSOpenResourceFile(&ref, 0, nullptr, write ? fsRdWrPerm : fsRdPerm, &refNum) != noErr)
        return -1;
    return refNum;
}

short open_resource_file(FSRef folder, const TKvoStringUTF8& name, short permission, bool dataFork,
                         bool) {
    FSRef file;
    if (Utility::FSMakeFSRefChild(&folder, name, &file) != noErr) return -1;
    HFSUniStr255 fork;
    if (dataFork)
        FSGetDataForkName(&fork);
    else
        FSGetResourceForkName(&fork);
    short refNum = -1;
    if (FSOpenResourceFile(&file, fork.length, fork.unicode, SInt8(permission), &refNum) != noErr)
        return -1;
    return refNum;
}

short open_resource_file(const TKvoStringUTF8& path, short permission, bool dataFork, bool flag) {
    const TKvoStringUTF8 folderPath = path.GetPathFromPathName();
    const TKvoStringUTF8 name = path.GetFileNameFromPathName();
    if (name.IsEmpty()) return -1;
    FSRef folder;
    if (Utility::FSPathMakeRef(folderPath.IsEmpty() ? TKvoStringUTF8(".") : folderPath, &folder,
                               nullptr) != noErr)
        return -1;
    return open_resource_file(folder, name, permission, dataFork, flag);
}

bool add_resource(short file, int length, void* data, unsigned int type, short& id,
                  unsigned char* name, bool replace) {
    if (file == -1 || length < 0 || (length > 0 && !data)) return false;
    Handle h = NewHandle(length);
    if (!h) return false;
    if (length > 0) std::memcpy(*h, data, size_t(length));
    if (addHandle(file, h, type, id, name, replace)) return true;
    DisposeHandle(h);
    return false;
}

bool add_resource(short file, char**& handle, unsigned int type, short& id, unsigned char* name,
                  bool replace) {
    if (!addHandle(file, handle, type, id, name, replace)) return false;
    handle = nullptr;
    return true;
}

bool read_resource(short file, int size, void* out, unsigned int type, unsigned char* name) {
    if (file == -1 || !name) return false;
    CurrentResourceFile current(file);
    if (!current.ok()) return false;
    Handle h = Get1NamedResource(type, name);
    if (!copyResource(h, size, out)) return false;
    ReleaseResource(h);
    return true;
}

bool read_resource(short file, int size, void* out, unsigned int type, int id,
                   unsigned char* nameOut) {
    if (file == -1) return false;
    CurrentResourceFile current(file);
    if (!current.ok()) return false;
    Handle h = Get1Resource(type, short(id));
    if (!copyResource(h, size, out)) return false;
    if (nameOut) {
        short ignoredId;
        ResType ignoredType;
        GetResInfo(h, &ignoredId, &ignoredType, nameOut);
    }
    ReleaseResource(h);
    return true;
}

short count_resources(short file, unsigned int type) {
    if (file == -1) return 0;
    CurrentResourceFile current(file);
    if (!current.ok()) return 0;
    return CountResources(type);
}

short build_str_pound_rsrc_handle(unsigned char*** block, short* size, short* capacity,
                                  short* count, unsigned char** cursor, unsigned char* text) {
    if (!block || !size || !capacity || !count || !cursor || !text) return 0;
    if (!*block) {
        Handle h = NewHandle(kStrPoundStep);
        if (!h) return 0;
        *block = reinterpret_cast<unsigned char**>(h);
        *capacity = kStrPoundStep;
        *count = 0;
        std::memcpy(**block, count, sizeof(short));
        *size = 2;
        *cursor = **block + 2;
    }
    const int length = text[0];
    const int needed = *size + length + 1;
    // The image's size must stay a positive 16-bit number.
    if (needed > kStrPoundLimit) return 0;
    if (*capacity < *size + length + 3) {
        const int grown = std::min(*capacity + kStrPoundStep, kStrPoundLimit);
        Handle h = reinterpret_cast<Handle>(*block);
        SetHandleSize(h, grown);
        if (MemError() != noErr) return 0;
        *capacity = short(grown);
    }
    std::memcpy(**block + *size, text, size_t(length) + 1);
    *size = short(needed);
    *cursor = **block + *size;
    *count = short(*count + 1);
    std::memcpy(**block, count, sizeof(short));
    return *size;
}
