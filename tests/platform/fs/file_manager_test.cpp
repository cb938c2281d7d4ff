// File Manager references on Linux: paths to and from references, the user's
// special folders (above all the private temporary folder), and the catalog
// helpers for parent, node ID, permissions and type and creator codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../file/file_test_support.h"
#include "platform/classic/file_manager.h"
#include "platform/file/kvo_file.h"

using namespace file_test;

namespace {

// Drives the File Manager calls against real files and folders built in a scratch directory that
// is new for each test. Most tests create an object, turn its path into a reference with RefOf,
// call the function under test, and turn the resulting reference back into text with PathOf for
// comparison. Output variables are often filled with marker values first, so that a call that
// writes nothing is told apart from one that writes zero. FindFolderTest builds on the same
// fixture but steers the search through environment variables, which must be set before Found is
// called.
const UInt8* P(const std::string& path) {
    return reinterpret_cast<const UInt8*>(path.c_str());
}

// Gives the link-free absolute path, or an empty string when realpath fails, for instance because
// the object does not exist. The buffer has PATH_MAX bytes because realpath requires that much of
// a caller's buffer.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool IsZero(const FSRef& ref) {
    for (UInt8 b : ref.hidden)
        if (b != 0) return false;
    return true;
}

std::string PathOf(const FSRef& ref) {
    UInt8 buffer[kFSRefPathCapacity];
    return FSRefMakePath(&ref, buffer, sizeof buffer) == noErr
               ? std::string(reinterpret_cast<char*>(buffer))
               : std::string("<none>");
}

// Uses EXPECT because the fatal ASSERT macros only work in functions returning void. After a
// failure the test carries on with whatever the call left in the reference.
FSRef RefOf(const std::string& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(P(path), &ref, nullptr), noErr) << path;
    return ref;
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fTemp.ok());
        // Expected paths are built from this resolved form because references give back paths with
        // links followed. If the temporary folder were reached through a link, the raw path would
        // not match.
        fRoot = RealPath(fTemp.path());
    }
    TempFolder fTemp;
    std::string fRoot; // the resolved temporary folder
};

TEST_F(FileManagerTest, PathsAndReferencesRoundTrip) {
    WriteFile(fRoot + "/a.txt", "abc");
    ::mkdir((fRoot + "/sub").c_str(), 0755);
    ::symlink((fRoot + "/sub").c_str(), (fRoot + "/link").c_str());

    struct Case {
        std::string given;
        std::string expected;
        Boolean isDirectory;
    } cases[] = {
        {fRoot + "/a.txt", fRoot + "/a.txt", 0},
        {fRoot + "/sub", fRoot + "/sub", 1},
        {fRoot + "/sub/", fRoot + "/sub", 1},
        {fRoot + "/sub/../a.txt", fRoot + "/a.txt", 0},
        {fRoot + "/link", fRoot + "/sub", 1}, // links are followed
        {"/", "/", 1},
    };
    for (const Case& c : cases) {
        FSRef ref;
        // 7 is neither of the two expected answers, so a flag the call leaves unwritten fails the
        // comparison below.
        Boolean isDirectory = 7;
        ASSERT_EQ(FSPathMakeRef(P(c.given), &ref, &isDirectory), noErr) << c.given;
        EXPECT_EQ(isDirectory, c.isDirectory) << c.given;
        EXPECT_EQ(PathOf(ref), c.expected) << c.given;
    }
}

TEST_F(FileManagerTest, MissingObjectsGiveNotFoundAndAZeroReference) {
    FSRef ref;
    // Filled with nonzero bytes so that the zero check proves the failing call cleared the
    // reference itself.
    std::memset(&ref, 0xAB, sizeof ref);
    EXPECT_EQ(FSPathMakeRef(P(fRoot + "/missing"), &ref, nullptr), fnfErr);
    EXPECT_TRUE(IsZero(ref));
    EXPECT_EQ(FSPathMakeRef(P(""), &ref, nullptr), fnfErr);
    EXPECT_EQ(FSPathMakeRef(nullptr, &ref, nullptr), paramErr);
    EXPECT_EQ(FSPathMakeRef(P(fRoot), nullptr, nullptr), paramErr);

    UInt8 buffer[64];
    FSRef zero{};
    EXPECT_EQ(FSRefMakePath(&zero, buffer, sizeof buffer), fnfErr);
    EXPECT_EQ(FSRefMakePath(nullptr, buffer, sizeof buffer), paramErr);
    // A reference outlives its object only as a stale one.
    WriteFile(fRoot + "/gone", "x");
    // The reference has to be made while the file still exists, since a path to a missing object
    // is refused. Removing the file afterwards is what makes it stale.
    FSRef stale = RefOf(fRoot + "/gone");
    ::unlink((fRoot + "/gone").c_str());
    EXPECT_EQ(FSRefMakePath(&stale, buffer, sizeof buffer), fnfErr);
    EXPECT_FALSE(FSRefValid(&stale));
    EXPECT_FALSE(FSRefValid(&zero));
    EXPECT_FALSE(FSRefValid(nullptr));
}

TEST_F(FileManagerTest, PathBufferTooSmallAndOverlongPaths) {
    FSRef ref = RefOf(fRoot);
    std::string expected = fRoot;
    // One byte more than the path's length, for the terminating zero: the smallest buffer that is
    // enough.
    std::vector<UInt8> exact(expected.size() + 1);
    EXPECT_EQ(FSRefMakePath(&ref, exact.data(), UInt32(exact.size())), noErr);
    // One byte less holds all the characters but not the terminator. The call must report this
    // rather than hand back a shortened path.
    EXPECT_EQ(FSRefMakePath(&ref, exact.data(), UInt32(exact.size() - 1)), pathTooLongErr);

    // A path beyond the reference's capacity cannot be made into one.
    std::string deep = fRoot;
    // Each turn adds 101 characters, a slash and a 100-letter name, and makes that folder before
    // going deeper, as mkdir creates a single level. The folders must really exist, or the
    // conversion could fail for a missing object instead of for length.
    while (deep.size() < kFSRefPathCapacity + 10) {
        deep += "/" + std::string(100, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    FSRef longRef;
    EXPECT_EQ(FSPathMakeRef(P(deep), &longRef, nullptr), pathTooLongErr);
    EXPECT_TRUE(IsZero(longRef));
}

TEST_F(FileManagerTest, ParentAndNodeID) {
    WriteFile(fRoot + "/f", "x");
    FSRef file = RefOf(fRoot + "/f");
    FSRef parent;
    ASSERT_EQ(FSGetParentRef(&file, &parent), noErr);
    EXPECT_EQ(PathOf(parent), fRoot);
    // The reference and its parent may share storage.
    ASSERT_EQ(FSGetParentRef(&parent, &parent), noErr);
    // The parent was overwritten by its own parent in the call above, so it now names the folder
    // that contains the scratch folder.
    EXPECT_EQ(PathOf(parent), RealPath(fRoot + "/.."));
    EXPECT_EQ(FSGetParentRef(&file, nullptr), paramErr);

    FSRef root = RefOf("/");
    std::memset(&parent, 0xAB, sizeof parent);
    // The root has no parent, yet the call succeeds and clears the output. Callers walking upwards
    // must therefore test for a zero reference, not only for an error.
    EXPECT_EQ(FSGetParentRef(&root, &parent), noErr);
    EXPECT_TRUE(IsZero(parent));

    unsigned nodeID = 0;
    char isDirectory = 7;
    ASSERT_EQ(FSGetNodeID(&file, &nodeID, &isDirectory), noErr);
    struct stat st;
    ASSERT_EQ(::stat((fRoot + "/f").c_str(), &st), 0);
    // Inode numbers may be 64 bits wide, but the node ID keeps the low 32 bits: inode 0x100000005
    // would give 5. Two objects can thus share an ID.
    EXPECT_EQ(nodeID, unsigned(st.st_ino & 0xFFFFFFFFu));
    EXPECT_EQ(isDirectory, 0);
    ASSERT_EQ(FSGetNodeID(&root, &nodeID, nullptr), noErr);
    // The root answers with the fixed constant, whatever inode number its file system gives it.
    // This call and the next also show that either output may be null.
    EXPECT_EQ(nodeID, kFSRootNodeID);
    ASSERT_EQ(FSGetNodeID(&root, nullptr, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 1);

    FSRef zero{};
    // Marker values again, this time to show that a failed call leaves both outputs as they were,
    // unlike FSPathMakeRef, which clears its reference.
    nodeID = 99;
    isDirectory = 7;
    EXPECT_EQ(FSGetNodeID(&zero, &nodeID, &isDirectory), fnfErr);
    EXPECT_EQ(nodeID, 99u);
    EXPECT_EQ(isDirectory, 7);
}

TEST_F(FileManagerTest, PermissionsReportTheModeAndOwners) {
    WriteFile(fRoot + "/f", "x");
    ::chmod((fRoot + "/f").c_str(), 0444);
    FSRef file = RefOf(fRoot + "/f");
    FSPermissionInfo info;
    std::memset(&info, 0xAB, sizeof info);
    char privileges = 0;
    ASSERT_EQ(FSGetUserPrivilegesPermissions(&file, &privileges, &info), noErr);
    // The mode carries the file type bits as well as the permissions: 0100000 | 0444 is 0100444,
    // or 0x8124, which fits in 16 bits.
    EXPECT_EQ(info.mode, UInt16(S_IFREG | 0444));
    // 0x80 is the owner's write bit, octal 0200. It is clear in 0444 (0x124) and set in 0644
    // (0x1A4), which the second half of the test relies on.
    EXPECT_EQ(info.mode & 0x80, 0);
    EXPECT_EQ(info.userID, UInt32(::getuid()));
    EXPECT_EQ(info.groupID, UInt32(::getgid()));
    EXPECT_EQ(info.reserved1, 0);
    EXPECT_EQ(info.reserved2, 0u);
    // The cast keeps the flag byte between 0 and 255 on platforms where char is signed.
    EXPECT_EQ(UInt8(privileges) & kioACUserNotOwnerMask, 0);
    if (::geteuid() != 0) { // the superuser may write anything
        EXPECT_NE(UInt8(privileges) & kioACUserNoMakeChangesMask, 0);
    }

    ::chmod((fRoot + "/f").c_str(), 0644);
    ASSERT_EQ(FSGetUserPrivilegesPermissions(&file, nullptr, &info), noErr);
    EXPECT_EQ(info.mode & 0x80, 0x80);
    EXPECT_NE(info.userAccess & kioACAccessUserWriteMask, 0);
    EXPECT_EQ(FSGetUserPrivilegesPermissions(&file, nullptr, nullptr), noErr);

    FSRef zero{};
    EXPECT_EQ(FSGetUserPrivilegesPermissions(&zero, &privileges, &info), fnfErr);
}

TEST_F(FileManagerTest, ChangeCreatorTypeKeepsZeroCodesAndTouchesTheParent) {
    WriteFile(fRoot + "/doc", "x");
    if (!SupportsAttributes(fRoot + "/doc")) GTEST_SKIP() << "no extended attributes here";
    // An old parent date shows that the change moved it on.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // This must come after the file is written, because creating an entry renews the folder's
    // modification date.
    ASSERT_EQ(::utimensat(AT_FDCWD, fRoot.c_str(), old, 0), 0);

    FSRef file = RefOf(fRoot + "/doc");
    ASSERT_EQ(FSChangeCreatorType(&file, FourCC("ABCD"), FourCC("WXYZ")), noErr);
    TKvoFile* object = nullptr;
    TKvoFile::Create(&object);
    // The codes are read back through the file object, so the check does not depend on the File
    // Manager call that wrote them.
    object->SetWithFullPathName(U(fRoot + "/doc"), false);
    APIFileInfo info;
    ASSERT_EQ(object->GetFileInfo(info), kKvoNoErr);
    EXPECT_EQ(info.creator, FourCC("ABCD"));
    EXPECT_EQ(info.fileType, FourCC("WXYZ"));

    // A zero code means "leave this one alone": the creator stays ABCD while the type changes from
    // WXYZ to TYP2. The next change does the reverse.
    ASSERT_EQ(FSChangeCreatorType(&file, 0, FourCC("TYP2")), noErr);
    ASSERT_EQ(object->GetFileInfo(info), kKvoNoErr);
    EXPECT_EQ(info.creator, FourCC("ABCD"));
    EXPECT_EQ(info.fileType, FourCC("TYP2"));
    ASSERT_EQ(FSChangeCreatorType(&file, FourCC("CRE2"), 0), noErr);
    ASSERT_EQ(object->GetFileInfo(info), kKvoNoErr);
    EXPECT_EQ(info.creator, FourCC("CRE2"));
    EXPECT_EQ(info.fileType, FourCC("TYP2"));
    object->Release();

    struct stat st;
    ASSERT_EQ(::stat(fRoot.c_str(), &st), 0);
    // One second past the planted date is enough to prove the folder was touched, without
    // comparing against the current clock.
    EXPECT_GE(st.st_mtim.tv_sec, 1000000001);

    FSRef folder = RefOf(fRoot);
    EXPECT_EQ(FSChangeCreatorType(&folder, FourCC("ABCD"), FourCC("WXYZ")), notAFileErr);
    FSRef zero{};
    EXPECT_EQ(FSChangeCreatorType(&zero, 1, 1), fnfErr);
}

// The special folders, each test with its own environment.
class FindFolderTest : public FileManagerTest {
protected:
    // Returns the resolved path of the folder found, or an empty string when the search fails.
    // Pass err to learn which error it was.
    std::string Found(OSType type, Boolean create, OSErr* err = nullptr) {
        FSRef ref;
        OSErr status = FSFindFolder(kUserDomain, type, create, &ref);
        if (err != nullptr) *err = status;
        return status == noErr ? PathOf(ref) : std::string();
    }
    // Spells out the expected name of the fallback folder, so that user 1000 under /tmp gets
    // /tmp/orvella-1000.
    std::string PerUser(const std::string& base) {
        return base + "/orvella-" + std::to_string(::getuid());
    }
};

TEST_F(FindFolderTest, TemporaryFolderIsTheRuntimeFolderWhenPrivate) {
    std::string runtime = fRoot + "/run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(Found(kTemporaryFolderType, true), runtime);
}

TEST_F(FindFolderTest, UnsafeRuntimeFoldersFallBackToAPrivateFolderUnderTMPDIR) {
    std::string tmp = fRoot + "/tmp";
    ASSERT_EQ(::mkdir(tmp.c_str(), 0777), 0);
    std::string shared = fRoot + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    // The mode is set by chmod because the process's umask can remove bits from the mode given to
    // mkdir. Access for group and others is what disqualifies this folder.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    std::string privateFolder = fRoot + "/private";
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    // The target is itself a private folder that would qualify, so only the link can be the reason
    // for refusal.
    ASSERT_EQ(::symlink(privateFolder.c_str(), (fRoot + "/linked").c_str()), 0);
    ScopedEnv tmpdir("TMPDIR", tmp);
    const std::string runtimes[] = {shared, fRoot + "/linked", "relative/run", fRoot + "/missing",
                                    ""};
    for (const std::string& runtime : runtimes) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        // The first turn has to create the per-user folder; later turns must accept the one
        // already there.
        EXPECT_EQ(Found(kTemporaryFolderType, true), PerUser(tmp)) << runtime;
    }
    struct stat st;
    // lstat describes the name itself, so a link left here would not pass as a folder.
    ASSERT_EQ(::lstat(PerUser(tmp).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(FindFolderTest, PerUserFolderIsNarrowedAndNeverALink) {
    std::string tmp = fRoot + "/tmp";
    ASSERT_EQ(::mkdir(tmp.c_str(), 0777), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", "");
    ScopedEnv tmpdir("TMPDIR", tmp);

    // Our own folder left open to others is closed again.
    ASSERT_EQ(::mkdir(PerUser(tmp).c_str(), 0700), 0);
    ASSERT_EQ(::chmod(PerUser(tmp).c_str(), 0777), 0);
    EXPECT_EQ(Found(kTemporaryFolderType, true), PerUser(tmp));
    struct stat st;
    ASSERT_EQ(::stat(PerUser(tmp).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A link planted at the per-user name is refused: the folder found is
    // never the link's target.
    ASSERT_EQ(::rmdir(PerUser(tmp).c_str()), 0);
    // The bait belongs to this user and has mode 0700, so nothing but the link check can turn it
    // down.
    std::string bait = fRoot + "/bait";
    ASSERT_EQ(::mkdir(bait.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(bait.c_str(), PerUser(tmp).c_str()), 0);
    OSErr err = noErr;
    std::string found = Found(kTemporaryFolderType, true, &err);
    EXPECT_NE(found, bait);
    EXPECT_NE(found, PerUser(tmp));
    // The state of the system's own /tmp is outside the test's control, so an error is accepted
    // too. If a folder is found, it must be the per-user one there.
    if (err == noErr) {
        EXPECT_EQ(found, RealPath(PerUser("/tmp")));
    }
}

TEST_F(FindFolderTest, XDGFoldersAreMadeOnlyWhenAsked) {
    struct Case {
        const char* variable;
        OSType type;
    } cases[] = {
        {"XDG_DATA_HOME", kApplicationSupportFolderType},
        {"XDG_CONFIG_HOME", kPreferencesFolderType},
        {"XDG_CACHE_HOME", kCachedDataFolderType},
    };
    for (const Case& c : cases) {
        // Neither this folder nor its parent exists yet, so creating it must make both levels.
        std::string folder = fRoot + "/" + c.variable + "/deeper";
        ScopedEnv env(c.variable, folder);
        OSErr err = noErr;
        // Asked first without creation, which must fail and leave nothing behind. The same
        // question succeeds once the creating call has run.
        EXPECT_EQ(Found(c.type, false, &err), "");
        EXPECT_EQ(err, fnfErr) << c.variable;
        EXPECT_EQ(Found(c.type, true), folder) << c.variable;
        EXPECT_EQ(Found(c.type, false), folder) << c.variable;
    }
    // A relative value falls back to the home folder's standard place.
    TempFolder home;
    // A scratch home keeps the fallback from creating folders in the real one.
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv env("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(Found(kPreferencesFolderType, true), RealPath(home.path()) + "/.config");
}

TEST_F(FindFolderTest, UnknownDomainsAndTypesAreNotFound) {
    FSRef ref;
    // An unknown type in a good domain, then a good type in an unknown domain: neither falls back
    // to some default folder, even with creation allowed.
    EXPECT_EQ(FSFindFolder(kUserDomain, FourCC("zzzz"), true, &ref), fnfErr);
    EXPECT_EQ(FSFindFolder(-32766, kTemporaryFolderType, true, &ref), fnfErr);
    EXPECT_EQ(FSFindFolder(kUserDomain, kTemporaryFolderType, true, nullptr), paramErr);
}

} // namespace
