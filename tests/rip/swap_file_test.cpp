// Tests of the swap file: where and how it is created and removed, slots and
// growth, constant tiles, failed writes and reads, overflow, the idle-time
// writer, undo aliasing, and pictures larger than the budget written and read
// back through it, also from parallel workers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/classic/hfs_unistr.h"
#include "platform/classic/file_manager.h"
#include "tile_store_fixture.h"
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Fixture for the swap file tests. Tests start a manager with a small tile budget, hang tiles on
// controls or grid cells, drive writes, evictions and reads, and then compare slot positions,
// flags and pixel patterns. A tile's content is identified by the pattern number it was filled
// with, so a tile that comes back from the wrong slot shows up as mismatches.
class SwapFileTest : public TileStoreTest {
protected:
    // A non-constant, dirty tile attached to the control.
    static RIP::ITile* DirtyTileFor(RIP::TileStoreProbe manager, RIP::ITileControl& control, int cell) {
        // The result may be null, so callers that go on to use the tile either assert on it or
        // rely on a budget with room left.
        RIP::ITile* tile = manager->get_free_tile(RIP::gft_any, 0);
        if (tile == nullptr) return nullptr;
        // The tile is attached first because the dirty mark is set through the control. After the
        // fill and the mark, memory holds the only copy of the pattern, so a save has something to
        // write.
        control.AttachTile(tile);
        FillPattern(tile, cell);
        control.DirtyTile(tile);
        // Gives the tile a time stamp. The idle writer goes by this stamp, and the test of that
        // writer overwrites it with chosen values.
        tile->UpdateLRUTime();
        return tile;
    }
};

// Codes passed to the report hook, in order. The list outlives a single test, so a test that reads
// it clears it first.
std::vector<short> gReported;
void RecordReport(short code) { gReported.push_back(code); }

// Checks the whole life of the file: its folder, its name, its mode, and its removal by finalize.
// The file called Temp has the base name without the added parts, so it must survive both the
// start and the shutdown.
TEST_F(SwapFileTest, CreatedPrivatelyInTheCacheFolderAndRemovedAtShutdown) {
    // A file of the old fixed name is neither reused nor deleted.
    std::ofstream(mCache + "/Temp") << "someone else's";
    RIP::TileStoreProbe manager = StartedManager(8);
    const std::string path = manager->SwapFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(mCache));
    // The name is built from the base name, the user number, the process number and a varying
    // tail. Only the part before the tail can be predicted, hence the prefix comparison.
    const std::string prefix = "Temp-" + std::to_string(getuid()) + "-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind(prefix, 0), 0u);
    struct stat st;
    // lstat does not follow links, so a link standing in place of the file would fail the
    // regular-file check below. The mask 07777 also covers the set-id and sticky bits, so the mode
    // must be exactly read and write for the owner.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(manager->SwapFileIsOurs());

    RIP::ITileManager::finalize();
    EXPECT_FALSE(std::filesystem::exists(path));
    // An exact list rather than a check of one name: nothing else may be left behind in the
    // folder.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"Temp"});
}

// Both managers run in one process, so base name, user and process number are equal and just the
// tail can tell the two files apart. The old file has to be written after finalize, which removes
// the first manager's own file.
TEST_F(SwapFileTest, TwoManagersNeverShareAFile) {
    RIP::TileStoreProbe manager = StartedManager(8);
    const std::string first = manager->SwapFilePath();
    RIP::ITileManager::finalize();
    // Leave a file at the first name, as a crashed run would.
    std::ofstream(first) << "left over";
    manager = StartedManager(8);
    EXPECT_NE(manager->SwapFilePath(), first);
    RIP::ITileManager::finalize();
    // Reading the text back shows that the old file was neither truncated nor replaced, which a
    // check of its existence would miss.
    std::ifstream in(first);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "left over");
}

// Making the swap file also sweeps the cache folder. An entry goes only when it has the right base
// name, this user's number, the number of a process that has ended, a well-formed tail, and is a
// regular file. Each kept entry breaks one of these conditions.
TEST_F(SwapFileTest, FilesOfEndedProcessesAreRemovedWhenTheFileIsMade) {
    const std::string uid = std::to_string(getuid());
    const std::string ended = std::to_string(orvella_test::EndedProcessId());
    const std::string parent = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    // The one entry that meets every condition: same base name, same user, an ended process and a
    // tail of six characters.
    const std::string stale = "Temp-" + uid + "-" + ended + "-a1B2c3";
    struct Kept {
        std::string name;
        // Shown when the expectation fails. The texts for the folder and the link also choose what
        // kind of entry is created below, so changing them changes the test.
        const char* why;
    } kept[] = {
        {"Temp-" + uid + "-" + parent + "-zzzzzz", "its process runs"},
        {"Temp-" + uid + "-" + own + "-yyyyyy", "this process's own"},
        {"Temp-" + uid + "-xxxxxx", "no process number in the name"},
        {"Temp-" + uid + "-" + ended + "-short", "not a swap file name"},
        {"Other-" + uid + "-" + ended + "-wwwwww", "another base name"},
        {"Temp-" + std::to_string(getuid() + 1) + "-" + ended + "-vvvvvv", "another user's name"},
        {"Temp-" + uid + "-" + ended + "-folder", "a folder"},
        {"Temp-" + uid + "-" + ended + "-linkto", "a link"},
        {"notes.txt", "unrelated"},
    };
    std::ofstream(mCache + "/" + stale) << "";
    // The tails "folder" and "linkto" have six characters like a real one, so those two entries
    // are spared for their type and not for their name. "short" has five and is spared for its
    // name.
    for (const Kept& k : kept) {
        const std::string path = mCache + "/" + k.name;
        if (std::string(k.why) == "a folder")
            std::filesystem::create_directory(path);
        else if (std::string(k.why) == "a link")
            std::filesystem::create_symlink(mCache + "/notes.txt", path);
        else
            std::ofstream(path) << "";
    }
    RIP::ITileManager* manager = StartedManager(8);
    ASSERT_FALSE(RIP::TileStoreProbe(manager)->SwapFilePath().empty());
    EXPECT_FALSE(std::filesystem::exists(mCache + "/" + stale));
    // symlink_status looks at the link itself. A plain exists would follow it to notes.txt and
    // would not notice that the link had been removed.
    for (const Kept& k : kept) EXPECT_TRUE(std::filesystem::symlink_status(mCache + "/" + k.name).type() !=
                                           std::filesystem::file_type::not_found) << k.why;
    RIP::ITileManager::finalize();
}

// The host's name replaces the default base name, and the host's path callback decides the text
// getSwapFilePath returns. The real path still reaches the callback, inside the reference it is
// given.
TEST_F(SwapFileTest, NamedByTheHostAndReportedThroughThePathCallback) {
    HFSUniStr255 name;
    RIP::GetUnicodeString(reinterpret_cast<const unsigned char*>("Orvella/Swap"), name);
    EXPECT_EQ(name.length, 12);
    // Static so that the lambda can use it without a capture.
    static std::string given;
    StoreHosts().path = [](FSRef& ref, char* buffer) {
        given = reinterpret_cast<const char*>(ref.hidden);
        std::strcpy(buffer, "/given/path");
    };
    // The manager is set up by hand here instead of through StartedManager, so that the name is
    // known before the memory setting is made and the path is looked up.
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetTempFileName(name);
    manager->SetPhysicalMemoryUsage(75);
    // The callback's text comes back unchanged, while the next line shows that the callback itself
    // was handed the true path.
    EXPECT_STREQ(manager->getSwapFilePath(), "/given/path");
    EXPECT_EQ(given, manager->SwapFilePath());
    const std::string file = std::filesystem::path(manager->SwapFilePath()).filename().string();
    EXPECT_EQ(file.rfind("Orvella_Swap-", 0), 0u); // the separator cannot escape the folder
}

// A host name with a space keeps it in the file's name; the files of ended
// processes are told apart by the whole name, space included.
TEST_F(SwapFileTest, NameWithASpaceNamesTheFileAndItsStaleFiles) {
    const std::string uid = std::to_string(getuid());
    const std::string ended = std::to_string(orvella_test::EndedProcessId());
    const std::string stale = "Orvella Swap-" + uid + "-" + ended + "-a1B2c3";
    // Each of these carries the ended process's number and a six-character tail, so the base name
    // alone protects it. Matching just a part of the name around the space would delete one of
    // them.
    const std::vector<std::string> kept = {
        "Orvella-" + uid + "-" + ended + "-b1B2c3",        // the name up to the space
        "Orvella Swap 2-" + uid + "-" + ended + "-c1B2c3", // a longer name
        "Swap-" + uid + "-" + ended + "-d1B2c3",           // the name after the space
    };
    std::ofstream(mCache + "/" + stale) << "";
    for (const std::string& k : kept) std::ofstream(mCache + "/" + k) << "";

    HFSUniStr255 name;
    RIP::GetUnicodeString(reinterpret_cast<const unsigned char*>("Orvella Swap"), name);
    ASSERT_EQ(name.length, 12);
    static std::string given;
    // A static keeps its value between runs of the test in one process, so it is emptied before
    // use.
    given.clear();
    StoreHosts().path = [](FSRef& ref, char* buffer) {
        given = reinterpret_cast<const char*>(ref.hidden);
        std::strcpy(buffer, "/given");
    };
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetTempFileName(name);
    manager->SetPhysicalMemoryUsage(75);
    const std::string path = manager->SwapFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(mCache));
    const std::string file = std::filesystem::path(path).filename().string();
    const std::string prefix = "Orvella Swap-" + uid + "-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(file.rfind(prefix, 0), 0u) << file;
    // Exactly six characters follow the prefix, the same tail length the sweep for stale files
    // expects.
    EXPECT_EQ(file.size(), prefix.size() + 6) << file;
    EXPECT_TRUE(manager->SwapFileIsOurs());
    EXPECT_STREQ(manager->getSwapFilePath(), "/given");
    EXPECT_EQ(given, path); // the host is handed the path with its space

    EXPECT_FALSE(std::filesystem::exists(mCache + "/" + stale));
    for (const std::string& k : kept) EXPECT_TRUE(std::filesystem::exists(mCache + "/" + k)) << k;
    RIP::ITileManager::finalize();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A name record holds 255 units: longer texts are cut there, read no further
// than their end and written no further than the record's.
TEST_F(SwapFileTest, UnicodeNameOfALongTextStopsAt255Units) {
    // The lengths sit on both sides of the limit: 254 and 255 are kept whole, while 256 and 300
    // both give 255 units. Zero covers the empty text.
    for (size_t length : {size_t(0), size_t(254), size_t(255), size_t(256), size_t(300)}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> text(length + 1, 'v'); // exactly the text and its zero byte
        text[length] = 0;
        auto name = std::make_unique<HFSUniStr255>();
        RIP::GetUnicodeString(text.data(), *name);
        const size_t kept = std::min<size_t>(length, 255);
        ASSERT_EQ(name->length, kept);
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(name->unicode[i], u'v') << i;
    }
    HFSUniStr255 none;
    // A length other than zero is put in first, so that the zero expected below must have been
    // written by the call for a null text.
    none.length = 7;
    RIP::GetUnicodeString(nullptr, none);
    EXPECT_EQ(none.length, 0);

    // A record claiming more than 255 units gives the manager 255 of them.
    auto full = std::make_unique<HFSUniStr255>();
    // The length field claims 300 units although the array ends at 255. The manager must trust the
    // array's size over the field, or it would read beyond the record.
    full->length = 300;
    std::fill(std::begin(full->unicode), std::end(full->unicode), u'w');
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetTempFileName(*full);
    EXPECT_EQ(manager->SwapFileName(), std::u16string(255, u'w'));
}

// Ownership is decided by the file itself and not by its path: after the rename the path is the
// same but names another file. Neither close_temp_file nor finalize may then delete what lies
// there.
TEST_F(SwapFileTest, SwapFileReplacedBySomethingElseIsLeftAlone) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    ASSERT_NE(DirtyTileFor(manager, control, 1), nullptr);
    // Flushing a dirty tile needs a slot, so the swap file is certainly open and in use before it
    // is moved away.
    ASSERT_TRUE(manager->flush_tile(control.Tile(), true));
    ASSERT_TRUE(manager->GetTempFileOpen());
    const std::string path = manager->SwapFilePath();
    std::filesystem::rename(path, path + ".moved");
    std::ofstream(path) << "not ours";
    EXPECT_FALSE(manager->SwapFileIsOurs());
    EXPECT_FALSE(manager->close_temp_file()); // nothing of ours to delete
    RIP::ITileManager::finalize();
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Slot n lies at n times 230400 bytes. The first request gets slot 1, so position 0 is free to
// mean that a control has no slot. Opening gives one slot and each growth here adds 251: 1, then
// 252, then 503.
TEST_F(SwapFileTest, SlotsAndGrowth) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // The slot size is still zero because no request has opened the file yet.
    EXPECT_EQ(manager->SlotSize(), 0);
    std::vector<RIP::ITileControl> controls(253);
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&controls[0]));
    EXPECT_EQ(controls[0].SwapPos(), 230400);
    EXPECT_EQ(controls[0].Flags(), RIP::CTL_SLOT);
    EXPECT_EQ(manager->SlotCount(), 252);
    EXPECT_EQ(manager->SlotSize(), 230400);
    // Control i takes slot i + 1, so control 250 ends at slot 251, the last of the 252 slots
    // numbered from 0. The file is now full without having grown a second time.
    for (int i = 1; i < 251; ++i) ASSERT_TRUE(manager->allocate_tile_in_temp_file(&controls[size_t(i)]));
    EXPECT_EQ(controls[250].SwapPos(), 251LL * 230400);
    EXPECT_EQ(manager->SlotCount(), 252);
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&controls[251])); // the 252nd request
    EXPECT_EQ(manager->SlotCount(), 503);
    EXPECT_EQ(controls[251].SwapPos(), 252LL * 230400);

    // A released slot is handed out again first.
    manager->free_tile_in_temp_file(&controls[9]);
    EXPECT_EQ(controls[9].Flags(), 0u);
    EXPECT_EQ(controls[9].SwapPos(), 0);
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&controls[252]));
    EXPECT_EQ(controls[252].SwapPos(), 10LL * 230400);
    // Releasing null, or a control that has no slot, must change nothing, so callers need not
    // check first.
    manager->free_tile_in_temp_file(nullptr);
    RIP::ITileControl none;
    manager->free_tile_in_temp_file(&none);
    EXPECT_EQ(none.Flags(), 0u);
}

// The argument of expand_temp_file is the highest slot number wanted, so the count becomes one
// more: 2008 gives 2009 slots. The map of used slots has a capacity of its own, which is larger
// than the count and grows separately.
TEST_F(SwapFileTest, SlotMapGrowth) {
    RIP::TileStoreProbe manager = StartedManager(8);
    ASSERT_TRUE(manager->open_temp_file());
    EXPECT_EQ(manager->SlotCount(), 1);
    EXPECT_EQ(manager->SlotMapCapacity(), 2000);
    // 2009 slots no longer fit in the map's 2000 entries, so this call is just large enough to
    // make the map grow.
    ASSERT_TRUE(manager->expand_temp_file(2008));
    EXPECT_EQ(manager->SlotMapCapacity(), 4000);
    EXPECT_EQ(manager->SlotCount(), 2009);
    EXPECT_TRUE(manager->expand_temp_file(100)); // nothing to do
    EXPECT_EQ(manager->SlotCount(), 2009);
    // The map grows before the file does: with the server gone the growth is
    // refused, yet the map already holds half again the new need. (Growing the
    // file itself would reserve 2.3 GB of disk.)
    RIP::TileServerController::getInstance()->disconnect();
    // Slot number 9999 needs 10000 slots, and half again as many gives the capacity of 15000. The
    // count must stay at 2009, since a higher one would hand out slots that the file does not
    // have.
    EXPECT_FALSE(manager->expand_temp_file(9999));
    EXPECT_EQ(manager->SlotMapCapacity(), 15000);
    EXPECT_EQ(manager->SlotCount(), 2009);
}

// The file is made as long as its slots every time it grows, and keeps its
// length when a growth is refused.
TEST_F(SwapFileTest, FileLengthFollowsTheSlotCount) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // The client is dereferenced below, so the test stops here if there is none.
    ASSERT_NE(RIP::pClient, nullptr);
    RIP::ITileControl first;
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&first)); // opens and grows to 252 slots
    EXPECT_EQ(RIP::pClient->fileSize, 252ull * 230400);
    // With the first control these make 252 requests. The first 251 fill slots 1 to 251, and the
    // last one forces the growth to 503 slots.
    std::vector<RIP::ITileControl> more(251);
    for (RIP::ITileControl& control : more) ASSERT_TRUE(manager->allocate_tile_in_temp_file(&control));
    EXPECT_EQ(manager->SlotCount(), 503);
    EXPECT_EQ(RIP::pClient->fileSize, 503ull * 230400);
    ASSERT_TRUE(manager->expand_temp_file(2008));
    EXPECT_EQ(RIP::pClient->fileSize, 2009ull * 230400);
    EXPECT_TRUE(manager->expand_temp_file(600)); // long enough already
    EXPECT_EQ(RIP::pClient->fileSize, 2009ull * 230400);

    // The server refuses: the slot count and the length stay.
    RIP::TileServerController::getInstance()->disconnect();
    EXPECT_FALSE(manager->expand_temp_file(3000));
    EXPECT_EQ(manager->SlotCount(), 2009);
}

// A tile whose words are all equal is kept as a single value in the control and takes no space in
// the file. The first write stores a pattern on purpose, so that the control owns slot 1 and the
// later constant write has a slot to give back.
TEST_F(SwapFileTest, ConstantTilesAreRecordedNotWritten) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    RIP::ITile* tile = DirtyTileFor(manager, control, 3);
    ASSERT_TRUE(manager->write_tile(tile, &control));
    ASSERT_EQ(control.SwapPos(), 230400);
    EXPECT_EQ(tile->Flags() & RIP::TILE_DIRTY, 0u);

    // Now every word is equal: the slot is released and the cell is constant.
    Utility::longfilllong(tile->Data(), RIP::kTileWords, 0x7F102030);
    // The fill went straight into the buffer, which marks nothing, so the control has to be told
    // that the content changed.
    control.DirtyTile(tile);
    ASSERT_TRUE(manager->write_tile(tile, &control));
    EXPECT_EQ(control.Flags(), RIP::CTL_CONST);
    EXPECT_EQ(control.ConstValue(), 0x7F102030u);
    EXPECT_EQ(control.SwapPos(), 0);
    EXPECT_EQ(tile->Flags(), RIP::TILE_CONST);
    EXPECT_EQ(tile->ConstValue(), 0x7F102030u);
    // The manager lists the tiles it holds as constant, and the tile must be entered there exactly
    // once.
    ASSERT_EQ(manager->ConstTiles().size(), 1u);
    EXPECT_EQ(manager->ConstTiles()[0], tile);

    // A tile that differs only in word 28,801 passes the samples yet is not constant.
    RIP::ITileControl other;
    RIP::ITile* second = DirtyTileFor(manager, other, 4);
    Utility::longfilllong(second->Data(), RIP::kTileWords, 0x7F102030);
    // One differing word is enough to need a slot. Judging by the samples alone would replace this
    // word with the common value when the tile is loaded again.
    second->Data()[28801] = 0x7F102031;
    ASSERT_TRUE(manager->write_tile(second, &other));
    EXPECT_EQ(other.Flags(), RIP::CTL_SLOT);
    EXPECT_EQ(other.SwapPos(), 230400); // the released slot again
}

// Writing a tile calls the host's bounds hook, which stores its result in the control the tile is
// attached to. The value planted by the hook must still be there after the write, and the hook
// must have run just once.
TEST_F(SwapFileTest, SavedBoundsAreMeasuredThroughTheDatabaseHook) {
    static int measured = 0;
    StoreHosts().bounds = [](RIP::ITile* tile) {
        ++measured;
        RIP::TileTestAccess::bounds(tile->Control())[1] = 0x01020304;
    };
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    RIP::ITile* tile = DirtyTileFor(manager, control, 5);
    ASSERT_TRUE(manager->write_tile(tile, &control));
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(control.Bounds(1), 0x01020304u);
}

// Tells apart the ways a read can fail. Position 0 means there is no slot and is simply refused,
// while a real position that cannot be read also sets the disk error flag.
TEST_F(SwapFileTest, ReadBackAndReadFailures) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    RIP::ITile* tile = DirtyTileFor(manager, control, 6);
    ASSERT_TRUE(manager->flush_tile(tile, true));
    EXPECT_EQ(control.Tile(), nullptr);
    EXPECT_EQ(tile->Flags(), RIP::TILE_FREE);

    RIP::ITile* back = manager->get_free_tile(RIP::gft_any, 0);
    // The tile may reuse the buffer that was just flushed, with the pattern still in it. Clearing
    // it makes sure that a match below comes from the file.
    std::memset(back->Data(), 0, RIP::kTileBytes);
    EXPECT_FALSE(manager->read_tile(back, 0));
    EXPECT_FALSE(manager->GetDiskError());
    ASSERT_TRUE(manager->read_tile(back, control.SwapPos()));
    EXPECT_EQ(PatternMismatches(back, 6), 0);

    // Beyond the written part of the file.
    EXPECT_FALSE(manager->read_tile(back, 200LL * 230400));
    EXPECT_TRUE(manager->GetDiskError());
    // The flag stays set until it is cleared, and it must be down for the last check to show that
    // the failed read raises it again.
    manager->SetDiskError(false);

    // Without a connection the buffer's old words are never taken for a
    // position to read from.
    RIP::TileServerController::getInstance()->disconnect();
    const uint64_t position = uint64_t(control.SwapPos());
    // Puts a valid position at the start of the buffer, the worst case for code that would read
    // the position back out of it. The call must fail all the same.
    std::memcpy(back->Data(), &position, sizeof position);
    EXPECT_FALSE(manager->read_tile(back, control.SwapPos()));
    EXPECT_TRUE(manager->GetDiskError());
}

// With no file open, closing succeeds and the idle writer reports that it wrote nothing. Closing
// an open file deletes it and drops the slot count to zero.
TEST_F(SwapFileTest, ClosingAndIdleWritingOnAClosedFile) {
    RIP::TileStoreProbe manager = StartedManager(8);
    EXPECT_FALSE(manager->GetTempFileOpen());
    EXPECT_FALSE(manager->write_dirty_buffer());
    EXPECT_TRUE(manager->close_temp_file());
    ASSERT_TRUE(manager->open_temp_file());
    const std::string path = manager->SwapFilePath();
    EXPECT_TRUE(manager->close_temp_file());
    EXPECT_FALSE(manager->GetTempFileOpen());
    EXPECT_EQ(manager->SlotCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Called with the file already closed, a state in which it must still run through.
    manager->cleanupTiles();
}

// Each call writes at most one tile and answers whether it did, so a caller can repeat it until it
// returns false. The order follows the stamps: 100 goes before 300, whatever the order of
// creation.
TEST_F(SwapFileTest, IdleWriterTakesTheOldestDirtyTile) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // The writer does nothing on a closed file, and the tiles here have not been written before,
    // so the file is opened explicitly.
    ASSERT_TRUE(manager->open_temp_file());
    std::vector<RIP::ITileControl> controls(3);
    std::vector<RIP::ITile*> tiles;
    for (int i = 0; i < 3; ++i) tiles.push_back(DirtyTileFor(manager, controls[size_t(i)], i));
    // Set after the tiles are made, because DirtyTileFor stamps each tile itself.
    RIP::TileTestAccess::lru_stamp(tiles[0]) = 300;
    RIP::TileTestAccess::lru_stamp(tiles[1]) = 100;
    RIP::TileTestAccess::lru_stamp(tiles[2]) = ~uint64_t(0); // never taken
    EXPECT_TRUE(manager->write_dirty_buffer());
    EXPECT_EQ(tiles[1]->Flags() & RIP::TILE_DIRTY, 0u);
    // The links form a ring around the list head, so the head's previous link is the last tile.
    // The tile just written has moved to the end.
    EXPECT_EQ(manager->TileListHead()->prev, &RIP::TileTestAccess::list_link(tiles[1]));
    EXPECT_TRUE(manager->write_dirty_buffer());
    EXPECT_EQ(tiles[0]->Flags() & RIP::TILE_DIRTY, 0u);
    // False although tile 2 is still dirty: its stamp of all ones keeps it from being chosen.
    EXPECT_FALSE(manager->write_dirty_buffer());
    EXPECT_NE(tiles[2]->Flags() & RIP::TILE_DIRTY, 0u);
    // Gives the tile an ordinary stamp again before the fixture ends.
    RIP::TileTestAccess::lru_stamp(tiles[2]) = 1;
}

using orvella_test::ScopedFileSizeLimit;

// Two tiles of memory serve four cells, so each further load must evict a cell. When the evicted
// cell cannot be saved, the load fails and the cell keeps its tile, its dirty mark and its pixels,
// since that tile is the only copy.
TEST_F(SwapFileTest, FailedWriteKeepsTheTileAndIsReported) {
    RIP::TileStoreProbe manager = StartedManager(2);
    ASSERT_TRUE(manager->expand_temp_file(251)); // space reserved before the limit
    TestGrid grid(4, 0xFF000000);
    for (int cell = 0; cell < 2; ++cell) {
        RIP::ITile* tile = grid.Load(cell, true);
        ASSERT_NE(tile, nullptr);
        FillPattern(tile, cell);
        TestGrid::Release(tile);
    }
    {
        // Room for slot 1 only: the second eviction cannot be written.
        ScopedFileSizeLimit limit(2 * RIP::kTileBytes);
        RIP::ITile* third = grid.Load(2, true); // evicts cell 0 into slot 1
        ASSERT_NE(third, nullptr);
        FillPattern(third, 2);
        TestGrid::Release(third);
        EXPECT_FALSE(manager->GetDiskError());
        EXPECT_EQ(grid[0].Tile(), nullptr);

        // Memory holds cells 1 and 2, and cell 1 is the older. Its write goes to slot 2 and fails,
        // so no tile becomes free for cell 3.
        EXPECT_EQ(grid.Load(3, true), nullptr); // cell 1's write fails
        EXPECT_TRUE(manager->GetDiskError());
        ASSERT_NE(grid[1].Tile(), nullptr);
        EXPECT_NE(grid[1].Tile()->Flags() & RIP::TILE_DIRTY, 0u);
        EXPECT_EQ(PatternMismatches(grid[1].Tile(), 1), 0);
        // The failing tile moved behind, so clean tiles can still be
        // reclaimed: cell 2's tile is dirty too, and it fails the same way.
        EXPECT_EQ(grid.Load(3, true), nullptr);
        EXPECT_NE(grid[2].Tile(), nullptr);
        // Answering true here would keep a caller that repeats the call until it returns false
        // running forever on the same failing tiles.
        EXPECT_FALSE(manager->write_dirty_buffer()); // nothing written: the idle loop ends
    }
    // Until the host clears the flag every save answers false.
    manager->SetDiskError(false);
    // Three cells share two tiles, so these loads evict and reread throughout. That proves the
    // tiles whose writes failed can be saved once the limit is gone, and the second round rereads
    // what was saved then.
    for (int round = 0; round < 2; ++round) {
        for (int cell = 0; cell < 3; ++cell) {
            RIP::ITile* tile = grid.Load(cell, false);
            ASSERT_NE(tile, nullptr) << cell;
            EXPECT_EQ(PatternMismatches(tile, cell), 0) << cell;
            TestGrid::Release(tile);
        }
    }
    EXPECT_FALSE(manager->GetDiskError());
}

// Once the disk error flag is up, saves report failure even when the data reached the file. The
// flag is not cleared by a later good write, so the host cannot miss it.
TEST_F(SwapFileTest, StickyDiskErrorFailsLaterSaves) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    RIP::ITile* tile = DirtyTileFor(manager, control, 8);
    manager->SetDiskError(true);
    EXPECT_FALSE(manager->write_tile(tile, &control));
    EXPECT_EQ(tile->Flags() & RIP::TILE_DIRTY, 0u); // written all the same
    // The write above took the dirty mark away, so it is set again to give the flush something to
    // save.
    control.DirtyTile(tile);
    EXPECT_FALSE(manager->flush_tile(tile, true));
    // A flush that reports failure must leave the tile attached, or the pixels would be dropped
    // while the save is in doubt.
    EXPECT_EQ(control.Tile(), tile);
    manager->SetDiskError(false);
    control.DirtyTile(tile);
    EXPECT_TRUE(manager->flush_tile(tile, true));
    EXPECT_EQ(control.Tile(), nullptr);
}

// When no slot is free and the file cannot grow, the host is asked to release something and the
// request is tried again. If the host has nothing to give, the overflow flag goes up and the tile
// stays dirty in memory.
TEST_F(SwapFileTest, OverflowKeepsTheContentAndAsksTheHostForMemory) {
    RIP::TileStoreProbe manager = StartedManager(8);
    std::vector<RIP::ITileControl> controls(251);
    // 251 requests take slots 1 to 251, all that the 252 slots offer, so the next request has to
    // grow the file.
    for (RIP::ITileControl& control : controls) ASSERT_TRUE(manager->allocate_tile_in_temp_file(&control));
    // The file can no longer grow.
    RIP::TileServerController::getInstance()->disconnect();
    static RIP::ITileControl* toRelease;
    static int asked;
    toRelease = &controls[40];
    asked = 0;
    // Gives up one slot at the first call and reports true. Later calls find nothing and report
    // false, which ends the asking.
    StoreHosts().freeMemory = [] {
        ++asked;
        if (toRelease == nullptr) return false;
        RIP::TileStoreProbe(RIP::ITileManager::instance())->free_tile_in_temp_file(toRelease);
        toRelease = nullptr;
        return true;
    };
    RIP::ITileControl extra;
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&extra));
    EXPECT_EQ(asked, 1);
    // Control 40 held slot 41, and the request that had to ask receives exactly that slot.
    EXPECT_EQ(extra.SwapPos(), 41LL * 230400);

    RIP::ITileControl cell;
    RIP::ITile* tile = DirtyTileFor(manager, cell, 9);
    EXPECT_FALSE(manager->write_tile(tile, &cell));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(manager->GetTempFileOverflow());
    EXPECT_NE(tile->Flags() & RIP::TILE_DIRTY, 0u);
    // The cell must be marked neither as one colour nor as lost: its content is intact in memory
    // and only its place in the file is missing.
    EXPECT_EQ(cell.Flags() & (RIP::CTL_CONST | RIP::CTL_LOST), 0u);
    EXPECT_EQ(PatternMismatches(tile, 9), 0);
    manager->SetTempFileOverflow(false);
    EXPECT_FALSE(manager->GetTempFileOverflow());
    // With the server disconnected there is nowhere to write this tile, so its dirty mark is taken
    // off by hand.
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY;
}

// A failure to create the file must not lose pixels or flood the host with messages. The first
// failed write leaves the error pending, and it is passed on as code 603 a single time.
TEST_F(SwapFileTest, CreationFailureIsReportedOnce) {
    // The cache folder cannot be made.
    const std::string blocker = mRoot + "/file";
    std::ofstream(blocker) << "x";
    // A regular file stands where a parent folder would be needed, so the folder cannot be
    // created. The variable must be set before the manager starts.
    ScopedEnv cache("XDG_CACHE_HOME", (blocker + "/cache").c_str());
    gReported.clear();
    StoreHosts().report = RecordReport;

    RIP::TileStoreProbe manager = StartedManager(1);
    EXPECT_TRUE(manager->SwapFilePath().empty());
    RIP::ITileControl control;
    RIP::ITile* tile = DirtyTileFor(manager, control, 2);
    EXPECT_FALSE(manager->write_tile(tile, &control));
    EXPECT_TRUE(manager->GetTempFileOverflow());
    EXPECT_TRUE(RIP::showSwapFileError);
    // The budget is one tile, and that tile is dirty with no file to take it. The request has to
    // fail instead of discarding the content.
    EXPECT_EQ(manager->get_free_tile(RIP::gft_any, 0), nullptr); // the dirty tile cannot go
    EXPECT_EQ(gReported, std::vector<short>{603});
    RIP::ITileControl::checkTempFileError(); // nothing pending any more
    EXPECT_EQ(gReported.size(), 1u);
    EXPECT_EQ(PatternMismatches(tile, 2), 0);
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY;
}

// Aliasing exchanges the slots of a live cell and its undo cell instead of copying pixels. The
// undo cell then owns the saved content and the live cell owns the other slot for its next write.
// Unaliasing exchanges them back.
TEST_F(SwapFileTest, AliasingForUndo) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl current, undo;
    // Without an open swap file nothing changes.
    RIP::TileTestAccess::flags(current) = RIP::CTL_CONST;
    EXPECT_FALSE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    EXPECT_EQ(current.Flags(), RIP::CTL_CONST);

    RIP::ITile* tile = DirtyTileFor(manager, current, 11);
    ASSERT_TRUE(manager->write_tile(tile, &current)); // opens the file: slot 1
    // Memory now holds pattern 12 while slot 1 still holds pattern 11. The difference shows later
    // whether the tile was written before the slots were exchanged.
    FillPattern(tile, 12);
    current.DirtyTile(tile);
    RIP::ITileControl holder;
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&holder)); // slot 2 for undo
    // Hands slot 2 over to the undo cell and clears the holder. Two controls naming one slot could
    // release it twice.
    RIP::TileTestAccess::flags(undo) = holder.Flags();
    RIP::TileTestAccess::swap_pos(undo) = holder.SwapPos();
    RIP::TileTestAccess::flags(holder) = 0;
    RIP::TileTestAccess::swap_pos(holder) = 0;

    ASSERT_TRUE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    // current's dirty tile was written first; undo owns that slot now.
    EXPECT_EQ(tile->Flags() & RIP::TILE_DIRTY, 0u);
    EXPECT_EQ(current.Tile(), tile);
    // Before the call the live cell had slot 1 and the undo cell slot 2. Afterwards it is the
    // other way round, and the aliased flag is set on the live cell alone.
    EXPECT_EQ(undo.SwapPos(), 230400);
    EXPECT_EQ(current.SwapPos(), 2LL * 230400);
    EXPECT_EQ(current.Flags(), RIP::CTL_SLOT | RIP::CTL_ALIASED);
    EXPECT_EQ(undo.Flags(), RIP::CTL_SLOT);
    RIP::ITile* check = manager->get_free_tile(RIP::gft_any, 0);
    ASSERT_TRUE(manager->read_tile(check, undo.SwapPos()));
    // Slot 1 must hold the newer pattern 12. Finding 11 would mean the slots were exchanged
    // without saving the tile first.
    EXPECT_EQ(PatternMismatches(check, 12), 0);
    manager->ungrab_tile(check);

    ASSERT_TRUE(RIP::ITileControl::unalias_tile_for_undo(&current, &undo));
    EXPECT_EQ(current.SwapPos(), 230400);
    EXPECT_EQ(undo.SwapPos(), 2LL * 230400);
    EXPECT_EQ(current.Flags(), RIP::CTL_SLOT);
    // The first call removed the aliased flag, so a second one finds nothing to undo and must not
    // exchange the slots again.
    EXPECT_FALSE(RIP::ITileControl::unalias_tile_for_undo(&current, &undo));

    // A lost control is never aliased.
    RIP::TileTestAccess::flags(undo) |= RIP::CTL_LOST;
    EXPECT_FALSE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    EXPECT_EQ(current.Flags(), RIP::CTL_SLOT);
    RIP::TileTestAccess::flags(undo) &= ~RIP::CTL_LOST;

    // Throwing the undo cell away frees its slot; its tile goes to the front.
    RIP::ITile* undoTile = manager->get_free_tile(RIP::gft_any, 0);
    undo.AttachTile(undoTile);
    RIP::TileTestAccess::flags(undoTile) = RIP::TILE_DIRTY;
    // The undo cell has slot 2 again and a dirty tile. Its content is no longer wanted, so the
    // dirty mark must not keep the tile from becoming free.
    undo.cleanse_undo_tile();
    EXPECT_EQ(undo.Tile(), nullptr);
    EXPECT_EQ(undo.Flags(), 0u);
    EXPECT_EQ(undo.SwapPos(), 0);
    EXPECT_EQ(undoTile->Flags(), RIP::TILE_FREE);
    EXPECT_EQ(manager->TileListHead()->next, &RIP::TileTestAccess::list_link(undoTile));
    EXPECT_FALSE(manager->SlotInUse(2));
}

// An undo copy whose tile could not be written to the swap file keeps its
// own slot: the live cell is not aliased to it, nothing is exchanged, and the
// tile stays dirty for a later write. A lost live cell is never aliased either.
TEST_F(SwapFileTest, UndoCopyWhoseSwapWriteFailedIsNeverAliased) {
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl current, undo;
    RIP::ITile* tile = DirtyTileFor(manager, current, 21);
    ASSERT_TRUE(manager->write_tile(tile, &current)); // slot 1
    RIP::ITile* undoTile = DirtyTileFor(manager, undo, 22);
    ASSERT_TRUE(manager->write_tile(undoTile, &undo)); // slot 2
    FillPattern(undoTile, 23);
    undo.DirtyTile(undoTile);
    // Kept so that the checks can tell an untouched pair from an exchanged one.
    const long long currentSlot = current.SwapPos(), undoSlot = undo.SwapPos();

    {
        // Room for slot 1 only: the undo tile's write to slot 2 fails.
        ScopedFileSizeLimit limit(2 * RIP::kTileBytes);
        EXPECT_FALSE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    }
    EXPECT_TRUE(manager->GetDiskError());
    EXPECT_EQ(current.SwapPos(), currentSlot);
    EXPECT_EQ(undo.SwapPos(), undoSlot);
    EXPECT_EQ(current.Flags() & RIP::CTL_ALIASED, 0u);
    EXPECT_EQ(undo.Tile(), undoTile);
    EXPECT_NE(undoTile->Flags() & RIP::TILE_DIRTY, 0u);
    EXPECT_EQ(PatternMismatches(undoTile, 23), 0);
    // The flag makes every save answer false, so the successful aliasing at the end depends on
    // clearing it.
    manager->SetDiskError(false);

    RIP::TileTestAccess::flags(current) |= RIP::CTL_LOST;
    EXPECT_FALSE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    EXPECT_EQ(undo.Tile(), undoTile) << "nothing is written or released for a lost cell";
    EXPECT_NE(undoTile->Flags() & RIP::TILE_DIRTY, 0u);
    EXPECT_EQ(current.SwapPos(), currentSlot);
    EXPECT_EQ(undo.SwapPos(), undoSlot);
    EXPECT_EQ(current.Flags() & RIP::CTL_ALIASED, 0u);
    RIP::TileTestAccess::flags(current) &= ~RIP::CTL_LOST;

    // Written, the same pair is aliased.
    ASSERT_TRUE(RIP::ITileControl::alias_tile_for_undo(&current, &undo));
    EXPECT_EQ(current.SwapPos(), undoSlot);
    EXPECT_EQ(undo.SwapPos(), currentSlot);
    RIP::ITile* check = manager->get_free_tile(RIP::gft_any, 0);
    ASSERT_TRUE(manager->read_tile(check, current.SwapPos()));
    EXPECT_EQ(PatternMismatches(check, 23), 0);
    manager->ungrab_tile(check);
    RIP::TileTestAccess::flags(tile) &= ~RIP::TILE_DIRTY;
}

// Forty-eight cells pass through eight tiles, so most of them can survive only as a slot or as a
// recorded constant. Reading all of them back checks both ways together.
TEST_F(SwapFileTest, PictureLargerThanTheBudgetRoundTrips) {
    RIP::TileStoreProbe manager = StartedManager(8);
    constexpr int kCells = 48; // six times the budget
    TestGrid grid(kCells, 0xFF000000);
    for (int cell = 0; cell < kCells; ++cell) {
        RIP::ITile* tile = grid.Load(cell, true);
        ASSERT_NE(tile, nullptr);
        // Every third cell stays one colour and never reaches the file.
        if (cell % 3 == 0)
            Utility::longfilllong(tile->Data(), RIP::kTileWords, int(0x00102030 + cell));
        else
            FillPattern(tile, cell);
        TestGrid::Release(tile);
    }
    EXPECT_LE(manager->get_n_tiles(), 8u);
    // Opening alone gives one slot, so a higher count shows that tiles really went to the file.
    EXPECT_GT(manager->SlotCount(), 1);
    // The second pass loads cells again after the first has evicted them, which also tests
    // evicting tiles that were only read.
    for (int pass = 0; pass < 2; ++pass) {
        for (int cell = kCells - 1; cell >= 0; --cell) {
            RIP::ITile* tile = grid.Load(cell, false);
            ASSERT_NE(tile, nullptr);
            if (cell % 3 == 0) {
                int bad = 0;
                // Bad words are counted and checked once per tile, so a damaged tile gives one
                // message and not one for each word.
                for (int i = 0; i < RIP::kTileWords; ++i)
                    bad += tile->Data()[i] != 0x00102030u + unsigned(cell);
                EXPECT_EQ(bad, 0) << cell;
            } else {
                EXPECT_EQ(PatternMismatches(tile, cell), 0) << cell;
            }
            TestGrid::Release(tile);
        }
    }
    int stored = 0, constant = 0;
    for (int cell = 0; cell < kCells; ++cell) {
        stored += (grid[cell].Flags() & RIP::CTL_SLOT) != 0;
        constant += (grid[cell].Flags() & RIP::CTL_CONST) != 0;
    }
    // 32 cells have a pattern and 16 are one colour. Up to eight cells may still be in memory
    // without a record of either kind, so at least 24 slots and 8 constants must be found.
    EXPECT_GE(stored, 2 * kCells / 3 - 8);
    EXPECT_GE(constant, kCells / 3 - 8);
    EXPECT_FALSE(manager->GetDiskError());
    EXPECT_FALSE(manager->GetTempFileOverflow());
}

// Four threads share twelve tiles for 96 cells, so loads, evictions and file access overlap
// constantly. Each thread holds one tile at a time, which leaves at least eight that are not held
// by a worker.
TEST_F(SwapFileTest, ParallelWorkersWriteAndReadEveryPixel) {
    RIP::TileStoreProbe manager = StartedManager(12);
    constexpr int kCells = 96;
    TestGrid grid(kCells, 0xFF000000);
    for (unsigned round = 0; round < 2; ++round) {
        int failures = 0;
#pragma omp parallel for num_threads(4) schedule(dynamic) reduction(+ : failures)
        for (int cell = 0; cell < kCells; ++cell) {
            if (round == 1 && cell % 2) continue; // the second round rewrites half
            RIP::ITile* tile = grid.Load(cell, true);
            // Counted instead of asserted, because a fatal assertion returns from the function and
            // a parallel region may not be left that way.
            if (tile == nullptr) {
                ++failures;
                continue;
            }
            FillPattern(tile, cell, round);
            // Another thread's request may evict it now that it is unlocked.
            TestGrid::Release(tile);
        }
        EXPECT_EQ(failures, 0);
    }
    long long mismatches = 0;
    int failures = 0;
#pragma omp parallel for num_threads(4) schedule(dynamic) reduction(+ : mismatches, failures)
    for (int cell = 0; cell < kCells; ++cell) {
        RIP::ITile* tile = grid.Load(cell, false);
        if (tile == nullptr) {
            ++failures;
            continue;
        }
        // Odd cells were skipped in the second round and must still show round 0, while even cells
        // must show round 1. An outdated copy from the file would therefore be noticed.
        mismatches += PatternMismatches(tile, cell, cell % 2 ? 0 : 1);
        TestGrid::Release(tile);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_LE(manager->get_n_tiles(), 12u);
    EXPECT_FALSE(manager->GetDiskError());
}

} // namespace

namespace {

// Adds nothing to the shared fixture and serves to group the pool's thread test under a name of
// its own.
class TilePoolThreadsTest : public TileStoreTest {};

// Scratch tiles belong to no cell, so requests for them compete with the grid for the same eight
// tiles. Afterwards the pool's bookkeeping must add up and the evicted cells must still be
// readable.
TEST_F(TilePoolThreadsTest, ParallelScratchTilesKeepThePoolConsistent) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // Cells evicted by the scratch requests go through the swap file.
    TestGrid grid(16, 0xFF000000);
    for (int cell = 0; cell < grid.size(); ++cell) {
        RIP::ITile* tile = grid.Load(cell, true);
        ASSERT_NE(tile, nullptr);
        FillPattern(tile, cell);
        TestGrid::Release(tile);
    }
    int failures = 0;
    long long mismatches = 0;
#pragma omp parallel for num_threads(4) schedule(dynamic) reduction(+ : failures, mismatches)
    for (int job = 0; job < 400; ++job) {
        RIP::ITile* tile = manager->grab_tile();
        if (tile == nullptr) {
            ++failures;
            continue;
        }
        // Numbers from 1000 to 1399 stay clear of the cells' 0 to 15 and are different for each
        // job. If two threads were given the same tile, one would find the other's pattern.
        FillPattern(tile, 1000 + job);
        tile->UpdateLRUTime();
        mismatches += PatternMismatches(tile, 1000 + job);
        manager->ungrab_tile(tile);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_LE(manager->get_n_tiles(), 8u);
    // The length of the linked list must equal the manager's own tile count. A race in the list
    // would lose a tile or link one twice.
    EXPECT_EQ(countqueue(manager->TileListHead()), int(manager->get_n_tiles()));
    EXPECT_EQ(manager->locked_tiles(), 0);
    // The scratch requests pushed cells out of memory, so this reads back what was saved while the
    // threads were running.
    for (int cell = 0; cell < grid.size(); ++cell) {
        RIP::ITile* tile = grid.Load(cell, false);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(PatternMismatches(tile, cell), 0) << cell;
        TestGrid::Release(tile);
    }
}

} // namespace
