// The Linux file object: TKvoFile over POSIX calls. It keeps only its path and,
// while open, a file descriptor; every operation looks the path up afresh.
// Type and creator codes and the invisible and locked flags live in a user
// extended attribute where the file system has them, and read as 0 elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file/kvo_file.h"

// The catalog description of a file as the Linux layer reads and writes it.
struct TLNX_CatalogInfo {
    bool isFolder;
    uint32_t creationSeconds;     // since 1904-01-01 00:00 UTC, low 32 bits
    uint32_t modificationSeconds; // the same
    uint32_t fileType;
    uint32_t creator;
    uint16_t finderFlags;         // 0x4000 invisible, 0x1000 name locked
    uint64_t dataSize;
    uint64_t resourceSize;        // always 0: Linux files have one data part
};

// Name of the extended attribute holding the classic Finder information
// (type, creator, flags, location, folder; 16 bytes, big-endian).
inline constexpr const char kLNXFinderInfoAttribute[] = "user.orvella.finderinfo";

class TLNX_KvoFile : public TKvoFile {
public:
    // Codes of 0 take sDefaultCreator and sDefaultType.
    TLNX_KvoFile(unsigned int creator, unsigned int type);
    // Owners close files before releasing them; one left open is closed here.
    ~TLNX_KvoFile() override;

    static const unsigned int sDefaultCreator; // "QXRV"
    static const unsigned int sDefaultType;    // "TEXT"

    UInt32 SetWithPathName(const TKvoStringUTF8& path, bool isFolder) override;
    UInt32 SetWithFullPathName(const TKvoStringUTF8& path, bool isFolder) override;
    UInt32 SetWithFile(const IKvoFile& other) override;
    UInt32 SetPermissions(EFilePermission permission) override;
    bool Exists() const override;
    bool IsOpen() const override;
    UInt32 GetFileInfo(APIFileInfo& info) override;
    UInt32 GetPlatformFileType(unsigned int& code) const override;
    UInt32 GetSize(unsigned long& size) override;
    UInt32 GetPosition(unsigned long& position) override;
    UInt32 CreateOnDisk() override;
    UInt32 Remove(bool recursive) override;
    UInt32 Trash() override;
    UInt32 Open() override;
    UInt32 Close() override;
    UInt32 Flush() override;
    UInt32 Rename(const TKvoStringUTF8& newName) override;
    UInt32 Read(void* buffer, unsigned long count, unsigned long* done) override;
    UInt32 Write(const void* buffer, unsigned long count, unsigned long* done) override;
    UInt32 Seek(long long offset, EFileSeekType from) override;
    UInt32 SetEOF(unsigned long size) override;
    void SetBaseName(const TKvoStringUTF8& name) override;
    UInt32 SetPlatformFileType(const unsigned int& code) override;
    UInt32 SetFileInfo(const APIFileInfo& info) override;
    UInt32 MoveTo(IKvoFile& destination) override;

    // Replaces everything after the last "/" of the path by name.
    void SetFileName(const TKvoStringUTF8& name);
    // The catalog refresh done after a path is set; the mapped status.
    UInt32 ReadFileTypeAndCreator();
    // Stores the cached type and creator on disk; the mapped status.
    UInt32 WriteFileTypeAndCreator();
    // Fills the cached description from a record, with the volume's lock.
    UInt32 FileInfoFromCatInfo(const TLNX_CatalogInfo& record);
    // Reads and writes the description of the file at the path.
    UInt32 GetCatalogInfo(TLNX_CatalogInfo& record) const;
    UInt32 SetCatalogInfo(const TLNX_CatalogInfo& record);

protected:
    // The path as UTF-8 bytes for the system calls.
    std::string PathBytes() const;
    // Replaces everything after the last "/" of path by name (all of it when
    // it has no "/").
    static void SetFileNameOf(TKvoStringUTF8& path, const TKvoStringUTF8& name);

private:
    SInt32 mForkRefNum;  // descriptor of the open file; 0 when not open
    int mOpenFlags;      // O_RDONLY, O_WRONLY or O_RDWR while open
};

// Resolves a full path: 0 when something exists there, else the mapped error.
UInt32 FSRefFromFullPathname(const TKvoStringUTF8& path);
// out becomes the path cut before its first "/" (answer 0), or the whole path
// when it has none (answer -35, the classic number for a missing volume).
UInt32 VolumeNameFromFullPathname(const TKvoStringUTF8& path, TKvoStringUTF8& out);

// Length-prefixed string helpers of the classic layer.
namespace pstring {
// Appends src to dst; the caller guarantees the sum is at most 255 bytes.
void pstrcat(unsigned char* dst, const unsigned char* src);
// Same length and the same bytes.
bool pcomp(const unsigned char* a, const unsigned char* b);
void pstrcpy(unsigned char* dst, const unsigned char* src);
} // namespace pstring
