// Tests of the tile server front and its disk client: one client per process,
// transfers, the read failure mark, space reservation and shut-down.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "tile_store_fixture.h"
#include "tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

class TileServerTest : public TileStoreTest {};

TEST_F(TileServerTest, WithoutAClientEveryRequestFails) {
    RIP::TileServerController::finalize(); // nothing to finalize: does nothing
    RIP::TileServerController* controller = RIP::TileServerController::getInstance();
    EXPECT_EQ(RIP::TileServerController::getInstance(), controller);
    std::vector<unsigned int> buffer(RIP::kTileWords, 0x01020304);
    EXPECT_FALSE(controller->sendTile(buffer.data(), 230400));
    EXPECT_FALSE(controller->getTile(buffer.data(), 230400));
    EXPECT_EQ(buffer[0], 0x01020304u); // untouched
    EXPECT_FALSE(controller->resizeFile(230400));
    controller->killTile(230400);
    EXPECT_TRUE(controller->disconnect());
}

TEST_F(TileServerTest, OneClientTransfersTiles) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75); // connects
    ASSERT_NE(RIP::pClient, nullptr);
    RIP::TileDiskClient* client = RIP::pClient;
    RIP::TileServerController* controller = RIP::TileServerController::getInstance();
    EXPECT_TRUE(controller->establishConnection({})); // one client: the second call keeps it
    EXPECT_EQ(RIP::pClient, client);
    EXPECT_GE(client->forkRefNum, 0);
    EXPECT_EQ(client->fileSize, 0u);

    EXPECT_TRUE(controller->resizeFile(3 * 230400));
    EXPECT_EQ(client->fileSize, 3u * 230400);
    EXPECT_TRUE(controller->resizeFile(3 * 230400)); // the same size: nothing to reserve
    EXPECT_EQ(client->fileSize, 3u * 230400);

    std::vector<unsigned int> out(RIP::kTileWords), in(RIP::kTileWords, 0);
    for (int i = 0; i < RIP::kTileWords; ++i) out[size_t(i)] = PatternWord(1, i);
    ASSERT_TRUE(controller->sendTile(out.data(), 2 * 230400));
    ASSERT_TRUE(controller->getTile(in.data(), 2 * 230400));
    EXPECT_EQ(in, out);

    // A read past the end leaves the failure mark.
    in.assign(size_t(RIP::kTileWords), 0x55555555);
    EXPECT_FALSE(controller->getTile(in.data(), 10 * 230400));
    uint64_t mark;
    std::memcpy(&mark, in.data(), sizeof mark);
    EXPECT_EQ(mark, ~uint64_t(0));
    EXPECT_EQ(in[2], 0x55555555u);
}

TEST_F(TileServerTest, FinalizeClosesAndDeletesTheFile) {
    RIP::TileStoreProbe manager = RIP::ITileManager::instance();
    manager->SetPhysicalMemoryUsage(75);
    const std::string path = manager->SwapFilePath();
    ASSERT_TRUE(std::filesystem::exists(path));
    RIP::TileServerController::finalize();
    EXPECT_EQ(RIP::pClient, nullptr);
    EXPECT_EQ(RIP::TileServerController::pInstance, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
