// The portable half of the file objects: path-name operations, copying of
// files and folder trees, and the program-wide file-type look-ups, written on
// top of the IKvoFile operations that the platform subclass supplies.
#include "platform/file/kvo_file.h"

#include <cstdlib>
#include <new>

#include "platform/file/file_iterator.h"
#include "platform/file/kvo_file_type.h"
#include "platform/file/kvo_volume.h"

SInt32 TKvoFile::fgBaseNameLength = 31;
TKvoStringUTF8* TKvoFile::fgApplicationPath = nullptr;
TKvoStringUTF8* TKvoFile::fgApplicationPathInBundle = nullptr;

namespace {

// Built on first use, so it is ready even when a static object in another file needs it during
// start-up. Handing out a reference spares building a new string for each search.
const TKvoStringUTF8& Slash() {
    static const TKvoStringUTF8 slash("/");
    return slash;
}

const TKvoStringUTF8& Dot() {
    static const TKvoStringUTF8 dot(".");
    return dot;
}

// Everything after the last "/" of path is replaced by name (the whole path
// when it has no "/").
void ReplaceLastComponent(TKvoStringUTF8& path, const TKvoStringUTF8& name) {
    unsigned long slash = path.FindPosFromRight(Slash());
    if (slash == TKvoStringUTF8::kNotFound)
        path = name;
    else {
        // The "/" itself is kept: "/a/old.txt" is cut to "/a/" before name is appended.
        path.SetLength(slash + 1);
        path += name;
    }
}

} // namespace

// Prefers the stored path because GetFileFullPathName of a TKvoFile turns "\" and ":" into "/",
// which would change an item whose name on disk holds one of them. CopyRecursive builds its child
// paths from this answer.
TKvoStringUTF8 TKvoFile::StoredPathNameOf(const IKvoFile& file) {
    if (const auto* kvoFile = dynamic_cast<const TKvoFile*>(&file))
        return kvoFile->StoredPathName();
    TKvoStringUTF8 path;
    file.GetFileFullPathName(path);
    return path;
}

TKvoFile::TKvoFile() : mFileInfo{}, mPermission(kFilePermReadWrite) {}

TKvoFile::~TKvoFile() = default;

TKvoStringUTF8 TKvoFile::GetSeparator() { return TKvoStringUTF8("/"); }

// Both replaced characters are legal in Linux file names, so a cleaned path may no longer name the
// same item: "/a/b:c" becomes "/a/b/c".
void TKvoFile::CleanPathName(TKvoStringUTF8& path) {
    path.Replace(TKvoStringUTF8("\\"), Slash(), 0);
    path.Replace(TKvoStringUTF8(":"), Slash(), 0);
}

// Keeps the final "/": "/a/b.txt" becomes "/a/". A path already ending in "/" is unchanged, and
// one without any "/" becomes empty.
void TKvoFile::JustPathFromPathName(TKvoStringUTF8& path) {
    unsigned long slash = path.FindPosFromRight(Slash());
    if (slash == TKvoStringUTF8::kNotFound)
        path.Empty();
    else
        path.SetLength(slash + 1);
}

UInt32 TKvoFile::QueryInterface(const KvoGUID& iid, void** out) { return TKvoCountedObject::QueryInterface(iid, out); }

UInt32 TKvoFile::AddRef() { return TKvoCountedObject::AddRef(); }

UInt32 TKvoFile::Release() { return TKvoCountedObject::Release(); }

void TKvoFile::CurrentFileInfo(APIFileInfo& info) const { info = mFileInfo; }

bool TKvoFile::IsDirectory() const { return mFileInfo.isDirectory; }

// Goes from the platform's type code to the TKvoFileType that lists this code, then to the ID of
// that type. id is written only on success.
UInt32 TKvoFile::GetKvoFileType(unsigned int& id) const {
    unsigned int code = 0;
    UInt32 status = GetPlatformFileType(code);
    if (status != kKvoNoErr)
        return status;
    if (TKvoFileType::fgAllFileTypeList == nullptr)
        return kKvoErrInvalid;
    const TKvoFileType* type = FindKvoFileTypeThatContainsPlatformType(code);
    if (type == nullptr)
        return kKvoErrInvalid;
    id = type->GetID();
    return kKvoNoErr;
}

UInt32 TKvoFile::GetPhysicalSize(unsigned long& size) {
    GetSize(size);
    return kKvoNoErr;
}

void TKvoFile::GetPermissions(EFilePermission& permission) const { permission = mPermission; }

// Asks a temporary volume object that is pointed at this file. bytes is written only when the
// volume is found; the volume is deleted either way.
UInt32 TKvoFile::GetFileFreeSpace(unsigned long long& bytes) {
    TKvoVolume* volume = TKvoVolume::Create();
    if (volume == nullptr)
        return kKvoErrMemory;
    UInt32 status = volume->SetVolumeFromFile(this);
    if (status == kKvoNoErr)
        bytes = volume->GetFreeBytes();
    delete volume;
    return status;
}

// Works on a cleaned copy. For a folder the search starts before the final unit, so a closing "/"
// is not taken for the separator: in "/a/b/" (length 5) it starts at 3 and finds the "/" at 2, end
// is 4, and the name is the one unit "b". The length test keeps length - 2 from wrapping around; a
// bare "/" comes back whole.
void TKvoFile::GetFileName(TKvoStringUTF8& out) const {
    TKvoStringUTF8 path(mPathName);
    CleanPathName(path);
    unsigned long length = path.Length();
    if (mFileInfo.isDirectory) {
        // The last "/" before the final unit; the name stops before a final "/".
        unsigned long slash =
            length >= 2 ? path.FindPosFromRight(Slash(), length - 2) : TKvoStringUTF8::kNotFound;
        if (slash == TKvoStringUTF8::kNotFound) {
            out = path;
            return;
        }
        unsigned long end = path.GetChar(length - 1) == '/' ? length - 1 : length;
        out = path.SubString(slash + 1, end - slash - 1);
        return;
    }
    unsigned long slash = path.FindPosFromRight(Slash());
    if (slash == TKvoStringUTF8::kNotFound)
        out = path;
    else
        out = path.SubString(slash + 1, length - slash - 1);
}

void TKvoFile::GetPathName(TKvoStringUTF8& out) const {
    unsigned long slash = mPathName.FindPosFromRight(Slash());
    if (slash == TKvoStringUTF8::kNotFound)
        out.Empty();
    else
        out = mPathName.SubString(0, slash + 1);
}

void TKvoFile::GetFileFullPathName(TKvoStringUTF8& out) const {
    out = mPathName;
    CleanPathName(out);
}

// Cuts at the last dot only: "a.tar.gz" gives "a.tar", and a name whose only dot comes first, such
// as ".profile", gives an empty string.
void TKvoFile::GetBaseName(TKvoStringUTF8& out) const {
    GetFileName(out);
    unsigned long dot = out.FindPosFromRight(Dot());
    if (dot != TKvoStringUTF8::kNotFound)
        out.SetLength(dot);
}

// Replaces the whole last component, extension included: "/a/old.txt" with "new" becomes "/a/new".
// Only the stored path changes; nothing is renamed on disk.
void TKvoFile::SetBaseName(const TKvoStringUTF8& name) {
    TKvoStringUTF8 clean(name);
    CleanPathName(clean);
    ReplaceLastComponent(mPathName, clean);
}

// Expects base to end in "/". One unit less than base is erased, so the result keeps a leading
// "/": "/work/img/a.png" against "/work/" loses 5 units and gives "/img/a.png".
// SetWithRelativeFileName recognises a relative name by this "/". The upper-case copies serve the
// comparison only; a path outside base stays full.
void TKvoFile::GetRelativeFileName(TKvoStringUTF8& out, const TKvoStringUTF8& base) {
    GetFileFullPathName(out);
    if (base.IsEmpty())
        return;
    TKvoStringUTF8 upperPath(out);
    TKvoStringUTF8 upperBase(base);
    upperPath.ToUpper();
    upperBase.ToUpper();
    if (upperPath.Length() >= upperBase.Length() && upperPath.SubString(0, upperBase.Length()) == upperBase)
        out.EraseStr(0, base.Length() - 1);
}

void TKvoFile::SetWithRelativeFileName(TKvoStringUTF8& relative, const TKvoStringUTF8& base, bool isFolder) {
    CleanPathName(relative);
    // A leading "/" marks a name relative to base. The last unit of base, its "/", is dropped so
    // that the joint has just one: "/work/" and "/img/a.png" give "/work/img/a.png". Other names
    // are used as they are, without base.
    if (relative.GetChar(0) == '/') {
        TKvoStringUTF8 full(base);
        if (!full.IsEmpty())
            full.SetLength(full.Length() - 1);
        full += relative;
        SetWithFullPathName(full, isFolder);
    } else {
        SetWithFullPathName(relative, isFolder);
    }
}

UInt32 TKvoFile::SetKvoFileType(const unsigned int& id) {
    if (TKvoFileType::fgAllFileTypeList == nullptr)
        return kKvoErrInvalid;
    const TKvoFileType* type = FindKvoFileTypeByID(id);
    if (type == nullptr)
        return kKvoErrInvalid;
    unsigned int code = 0;
    UInt32 status = GetPlatformFileType(code);
    if (status != kKvoNoErr)
        return status;
    // A code that already belongs to the type is kept, so a file is not switched to the type's
    // first code needlessly. A type without platform codes changes nothing and still counts as
    // success.
    if (!type->ContainsPlatformType(code) && type->GetPlatformTypeCount() > 0) {
        unsigned int first = type->GetPlatformTypeByIndex(0);
        status = SetPlatformFileType(first);
        if (status != kKvoNoErr)
            return status;
    }
    return kKvoNoErr;
}

// extension comes without its dot. A dot before the last "/" belongs to a folder: in "/a.b/c" the
// dot is at 2 and the "/" at 4, so ".txt" is appended, while "/a/c.png" is cut to "/a/c." first.
UInt32 TKvoFile::SetExtension(const TKvoStringUTF8& extension) {
    unsigned long dot = mPathName.FindPosFromRight(Dot());
    unsigned long slash = mPathName.FindPosFromRight(Slash());
    if (dot == TKvoStringUTF8::kNotFound || (slash != TKvoStringUTF8::kNotFound && slash > dot))
        mPathName += Dot();
    else
        mPathName.SetLength(dot + 1);
    mPathName += extension;
    return kKvoNoErr;
}

UInt32 TKvoFile::GetExtension(TKvoStringUTF8& out) const {
    out.Empty();
    unsigned long dot = mPathName.FindPosFromRight(Dot());
    unsigned long slash = mPathName.FindPosFromRight(Slash());
    if (dot != TKvoStringUTF8::kNotFound && (slash == TKvoStringUTF8::kNotFound || dot > slash))
        out = mPathName.SubString(dot + 1, mPathName.Length() - dot - 1);
    return kKvoNoErr;
}

// Compares the path text alone, without asking the disk, so two different paths to one item count
// as different.
bool TKvoFile::IsSameAs(const IKvoFile& other) {
    TKvoStringUTF8 mine;
    TKvoStringUTF8 theirs;
    GetFileFullPathName(mine);
    other.GetFileFullPathName(theirs);
    return mine == theirs;
}

UInt32 TKvoFile::CopyTo(IKvoFile& destination, bool resourceAsData) {
    EFilePermission sourcePermission = kFilePermReadWrite;
    EFilePermission destinationPermission = kFilePermReadWrite;
    bool closeSource = false;
    bool closeDestination = false;
    GetPermissions(sourcePermission);
    destination.GetPermissions(destinationPermission);

    // Nothing has been changed if this fails, so returning at once is fine. Later failures run on
    // to the end instead, where files are closed and both permissions restored.
    UInt32 status = destination.SetPermissions(kFilePermWrite);
    if (status != kKvoNoErr)
        return status;
    status = SetPermissions(kFilePermRead);

    char* buffer = nullptr;
    unsigned long bufferSize = 0;
    unsigned long copied = 0;
    if (status == kKvoNoErr && !destination.Exists()) {
        // A new destination takes this file's kind, codes and sizes.
        APIFileInfo info{};
        info.isDirectory = mFileInfo.isDirectory;
        info.fileType = mFileInfo.fileType;
        info.creator = mFileInfo.creator;
        info.dataSize = mFileInfo.dataSize;
        info.resourceSize = mFileInfo.resourceSize;
        if (resourceAsData && mFileInfo.resourceSize > 0) {
            info.dataSize = mFileInfo.resourceSize;
            info.resourceSize = 0;
        }
        status = destination.CreateOnDisk();
        destination.SetFileInfo(info);
    }
    // The close flags record what was opened here; a file the caller had already open stays open
    // afterwards.
    if (status == kKvoNoErr && !destination.IsOpen()) {
        status = destination.Open();
        closeDestination = status == kKvoNoErr;
    }
    bool canCopy = status == kKvoNoErr;
    if (canCopy && !IsOpen()) {
        status = Open();
        closeSource = status == kKvoNoErr;
        canCopy = status == kKvoNoErr;
    }
    if (canCopy) {
        unsigned long remaining = 0;
        GetSize(remaining);
        // Tries 16384 bytes and halves down to 512, so the copy can still run, in smaller pieces,
        // when memory is short.
        for (bufferSize = 16384; bufferSize >= 512; bufferSize /= 2) {
            buffer = static_cast<char*>(std::malloc(bufferSize));
            if (buffer != nullptr)
                break;
        }
        if (buffer == nullptr) {
            status = kKvoErrMemory;
        } else {
            // Either file may have been open already and positioned elsewhere, so both are set to
            // the start.
            status = destination.Seek(0, kSeekFromStart);
            if (status == kKvoNoErr)
                status = Seek(0, kSeekFromStart);
            while (status == kKvoNoErr && remaining > 0) {
                unsigned long count = 0;
                status = Read(buffer, bufferSize, &count);
                // The last piece may arrive together with an end-of-file status. Its bytes must
                // still be written, and the status of Write then replaces the end-of-file one.
                if (status == kKvoNoErr || (status == kKvoErrEndOfFile && count > 0)) {
                    unsigned long written = 0;
                    status = destination.Write(buffer, count, &written);
                    copied += written;
                }
                // Stops at zero because remaining is unsigned and a file that grew may yield more
                // than expected. With 20000 bytes and the full buffer, 3616 remain after the first
                // pass and 0 after the second.
                remaining = count >= remaining ? 0 : remaining - count;
            }
            // The destination holds exactly the copied bytes: an existing,
            // longer destination loses its old tail.
            if (status == kKvoNoErr)
                status = destination.SetEOF(copied);
            std::free(buffer);
        }
    }
    if (closeDestination)
        destination.Close();
    if (closeSource)
        Close();
    SetPermissions(sourcePermission);
    destination.SetPermissions(destinationPermission);

    // Comes after the permissions are restored. A type that cannot be found or set does not alter
    // the status of the copy.
    unsigned int typeID = 0;
    if (GetKvoFileType(typeID) == kKvoNoErr)
        destination.SetKvoFileType(typeID);
    return status;
}

UInt32 TKvoFile::CopyRecursive(IKvoFile& destination) {
    if (!Exists() || IsDirectory() != destination.IsDirectory())
        return kKvoErrCannotCopy;
    if (!IsDirectory()) {
        CopyTo(destination, false);
        return kKvoNoErr;
    }
    if (!destination.Exists())
        destination.CreateOnDisk();

    // Must end in "/", as the child names are appended directly: "/new/" and "a.txt" give
    // "/new/a.txt".
    TKvoStringUTF8 destinationPath = StoredPathNameOf(destination);
    TKvoFile* childSource = nullptr;
    TKvoFile* childDestination = nullptr;
    // One pair of file objects is pointed at each entry in turn; every deeper folder level makes
    // its own pair.
    Create(&childSource);
    Create(&childDestination);
    auto* iterator = Zantiq::Orvella::Platform::FileIterator::Create(mPathName);
    if (childSource != nullptr && childDestination != nullptr && iterator != nullptr) {
        TKvoStringUTF8 entry = iterator->First();
        while (iterator->More()) {
            // An entry whose path could not be made comes back empty while More stays true, so it
            // is skipped without ending the walk.
            if (!entry.IsEmpty()) {
                childSource->SetWithFullPathName(entry, entry.IsDirectory());
                // The entry's own last component: the name as it is on disk.
                TKvoStringUTF8 name = entry.GetFileNameFromPathName();
                childDestination->SetWithFullPathName(destinationPath + name, childSource->IsDirectory());
                if (childSource->CopyRecursive(*childDestination) != kKvoNoErr)
                    break;
            }
            entry = iterator->Next();
        }
    }
    delete iterator;
    // The file objects are reference counted and are released; the iterator is a plain object and
    // is deleted.
    if (childSource != nullptr)
        childSource->Release();
    if (childDestination != nullptr)
        childDestination->Release();
    return kKvoNoErr;
}

// Judges by the directory flag and the name alone, turning down Subversion's ".svn" folders.
bool TKvoFile::IsValidDirectory() {
    if (!IsDirectory())
        return false;
    TKvoStringUTF8 name;
    GetFileName(name);
    return name != TKvoStringUTF8(".svn");
}

// Copies first and removes the source only when the whole copy succeeded, so a failed copy leaves
// the source in place. If the removal fails, both files exist and its status is returned.
UInt32 TKvoFile::MoveTo(IKvoFile& destination) {
    UInt32 status = CopyTo(destination, false);
    if (status != kKvoNoErr)
        return status;
    return Remove(false);
}
