// The portable file-object operations: path names, extensions, relative
// names, copying of files and folder trees, and the application paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_test_support.h"
#include "platform/file/kvo_file.h"
#include "platform/file/kvo_file_type.h"

using namespace file_test;

namespace {

// Runs TKvoFile through an owning handle that creates the object and, at the end of its scope,
// closes and releases it, even when an assertion leaves the test early. The path tests set
// invented names and read them back through the getters, so most need no file on disk. The copy
// tests write real files into a temporary folder, run the operation on two handles and then read
// the bytes back from disk, independently of the objects. Status results are compared with 0 or
// with an exact code, since callers may depend on the particular value.
class KvoFileRef {
public:
    KvoFileRef() { TKvoFile::Create(&fFile); }
    ~KvoFileRef() {
        // Create reports through the pointer, which stays null if no object was made. Close is
        // called whether or not the test opened the file.
        if (fFile != nullptr) {
            fFile->Close();
            fFile->Release();
        }
    }
    // A copied handle would release the same object a second time.
    KvoFileRef(const KvoFileRef&) = delete;
    KvoFileRef& operator=(const KvoFileRef&) = delete;
    TKvoFile* operator->() const { return fFile; }
    TKvoFile& operator*() const { return *fFile; }

private:
    TKvoFile* fFile = nullptr;
};

// The folder flag says how the path is to be taken; nothing on disk is asked. With it "/a/b" is
// stored with a slash at its end, and the name is still "b".
std::string FileName(const std::string& path, bool folder) {
    KvoFileRef file;
    file->SetWithPathName(U(path), folder);
    TKvoStringUTF8 out;
    file->GetFileName(out);
    return S(out);
}

TEST(KvoFilePaths, NamesOfFilesAndFolders) {
    EXPECT_EQ(FileName("/a/b/", true), "b");
    EXPECT_EQ(FileName("/a/b", true), "b"); // "/" appended when set
    EXPECT_EQ(FileName("/a/b.txt", false), "b.txt");
    EXPECT_EQ(FileName("name.txt", false), "name.txt");
    EXPECT_EQ(FileName("/a/b:c.txt", false), "c.txt"); // ":" read as a separator
    EXPECT_EQ(FileName("/a\\b.txt", false), "b.txt");

    KvoFileRef file;
    file->SetWithPathName(U("/a/b.txt"), false);
    TKvoStringUTF8 out;
    file->GetBaseName(out);
    EXPECT_EQ(S(out), "b");
    file->GetPathName(out);
    EXPECT_EQ(S(out), "/a/");
    file->SetWithPathName(U("noslash"), false);
    file->GetPathName(out);
    // Without a separator there is no folder part, and the string left from the call before must
    // be emptied.
    EXPECT_TRUE(out.IsEmpty());
}

TEST(KvoFilePaths, FullPathNameCleansSeparatorsWithoutChangingTheStoredPath) {
    KvoFileRef file;
    file->SetWithPathName(U("/a\\b:c/d"), false);
    TKvoStringUTF8 out;
    file->GetFileFullPathName(out);
    EXPECT_EQ(S(out), "/a/b/c/d");
    // The clean-up works on the returned copy only, so the stored path keeps the separators it was
    // given.
    EXPECT_EQ(S(file->StoredPathName()), "/a\\b:c/d");
    file->GetPathName(out); // no clean-up here
    EXPECT_EQ(S(out), "/a\\b:c/");
}

TEST(KvoFilePaths, StaticPathHelpers) {
    EXPECT_EQ(S(TKvoFile::GetSeparator()), "/");
    TKvoStringUTF8 path = U("C:\\dir\\file");
    TKvoFile::CleanPathName(path);
    // Each ":" and "\" becomes one "/", character for character, and runs are not merged. That is
    // why "C:\" turns into "C//".
    EXPECT_EQ(S(path), "C//dir/file");
    path = U("/a/b/file.txt");
    TKvoFile::JustPathFromPathName(path);
    EXPECT_EQ(S(path), "/a/b/");
    path = U("file.txt");
    TKvoFile::JustPathFromPathName(path);
    EXPECT_TRUE(path.IsEmpty());
}

TEST(KvoFilePaths, SetExtension) {
    // Only a dot after the last separator starts an extension, so "b.old/name" gets one appended.
    // A bare final dot is reused instead of doubled, and of "tar.gz" only "gz" is replaced.
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"/a/b.old/name", "/a/b.old/name.tif"},
        {"/a/name.jpg", "/a/name.tif"},
        {"/a/name", "/a/name.tif"},
        {"/a/name.", "/a/name.tif"},
        {"name.tar.gz", "name.tar.tif"},
    };
    for (const auto& c : cases) {
        KvoFileRef file;
        file->SetWithPathName(U(c.path), false);
        EXPECT_EQ(file->SetExtension(U("tif")), 0u);
        EXPECT_EQ(S(file->StoredPathName()), c.result) << c.path;
    }
}

TEST(KvoFilePaths, GetExtension) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/a/name.jpg", "jpg"}, {"/a.b/name", ""}, {"name.tif", "tif"}, {"/a/name", ""}, {"/a/name.", ""},
    };
    for (const auto& c : cases) {
        KvoFileRef file;
        file->SetWithPathName(U(c.path), false);
        // The old content shows that a path without an extension clears the string and does not
        // just leave it alone.
        TKvoStringUTF8 out = U("junk");
        EXPECT_EQ(file->GetExtension(out), 0u);
        EXPECT_EQ(S(out), c.extension) << c.path;
    }
}

TEST(KvoFilePaths, RelativeNamesIgnoreCaseAndInvertEachOther) {
    KvoFileRef file;
    file->SetWithPathName(U("/A/b/c"), false);
    TKvoStringUTF8 relative;
    // The base matches "/A/" in spite of the case, and the result keeps the slash at the joint:
    // "/A/b/c" becomes "/b/c".
    file->GetRelativeFileName(relative, U("/a/"));
    EXPECT_EQ(S(relative), "/b/c");
    // A base that is not a prefix, or an empty one, gives back the whole path.
    file->GetRelativeFileName(relative, U("/other/"));
    EXPECT_EQ(S(relative), "/A/b/c");
    file->GetRelativeFileName(relative, U(""));
    EXPECT_EQ(S(relative), "/A/b/c");

    KvoFileRef other;
    TKvoStringUTF8 given = U("\\b\\c");
    // The base ends in a slash and the cleaned name starts with one, yet the joined path has just
    // one between them.
    other->SetWithRelativeFileName(given, U("/a/"), false);
    EXPECT_EQ(S(given), "/b/c"); // the caller's string is cleaned in place
    EXPECT_EQ(S(other->StoredPathName()), "/a/b/c");
    TKvoStringUTF8 absolute = U("x/y");
    // A name with no leading separator is stored without the base, and the folder flag adds the
    // final slash.
    other->SetWithRelativeFileName(absolute, U("/a/"), true);
    EXPECT_EQ(S(other->StoredPathName()), "x/y/");
}

TEST(KvoFilePaths, SameAsAndValidDirectory) {
    KvoFileRef a, b;
    a->SetWithPathName(U("/x/y:z"), false);
    b->SetWithPathName(U("/x/y/z"), false);
    EXPECT_TRUE(a->IsSameAs(*b)); // compares the cleaned full paths
    // Case counts here, unlike in GetRelativeFileName.
    b->SetWithPathName(U("/x/Y/z"), false);
    EXPECT_FALSE(a->IsSameAs(*b));

    // The answer comes from the name and the folder flag, as none of these paths is created:
    // ".svn" is rejected even as a folder, and "src" passes only when set as one.
    a->SetWithPathName(U("/x/.svn"), true);
    EXPECT_FALSE(a->IsValidDirectory());
    a->SetWithPathName(U("/x/src"), true);
    EXPECT_TRUE(a->IsValidDirectory());
    a->SetWithPathName(U("/x/src"), false);
    EXPECT_FALSE(a->IsValidDirectory());
}

TEST(KvoFilePaths, ConvertPOSIXtoHFS) {
    TKvoStringUTF8 out = U("junk");
    // The two separators trade places, so the ":" within a name becomes "/" and no name is split.
    // The leading slash is dropped, and so is a trailing one.
    TKvoFile::ConvertPOSIXtoHFS(U("/home/user/b:c/d.png"), out);
    EXPECT_EQ(S(out), "home:user:b/c:d.png");
    TKvoFile::ConvertPOSIXtoHFS(U("/folder/"), out);
    EXPECT_EQ(S(out), "folder");
    TKvoFile::ConvertPOSIXtoHFS(U(""), out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(KvoFilePaths, ApplicationPath) {
    TKvoStringUTF8 folder, executable;
    ASSERT_EQ(TKvoFile::GetAppPath(folder, false), 0u);
    ASSERT_EQ(TKvoFile::GetAppPath(executable, true), 0u);
    std::string f = S(folder), e = S(executable);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0], '/');
    EXPECT_NE(f.back(), '/');
    // The folder comes without a final slash, so one more character than its length is compared to
    // show that the executable lies directly under it.
    EXPECT_EQ(e.substr(0, f.size() + 1), f + "/");
    // This ties the test to the name of its binary, which must contain "test_platform".
    EXPECT_NE(e.find("test_platform"), std::string::npos);
    ASSERT_NE(TKvoFile::fgApplicationPath, nullptr);
}

TEST(KvoFilePaths, PreferencesPathIsMadeWhenMissing) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    ScopedEnv config("XDG_CONFIG_HOME", temp / "config");
    TKvoStringUTF8 out;
    ASSERT_EQ(TKvoFile::GetPreferencesPath(out, false), 0u);
    EXPECT_EQ(S(out), temp / "config/");
    struct stat st;
    ASSERT_EQ(::stat((temp / "config").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // A place that cannot be made leaves out unchanged.
    WriteFile(temp / "file", "x");
    // The parent of this path is a regular file, so no folder can be created below it, whatever
    // rights the user has.
    ScopedEnv blocked("XDG_CONFIG_HOME", temp / "file/config");
    out = U("unchanged");
    EXPECT_EQ(TKvoFile::GetPreferencesPath(out, false), kKvoErrGeneric);
    EXPECT_EQ(S(out), "unchanged");
}

TEST(KvoFilePaths, FileTypeLookupsWithoutARegistry) {
    // The list is shared by the whole process, so this test holds only if no earlier test left one
    // behind.
    ASSERT_EQ(TKvoFileType::fgAllFileTypeList, nullptr);
    KvoFileRef file;
    file->SetWithPathName(U("/nowhere/x"), false);
    unsigned int id = 55;
    EXPECT_EQ(file->GetKvoFileType(id), 0x80010024u);
    // On failure the output keeps its old value, so callers must look at the status before using
    // the id.
    EXPECT_EQ(id, 55u);
    EXPECT_EQ(file->SetKvoFileType(1), 0x80010024u);
}

// ---------------------------------------------------------------------------

class KvoFileCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fTemp.ok()); }

    UInt32 Copy(const std::string& from, const std::string& to) {
        KvoFileRef source, destination;
        source->SetWithPathName(U(from), false);
        destination->SetWithPathName(U(to), false);
        // The result is taken before the two handles close their files, and both are closed by the
        // time the caller reads the destination.
        return source->CopyTo(*destination, false);
    }

    TempFolder fTemp;
};

std::string Pattern(size_t size) {
    std::string bytes(size, 0);
    // i * 131 alone would repeat every 256 bytes. The slow i / 251 term shifts each stretch, so a
    // block copied twice or to the wrong place shows up: byte 0 is 0, but byte 16384 is 65.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

TEST_F(KvoFileCopy, CopiesIntoANewFile) {
    // The sizes cover no data at all, a short file, an exact power of two and a length that is not
    // a multiple of it.
    for (size_t size : {size_t(0), size_t(100), size_t(16384), size_t(40000)}) {
        std::string name = "src" + std::to_string(size);
        WriteFile(fTemp / name, Pattern(size));
        EXPECT_EQ(Copy(fTemp / name, fTemp / (name + ".copy")), 0u) << size;
        EXPECT_EQ(ReadFile(fTemp / (name + ".copy")), Pattern(size)) << size;
    }
}

TEST_F(KvoFileCopy, ALongerDestinationKeepsExactlyTheCopiedBytes) {
    WriteFile(fTemp / "short", "new");
    WriteFile(fTemp / "long", "old old old old");
    // Without cutting the destination to length the result would be "new old old old".
    EXPECT_EQ(Copy(fTemp / "short", fTemp / "long"), 0u);
    EXPECT_EQ(ReadFile(fTemp / "long"), "new");

    WriteFile(fTemp / "empty", "");
    // No bytes are written in this case, so only setting the length can empty the old file.
    EXPECT_EQ(Copy(fTemp / "empty", fTemp / "long"), 0u);
    EXPECT_EQ(ReadFile(fTemp / "long"), "");

    WriteFile(fTemp / "big", Pattern(20000));
    WriteFile(fTemp / "bigger", Pattern(50000));
    EXPECT_EQ(Copy(fTemp / "big", fTemp / "bigger"), 0u);
    EXPECT_EQ(ReadFile(fTemp / "bigger"), Pattern(20000));
}

TEST_F(KvoFileCopy, RestoresPermissionsAndClosesWhatItOpened) {
    WriteFile(fTemp / "src", "data");
    KvoFileRef source, destination;
    source->SetWithPathName(U(fTemp / "src"), false);
    destination->SetWithPathName(U(fTemp / "dst"), false);
    source->SetPermissions(kFilePermReadWrite);
    // The destination is set to read only, yet the copy must succeed. CopyTo has to change the
    // permission for its own use and put it back afterwards.
    destination->SetPermissions(kFilePermRead);
    EXPECT_EQ(source->CopyTo(*destination, false), 0u);
    EFilePermission p;
    source->GetPermissions(p);
    EXPECT_EQ(p, kFilePermReadWrite);
    destination->GetPermissions(p);
    EXPECT_EQ(p, kFilePermRead);
    EXPECT_FALSE(source->IsOpen());
    EXPECT_FALSE(destination->IsOpen());

    // An object the caller opened stays open.
    ASSERT_EQ(source->Open(), 0u);
    // The source stands at offset 2 when the copy begins. The full "data" in the destination shows
    // that CopyTo starts from the beginning and not from the current position.
    ASSERT_EQ(source->Seek(2, kSeekFromStart), 0u);
    EXPECT_EQ(source->CopyTo(*destination, false), 0u);
    EXPECT_TRUE(source->IsOpen());
    EXPECT_EQ(ReadFile(fTemp / "dst"), "data");
}

TEST_F(KvoFileCopy, FailuresAreReportedAndCleanedUp) {
    KvoFileRef source, destination;
    source->SetWithPathName(U(fTemp / "missing"), false);
    destination->SetWithPathName(U(fTemp / "dst"), false);
    EXPECT_EQ(source->CopyTo(*destination, false), 0x8001002Bu);
    EXPECT_FALSE(destination->IsOpen());
    EFilePermission p;
    source->GetPermissions(p);
    // The permission has to be right on the failing path too, not only after a complete copy.
    EXPECT_EQ(p, kFilePermReadWrite);

    WriteFile(fTemp / "src", "data");
    source->SetWithPathName(U(fTemp / "src"), false);
    destination->SetWithPathName(U(fTemp / "nofolder/dst"), false);
    // A missing parent folder is not created; it is reported with the same code as a missing
    // source. The source must end up closed here although the failure lies with the destination.
    EXPECT_EQ(source->CopyTo(*destination, false), 0x8001002Bu);
    EXPECT_FALSE(source->IsOpen());
}

TEST_F(KvoFileCopy, MoveToOfTheBaseCopiesThenRemoves) {
    WriteFile(fTemp / "from", "moved");
    KvoFileRef source, destination;
    source->SetWithPathName(U(fTemp / "from"), false);
    destination->SetWithPathName(U(fTemp / "to"), false);
    // The qualified name calls the base version directly, even if the object made by Create
    // overrides MoveTo.
    EXPECT_EQ(source->TKvoFile::MoveTo(*destination), 0u);
    EXPECT_EQ(ReadFile(fTemp / "to"), "moved");
    EXPECT_FALSE(PathExists(fTemp / "from"));
}

TEST_F(KvoFileCopy, CopyRecursiveCopiesWholeTrees) {
    const std::string src = fTemp / "src";
    ASSERT_EQ(::mkdir(src.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((src + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((src + "/sub/deeper").c_str(), 0700), 0);
    // No file lies in this folder, so it appears in the copy only if folders are created for their
    // own sake.
    ASSERT_EQ(::mkdir((src + "/empty").c_str(), 0700), 0);
    WriteFile(src + "/a.txt", "a");
    WriteFile(src + "/.hidden", "h");
    // The path getters read ":" as a separator, so this name would become "b/c.txt" if the copy
    // used a cleaned path.
    WriteFile(src + "/b:c.txt", "colon");
    WriteFile(src + "/sub/d.bin", Pattern(30000));
    WriteFile(src + "/sub/deeper/e", "e");

    KvoFileRef source, destination;
    source->SetWithPathName(U(src), true);
    // The destination does not exist yet, and CopyRecursive creates it.
    destination->SetWithPathName(U(fTemp / "dst"), true);
    EXPECT_EQ(source->CopyRecursive(*destination), 0u);
    const std::string dst = fTemp / "dst";
    EXPECT_EQ(ReadFile(dst + "/a.txt"), "a");
    EXPECT_EQ(ReadFile(dst + "/.hidden"), "h");
    EXPECT_EQ(ReadFile(dst + "/b:c.txt"), "colon");
    EXPECT_EQ(ReadFile(dst + "/sub/d.bin"), Pattern(30000));
    EXPECT_EQ(ReadFile(dst + "/sub/deeper/e"), "e");
    struct stat st;
    ASSERT_EQ(::stat((dst + "/empty").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The source is untouched.
    EXPECT_EQ(ReadFile(src + "/sub/deeper/e"), "e");
}

TEST_F(KvoFileCopy, CopyRecursivePreconditions) {
    WriteFile(fTemp / "file", "f");
    KvoFileRef source, destination;
    source->SetWithPathName(U(fTemp / "file"), false);
    destination->SetWithPathName(U(fTemp / "folder"), true);
    // A file cannot be copied onto a folder object, and a missing source gives the same code. In
    // the second case nothing may be created at the destination.
    EXPECT_EQ(source->CopyRecursive(*destination), 0x80010032u);
    source->SetWithPathName(U(fTemp / "missing"), false);
    destination->SetWithPathName(U(fTemp / "copy"), false);
    EXPECT_EQ(source->CopyRecursive(*destination), 0x80010032u);
    EXPECT_FALSE(PathExists(fTemp / "copy"));

    // A single file: its copy's result is not reported.
    source->SetWithPathName(U(fTemp / "file"), false);
    destination->SetWithPathName(U(fTemp / "nofolder/copy"), false);
    EXPECT_EQ(source->CopyRecursive(*destination), 0u);
    destination->SetWithPathName(U(fTemp / "copy"), false);
    EXPECT_EQ(source->CopyRecursive(*destination), 0u);
    EXPECT_EQ(ReadFile(fTemp / "copy"), "f");
}

} // namespace
