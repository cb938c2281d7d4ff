// The Linux file object: creating, opening, reading, writing, positioning,
// deleting, renaming, moving and the cached description, on private
// temporary folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "file_test_support.h"
#include "platform/classic/mac_types.h"
#include "platform/file/kvo_file.h"
#include "platform/linux/lnx_kvo_file.h"

using namespace file_test;

namespace {

// A file object released when the test ends.
class FileRef {
public:
    // The slot is already null when the body runs, because the member's initializer comes first.
    // Create releases whatever the slot holds, so an uninitialized pointer here would be released
    // as if it were an object.
    explicit FileRef(unsigned int creator = 0, unsigned int type = 0) { TKvoFile::Create(&fFile, creator, type); }
    ~FileRef() {
        if (fFile != nullptr) {
            // Close answers 0 on an object that is not open, so tests need not track whether they
            // left the file open.
            fFile->Close();
            fFile->Release();
        }
    }
    // A copy would hold the same pointer without a count of its own, and the second destructor
    // would release an object that may already be gone.
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;
    TKvoFile* operator->() const { return fFile; }
    TKvoFile& operator*() const { return *fFile; }
    TKvoFile* get() const { return fFile; }

private:
    TKvoFile* fFile = nullptr;
};

// Gives each test its own temporary folder. GoogleTest builds a new fixture per test, and the
// FileRef objects are locals of the test body, so they close their files before the folder member
// is destroyed.
class LnxKvoFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with paths
    // built on a folder that was not made.
    void SetUp() override { ASSERT_TRUE(fTemp.ok()); }

    // A file object set on a new file holding bytes.
    void MakeFile(FileRef& file, const std::string& name, const std::string& bytes) {
        // The bytes are written before the path is set, because setting the path is what reads the
        // size and codes into the cached description. In the other order the cache would describe
        // a missing file.
        WriteFile(fTemp / name, bytes);
        file->SetWithPathName(U(fTemp / name), false);
    }

    TempFolder fTemp;
};

TEST_F(LnxKvoFile, CreateGivesAFreshObjectWithDefaultCodes) {
    FileRef file;
    ASSERT_NE(file.get(), nullptr);
    APIFileInfo info;
    file->CurrentFileInfo(info);
    EXPECT_EQ(info.fileType, FourCC("TEXT"));
    EXPECT_EQ(info.creator, FourCC("QXRV"));
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(info.dataSize, 0u);
    // Starts at a value other than the expected one, so the check proves that the call wrote it.
    EFilePermission permission = kFilePermRead;
    file->GetPermissions(permission);
    EXPECT_EQ(permission, kFilePermReadWrite);
    EXPECT_FALSE(file->IsOpen());
    TKvoStringUTF8 path;
    file->GetFileFullPathName(path);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(file->RefCount(), 1);

    FileRef coded(FourCC("ABCD"), FourCC("WXYZ"));
    coded->CurrentFileInfo(info);
    EXPECT_EQ(info.creator, FourCC("ABCD"));
    EXPECT_EQ(info.fileType, FourCC("WXYZ"));
}

TEST_F(LnxKvoFile, CreateReleasesWhatTheSlotHeld) {
    TKvoFile* slot = nullptr;
    TKvoFile::Create(&slot);
    TKvoFile* first = slot;
    // The count goes 1 after Create, 2 here, back to 1 when the second Create releases the slot's
    // old object, and 0 at the Release below.
    first->AddRef(); // keep it alive to watch the count
    TKvoFile::Create(&slot);
    EXPECT_NE(slot, first);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(slot->Release(), 0u);
    TKvoFile::Create(nullptr); // nothing happens
}

TEST_F(LnxKvoFile, QueryInterfaceAnswersNoInterface) {
    FileRef file;
    KvoGUID iid{};
    // The pointer starts as a recognizable non-null address, which shows that the refused query
    // leaves it unchanged.
    void* out = &iid;
    EXPECT_EQ(file->QueryInterface(iid, &out), 0x80014002u);
    EXPECT_EQ(out, &iid);
    IKvoFile* asInterface = file.get();
    EXPECT_EQ(asInterface->QueryInterface(iid, &out), 0x80014002u);
    // One count whichever base is used.
    EXPECT_EQ(asInterface->AddRef(), 2u);
    // The count is raised to 2 through one base and lowered to 1 through the other. The last one
    // belongs to the FileRef and is dropped by its destructor.
    EXPECT_EQ(static_cast<TKvoCountedObject*>(file.get())->Release(), 1u);
}

TEST_F(LnxKvoFile, SettingAPathNeverFailsAndRefreshesTheDescription) {
    FileRef file;
    // Success here says nothing about the file: a missing one also answers 0, so callers need
    // Exists or Open to find out.
    EXPECT_EQ(file->SetWithPathName(U(fTemp / "missing.txt"), false), 0u);
    EXPECT_FALSE(file->Exists());
    APIFileInfo info;
    file->CurrentFileInfo(info);
    EXPECT_EQ(info.fileType, FourCC("TEXT")); // nothing on disk to read

    WriteFile(fTemp / "data.bin", std::string(37, 'x'));
    EXPECT_EQ(file->SetWithPathName(U(fTemp / "data.bin"), false), 0u);
    EXPECT_TRUE(file->Exists());
    file->CurrentFileInfo(info);
    EXPECT_EQ(info.dataSize, 37u);
    EXPECT_EQ(info.fileType, 0u); // a plain Linux file carries no type code

    // A folder gets its trailing "/" and no codes.
    EXPECT_EQ(file->SetWithPathName(U(fTemp.path()), true), 0u);
    TKvoStringUTF8 path;
    file->GetFileFullPathName(path);
    EXPECT_EQ(S(path), fTemp.path() + "/");
    file->CurrentFileInfo(info);
    EXPECT_TRUE(info.isDirectory);
    EXPECT_EQ(info.fileType, 0u);
    EXPECT_EQ(info.creator, 0u);
}

TEST_F(LnxKvoFile, SetWithFullPathNameOfABareNameReplacesTheLastComponent) {
    FileRef file;
    file->SetWithFullPathName(U("/a/b/old.txt"), false);
    file->SetWithFullPathName(U("new.dat"), false);
    TKvoStringUTF8 path;
    file->GetFileFullPathName(path);
    // Only the last component of the stored path changes, so the second call depends on the path
    // the first one left. A folder name set the same way also gains a trailing slash.
    EXPECT_EQ(S(path), "/a/b/new.dat");
    file->SetWithFullPathName(U("sub"), true);
    file->GetFileFullPathName(path);
    EXPECT_EQ(S(path), "/a/b/sub/");
}

TEST_F(LnxKvoFile, SetWithFileCopiesPathKindAndPermission) {
    FileRef source;
    source->SetWithFullPathName(U(fTemp / "a:b"), true);
    // Write permission differs from the read and write default, so the copy can only have it from
    // the source.
    source->SetPermissions(kFilePermWrite);
    FileRef copy;
    EXPECT_EQ(copy->SetWithFile(*source), 0u);
    EXPECT_TRUE(copy->IsDirectory());
    EFilePermission permission;
    copy->GetPermissions(permission);
    EXPECT_EQ(permission, kFilePermWrite);
    // The stored path is kept as it is: ":" is an ordinary character here.
    EXPECT_EQ(S(copy->StoredPathName()), fTemp / "a:b/");
}

TEST_F(LnxKvoFile, CreateOnDiskMakesFilesAndFolderChains) {
    FileRef file;
    file->SetWithPathName(U(fTemp / "new.txt"), false);
    EXPECT_EQ(file->CreateOnDisk(), 0u);
    EXPECT_TRUE(file->Exists());
    EXPECT_EQ(ReadFile(fTemp / "new.txt"), "");
    // An existing file is not replaced.
    WriteFile(fTemp / "new.txt", "keep");
    // The file is filled after it was created, so both a replacement and a truncation would show
    // up as lost text.
    EXPECT_EQ(file->CreateOnDisk(), kKvoErrGeneric);
    EXPECT_EQ(ReadFile(fTemp / "new.txt"), "keep");

    // A file in a folder that does not exist: not found, nothing made.
    file->SetWithPathName(U(fTemp / "nofolder/new.txt"), false);
    // Missing parents are made for a folder but not for a file, where the call fails before
    // anything appears on disk.
    EXPECT_EQ(file->CreateOnDisk(), 0x8001002Bu);
    EXPECT_FALSE(PathExists(fTemp / "nofolder"));

    // A folder three levels below an existing one makes all three.
    FileRef folder;
    folder->SetWithPathName(U(fTemp / "one/two/three"), true);
    EXPECT_EQ(folder->CreateOnDisk(), 0u);
    struct stat st;
    ASSERT_EQ(::stat((fTemp / "one/two/three").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(LnxKvoFile, CreateOnDiskRefusesNamesLongerThanTheNameRecord) {
    FileRef file;
    // Common Linux file systems accept a name of 255 bytes, so this refusal is the object's own
    // limit: 254 passes and 255 does not.
    file->SetWithPathName(U(fTemp / std::string(255, 'n')), false);
    EXPECT_EQ(file->CreateOnDisk(), kKvoErrGeneric);
    file->SetWithPathName(U(fTemp / std::string(254, 'n')), false);
    EXPECT_EQ(file->CreateOnDisk(), 0u);
}

TEST_F(LnxKvoFile, ColonsAndBackslashesAreOrdinaryCharactersOnDisk) {
    // The object acts on the file it names, never on the path that the
    // separator clean-up of the full path name would give.
    ASSERT_EQ(::mkdir((fTemp / "x").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((fTemp / "x/y").c_str(), 0700), 0);
    WriteFile(fTemp / "x/y/precious", "keep");

    FileRef file;
    file->SetWithPathName(U(fTemp / "x:y"), true);
    ASSERT_EQ(file->CreateOnDisk(), 0u);
    EXPECT_TRUE(PathExists(fTemp / "x:y"));
    WriteFile(fTemp / "x:y/inside", "bye");
    EXPECT_EQ(file->Remove(true), 0u);
    EXPECT_FALSE(PathExists(fTemp / "x:y"));
    EXPECT_EQ(ReadFile(fTemp / "x/y/precious"), "keep");

    FileRef backslash;
    backslash->SetWithPathName(U(fTemp / "a\\b.txt"), false);
    ASSERT_EQ(backslash->CreateOnDisk(), 0u);
    EXPECT_TRUE(PathExists(fTemp / "a\\b.txt"));
}

TEST_F(LnxKvoFile, ReadWriteSeekAndSizes) {
    FileRef file;
    MakeFile(file, "rw.bin", "");
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_TRUE(file->IsOpen());
    // Opening again is harmless and answers success, so a caller need not ask IsOpen first.
    EXPECT_EQ(file->Open(), 0u); // already open
    unsigned long done = 99;
    EXPECT_EQ(file->Write("hello world", 11, &done), 0u);
    EXPECT_EQ(done, 11u);
    unsigned long size = 0, position = 0;
    EXPECT_EQ(file->GetSize(size), 0u);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(file->GetPosition(position), 0u);
    EXPECT_EQ(position, 11u);

    // With 11 bytes, 5 back from the end is position 6, where "world" starts. Reading it moves the
    // position to 11, and 11 back from there is 0, where "hello" starts.
    EXPECT_EQ(file->Seek(-5, kSeekFromEnd), 0u);
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 5, &done), 0u);
    EXPECT_EQ(std::string(buffer, done), "world");
    EXPECT_EQ(file->Seek(-11, kSeekFromCurrent), 0u);
    EXPECT_EQ(file->Read(buffer, 5, nullptr), 0u); // done may be null
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file->Flush(), 0u);
    EXPECT_EQ(file->Close(), 0u);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(ReadFile(fTemp / "rw.bin"), "hello world");
}

TEST_F(LnxKvoFile, ReadPastTheEndAnswersEndOfFileWithTheBytesItGot) {
    FileRef file;
    MakeFile(file, "eof.bin", std::string(100, 'e'));
    ASSERT_EQ(file->Open(), 0u);
    ASSERT_EQ(file->Seek(60, kSeekFromStart), 0u);
    char buffer[100];
    unsigned long done = 0;
    // A short read is reported as end of file although 40 bytes arrived: 100 were asked for at
    // position 60 of 100. Callers must look at the count as well as the status.
    EXPECT_EQ(file->Read(buffer, 100, &done), 0x80010027u);
    EXPECT_EQ(done, 40u);
    EXPECT_EQ(file->Read(buffer, 1, &done), 0x80010027u);
    EXPECT_EQ(done, 0u);
    // Asking for no bytes succeeds even at the end, since nothing was missed.
    EXPECT_EQ(file->Read(buffer, 0, &done), 0u);
}

TEST_F(LnxKvoFile, SeekBeyondTheEndExtendsTheFile) {
    FileRef file;
    MakeFile(file, "ten.bin", "0123456789");
    ASSERT_EQ(file->Open(), 0u);
    // The file grows at the seek itself, not at a later write as with a plain lseek: 10 bytes
    // become 110 before anything is written.
    EXPECT_EQ(file->Seek(110, kSeekFromStart), 0u);
    unsigned long size = 0, position = 0;
    file->GetSize(size);
    file->GetPosition(position);
    EXPECT_EQ(size, 110u);
    EXPECT_EQ(position, 110u);

    // From the end and from the current position as well.
    EXPECT_EQ(file->Seek(5, kSeekFromEnd), 0u);
    file->GetSize(size);
    EXPECT_EQ(size, 115u);
    EXPECT_EQ(file->Seek(-15, kSeekFromCurrent), 0u);
    file->GetPosition(position);
    EXPECT_EQ(position, 100u);

    // An unknown origin does nothing; a position before the start is refused.
    EXPECT_EQ(file->Seek(3, EFileSeekType(3)), 0u);
    file->GetPosition(position);
    EXPECT_EQ(position, 100u);
    EXPECT_EQ(file->Seek(-1, kSeekFromStart), 0x80010024u);
    // From position 100 this would land at -900. Refused seeks leave the position at 100 and do
    // not extend the file.
    EXPECT_EQ(file->Seek(-1000, kSeekFromCurrent), 0x80010024u);
    file->GetPosition(position);
    EXPECT_EQ(position, 100u);
    file->Close();
    EXPECT_EQ(ReadFile(fTemp / "ten.bin").size(), 115u);
    EXPECT_EQ(ReadFile(fTemp / "ten.bin").substr(0, 10), "0123456789");
}

TEST_F(LnxKvoFile, SetEOFShortensAndKeepsThePositionInside) {
    FileRef file;
    MakeFile(file, "eof.bin", "abcdefghij");
    ASSERT_EQ(file->Open(), 0u);
    ASSERT_EQ(file->Seek(8, kSeekFromStart), 0u);
    // Position 8 would lie beyond the new end of 4, so it is pulled back to 4. Otherwise the next
    // write would leave a gap.
    EXPECT_EQ(file->SetEOF(4), 0u);
    unsigned long size = 0, position = 0;
    file->GetSize(size);
    file->GetPosition(position);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(position, 4u);
    // A larger size extends the file with zero bytes. The expected string is built with an
    // explicit length of 6, because a plain literal would stop at the first zero.
    EXPECT_EQ(file->SetEOF(6), 0u);
    file->Close();
    EXPECT_EQ(ReadFile(fTemp / "eof.bin"), std::string("abcd\0\0", 6));
}

TEST_F(LnxKvoFile, OperationsOnAClosedObjectAnswerInvalid) {
    FileRef file;
    MakeFile(file, "closed.bin", "abc");
    char buffer[4];
    // An arbitrary value that shows Read and Write leave the count alone when the object is
    // closed. A caller must not use it after this status.
    unsigned long done = 77;
    EXPECT_EQ(file->Read(buffer, 3, &done), 0x80010024u);
    EXPECT_EQ(done, 77u); // untouched
    EXPECT_EQ(file->Write("x", 1, &done), 0x80010024u);
    EXPECT_EQ(done, 77u);
    EXPECT_EQ(file->Seek(0, kSeekFromStart), 0x80010024u);
    EXPECT_EQ(file->SetEOF(0), 0x80010024u);
    // Unlike the counts above, size and position are set to 0 even when the call fails.
    unsigned long size = 5;
    EXPECT_EQ(file->GetSize(size), 0x80010024u);
    EXPECT_EQ(size, 0u);
    unsigned long position = 5;
    EXPECT_EQ(file->GetPosition(position), 0x80010024u);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(file->GetPhysicalSize(size), 0u); // answers 0 whatever GetSize did
    EXPECT_EQ(file->Close(), 0u);
    EXPECT_EQ(ReadFile(fTemp / "closed.bin"), "abc");
}

TEST_F(LnxKvoFile, OpenFollowsThePermission) {
    FileRef file;
    MakeFile(file, "perm.bin", "abc");
    char buffer[4];
    unsigned long done = 0;

    // The permission is applied by Open, so each case closes the file before setting the next one.
    file->SetPermissions(kFilePermRead);
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_EQ(file->Write("x", 1, &done), kKvoErrPermission);
    EXPECT_EQ(file->SetEOF(1), kKvoErrPermission);
    // The file holds 3 bytes, so position 10 would need it to grow, which a read only file cannot
    // do. Seeks within the file need no write access.
    EXPECT_EQ(file->Seek(10, kSeekFromStart), kKvoErrPermission); // cannot extend
    EXPECT_EQ(file->Read(buffer, 3, &done), 0u);
    file->Close();

    file->SetPermissions(kFilePermWrite);
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_EQ(file->Read(buffer, 1, &done), kKvoErrPermission);
    // Writing starts at position 0 and Open does not truncate, so only the first of the three
    // bytes changes.
    EXPECT_EQ(file->Write("X", 1, &done), 0u);
    file->Close();
    EXPECT_EQ(ReadFile(fTemp / "perm.bin"), "Xbc");

    // Any other value opens read only.
    file->SetPermissions(EFilePermission(7));
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_EQ(file->Write("x", 1, &done), kKvoErrPermission);
    file->Close();
}

TEST_F(LnxKvoFile, BadArgumentsAnswerStatusCodes) {
    FileRef file;
    MakeFile(file, "args.bin", "abc");
    ASSERT_EQ(file->Open(), 0u);
    unsigned long done = 5;
    // A null buffer is refused only when bytes are asked for; with a count of 0 it is accepted.
    EXPECT_EQ(file->Read(nullptr, 3, &done), kKvoErrFailed);
    EXPECT_EQ(file->Write(nullptr, 3, &done), kKvoErrFailed);
    EXPECT_EQ(file->Read(nullptr, 0, &done), 0u);
    // Added to the end at 3, the largest offset would overflow, so the sum has to be checked and
    // not allowed to wrap. The smallest one lands before the start.
    EXPECT_EQ(file->Seek(LLONG_MAX, kSeekFromEnd), 0x80010024u);
    EXPECT_EQ(file->Seek(LLONG_MIN, kSeekFromCurrent), 0x80010024u);
    // The largest unsigned long does not fit a signed file offset and would turn into -1 if it
    // were passed on unchecked. The size of 3 below shows that nothing was changed.
    EXPECT_EQ(file->SetEOF(~0ul), kKvoErrFailed);
    unsigned long size = 0;
    file->GetSize(size);
    EXPECT_EQ(size, 3u);
}

TEST_F(LnxKvoFile, ReleasingAnOpenFileClosesIt) {
    WriteFile(fTemp / "open.bin", "x");
    TKvoFile* file = nullptr;
    TKvoFile::Create(&file);
    file->SetWithPathName(U(fTemp / "open.bin"), false);
    ASSERT_EQ(file->Open(), 0u);
    // POSIX gives out the lowest free descriptor. If the file holds 5, the probe gets 6; once
    // Release has closed 5, the next open gets 5, which is below the probe. A leaked descriptor
    // would give 6 again.
    int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    EXPECT_EQ(file->Release(), 0u);
    // The descriptor came back: the next one opened is not above it.
    int after = ::open("/dev/null", O_RDONLY);
    EXPECT_LT(after, probe);
    ::close(after);
}

TEST_F(LnxKvoFile, OpenFailures) {
    FileRef file;
    file->SetWithPathName(U(fTemp / "missing"), false);
    EXPECT_EQ(file->Open(), 0x8001002Bu);
    EXPECT_FALSE(file->IsOpen());
    file->SetWithPathName(U(fTemp.path()), true);
    // Only the failure matters here, not which status is given.
    EXPECT_NE(file->Open(), 0u); // a folder has no data to open
    EXPECT_FALSE(file->IsOpen());
    FileRef empty;
    // An object that never had a path answers the same status as a missing file.
    EXPECT_EQ(empty->Open(), 0x8001002Bu);
}

TEST_F(LnxKvoFile, RemoveFilesAndFolders) {
    FileRef file;
    MakeFile(file, "gone.txt", "x");
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_EQ(file->Remove(false), 0u); // closes first
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(PathExists(fTemp / "gone.txt"));
    EXPECT_EQ(file->Remove(false), 0x8001002Bu);

    ASSERT_EQ(::mkdir((fTemp / "full").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((fTemp / "full/sub").c_str(), 0700), 0);
    WriteFile(fTemp / "full/a.txt", "a");
    // The leading dot checks that the recursive removal also finds hidden entries; one left behind
    // would keep its folder from being deleted.
    WriteFile(fTemp / "full/sub/.b", "b");
    FileRef folder;
    folder->SetWithPathName(U(fTemp / "full"), true);
    // Without the recursive flag a folder that is not empty is refused and its contents stay.
    EXPECT_EQ(folder->Remove(false), 0x8001002Fu);
    EXPECT_TRUE(PathExists(fTemp / "full/a.txt"));
    EXPECT_EQ(folder->Remove(true), 0u);
    EXPECT_FALSE(PathExists(fTemp / "full"));
    // A missing folder removed recursively answers a different status from the missing file above,
    // so callers cannot test for one code only.
    EXPECT_EQ(folder->Remove(true), 0x80010024u);

    ASSERT_EQ(::mkdir((fTemp / "empty").c_str(), 0700), 0);
    folder->SetWithPathName(U(fTemp / "empty"), true);
    EXPECT_EQ(folder->Remove(false), 0u);
    EXPECT_FALSE(PathExists(fTemp / "empty"));
}

TEST_F(LnxKvoFile, RemoveDeletesALinkNotItsTarget) {
    WriteFile(fTemp / "target", "keep");
    ASSERT_EQ(::symlink((fTemp / "target").c_str(), (fTemp / "link").c_str()), 0);
    FileRef link;
    link->SetWithPathName(U(fTemp / "link"), false);
    EXPECT_EQ(link->Remove(false), 0u);
    EXPECT_FALSE(PathExists(fTemp / "link"));
    EXPECT_EQ(ReadFile(fTemp / "target"), "keep");

    ASSERT_EQ(::mkdir((fTemp / "outside").c_str(), 0700), 0);
    WriteFile(fTemp / "outside/precious", "keep");
    ASSERT_EQ(::mkdir((fTemp / "tree").c_str(), 0700), 0);
    // This link sits inside the tree and leads to a folder outside it. The recursive removal must
    // delete the link itself; following it would delete the file in the outside folder.
    ASSERT_EQ(::symlink((fTemp / "outside").c_str(), (fTemp / "tree/link").c_str()), 0);
    FileRef tree;
    tree->SetWithPathName(U(fTemp / "tree"), true);
    EXPECT_EQ(tree->Remove(true), 0u);
    EXPECT_FALSE(PathExists(fTemp / "tree"));
    EXPECT_EQ(ReadFile(fTemp / "outside/precious"), "keep");
}

TEST_F(LnxKvoFile, RenameUpdatesThePathAndNeverReplaces) {
    FileRef file;
    MakeFile(file, "old.txt", "old");
    // A bare name keeps the file in its folder, and the stored path follows, so the object can be
    // used again at once.
    EXPECT_EQ(file->Rename(U("new.txt")), 0u);
    EXPECT_EQ(S(file->StoredPathName()), fTemp / "new.txt");
    EXPECT_EQ(ReadFile(fTemp / "new.txt"), "old");
    EXPECT_FALSE(PathExists(fTemp / "old.txt"));

    // An existing name is refused and both files stay.
    WriteFile(fTemp / "other.txt", "other");
    // The refusal protects the existing file, where a plain POSIX rename would replace it
    // silently. The stored path changes only when the rename succeeded.
    EXPECT_EQ(file->Rename(U("other.txt")), kKvoErrGeneric);
    EXPECT_EQ(ReadFile(fTemp / "other.txt"), "other");
    EXPECT_EQ(ReadFile(fTemp / "new.txt"), "old");
    EXPECT_EQ(S(file->StoredPathName()), fTemp / "new.txt");

    // 255 units: refused, nothing changes; the same name: nothing to do.
    EXPECT_EQ(file->Rename(U(std::string(255, 'r'))), kKvoErrGeneric);
    EXPECT_EQ(S(file->StoredPathName()), fTemp / "new.txt");
    EXPECT_TRUE(PathExists(fTemp / "new.txt"));
    // The name now exists because it is the file's own, so this case has to be told apart from the
    // refusal of an existing name.
    EXPECT_EQ(file->Rename(U("new.txt")), 0u);
    EXPECT_EQ(file->Rename(U("")), kKvoErrFailed);

    FileRef missing;
    missing->SetWithPathName(U(fTemp / "missing"), false);
    EXPECT_EQ(missing->Rename(U("x")), 0x8001002Bu);
}

TEST_F(LnxKvoFile, RenameToAPathMovesTheFileThere) {
    ASSERT_EQ(::mkdir((fTemp / "sub").c_str(), 0700), 0);
    FileRef file;
    MakeFile(file, "a.txt", "a");
    // A new name holding a path is used as the whole destination and not added to the current
    // folder.
    EXPECT_EQ(file->Rename(U(fTemp / "sub/b.txt")), 0u);
    EXPECT_EQ(S(file->StoredPathName()), fTemp / "sub/b.txt");
    EXPECT_EQ(ReadFile(fTemp / "sub/b.txt"), "a");
    EXPECT_TRUE(file->Exists());
}

TEST_F(LnxKvoFile, RenameAFolderKeepsItsTrailingSeparator) {
    ASSERT_EQ(::mkdir((fTemp / "before").c_str(), 0700), 0);
    FileRef folder;
    folder->SetWithPathName(U(fTemp / "before"), true);
    EXPECT_EQ(folder->Rename(U("after")), 0u);
    // The slash marks the path as a folder's, so Rename has to put it back after swapping the last
    // component.
    EXPECT_EQ(S(folder->StoredPathName()), fTemp / "after/");
    EXPECT_TRUE(folder->Exists());
}

TEST_F(LnxKvoFile, SetBaseNameKeepsTheExtension) {
    FileRef file;
    file->SetWithPathName(U("/a/old.txt"), false);
    // Changes only the stored path and touches nothing on disk. The extension is carried over:
    // "old.txt" with "new" gives "new.txt", and a name without a dot is replaced whole.
    file->SetBaseName(U("new"));
    EXPECT_EQ(S(file->StoredPathName()), "/a/new.txt");
    file->SetWithPathName(U("/a/plain"), false);
    file->SetBaseName(U("other"));
    EXPECT_EQ(S(file->StoredPathName()), "/a/other");
}

TEST_F(LnxKvoFile, PlatformTypeOfMissingAndExistingFiles) {
    FileRef file;
    file->SetWithPathName(U(fTemp / "later.txt"), false);
    unsigned int code = 0;
    EXPECT_EQ(file->GetPlatformFileType(code), 0u);
    // A missing file is no error here: the status is 0 and the code is four question marks.
    EXPECT_EQ(code, FourCC("????"));
    EXPECT_EQ(file->SetPlatformFileType(FourCC("PNGf")), 0u);
    APIFileInfo info;
    file->CurrentFileInfo(info);
    EXPECT_EQ(info.fileType, FourCC("PNGf")); // cached for a file made later

    WriteFile(fTemp / "later.txt", "");
    if (!SupportsAttributes(fTemp / "later.txt"))
        GTEST_SKIP() << "no extended attributes on this file system";
    // The type set while the file was missing exists only in the cache, so it has to be written
    // out once the file is there.
    EXPECT_EQ(static_cast<TLNX_KvoFile*>(file.get())->WriteFileTypeAndCreator(), 0u);
    EXPECT_EQ(file->GetPlatformFileType(code), 0u);
    EXPECT_EQ(code, FourCC("PNGf"));
    EXPECT_EQ(file->SetPlatformFileType(FourCC("JPEG")), 0u);
    // A second object has no share in the first one's cache, so what it reports must have been
    // read from disk.
    FileRef again;
    again->SetWithPathName(U(fTemp / "later.txt"), false);
    EXPECT_EQ(again->GetPlatformFileType(code), 0u);
    EXPECT_EQ(code, FourCC("JPEG"));
    again->CurrentFileInfo(info);
    EXPECT_EQ(info.fileType, FourCC("JPEG"));
    // The creator was never set in this test. It is the default from Create, stored along with the
    // type.
    EXPECT_EQ(info.creator, FourCC("QXRV"));
}

TEST_F(LnxKvoFile, FileInfoRoundTrip) {
    FileRef file;
    MakeFile(file, "info.bin", std::string(321, 'i'));
    if (!SupportsAttributes(fTemp / "info.bin"))
        GTEST_SKIP() << "no extended attributes on this file system";
    APIFileInfo info{};
    ASSERT_EQ(file->GetFileInfo(info), 0u);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_FALSE(info.isInvisible);
    EXPECT_FALSE(info.isLocked);
    EXPECT_EQ(info.dataSize, 321u);
    EXPECT_EQ(info.resourceSize, 0u);
    EXPECT_EQ(info.modificationDate.hi, 0u);
    // The dates count seconds from 1904 in an unsigned 32-bit low part, so the offset is added in
    // 64 bits before narrowing. The tolerance below allows for the time between making the file
    // and this reading.
    const uint32_t now1904 = uint32_t(int64_t(::time(nullptr)) + 2082844800);
    EXPECT_NEAR(double(info.modificationDate.lo), double(now1904), 120.0);

    info.isInvisible = true;
    info.isLocked = true;
    info.fileType = FourCC("TIFF");
    info.creator = FourCC("8BIM");
    // The value is above 2147483647, so it would turn negative if the low part were handled as
    // signed. Less the offset it is 917155200 in Unix time, which the stat below must show.
    info.modificationDate.lo = 3000000000u; // 1999-01-24
    ASSERT_EQ(file->SetFileInfo(info), 0u);

    FileRef other;
    other->SetWithPathName(U(fTemp / "info.bin"), false);
    APIFileInfo read{};
    ASSERT_EQ(other->GetFileInfo(read), 0u);
    EXPECT_TRUE(read.isInvisible);
    EXPECT_TRUE(read.isLocked);
    EXPECT_EQ(read.fileType, FourCC("TIFF"));
    EXPECT_EQ(read.creator, FourCC("8BIM"));
    EXPECT_EQ(read.modificationDate.lo, 3000000000u);
    struct stat st;
    ASSERT_EQ(::stat((fTemp / "info.bin").c_str(), &st), 0);
    EXPECT_EQ(int64_t(st.st_mtime), int64_t(3000000000u) - 2082844800);

    // Clearing everything removes the stored record.
    read.isInvisible = false;
    read.isLocked = false;
    read.fileType = 0;
    read.creator = 0;
    ASSERT_EQ(other->SetFileInfo(read), 0u);
    // With a null buffer and size 0, getxattr only reports the attribute's length, so a negative
    // answer means the attribute is absent, not merely empty.
    EXPECT_LT(::getxattr((fTemp / "info.bin").c_str(), kLNXFinderInfoAttribute, nullptr, 0), 0);
}

TEST_F(LnxKvoFile, FileInfoOfFoldersDotFilesAndMissingFiles) {
    FileRef folder;
    folder->SetWithPathName(U(fTemp.path()), true);
    APIFileInfo info{};
    ASSERT_EQ(folder->GetFileInfo(info), 0u);
    EXPECT_TRUE(info.isDirectory);
    EXPECT_EQ(info.dataSize, 0u);
    EXPECT_EQ(info.fileType, 0u);

    FileRef dot;
    MakeFile(dot, ".hidden", "h");
    // Nothing was stored for this file: the leading dot in its name is enough to make it
    // invisible.
    ASSERT_EQ(dot->GetFileInfo(info), 0u);
    EXPECT_TRUE(info.isInvisible);

    FileRef missing;
    missing->SetWithPathName(U(fTemp / "missing"), false);
    APIFileInfo untouched{};
    // Marks the structure to show that a failed GetFileInfo leaves the caller's data as it was.
    untouched.dataSize = 1234;
    EXPECT_EQ(missing->GetFileInfo(untouched), 0x8001002Bu);
    EXPECT_EQ(untouched.dataSize, 1234u);
    // The description passed in is the one just read from the dot file, which is why the cached
    // copy is invisible below although the write to disk failed.
    EXPECT_EQ(missing->SetFileInfo(info), 0x8001002Bu);
    missing->CurrentFileInfo(untouched);
    EXPECT_TRUE(untouched.isInvisible); // the cache takes the description
}

TEST_F(LnxKvoFile, MoveToMovesWithoutReplacing) {
    FileRef file;
    MakeFile(file, "from.txt", "payload");
    // The file is left open on purpose, to show that MoveTo closes it before moving.
    ASSERT_EQ(file->Open(), 0u);
    FileRef destination;
    destination->SetWithPathName(U(fTemp / "to.txt"), false);
    EXPECT_EQ(file->MoveTo(*destination), 0u);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(ReadFile(fTemp / "to.txt"), "payload");
    EXPECT_FALSE(PathExists(fTemp / "from.txt"));
    EXPECT_EQ(S(file->StoredPathName()), fTemp / "from.txt"); // unchanged

    WriteFile(fTemp / "a.txt", "a");
    WriteFile(fTemp / "b.txt", "b");
    // The object still names the old place after a move, so it needs a new path before it can be
    // used again.
    file->SetWithPathName(U(fTemp / "a.txt"), false);
    destination->SetWithPathName(U(fTemp / "b.txt"), false);
    // An existing destination is refused and both files stay. The status differs from the one
    // Rename gives for the same conflict.
    EXPECT_EQ(file->MoveTo(*destination), 0x80010024u);
    EXPECT_EQ(ReadFile(fTemp / "a.txt"), "a");
    EXPECT_EQ(ReadFile(fTemp / "b.txt"), "b");
}

TEST_F(LnxKvoFile, TrashMovesTheFileIntoTheTrash) {
    // Set before Trash is called, so that the file goes to a trash inside the temporary folder and
    // not to the user's own. Each trashed file has its data under files and a matching record
    // under info.
    ScopedEnv dataHome("XDG_DATA_HOME", fTemp / "share");
    FileRef file;
    MakeFile(file, "junk.txt", "junk");
    ASSERT_EQ(file->Open(), 0u);
    EXPECT_EQ(file->Trash(), 0u);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(PathExists(fTemp / "junk.txt"));
    EXPECT_EQ(ReadFile(fTemp / "share/Trash/files/junk.txt"), "junk");
    EXPECT_TRUE(PathExists(fTemp / "share/Trash/info/junk.txt.trashinfo"));
    EXPECT_EQ(file->Trash(), kKvoErrGeneric); // nothing left to trash
}

TEST_F(LnxKvoFile, VolumeAndPathHelpers) {
    TKvoStringUTF8 out;
    EXPECT_EQ(VolumeNameFromFullPathname(U("Disk/a/b"), out), 0u);
    EXPECT_EQ(S(out), "Disk");
    // Without a slash there is no volume part: the output receives the whole input, and the status
    // is -35 converted to unsigned, 4294967261.
    EXPECT_EQ(VolumeNameFromFullPathname(U("nodisk"), out), UInt32(SInt32(-35)));
    EXPECT_EQ(S(out), "nodisk");
    EXPECT_EQ(FSRefFromFullPathname(U(fTemp.path())), 0u);
    EXPECT_EQ(FSRefFromFullPathname(U(fTemp / "missing")), 0x8001002Bu);
    EXPECT_EQ(FSRefFromFullPathname(U("")), 0x8001002Bu);

    // The first byte is the length and no terminator is needed. Appending 2 characters to 3 gives
    // a length byte of 5, and the target must have room for the sum; 256 bytes hold the longest
    // such string.
    unsigned char a[256] = {3, 'a', 'b', 'c'};
    const unsigned char b[] = {2, 'd', 'e'};
    pstring::pstrcat(a, b);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(std::memcmp(a + 1, "abcde", 5), 0);
    unsigned char c[256];
    pstring::pstrcpy(c, a);
    EXPECT_TRUE(pstring::pcomp(a, c));
    EXPECT_FALSE(pstring::pcomp(a, b));
}

TEST_F(LnxKvoFile, FreeSpaceOfTheFilesVolume) {
    FileRef file;
    MakeFile(file, "space.bin", "s");
    unsigned long long bytes = 0;
    EXPECT_EQ(file->GetFileFreeSpace(bytes), 0u);
    EXPECT_GT(bytes, 0u);
    FileRef missing;
    // The folder is missing too, so there is no existing place whose volume could be asked.
    missing->SetWithPathName(U(fTemp / "nofolder/x"), false);
    EXPECT_EQ(missing->GetFileFreeSpace(bytes), 0x8001002Bu);
}

} // namespace
