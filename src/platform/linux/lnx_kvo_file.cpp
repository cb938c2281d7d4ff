// The Linux file object: path look-ups with stat, reading and writing through
// a file descriptor, creation, deletion, renaming and moving with the POSIX
// calls, and the classic type, creator and flags kept in an extended attribute.
#include "platform/linux/lnx_kvo_file.h"
#include "platform/linux/lnx_path_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <new>

#include "platform/file/file_iterator.h"
#include "platform/linux/lnx_errno.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/linux/lnx_file_ops.h"
#include "platform/strings/kvo_string_bytes.h"

using namespace Zantiq::Orvella::Platform::Linux;

const unsigned int TLNX_KvoFile::sDefaultCreator = FourCC("QXRV");
const unsigned int TLNX_KvoFile::sDefaultType = FourCC("TEXT");

namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kUnixToClassicSeconds = 2082844800;
// Longest name the classic name record holds, in UTF-16 units.
constexpr unsigned long kMaxNameUnits = 254;
constexpr size_t kFinderInfoSize = 16;
constexpr uint16_t kFinderFlagInvisible = 0x4000;
constexpr uint16_t kFinderFlagNameLocked = 0x1000;

uint32_t ClassicSeconds(const struct timespec& t) { return uint32_t(int64_t(t.tv_sec) + kUnixToClassicSeconds); }

using Zantiq::Orvella::Platform::Linux::WithoutTrailingSlashes;

std::string ItemNameOfPath(const std::string& path) {
    std::string p = WithoutTrailingSlashes(path);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

uint32_t GetBig32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutBig32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The stored Finder information of a file, all zero when it has none.
void ReadFinderInfo(const std::string& path, unsigned char (&bytes)[kFinderInfoSize]) {
    std::memset(bytes, 0, sizeof bytes);
    unsigned char stored[kFinderInfoSize];
    ssize_t got = ::getxattr(path.c_str(), kLNXFinderInfoAttribute, stored, sizeof stored);
    if (got == ssize_t(kFinderInfoSize))
        std::memcpy(bytes, stored, sizeof bytes);
}

bool NoAttributeSupport(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// Stores the Finder information (removes it when all zero). A file system
// without extended attributes keeps nothing and counts as success.
int WriteFinderInfo(const std::string& path, const unsigned char (&bytes)[kFinderInfoSize]) {
    bool allZero = true;
    for (unsigned char b : bytes)
        allZero = allZero && b == 0;
    if (allZero) {
        if (::removexattr(path.c_str(), kLNXFinderInfoAttribute) != 0 && errno != ENODATA &&
            !NoAttributeSupport(errno))
            return errno;
        return 0;
    }
    if (::setxattr(path.c_str(), kLNXFinderInfoAttribute, bytes, sizeof bytes, 0) != 0 && !NoAttributeSupport(errno))
        return errno;
    return 0;
}

// Why a read or write cannot start: a closed file, no buffer for a count,
// or a file opened only the other way (`deniedErr`, nothing done); 0 when it
// can.
UInt32 RefusedTransfer(bool open, const void* buffer, unsigned long count, bool otherWayOnly, short deniedErr,
                       unsigned long* done) {
    if (!open)
        return kKvoErrInvalid;
    if (buffer == nullptr && count > 0)
        return OSErrToKvoErr(paramErr);
    if (otherWayOnly) {
        if (done != nullptr)
            *done = 0;
        return OSErrToKvoErr(deniedErr);
    }
    return kKvoNoErr;
}

// The status of the item at `path` into `st`: kKvoNoErr, file-not-found for
// an item without a path, or the error of looking at it.
UInt32 StatOfPath(const std::string& path, struct stat& st) {
    if (path.empty())
        return OSErrToKvoErr(fnfErr);
    if (::stat(path.c_str(), &st) != 0)
        return KvoErrFromErrno(errno);
    return kKvoNoErr;
}

} // namespace

// ---------------------------------------------------------------------------
// Factory and statics of the portable base that depend on the platform.

void TKvoFile::Create(TKvoFile** slot, unsigned int creator, unsigned int type) {
    if (slot == nullptr)
        return;
    if (*slot != nullptr) {
        (*slot)->Release();
        *slot = nullptr;
    }
    *slot = new (std::nothrow) TLNX_KvoFile(creator, type);
}

UInt32 TKvoFile::GetAppPath(TKvoStringUTF8& out, bool inBundle) {
    if (fgApplicationPath == nullptr || fgApplicationPathInBundle == nullptr) {
        if (fgApplicationPath == nullptr)
            fgApplicationPath = new (std::nothrow) TKvoStringUTF8();
        if (fgApplicationPathInBundle == nullptr)
            fgApplicationPathInBundle = new (std::nothrow) TKvoStringUTF8();
        if (fgApplicationPath == nullptr || fgApplicationPathInBundle == nullptr)
            return kKvoErrMemory;
        // The executable stands for the bundle's executable, its folder for
        // the bundle.
        char exe[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0)
            return kKvoErrGeneric;
        exe[n] = 0;
        std::string executable = exe;
        size_t slash = executable.find_last_of('/');
        std::string folder = slash == std::string::npos ? std::string() : executable.substr(0, slash);
        if (folder.empty())
            folder = "/";
        *fgApplicationPath = Platform::KvoStringFromUtf8(WithoutTrailingSlashes(folder));
        struct stat st;
        if (::stat(executable.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            executable += '/';
        *fgApplicationPathInBundle = Platform::KvoStringFromUtf8(executable);
    }
    out = inBundle ? *fgApplicationPathInBundle : *fgApplicationPath;
    return kKvoNoErr;
}

UInt32 TKvoFile::GetPreferencesPath(TKvoStringUTF8& out, bool allUsers) {
    std::string folder;
    if (allUsers) {
        // The first absolute entry of $XDG_CONFIG_DIRS, else /etc/xdg.
        const char* dirs = ::getenv("XDG_CONFIG_DIRS");
        std::string list = dirs != nullptr ? dirs : "";
        size_t start = 0;
        while (folder.empty() && start <= list.size()) {
            size_t end = list.find(':', start);
            std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!entry.empty() && entry[0] == '/')
                folder = entry;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (folder.empty())
            folder = "/etc/xdg";
    } else {
        const char* config = ::getenv("XDG_CONFIG_HOME");
        if (config != nullptr && config[0] == '/') {
            folder = config;
        } else {
            std::string home = HomeFolder();
            if (home.empty())
                return kKvoErrGeneric;
            folder = home + "/.config";
        }
    }
    folder = WithoutTrailingSlashes(folder);
    if (folder.size() + 2 > 1024 || !MakeFolders(folder, allUsers ? 0755 : 0700))
        return kKvoErrGeneric;
    TKvoStringUTF8 path = Platform::KvoStringFromUtf8(folder == "/" ? folder : folder + "/");
    if (path.IsEmpty())
        return kKvoErrGeneric;
    out = path;
    return kKvoNoErr;
}

void TKvoFile::ConvertPOSIXtoHFS(const TKvoStringUTF8& posix, TKvoStringUTF8& out) {
    // The classic form of a path of the one Linux tree: its components joined
    // by ":", the first standing for the volume; a ":" inside a name becomes
    // "/" as in the classic form.
    out.Empty();
    std::string path = posix.IsEmpty() ? std::string() : posix.StrGet();
    if (path.empty())
        return;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return;
        path = std::string(cwd) + "/" + path;
    }
    std::string classic;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        if (!component.empty()) {
            for (char& c : component)
                if (c == ':')
                    c = '/';
            if (!classic.empty())
                classic += ':';
            classic += component;
        }
        start = end + 1;
    }
    if (classic.size() > 4999)
        return;
    out = Platform::KvoStringFromUtf8(classic);
}

// ---------------------------------------------------------------------------

TLNX_KvoFile::TLNX_KvoFile(unsigned int creator, unsigned int type) : mForkRefNum(0), mOpenFlags(O_RDONLY) {
    mFileInfo.creator = creator != 0 ? creator : sDefaultCreator;
    mFileInfo.fileType = type != 0 ? type : sDefaultType;
}

// Owners close files before releasing them; a file still open here is closed
// so that its descriptor is not lost with the object.
TLNX_KvoFile::~TLNX_KvoFile() { Close(); }

std::string TLNX_KvoFile::PathBytes() const { return mPathName.IsEmpty() ? std::string() : mPathName.StrGet(); }

UInt32 TLNX_KvoFile::SetWithPathName(const TKvoStringUTF8& path, bool isFolder) {
    mFileInfo.isDirectory = isFolder;
    mPathName = path;
    if (isFolder && !mPathName.IsEmpty() && mPathName.GetChar(mPathName.Length() - 1) != '/')
        mPathName += TKvoStringUTF8("/");
    ReadFileTypeAndCreator();
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::SetWithFullPathName(const TKvoStringUTF8& path, bool isFolder) {
    if (path.Find(TKvoStringUTF8("/"), 0) == TKvoStringUTF8::kNotFound)
        TKvoFile::SetBaseName(path);
    else
        mPathName = path;
    mFileInfo.isDirectory = isFolder;
    if (isFolder && !mPathName.IsEmpty() && mPathName.GetChar(mPathName.Length() - 1) != '/')
        mPathName += TKvoStringUTF8("/");
    ReadFileTypeAndCreator();
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::SetWithFile(const IKvoFile& other) {
    APIFileInfo info;
    other.CurrentFileInfo(info);
    SetWithFullPathName(StoredPathNameOf(other), info.isDirectory);
    other.GetPermissions(mPermission);
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::SetPermissions(EFilePermission permission) {
    mPermission = permission;
    return kKvoNoErr;
}

bool TLNX_KvoFile::Exists() const {
    std::string path = PathBytes();
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool TLNX_KvoFile::IsOpen() const { return mForkRefNum != 0; }

UInt32 TLNX_KvoFile::GetCatalogInfo(TLNX_CatalogInfo& record) const {
    std::string path = PathBytes();
    struct stat st;
    if (UInt32 status = StatOfPath(path, st); status != kKvoNoErr)
        return status;
    unsigned char finder[kFinderInfoSize];
    ReadFinderInfo(path, finder);
    record = TLNX_CatalogInfo{};
    record.isFolder = S_ISDIR(st.st_mode);
    record.modificationSeconds = ClassicSeconds(st.st_mtim);
    record.creationSeconds = record.modificationSeconds;
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0)
        record.creationSeconds = uint32_t(int64_t(sx.stx_btime.tv_sec) + kUnixToClassicSeconds);
    record.fileType = GetBig32(finder);
    record.creator = GetBig32(finder + 4);
    record.finderFlags = uint16_t((finder[8] << 8) | finder[9]);
    record.dataSize = record.isFolder ? 0 : uint64_t(st.st_size);
    record.resourceSize = 0;
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::SetCatalogInfo(const TLNX_CatalogInfo& record) {
    std::string path = PathBytes();
    struct stat st;
    if (UInt32 status = StatOfPath(path, st); status != kKvoNoErr)
        return status;
    unsigned char finder[kFinderInfoSize];
    ReadFinderInfo(path, finder); // keeps the stored location and folder
    PutBig32(finder, record.fileType);
    PutBig32(finder + 4, record.creator);
    finder[8] = uint8_t(record.finderFlags >> 8);
    finder[9] = uint8_t(record.finderFlags);
    if (int e = WriteFinderInfo(path, finder))
        return KvoErrFromErrno(e);
    // The modification date is written when it is given and differs in its
    // seconds (so that an unchanged date keeps its sub-second part). The
    // creation date of a Linux file cannot be set.
    if (record.modificationSeconds != 0 && record.modificationSeconds != ClassicSeconds(st.st_mtim)) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(int64_t(record.modificationSeconds) - kUnixToClassicSeconds);
        times[1].tv_nsec = 0;
        if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
            return KvoErrFromErrno(errno);
    }
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::ReadFileTypeAndCreator() {
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status != kKvoNoErr)
        return status;
    if (record.isFolder) {
        mFileInfo.fileType = 0;
        mFileInfo.creator = 0;
    } else {
        mFileInfo.fileType = record.fileType;
        mFileInfo.creator = record.creator;
        mFileInfo.dataSize = record.dataSize;
        mFileInfo.resourceSize = record.resourceSize;
    }
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::WriteFileTypeAndCreator() {
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status != kKvoNoErr)
        return status;
    record.fileType = mFileInfo.fileType;
    record.creator = mFileInfo.creator;
    return SetCatalogInfo(record);
}

UInt32 TLNX_KvoFile::FileInfoFromCatInfo(const TLNX_CatalogInfo& record) {
    mFileInfo.isDirectory = record.isFolder;
    // Names beginning with "." are the invisible files of this platform.
    std::string name = ItemNameOfPath(PathBytes());
    mFileInfo.isInvisible = (record.finderFlags & kFinderFlagInvisible) != 0 || (!name.empty() && name[0] == '.');
    mFileInfo.isLocked = (record.finderFlags & kFinderFlagNameLocked) != 0;
    mFileInfo.creationDate = {0, record.creationSeconds};
    mFileInfo.modificationDate = {0, record.modificationSeconds};
    if (record.isFolder) {
        mFileInfo.dataSize = 0;
        mFileInfo.resourceSize = 0;
        mFileInfo.fileType = 0;
        mFileInfo.creator = 0;
    } else {
        mFileInfo.dataSize = record.dataSize;
        mFileInfo.resourceSize = record.resourceSize;
        mFileInfo.fileType = record.fileType;
        mFileInfo.creator = record.creator;
    }
    // A read-only volume locks every file on it.
    struct statvfs vfs;
    if (::statvfs(PathBytes().c_str(), &vfs) != 0)
        return KvoErrFromErrno(errno);
    if ((vfs.f_flag & ST_RDONLY) != 0)
        mFileInfo.isLocked = true;
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::GetFileInfo(APIFileInfo& info) {
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status != kKvoNoErr)
        return status;
    FileInfoFromCatInfo(record);
    info = mFileInfo;
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::GetPlatformFileType(unsigned int& code) const {
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status == kKvoErrNotFound) {
        code = FourCC("????");
        return kKvoNoErr;
    }
    if (status != kKvoNoErr) {
        code = 0;
        return status;
    }
    code = record.fileType;
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::GetSize(unsigned long& size) {
    size = 0;
    if (!IsOpen())
        return kKvoErrInvalid;
    struct stat st;
    if (::fstat(mForkRefNum, &st) != 0)
        return KvoErrFromErrno(errno);
    size = static_cast<unsigned long>(st.st_size);
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::GetPosition(unsigned long& position) {
    position = 0;
    if (!IsOpen())
        return kKvoErrInvalid;
    off_t at = ::lseek(mForkRefNum, 0, SEEK_CUR);
    if (at < 0)
        return KvoErrFromErrno(errno);
    position = static_cast<unsigned long>(at);
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::CreateOnDisk() {
    std::string path = PathBytes();
    if (mFileInfo.isDirectory) {
        // Parent: up to and including the "/" before the last component.
        std::string folder = WithoutTrailingSlashes(path);
        size_t slash = folder.find_last_of('/');
        if (folder.empty() || folder == "/" || slash == std::string::npos)
            return path == "/" ? OSErrToKvoErr(dupFNErr) : OSErrToKvoErr(fnfErr);
        std::string parent = folder.substr(0, slash + 1);
        if (Platform::KvoStringFromUtf8(folder.substr(slash + 1)).Length() > kMaxNameUnits)
            return kKvoErrGeneric;
        struct stat st;
        if (::stat(parent.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return KvoErrFromErrno(errno);
            // Missing parents are made from the top down.
            TLNX_KvoFile* parentFile = new (std::nothrow) TLNX_KvoFile(0, 0);
            if (parentFile == nullptr)
                return OSErrToKvoErr(memFullErr);
            parentFile->SetWithFullPathName(Platform::KvoStringFromUtf8(parent), true);
            if (!parentFile->Exists())
                parentFile->CreateOnDisk();
            parentFile->Release();
            if (::stat(parent.c_str(), &st) != 0)
                return KvoErrFromErrno(errno);
        }
        if (!S_ISDIR(st.st_mode))
            return OSErrToKvoErr(dirNFErr);
        if (::mkdir(folder.c_str(), 0777) != 0)
            return KvoErrFromErrno(errno);
        return kKvoNoErr;
    }
    // A file: its folder must exist; it is not created.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return OSErrToKvoErr(fnfErr);
    std::string folder = path.substr(0, slash + 1);
    std::string name = path.substr(slash + 1);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return KvoErrFromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return OSErrToKvoErr(dirNFErr);
    if (name.empty())
        return OSErrToKvoErr(paramErr);
    if (Platform::KvoStringFromUtf8(name).Length() > kMaxNameUnits)
        return kKvoErrGeneric;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return KvoErrFromErrno(errno);
    ::close(fd);
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::Remove(bool recursive) {
    UInt32 closeStatus = Close();
    std::string path = PathBytes();
    if (mFileInfo.isDirectory && recursive) {
        return DeleteTree(path) ? closeStatus : kKvoErrInvalid;
    }
    if (path.empty())
        return OSErrToKvoErr(fnfErr);
    // The item itself is deleted; a link is never followed.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return KvoErrFromErrno(errno);
    if (S_ISDIR(st.st_mode)) {
        if (::rmdir(path.c_str()) != 0)
            return KvoErrFromErrno(errno);
        return kKvoNoErr;
    }
    std::string item = WithoutTrailingSlashes(path);
    return ::unlink(item.c_str()) == 0 ? kKvoNoErr : kKvoErrGeneric;
}

UInt32 TLNX_KvoFile::Trash() {
    Close();
    return MoveToTrash(mPathName) ? kKvoNoErr : kKvoErrGeneric;
}

UInt32 TLNX_KvoFile::Open() {
    if (IsOpen())
        return kKvoNoErr;
    int flags;
    switch (mPermission) {
    case kFilePermReadWrite:
        flags = O_RDWR;
        break;
    case kFilePermWrite:
        flags = O_WRONLY;
        break;
    default:
        flags = O_RDONLY;
        break;
    }
    std::string path = PathBytes();
    struct stat st;
    if (UInt32 status = StatOfPath(path, st); status != kKvoNoErr)
        return status;
    if (S_ISDIR(st.st_mode))
        return OSErrToKvoErr(notAFileErr);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return KvoErrFromErrno(errno);
    if (fd == 0) {
        // 0 means "not open": keep the descriptor elsewhere.
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        int e = errno;
        ::close(fd);
        if (moved < 0)
            return KvoErrFromErrno(e);
        fd = moved;
    }
    mForkRefNum = fd;
    mOpenFlags = flags;
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::Close() {
    if (!IsOpen())
        return kKvoNoErr;
    int result = ::close(mForkRefNum);
    int e = errno;
    mForkRefNum = 0;
    if (result != 0)
        return UInt32(SInt32(OSErrFromErrno(e))); // the classic number itself
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::Flush() { return kKvoNoErr; }

UInt32 TLNX_KvoFile::Rename(const TKvoStringUTF8& newName) {
    std::string path = PathBytes();
    if (path.empty())
        return OSErrToKvoErr(fnfErr);
    std::string source = WithoutTrailingSlashes(path);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0)
        return KvoErrFromErrno(errno);
    if (newName.Length() > kMaxNameUnits)
        return kKvoErrGeneric;
    std::string name = newName.IsEmpty() ? std::string() : newName.StrGet();
    if (name.empty() || name == "." || name == "..")
        return OSErrToKvoErr(paramErr);
    bool isPath = name.find('/') != std::string::npos;
    std::string target;
    if (isPath) {
        target = WithoutTrailingSlashes(name);
    } else {
        size_t slash = source.find_last_of('/');
        target = slash == std::string::npos ? name : source.substr(0, slash + 1) + name;
    }
    if (target != source) {
        if (int e = RenameNoReplace(source, target))
            return KvoErrFromErrno(e);
    }
    if (isPath) {
        mPathName = newName;
    } else if (mPathName.Length() > 1 && mPathName.GetChar(mPathName.Length() - 1) == '/') {
        // A folder path keeps its final "/": its last component is renamed.
        TKvoStringUTF8 folder = Platform::KvoStringFromUtf8(WithoutTrailingSlashes(path));
        SetFileNameOf(folder, newName);
        folder += TKvoStringUTF8("/");
        mPathName = folder;
    } else {
        SetFileName(newName);
    }
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::Read(void* buffer, unsigned long count, unsigned long* done) {
    if (const UInt32 refused = RefusedTransfer(IsOpen(), buffer, count, mOpenFlags == O_WRONLY, permErr, done))
        return refused;
    std::size_t got = 0;
    int e = ReadFully(mForkRefNum, buffer, count, &got);
    if (done != nullptr)
        *done = got;
    if (e != 0)
        return KvoErrFromErrno(e);
    return got < count ? OSErrToKvoErr(eofErr) : kKvoNoErr;
}

UInt32 TLNX_KvoFile::Write(const void* buffer, unsigned long count, unsigned long* done) {
    if (const UInt32 refused = RefusedTransfer(IsOpen(), buffer, count, mOpenFlags == O_RDONLY, wrPermErr, done))
        return refused;
    std::size_t put = 0;
    int e = WriteFully(mForkRefNum, buffer, count, &put);
    if (done != nullptr)
        *done = put;
    return e != 0 ? KvoErrFromErrno(e) : kKvoNoErr;
}

UInt32 TLNX_KvoFile::Seek(long long offset, EFileSeekType from) {
    if (!IsOpen())
        return kKvoErrInvalid;
    off_t origin;
    switch (from) {
    case kSeekFromStart:
        origin = 0;
        break;
    case kSeekFromCurrent:
        origin = ::lseek(mForkRefNum, 0, SEEK_CUR);
        break;
    case kSeekFromEnd: {
        struct stat st;
        origin = ::fstat(mForkRefNum, &st) == 0 ? st.st_size : -1;
        break;
    }
    default:
        return kKvoNoErr;
    }
    if (origin < 0)
        return KvoErrFromErrno(errno);
    long long target;
    if (__builtin_add_overflow((long long)origin, offset, &target) || target < 0)
        return OSErrToKvoErr(posErr);
    struct stat st;
    if (::fstat(mForkRefNum, &st) != 0)
        return KvoErrFromErrno(errno);
    if (target > st.st_size) {
        // A position beyond the end extends the file so that it ends there.
        if (mOpenFlags == O_RDONLY)
            return OSErrToKvoErr(wrPermErr);
        if (::ftruncate(mForkRefNum, off_t(target)) != 0)
            return KvoErrFromErrno(errno);
    }
    if (::lseek(mForkRefNum, off_t(target), SEEK_SET) < 0)
        return KvoErrFromErrno(errno);
    return kKvoNoErr;
}

UInt32 TLNX_KvoFile::SetEOF(unsigned long size) {
    if (!IsOpen())
        return kKvoErrInvalid;
    if (mOpenFlags == O_RDONLY)
        return OSErrToKvoErr(wrPermErr);
    if (size > static_cast<unsigned long>(LLONG_MAX))
        return OSErrToKvoErr(paramErr);
    if (::ftruncate(mForkRefNum, off_t(size)) != 0)
        return KvoErrFromErrno(errno);
    // The position never stays beyond the new end.
    off_t at = ::lseek(mForkRefNum, 0, SEEK_CUR);
    if (at > off_t(size))
        ::lseek(mForkRefNum, off_t(size), SEEK_SET);
    return kKvoNoErr;
}

void TLNX_KvoFile::SetFileNameOf(TKvoStringUTF8& path, const TKvoStringUTF8& name) {
    unsigned long slash = path.FindPosFromRight(TKvoStringUTF8("/"));
    if (slash == TKvoStringUTF8::kNotFound) {
        path = name;
    } else {
        path.SetLength(slash + 1);
        path += name;
    }
}

void TLNX_KvoFile::SetFileName(const TKvoStringUTF8& name) { SetFileNameOf(mPathName, name); }

void TLNX_KvoFile::SetBaseName(const TKvoStringUTF8& name) {
    TKvoStringUTF8 fileName;
    GetFileName(fileName);
    TKvoStringUTF8 extension;
    unsigned long dot = fileName.FindPosFromRight(TKvoStringUTF8("."));
    if (dot != TKvoStringUTF8::kNotFound)
        extension = fileName.SubString(dot, fileName.Length() - dot);
    SetFileName(name);
    mPathName += extension;
}

UInt32 TLNX_KvoFile::SetPlatformFileType(const unsigned int& code) {
    mFileInfo.fileType = code;
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status == kKvoErrNotFound)
        return kKvoNoErr;
    if (status != kKvoNoErr)
        return status;
    record.fileType = code;
    return SetCatalogInfo(record);
}

UInt32 TLNX_KvoFile::SetFileInfo(const APIFileInfo& info) {
    mFileInfo = info;
    TLNX_CatalogInfo record;
    UInt32 status = GetCatalogInfo(record);
    if (status != kKvoNoErr)
        return status;
    record.finderFlags = info.isInvisible ? uint16_t(record.finderFlags | kFinderFlagInvisible)
                                          : uint16_t(record.finderFlags & ~kFinderFlagInvisible);
    record.finderFlags = info.isLocked ? uint16_t(record.finderFlags | kFinderFlagNameLocked)
                                       : uint16_t(record.finderFlags & ~kFinderFlagNameLocked);
    record.creationSeconds = info.creationDate.lo;
    record.modificationSeconds = info.modificationDate.lo;
    record.fileType = info.fileType;
    record.creator = info.creator;
    return SetCatalogInfo(record);
}

UInt32 TLNX_KvoFile::MoveTo(IKvoFile& destination) {
    UInt32 closeStatus = Close();
    TKvoStringUTF8 target = StoredPathNameOf(destination);
    std::string from = PathBytes();
    std::string to = target.IsEmpty() ? std::string() : target.StrGet();
    return MoveItem(from, to) == 0 ? closeStatus : kKvoErrInvalid;
}

// ---------------------------------------------------------------------------
// Free functions of the module.

UInt32 FSRefFromFullPathname(const TKvoStringUTF8& path) {
    if (path.IsEmpty())
        return OSErrToKvoErr(fnfErr);
    struct stat st;
    return ::stat(path.StrGet(), &st) == 0 ? kKvoNoErr : KvoErrFromErrno(errno);
}

UInt32 VolumeNameFromFullPathname(const TKvoStringUTF8& path, TKvoStringUTF8& out) {
    out = path;
    unsigned long slash = path.Find(TKvoStringUTF8("/"), 0);
    if (slash == TKvoStringUTF8::kNotFound)
        return UInt32(SInt32(nsvErr));
    out.SetLength(slash);
    return kKvoNoErr;
}

namespace pstring {

void pstrcat(unsigned char* dst, const unsigned char* src) {
    std::memcpy(dst + 1 + dst[0], src + 1, src[0]);
    dst[0] = uint8_t(dst[0] + src[0]);
}

bool pcomp(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void pstrcpy(unsigned char* dst, const unsigned char* src) { std::memmove(dst, src, size_t(src[0]) + 1); }

} // namespace pstring
