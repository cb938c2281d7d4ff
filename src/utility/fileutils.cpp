// The older layer's path-based file routines, each done with a short-lived
// platform file object, plus the temporary-file bookkeeping and the
// conversions between paths and File Manager references.
#include "utility/fileutils.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/kvo_file.h"

namespace Zantiq::Orvella::Utility {

namespace {

// Size of the path buffers handed to FSRefMakePath.
constexpr UInt32 kPathBufferSize = 1024;

// A platform file object set on one path, released when it goes.
class ScopedFile {
public:
    ScopedFile(const TKvoStringUTF8& path, bool isFolder) {
        TKvoFile::Create(&mFile);
        if (mFile != nullptr) mFile->SetWithFullPathName(path, isFolder);
    }
    ~ScopedFile() {
        if (mFile != nullptr) mFile->Release();
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    explicit operator bool() const { return mFile != nullptr; }
    TKvoFile* operator->() const { return mFile; }
    TKvoFile& operator*() const { return *mFile; }

private:
    TKvoFile* mFile = nullptr;
};

const TKvoStringUTF8& Separator() {
    static const TKvoStringUTF8 separator(TKvoFile::GetSeparator());
    return separator;
}

bool EndsWithSeparator(const TKvoStringUTF8& path) {
    return !path.IsEmpty() && path.GetChar(path.Length() - 1) == '/';
}

// Deletes the item at the path (file or folder) when it exists.
bool DeleteItem(const TKvoStringUTF8& path, bool isFolder, bool toTrash) {
    ScopedFile file(path, isFolder);
    if (!file || !file->Exists()) return false;
    file->Flush();
    file->Close();
    if (toTrash)
        file->Trash();
    else
        file->Remove(true);
    return !file->Exists();
}

// Number of the next temporary file; never reset.
int64_t nTempFileIndex = 1;
// Every temporary file made by this process.
TmpFileHolder gTempFileTracker;

// The cached references of the folders holding the program.
FSRef g_applicationBundleRef{};
FSRef g_applicationInBundleRef{};

} // namespace

bool FileExists(const TKvoStringUTF8& path) {
    ScopedFile file(path, false);
    return file && file->Exists();
}

unsigned long GetFileSize(const TKvoStringUTF8& path) {
    ScopedFile file(path, false);
    unsigned long size = 0;
    if (!file || !file->Exists()) return 0;
    // Reading is all it takes; a file we may not write still has a size.
    file->SetPermissions(kFilePermRead);
    if (file->Open() == kKvoNoErr) {
        file->GetSize(size);
        file->Close();
    }
    return size;
}

bool IsFileReadOnly(const TKvoStringUTF8& path) {
    FSRef ref;
    if (FSPathMakeRef(path, &ref, nullptr) != noErr) return true;
    FSPermissionInfo permissions{};
    if (FSGetUserPrivilegesPermissions(&ref, nullptr, &permissions) != noErr) return true;
    return (permissions.mode & 0x80) == 0;
}

OSStatus SetCreatorAndFiletype(const TKvoStringUTF8& path, unsigned creator, unsigned type) {
    FSRef ref;
    OSStatus status = FSPathMakeRef(path, &ref, nullptr);
    if (status != noErr) return status;
    return FSChangeCreatorType(&ref, creator, type);
}

bool DeleteFile(const TKvoStringUTF8& path, bool toTrash) {
    return DeleteItem(path, false, toTrash);
}

bool DeleteFolder(const TKvoStringUTF8& path, bool toTrash) {
    return DeleteItem(path, true, toTrash);
}

bool CopyFile(const TKvoStringUTF8& source, const TKvoStringUTF8& destination) {
    ScopedFile from(source, false);
    ScopedFile to(destination, false);
    return from && to && from->CopyTo(*to, false) == kKvoNoErr;
}

bool CopyFolder(const TKvoStringUTF8& source, const TKvoStringUTF8& destination) {
    ScopedFile from(source, true);
    ScopedFile to(destination, true);
    return from && to && from->CopyRecursive(*to) == kKvoNoErr;
}

bool CreateFolder(const TKvoStringUTF8& path) {
    ScopedFile folder(path, true);
    if (!folder) return false;
    if (!folder->Exists()) folder->CreateOnDisk();
    return folder->Exists();
}

bool RenameFile(const TKvoStringUTF8& path, const TKvoStringUTF8& newName) {
    ScopedFile item(path, true);
    if (!item) return false;
    // A plain file does not exist under its folder form ("name/") on Linux,
    // so the path is tried as a file path as well.
    if (!item->Exists()) item->SetWithFullPathName(path, false);
    if (!item->Exists()) return false;
    // A rename the file system refuses (a taken name, say) is a failure.
    return item->Rename(newName) == kKvoNoErr;
}

namespace {
// Made on first use, so that a static object's constructor may ask too.
TKvoStringUTF8& FoundTempFolder() {
    static TKvoStringUTF8 path;
    return path;
}
} // namespace

const TKvoStringUTF8& GetTempFolderPath() {
    TKvoStringUTF8& found = FoundTempFolder();
    if (found.IsEmpty()) {
        FSRef ref;
        TKvoStringUTF8 path;
        if (FSFindFolder_Safe(kUserDomain, kTemporaryFolderType, true, &ref) == noErr &&
            GetPathFromFSRef(path, &ref))
            found = path;
    }
    return found;
}

void ForgetTempFolderPath() {
    FoundTempFolder().Empty();
}

TKvoStringUTF8 GetTempFilePath() {
    const TKvoStringUTF8& folder = GetTempFolderPath();
    // Without the private folder there is nowhere safe to put the file.
    if (folder.IsEmpty()) return TKvoStringUTF8();
    const TKvoStringUTF8 prefix("Orvl_");
    const TKvoStringUTF8 suffix(".tmp");
    for (;;) {
        TKvoStringUTF8 number;
        number.FromInt(static_cast<long long>(nTempFileIndex++));
        TKvoStringUTF8 path = folder + prefix + number + suffix;
        if (FileExists(path)) continue;
        // Made exclusively and for the user alone; a name taken meanwhile
        // (or a link planted there) moves on to the next number.
        int fd = ::open(path.StrGet(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return TKvoStringUTF8();
        }
        ::close(fd);
        gTempFileTracker.Add(path);
        return path;
    }
}

TKvoStringUTF8 GetUserFolderFile(const TKvoStringUTF8& name) {
    const IKvoFile* folder = Zantiq::Orvella::Utility::UserContentFolderSlot::get().UserContentFolder();
    if (folder == nullptr) return TKvoStringUTF8();
    TKvoStringUTF8 path;
    folder->GetFileFullPathName(path);
    if (path.IsEmpty()) return TKvoStringUTF8();
    path += name;
    return path;
}

bool GetInstallFolderFSRef(FSRef* out, bool inBundle) {
    if (out == nullptr) return false;
    FSRef& cached = inBundle ? g_applicationInBundleRef : g_applicationBundleRef;
    bool ok = true;
    if (!FSRefValid(&cached)) {
        // The executable stands for the application bundle as well, so both
        // caches hold the folder that contains it.
        TKvoStringUTF8 executable;
        FSRef executableRef;
        ok = TKvoFile::GetAppPath(executable, true) == kKvoNoErr &&
             FSPathMakeRef(executable, &executableRef, nullptr) == noErr &&
             FSGetParentRef(&executableRef, &cached) == noErr;
    }
    *out = cached;
    return ok;
}

bool GetPathFromFSRef(TKvoStringUTF8& out, const FSRef* ref) {
    TKvoStringUTF8 path;
    if (FSRefMakePath(ref, path) != noErr) return false;
    char isDirectory = 0;
    if (FSGetNodeID(ref, nullptr, &isDirectory) == noErr && isDirectory != 0 &&
        !EndsWithSeparator(path))
        path += Separator();
    out = path;
    return true;
}

bool GetPathFromFSRef(TKvoStringUTF8& out, const FSRef* ref, const TKvoStringUTF8& name,
                      bool trailing) {
    TKvoStringUTF8 path;
    if (FSRefMakePath(ref, path) != noErr) return false;
    if (!EndsWithSeparator(path)) path += Separator();
    path += name;
    if (trailing) path += Separator();
    out = path;
    return true;
}

OSStatus FSMakeFSRefChild(const FSRef* parent, const TKvoStringUTF8& name, FSRef* child) {
    TKvoStringUTF8 path;
    if (!GetPathFromFSRef(path, parent)) return fnfErr;
    path += name;
    return FSPathMakeRef(path, child, nullptr);
}

OSStatus FSRefMakePath(const FSRef* ref, TKvoStringUTF8& out) {
    UInt8 buffer[kPathBufferSize];
    OSStatus status = FSRefMakePath(ref, buffer, sizeof buffer);
    if (status == noErr) out.FromUTF8(reinterpret_cast<const char*>(buffer));
    return status;
}

OSStatus FSPathMakeRef(const TKvoStringUTF8& path, FSRef* ref, unsigned char* isDirectory) {
    const char* bytes = path.StrGet();
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(bytes), ref, isDirectory);
}

OSStatus FSFindFolder_Safe(short domain, unsigned int type, unsigned char create, FSRef* ref) {
    return FSFindFolder(domain, type, create, ref);
}

// The program-wide holder outlives the string and file classes' own statics,
// so the recorded paths are kept as bytes and deleted with the system call.
TmpFileHolder::~TmpFileHolder() {
    for (const std::string& path : mPaths) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
    }
}

void TmpFileHolder::Add(const TKvoStringUTF8& path) {
    if (!path.IsEmpty()) mPaths.emplace_back(path.StrGet());
}

} // namespace Zantiq::Orvella::Utility
