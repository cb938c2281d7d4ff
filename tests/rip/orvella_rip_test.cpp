// Tests of the raster store's entry object: start-up of the per-thread tables and the random
// data, the host callbacks installed through it (and the safe behaviour without them), the
// tile manager it hands out, database creation, the forwarded settings, shut-down and the two
// mixing helpers kept with it.
#include "rip/orvella_rip.h"
#include "platform/classic/file_manager.h"
#include "platform/classic/hfs_unistr.h"
#include "rip/picture_database.h"
#include "rip/random_data.h"
#include "rip/tile_manager.h"

#include "tile_store_fixture.h"
#include "utility/tile_memory.h"
#include "utility/umbral_mix_tables.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>
#include "tile_test_access.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Calls the entry functions the way a host program would and then checks the state behind them:
// combine slots, random data, mixing tables, the tile manager, its swap file and the host
// callbacks. Nearly all of that state is shared by the whole process, so what one test installs
// would be seen by the next. The fixture therefore undoes these settings after each test, before
// the base fixture takes down the store. Callbacks are installed through StoreHosts() and leave
// their traces in globals that the test body reads afterwards.
class RipInstanceTest : public TileStoreTest {
protected:
    // The table pointers must go back to null: one test installs arrays from its own stack, and
    // another expects start-up to find no tables and supply the defaults. The base fixture runs
    // last because it takes down the store underneath these settings.
    void TearDown() override {
        RIP::IRIP::FinalizeFloatCombine();
        RIP::RRandomData::finalize();
        RIP::HostInfoStorage::absorption_table = nullptr;
        RIP::HostInfoStorage::density_table = nullptr;
        RIP::HostInfoStorage::gTileServerIPCMemSwapOn = true;
        RIP::HostInfoStorage::SetTempFileLocation(nullptr);
        omp_set_num_threads(mThreads);
        TileStoreTest::TearDown();
    }

    // Read while the fixture is constructed, before a test body can change the limit, so TearDown
    // restores the count the process started with.
    int mThreads = omp_get_max_threads();
};

// The host callbacks are lambdas without captures, so what they observe has to land in variables
// that outlive the test body's locals.
std::vector<short> gReports;
int gFreeMemoryAsked = 0;
std::string gPathSeen;

TEST_F(RipInstanceTest, OneObjectForEveryCaller) {
    RIP::IRIP* store = RIP::RIP_instance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(RIP::RIP_instance(), store);
}

TEST_F(RipInstanceTest, InitBuildsOneClearedSlotPerThread) {
    // The second round calls init again without a finalize between, so three slots must replace
    // the single one left from the first round.
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        ASSERT_TRUE(RIP::RIP_instance()->init());
        EXPECT_EQ(RIP::IRIP::FloatCombineSlotCount(), threads);
        EXPECT_EQ(RIP::IRIP::GetFloatCombineProc(), nullptr);
        // In the second round this also shows clearing: the first round left 0x1234 as the
        // opacity, and init must bring it back to 0.
        EXPECT_EQ(RIP::IRIP::GetFloatCombineOpacity(), 0);
        ASSERT_NE(RIP::RRandomData::m_instance, nullptr);
        EXPECT_EQ(RIP::IRIP::GetRandomData(), RIP::RRandomData::m_instance);
        // The bounds of saved tiles are measured from now on.
        EXPECT_NE(&RIP::TileBoundsMeasure::get(), static_cast<RIP::ITileBoundsMeasure*>(&StoreHosts()));
        // Every thread of a parallel region finds its own slot.
        int found = 0;
#pragma omp parallel reduction(+ : found)
        {
            RIP::IRIP::SetFloatCombineOpacity(0x1234);
            // The reduction adds one for each thread that reads its value back, so with three
            // threads the sum is 3 only if none of them missed.
            found += RIP::IRIP::GetFloatCombineOpacity() == 0x1234;
        }
        EXPECT_EQ(found, threads);
    }
    RIP::IRIP::FinalizeFloatCombine();
    // With no slots left the getter must still be callable and answer null.
    EXPECT_EQ(RIP::IRIP::FloatCombineSlotCount(), 0);
    EXPECT_EQ(RIP::IRIP::GetFloatCombineProc(), nullptr);
}

TEST_F(RipInstanceTest, ErrorReportReachesTheRegisteredHost) {
    // Without a host nothing is called and the pending error is still cleared.
    RIP::showSwapFileError = true;
    RIP::ITileControl::checkTempFileError();
    EXPECT_FALSE(RIP::showSwapFileError);

    gReports.clear();
    StoreHosts().report = [](short code) { gReports.push_back(code); };
    RIP::showSwapFileError = true;
    RIP::ITileControl::checkTempFileError();
    RIP::ITileControl::checkTempFileError();
    EXPECT_EQ(gReports, std::vector<short>{603}); // once per pending error
    StoreHosts().report = nullptr;
    RIP::showSwapFileError = true;
    RIP::ITileControl::checkTempFileError();
    // The count stays at 1 from the earlier report: once the host is removed, a new pending error
    // reaches nobody.
    EXPECT_EQ(gReports.size(), 1u);
}

TEST_F(RipInstanceTest, FreeMemoryRequestReachesTheRegisteredHost) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // These allocations use up the room the swap file has, so the next one can succeed only if the
    // file grows or a slot is released.
    std::vector<RIP::ITileControl> controls(251);
    for (RIP::ITileControl& control : controls) ASSERT_TRUE(manager->allocate_tile_in_temp_file(&control));
    // Disconnecting has to follow the allocations above, since they succeed while the file can
    // still grow.
    RIP::TileServerController::getInstance()->disconnect(); // the file cannot grow any more

    // Without a host the manager gives up at once.
    RIP::ITileControl extra;
    EXPECT_FALSE(manager->allocate_tile_in_temp_file(&extra));

    // The host's routine is asked; it releases a slot and the manager tries again.
    static RIP::ITileControl* toRelease;
    // Static, so that the lambda below can reach it without a capture. It is cleared after use,
    // which makes the host able to help exactly once.
    toRelease = &controls[7];
    gFreeMemoryAsked = 0;
    // True tells the manager that something was released and that another attempt is worthwhile;
    // false ends the attempt. The first request frees the slot of controls[7], the second finds
    // nothing to give.
    StoreHosts().freeMemory = [] {
        ++gFreeMemoryAsked;
        if (toRelease == nullptr) return false;
        RIP::TileStoreProbe(RIP::ITileManager::instance())->free_tile_in_temp_file(toRelease);
        toRelease = nullptr;
        return true;
    };
    EXPECT_TRUE(manager->allocate_tile_in_temp_file(&extra));
    EXPECT_EQ(gFreeMemoryAsked, 1);
    // The file could not grow, so extra must sit in the very slot that controls[7] gave up, eight
    // tiles into the file.
    EXPECT_EQ(extra.SwapPos(), 8LL * RIP::kTileBytes);
    RIP::ITileControl more;
    EXPECT_FALSE(manager->allocate_tile_in_temp_file(&more));
    // The host was asked once more and refused, so the count rises by one and the allocation fails
    // instead of asking again without end.
    EXPECT_EQ(gFreeMemoryAsked, 2);
}

TEST_F(RipInstanceTest, PathComesFromTheRegisteredHost) {
    RIP::TileStoreProbe manager = StartedManager(8);
    // Without a host the buffer stays as it was.
    char* buffer = manager->getSwapFilePath();
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "");

    gPathSeen.clear();
    // The bytes of the file reference are read as a C string, which is how the test sees which
    // file the manager asks about. The answer is written straight into the manager's buffer.
    StoreHosts().path = [](FSRef& file, char* out) {
        gPathSeen = reinterpret_cast<const char*>(file.hidden);
        std::strcpy(out, "/host/path");
    };
    EXPECT_STREQ(manager->getSwapFilePath(), "/host/path");
    EXPECT_EQ(gPathSeen, manager->SwapFilePath());
}

TEST_F(RipInstanceTest, TablesAreKeptAsGiven) {
    short absorption[256] = {};
    // Two absorptions of at most 255 add up to at most 510, so 512 entries cover any index a mix
    // can form. Entries from 255 upwards are 0, the darkest result.
    unsigned char density[512] = {};
    for (int i = 0; i < 256; ++i) absorption[i] = short(255 - i);
    for (int i = 0; i < 512; ++i) density[i] = (unsigned char)(i < 255 ? 255 - i : 0);
    RIP::RIP_instance()->SetAbsorbtionDensityTables(absorption, density);
    EXPECT_EQ(RIP::HostInfoStorage::absorption_table, absorption);
    // Comparing addresses shows that the tables are not copied: the caller's arrays must stay
    // alive for as long as they are installed.
    EXPECT_EQ(RIP::HostInfoStorage::density_table, density);
    // density[absorption[0x40] + ((absorption[0x80] * 0x8000) >> 16)] = 255 - (191 + 63).
    EXPECT_EQ(RIP::RIP_colormix1(0x00404040, 0x00808080, 0x8000), 0x00010101u);
}

// Without tables from the host, start-up installs the drawing core's own, so
// the pigment methods never read through a null table.
TEST_F(RipInstanceTest, InitInstallsDefaultMixTablesAndKeepsTheHosts) {
    // Relies on both table pointers being null at this point, which TearDown of the preceding test
    // guarantees.
    ASSERT_TRUE(RIP::RIP_instance()->init());
    EXPECT_EQ(RIP::HostInfoStorage::absorption_table, Umbral::getAbsorptionTable());
    EXPECT_EQ(RIP::HostInfoStorage::density_table, Umbral::getDensityTable());
    EXPECT_EQ(RIP::RIP_colormix1(0x00FFFFFF, 0x00FFFFFF, 0x8000), 0x00FFFFFFu);

    // Only the addresses of these arrays are compared. A one-entry density table could not serve a
    // real mix, so no colour is mixed while it is installed.
    short absorption[256] = {};
    unsigned char density[1] = {};
    RIP::RIP_instance()->SetAbsorbtionDensityTables(absorption, density);
    // The slots are released but the table pointers stay, so the next init meets host tables
    // already in place and must not overwrite them with the defaults.
    RIP::IRIP::FinalizeFloatCombine();
    ASSERT_TRUE(RIP::RIP_instance()->init());
    EXPECT_EQ(RIP::HostInfoStorage::absorption_table, absorption);
    EXPECT_EQ(RIP::HostInfoStorage::density_table, density);
}

TEST_F(RipInstanceTest, TileManagerAnswersTheMemoryHook) {
    RIP::TileStoreProbe manager = RIP::RIP_instance()->GetTileManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, RIP::ITileManager::instance());
    EXPECT_EQ(RegisteredTileManager(), static_cast<Zantiq::Orvella::Utility::IMemoryPreparer*>(manager));
    EXPECT_TRUE(Zantiq::Orvella::Utility::TileMemoryPrep(1024));
    RIP::RIP_terminate();
    // The memory hook must forget the manager when it goes, or a later request for memory would
    // call into a released object.
    EXPECT_EQ(RegisteredTileManager(), nullptr);
}

TEST_F(RipInstanceTest, CreatePictureDatabase) {
    struct Case {
        short width, height;
        RIP::tile_data_type type;
        double low, high;
        int across, down;
        double min, max;
    };
    const double largest = double(std::numeric_limits<float>::max());
    // The tile counts are the size divided by 240, rounded up: 241 needs 2 tiles, 240 needs 1. A
    // range given as 0, 0 is replaced by the full range of the type for float and int32 and stays
    // 0, 0 for pixels; a real range such as 0, 1 is kept.
    const Case cases[] = {
        {241, 240, RIP::tile_data_pixels, 0, 0, 2, 1, 0, 0},
        {240, 240, RIP::tile_data_float, 0, 0, 1, 1, -largest, largest},
        {240, 480, RIP::tile_data_float, 0, 1, 1, 2, 0, 1},
        {1, 1, RIP::tile_data_int32, 0, 0, 1, 1, -2147483647.0, 2147483647.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RIP::IPictureDatabase* db =
            RIP::IRIP::CreatePictureDatabase(c.width, c.height, 0xFF000000, c.type, c.low, c.high);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->IsValid(), 1);
        EXPECT_EQ(db->TilesAcross(), c.across);
        EXPECT_EQ(db->TilesDown(), c.down);
        EXPECT_EQ(db->ValueMin(), c.min);
        EXPECT_EQ(db->ValueMax(), c.max);
        EXPECT_EQ(db->FillValue(), 0xFF000000u);

        // The undo form copies type, fill value and range.
        RIP::IPictureDatabase* copy = RIP::RIP_instance()->CreatePictureDatabase(500, 10, db);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->IsValid(), 1);
        // 500 pixels reach into a third tile, since two tiles cover 480. The copy takes its size
        // from the arguments, not from the model.
        EXPECT_EQ(copy->TilesAcross(), 3);
        EXPECT_EQ(copy->TilesDown(), 1);
        EXPECT_EQ(copy->DataType(), db->DataType());
        EXPECT_EQ(copy->ValueMin(), c.min);
        EXPECT_EQ(copy->ValueMax(), c.max);
        copy->dispose_database();
        db->dispose_database();
    }
    // A database whose grid could not be built is still returned, marked not valid.
    RIP::IPictureDatabase* empty = RIP::IRIP::CreatePictureDatabase(0, 10, 0, RIP::tile_data_pixels, 0, 0);
    ASSERT_NE(empty, nullptr);
    // The caller owns the object even when it is not valid, so it has to be released here as well.
    EXPECT_FALSE(empty->IsValid());
    delete empty;
    // A null model selects the undo form with nothing to copy from; the result is again an invalid
    // object, not a null pointer.
    RIP::IPictureDatabase* noModel = RIP::IRIP::CreatePictureDatabase(10, 10, nullptr);
    ASSERT_NE(noModel, nullptr);
    EXPECT_FALSE(noModel->IsValid());
    delete noModel;
}

TEST_F(RipInstanceTest, SettingsForwardedToTheManager) {
    // Has to be read before the percentage is set: the reserve is 0 until then and gets its value
    // from that call.
    EXPECT_EQ(RIP::IRIP::GetSystemReservedMemory(), 0);
    RIP::IRIP::SetPhysicalMemoryUsage(50);
    EXPECT_EQ(RIP::IRIP::GetSystemReservedMemory(), 524288000);
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    EXPECT_EQ(manager->GetMemoryPercent(), 50);
    EXPECT_EQ(RIP::IRIP::GetTotalMemForApp(), manager->GetTotalMemForApp());

    RIP::ITile* tile = manager->get_free_tile(RIP::gft_any, 0);
    ASSERT_NE(tile, nullptr);
    // The flag is forced by hand so that exactly one tile counts as locked in the figures below.
    RIP::TileTestAccess::flags(tile) = RIP::TILE_LOCKED;
    RIP::RIPInfo info = RIP::IRIP::GetRIPInfo();
    EXPECT_EQ(info.n_tiles, int32_t(manager->get_n_tiles()));
    EXPECT_EQ(info.locked_tiles, 1);
    EXPECT_EQ(info.free_tiles, manager->free_tiles());
    // Initialised again so that the forced lock does not stay on a tile of the pool.
    tile->init_tile();

    HFSUniStr255 name{};
    RIP::GetUnicodeString(reinterpret_cast<const unsigned char*>("Orvella Swap"), name);
    RIP::IRIP::SetTempFileName(name);
    EXPECT_EQ(manager->SwapFileName(), u"Orvella Swap");

    std::string longName(300, 'v');
    RIP::IRIP::SetSystemPreferences(longName.c_str());
    // Of the 300 characters 255 are kept; an overlong location is cut, not refused.
    EXPECT_EQ(std::string(RIP::HostInfoStorage::tempFileLocation), longName.substr(0, 255));

    // Possible and switched on are separate answers: the setting can be on while memory swapping
    // is not available.
    EXPECT_FALSE(RIP::IRIP::IsTileServerMemorySwapPossible());
    EXPECT_TRUE(RIP::IRIP::IsTileServerMemorySwapOn());
    RIP::IRIP::SetTileServerToMemorySwap(false);
    EXPECT_FALSE(RIP::IRIP::IsTileServerMemorySwapOn());
}

TEST_F(RipInstanceTest, TerminateDeletesTheSwapFileAndReleasesEverything) {
    ASSERT_TRUE(RIP::IRIP::init());
    RIP::TileStoreProbe manager = StartedManager(8);
    RIP::ITileControl control;
    ASSERT_TRUE(manager->allocate_tile_in_temp_file(&control));
    // Copied as a string beforehand, because the manager that knows the path is gone after the
    // shut-down.
    const std::string path = manager->SwapFilePath();
    ASSERT_TRUE(std::filesystem::exists(path));
    RIP::RIP_terminate();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(RIP::ITileManager::existing(), nullptr);
    EXPECT_EQ(RIP::IRIP::FloatCombineSlotCount(), 0);
    EXPECT_EQ(RIP::IRIP::GetFloatCombineProc(), nullptr);
    RIP::TileTestAccess::flags(control) = 0; // its slot went with the file
    RIP::RIP_terminate();    // nothing left to release
}

TEST(RipMixHelpers, MaskAndFloatMixes) {
    const unsigned int p = 0x40C86432, x = 0x80326496;
    EXPECT_EQ(RIP::RIP_mix_colors_mask(p, x, 0xFFFF), x);
    // The ends are exact: 0xFFFF gives x itself, not a value one step short of it, and 0 gives p
    // with its top byte kept.
    EXPECT_EQ(RIP::RIP_mix_colors_mask(p, x, 0), p);
    EXPECT_EQ(RIP::RIP_mix_colors_mask(p, x, 1), p);
    // Each byte, the top one included, becomes 255 * 0x8000 >> 16 = 127 = 0x7F, so the half is
    // rounded down.
    EXPECT_EQ(RIP::RIP_mix_colors_mask(0x00000000, 0xFFFFFFFF, 0x8000), 0x7F7F7F7Fu);
    // The float weight: 1 and anything rounding to 65536 reach x; the top byte is 0.
    EXPECT_EQ(RIP::RIP_mix_colors_float(p, x, 1.0f), 0x00326496u);
    // 0.99999994 * 65536 is about 65535.996, which rounds to 65536 and so counts as full weight.
    EXPECT_EQ(RIP::RIP_mix_colors_float(p, x, 0.99999994f), RIP::RIP_mix_colors_float(p, x, 1.0f));
    EXPECT_EQ(RIP::RIP_mix_colors_float(p, x, 0.0f), 0x00C86432u);
    // 0.5 * 65536 = 0x8000, so the float form must agree with the integer form at that weight.
    EXPECT_EQ(RIP::RIP_mix_colors_float(p, x, 0.5f), RIP::RIP_mix_colors(p, x, 0x8000));
    // Outside 0..1 below: no channel spills into another.
    EXPECT_EQ(RIP::RIP_mix_colors_float(p, x, -2.0f), 0x00C86432u);
}

} // namespace
