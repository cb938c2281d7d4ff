// File objects of the platform layer: the interface IKvoFile that every file
// object answers to, the cached file description, and the portable base
// TKvoFile that holds the path and implements the path-name operations and
// copying on top of the interface. TKvoFile::Create makes the platform object.
#pragma once

#include <cstdint>

#include "platform/core/kvo_counted.h"
#include "platform/file/kvo_file_status.h"
#include "platform/strings/kvo_string.h"

// Access a file object opens its file with; Open reads any other value as
// kFilePermRead.
enum EFilePermission : uint8_t {
    kFilePermRead = 1,
    kFilePermWrite = 2,
    kFilePermReadWrite = 3,
};

// Origin of Seek; Seek ignores any other value.
enum EFileSeekType {
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

// A file date: high word first; only the low word is filled, with seconds
// since 1904-01-01 00:00 UTC.
struct APIFileDate {
    uint32_t hi;
    uint32_t lo;
};

// The description of a file that a file object caches.
struct APIFileInfo {
    bool isDirectory;
    bool isLocked;
    bool isInvisible;
    APIFileDate creationDate;
    APIFileDate modificationDate;
    uint64_t dataSize;      // logical size of the data, bytes
    uint64_t resourceSize;  // logical size of the resource part, bytes
    uint32_t fileType;      // four-character type code
    uint32_t creator;       // four-character creator code
};

// Operations shared by every file object; failures answer the status codes
// of kvo_file_status.h, 0 for success.
class IKvoFile : public IKvoUnknown {
public:
    ~IKvoFile() override = default;

    virtual UInt32 SetWithPathName(const TKvoStringUTF8& path, bool isFolder) = 0;
    virtual UInt32 SetWithFullPathName(const TKvoStringUTF8& path, bool isFolder) = 0;
    virtual UInt32 SetWithFile(const IKvoFile& other) = 0;
    virtual UInt32 SetPermissions(EFilePermission permission) = 0;
    virtual bool Exists() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void CurrentFileInfo(APIFileInfo& info) const = 0;
    virtual bool IsDirectory() const = 0;
    virtual UInt32 GetFileInfo(APIFileInfo& info) = 0;
    virtual UInt32 GetKvoFileType(unsigned int& id) const = 0;
    virtual UInt32 GetPlatformFileType(unsigned int& code) const = 0;
    virtual UInt32 GetSize(unsigned long& size) = 0;
    virtual UInt32 GetPhysicalSize(unsigned long& size) = 0;
    virtual UInt32 GetPosition(unsigned long& position) = 0;
    virtual void GetPermissions(EFilePermission& permission) const = 0;
    virtual UInt32 GetFileFreeSpace(unsigned long long& bytes) = 0;
    virtual UInt32 CreateOnDisk() = 0;
    virtual UInt32 Remove(bool recursive) = 0;
    virtual UInt32 Trash() = 0;
    virtual UInt32 Open() = 0;
    virtual UInt32 Close() = 0;
    virtual UInt32 Flush() = 0;
    virtual UInt32 Rename(const TKvoStringUTF8& newName) = 0;
    virtual UInt32 Read(void* buffer, unsigned long count, unsigned long* done) = 0;
    virtual UInt32 Write(const void* buffer, unsigned long count, unsigned long* done) = 0;
    virtual UInt32 Seek(long long offset, EFileSeekType from) = 0;
    virtual UInt32 SetEOF(unsigned long size) = 0;
    virtual void GetFileName(TKvoStringUTF8& out) const = 0;
    virtual void GetPathName(TKvoStringUTF8& out) const = 0;
    virtual void GetFileFullPathName(TKvoStringUTF8& out) const = 0;
    virtual void GetBaseName(TKvoStringUTF8& out) const = 0;
    virtual void SetBaseName(const TKvoStringUTF8& name) = 0;
    virtual void GetRelativeFileName(TKvoStringUTF8& out, const TKvoStringUTF8& base) = 0;
    virtual void SetWithRelativeFileName(TKvoStringUTF8& relative, const TKvoStringUTF8& base, bool isFolder) = 0;
    virtual UInt32 SetKvoFileType(const unsigned int& id) = 0;
    virtual UInt32 SetPlatformFileType(const unsigned int& code) = 0;
    virtual UInt32 SetFileInfo(const APIFileInfo& info) = 0;
    virtual UInt32 SetExtension(const TKvoStringUTF8& extension) = 0;
    virtual bool IsSameAs(const IKvoFile& other) = 0;
    virtual UInt32 CopyTo(IKvoFile& destination, bool resourceAsData) = 0;
    virtual UInt32 CopyRecursive(IKvoFile& destination) = 0;
    virtual bool IsValidDirectory() = 0;
    virtual UInt32 MoveTo(IKvoFile& destination) = 0;
};

// Portable base of the file objects: a full POSIX path (ending with "/" for an
// object set as a folder), the cached description and the permission. Made by
// Create; the platform subclass does everything that touches the disk.
class TKvoFile : public IKvoFile, public TKvoCountedObject {
public:
    ~TKvoFile() override;

    // Releases what *slot holds and stores a new platform file object with one
    // reference; a creator or type of 0 takes the platform default.
    static void Create(TKvoFile** slot, unsigned int creator = 0, unsigned int type = 0);

    static TKvoStringUTF8 GetSeparator();
    static void CleanPathName(TKvoStringUTF8& path);
    static void JustPathFromPathName(TKvoStringUTF8& path);
    static void ConvertPOSIXtoHFS(const TKvoStringUTF8& posix, TKvoStringUTF8& out);
    static UInt32 GetAppPath(TKvoStringUTF8& out, bool inBundle);
    static UInt32 GetPreferencesPath(TKvoStringUTF8& out, bool allUsers);

    UInt32 QueryInterface(const KvoGUID& iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    void CurrentFileInfo(APIFileInfo& info) const override;
    bool IsDirectory() const override;
    UInt32 GetKvoFileType(unsigned int& id) const override;
    UInt32 GetPhysicalSize(unsigned long& size) override;
    void GetPermissions(EFilePermission& permission) const override;
    UInt32 GetFileFreeSpace(unsigned long long& bytes) override;
    void GetFileName(TKvoStringUTF8& out) const override;
    void GetPathName(TKvoStringUTF8& out) const override;
    void GetFileFullPathName(TKvoStringUTF8& out) const override;
    void GetBaseName(TKvoStringUTF8& out) const override;
    void SetBaseName(const TKvoStringUTF8& name) override;
    void GetRelativeFileName(TKvoStringUTF8& out, const TKvoStringUTF8& base) override;
    void SetWithRelativeFileName(TKvoStringUTF8& relative, const TKvoStringUTF8& base, bool isFolder) override;
    UInt32 SetKvoFileType(const unsigned int& id) override;
    UInt32 SetExtension(const TKvoStringUTF8& extension) override;
    bool IsSameAs(const IKvoFile& other) override;
    UInt32 CopyTo(IKvoFile& destination, bool resourceAsData) override;
    UInt32 CopyRecursive(IKvoFile& destination) override;
    bool IsValidDirectory() override;
    UInt32 MoveTo(IKvoFile& destination) override;

    // The units after the last "." of the last component; always answers 0.
    UInt32 GetExtension(TKvoStringUTF8& out) const;

    // The path exactly as stored, without the separator clean-up of
    // GetFileFullPathName. Operations that act on the disk use it, since ":"
    // and "\\" are ordinary characters of Linux file names.
    const TKvoStringUTF8& StoredPathName() const { return mPathName; }
    // The stored path of a file object of this layer, else its full path name.
    static TKvoStringUTF8 StoredPathNameOf(const IKvoFile& file);

    // Length a base name is kept to by callers that shorten names.
    static SInt32 fgBaseNameLength;
    // Cached application paths, null until the first GetAppPath.
    static TKvoStringUTF8* fgApplicationPath;
    static TKvoStringUTF8* fgApplicationPathInBundle;

protected:
    TKvoFile();

    APIFileInfo mFileInfo;
    EFilePermission mPermission;
    TKvoStringUTF8 mPathName;
};
