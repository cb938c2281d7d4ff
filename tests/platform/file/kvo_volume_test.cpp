// Mounted volumes on Linux: iterating them, finding one by name and the
// volume of a file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "file_test_support.h"
#include "platform/file/kvo_file.h"
#include "platform/file/kvo_volume.h"
#include "platform/linux/lnx_kvo_volume.h"

using namespace file_test;

namespace {

// Checks how mounted Linux volumes are walked, looked up by name and found from a file. A walk
// starts with First or Next, fills the caller's volume object at each step and ends when a step
// answers 0x80010026. This helper is shared by the walk test and the file lookup test: it requires
// a nonzero total, free space no larger than the total and used space equal to the difference. The
// remaining tests cover clearing a volume object and telling network file system types by name.
void ExpectConsistentSizes(const TKvoVolume& volume) {
    EXPECT_GT(volume.GetTotalBytes(), 0u);
    EXPECT_LE(volume.GetFreeBytes(), volume.GetTotalBytes());
    EXPECT_EQ(volume.GetUsedBytes(), volume.GetTotalBytes() - volume.GetFreeBytes());
    for (int flag = 3; flag < 6; ++flag)
        EXPECT_FALSE(volume.GetFlag(flag));
}

TEST(KvoVolume, IteratorVisitsEveryVolumeOnce) {
    std::unique_ptr<TKvoVolumeIterator> iterator(TKvoVolumeIterator::Create());
    std::unique_ptr<TKvoVolume> volume(TKvoVolume::Create());
    ASSERT_TRUE(iterator && volume);
    EXPECT_TRUE(iterator->More());
    std::set<std::string> names;
    UInt32 status = iterator->First(*volume);
    while (status == 0) {
        // More stays true after a step that succeeded, even when that step delivered the last
        // volume. With one volume, First answers 0 and More is true, Next answers 0x80010026, and
        // only then is More false.
        EXPECT_TRUE(iterator->More());
        // A set insert reports false for a name already present, so a volume delivered twice fails
        // here and prints its name.
        EXPECT_TRUE(names.insert(S(volume->GetName())).second) << S(volume->GetName());
        ExpectConsistentSizes(*volume);
        status = iterator->Next(*volume);
    }
    EXPECT_EQ(status, 0x80010026u);
    EXPECT_FALSE(iterator->More());
    EXPECT_EQ(names.size(), TLNX_KvoVolume::ListVolumes().size());
    EXPECT_FALSE(names.empty());
    // Past the end it keeps failing.
    EXPECT_EQ(iterator->Next(*volume), 0x80010026u);
    EXPECT_FALSE(iterator->More());
}

TEST(KvoVolume, AFreshIteratorStartsAtTheFirstVolume) {
    std::unique_ptr<TKvoVolumeIterator> a(TKvoVolumeIterator::Create());
    std::unique_ptr<TKvoVolumeIterator> b(TKvoVolumeIterator::Create());
    std::unique_ptr<TKvoVolume> first(TKvoVolume::Create()), next(TKvoVolume::Create());
    ASSERT_EQ(a->First(*first), 0u);
    // Next without an earlier First acts as First, so a walk may start with either call.
    ASSERT_EQ(b->Next(*next), 0u);
    EXPECT_EQ(S(first->GetName()), S(next->GetName()));
    // First restarts a walk that has moved on.
    a->Next(*next);
    ASSERT_EQ(a->First(*next), 0u);
    EXPECT_EQ(S(first->GetName()), S(next->GetName()));
}

TEST(KvoVolume, ByNameWithAndWithoutTheTrailingColon) {
    std::unique_ptr<TKvoVolumeIterator> iterator(TKvoVolumeIterator::Create());
    std::unique_ptr<TKvoVolume> listed(TKvoVolume::Create());
    ASSERT_EQ(iterator->First(*listed), 0u);
    std::string name = S(listed->GetName());

    std::unique_ptr<TKvoVolume> plain(TKvoVolume::Create()), colon(TKvoVolume::Create());
    EXPECT_EQ(plain->SetVolumeByName(U(name)), 0u);
    // The colon is accepted on input but not kept: GetName answers the plain name in both cases.
    EXPECT_EQ(colon->SetVolumeByName(U(name + ":")), 0u);
    EXPECT_EQ(S(plain->GetName()), name);
    EXPECT_EQ(S(colon->GetName()), name);
    EXPECT_EQ(plain->GetTotalBytes(), colon->GetTotalBytes());
    EXPECT_EQ(plain->GetFlag(0), listed->GetFlag(0));

    std::unique_ptr<TKvoVolume> missing(TKvoVolume::Create());
    EXPECT_EQ(missing->SetVolumeByName(U("/no/such/volume")), 0x80010026u);
    // A failed lookup leaves the object with zero sizes, so the status must be checked before they
    // are used.
    EXPECT_EQ(missing->GetTotalBytes(), 0u);
    EXPECT_EQ(missing->GetFreeBytes(), 0u);
}

TEST(KvoVolume, VolumeOfAFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    WriteFile(temp / "f", "x");
    TKvoFile* file = nullptr;
    TKvoFile::Create(&file);
    file->SetWithPathName(U(temp / "f"), false);
    std::unique_ptr<TKvoVolume> volume(TKvoVolume::Create());
    ASSERT_EQ(volume->SetVolumeFromFile(file), 0u);
    ExpectConsistentSizes(*volume);
    EXPECT_FALSE(volume->GetFlag(0)); // the temporary folder is writable
    // The volume's mount folder holds the file's folder.
    std::string name = S(volume->GetName());
    // Symbolic links in the temporary path are resolved first, since a mount folder could not be
    // matched as a prefix of an unresolved path. The buffer comes from malloc and must be freed.
    char* real = ::realpath(temp.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string folder = real;
    ::free(real);
    // The slash is part of the comparison, so "/home" holds "/home/t" but not "/homework". The
    // root needs its own case because adding a slash would give "//".
    EXPECT_TRUE(name == "/" || folder.compare(0, name.size() + 1, name + "/") == 0) << name << " " << folder;

    file->SetWithPathName(U(temp / "missing/f"), false);
    EXPECT_EQ(volume->SetVolumeFromFile(file), 0x8001002Bu);
    EXPECT_EQ(volume->SetVolumeFromFile(nullptr), kKvoErrFailed);
    file->Release();
}

TEST(KvoVolume, InitializeClearsFlagsAndSizes) {
    std::unique_ptr<TKvoVolume> volume(TKvoVolume::Create());
    ASSERT_EQ(volume->SetVolumeByName(U("/")), 0u);
    EXPECT_EQ(volume->Initialize(), 0u);
    EXPECT_EQ(volume->GetTotalBytes(), 0u);
    EXPECT_EQ(volume->GetFreeBytes(), 0u);
    EXPECT_EQ(volume->GetUsedBytes(), 0u);
    for (int flag = 0; flag < 6; ++flag)
        EXPECT_FALSE(volume->GetFlag(flag));
    // Indexes on either side of 0 to 5 answer false.
    EXPECT_FALSE(volume->GetFlag(-1));
    EXPECT_FALSE(volume->GetFlag(6));
}

TEST(KvoVolume, NetworkFileSystemsSetFlagTwo) {
    EXPECT_TRUE(TLNX_KvoVolume::IsNetworkType("nfs4"));
    EXPECT_TRUE(TLNX_KvoVolume::IsNetworkType("cifs"));
    EXPECT_TRUE(TLNX_KvoVolume::IsNetworkType("fuse.sshfs"));
    EXPECT_FALSE(TLNX_KvoVolume::IsNetworkType("ext4"));
    EXPECT_FALSE(TLNX_KvoVolume::IsNetworkType("tmpfs"));
}

} // namespace
