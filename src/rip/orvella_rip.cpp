// The raster store's entry object: start-up, the saved-tile measure, the tables, and the forwards to the
// tile manager, the random data and the view procedures.
#include "rip/orvella_rip.h"

#include "platform/classic/file_manager.h"
#include "platform/classic/hfs_unistr.h"
#include "rip/picture_database.h"
#include "rip/random_data.h"
#include "rip/tile_host_info.h"
#include "rip/tile_manager.h"
#include "utility/umbral_mix_tables.h"

namespace Zantiq::Orvella::RIP {

namespace {
// Saved tiles have their data bounds measured by the picture databases.
class PictureTileBounds : public ITileBoundsMeasure {
public:
    void MeasureSavedTile(ITile* tile) override { RIP_measure_saved_tile(tile); }
};
} // namespace

IRIP* RIP_instance() {
    // Constructed on the first call and kept for the rest of the process; RIP_terminate leaves it
    // alone, so the pointer stays valid afterwards.
    static IRIP store;
    return &store;
}

// One missing table replaces both, so absorption and density stay a pair from one source. The
// result is that of RIP_setup_transfer_tables alone.
bool IRIP::init() {
    InitializeFloatCombine();
    // The pigment methods read these tables; until the host hands over its
    // own, the drawing core's tables serve so that no null table is read.
    if (!RIP::HostInfoStorage::absorption_table || !RIP::HostInfoStorage::density_table)
        SetAbsorbtionDensityTables(Umbral::getAbsorptionTable(), Umbral::getDensityTable());
    // Static because the hook receives its address and is used after init has returned.
    static PictureTileBounds bounds;
    TileBoundsMeasure::set(&bounds);
    // Called only so that the random data exists from here on; the pointer is dropped.
    RIP::RRandomData::instance();
    return RIP_setup_transfer_tables();
}

void IRIP::SetAbsorbtionDensityTables(short* absorption, unsigned char* density) {
    RIP::HostInfoStorage::absorption_table = absorption;
    RIP::HostInfoStorage::density_table = density;
}

ITileManager* IRIP::GetTileManager() {
    return ITileManager::instance();
}

RIP::RRandomData* IRIP::GetRandomData() {
    return RIP::RRandomData::instance();
}

IPictureDatabase* IRIP::CreatePictureDatabase(short width, short height, unsigned int fill,
                                              tile_data_type type, double low, double high) {
    // The result of new_database is not looked at. A width of 500 gives (500 + 239) / 240 = 3
    // tiles across; a width of 0 gives none, and the object comes back with valid at 0.
    // dispose_database returns early on such an object, hence the plain delete.
    auto* database = new IPictureDatabase();
    database->new_database(width, height, fill, type, low, high);
    return database;
}

IPictureDatabase* IRIP::CreatePictureDatabase(short width, short height, IPictureDatabase* model) {
    auto* database = new IPictureDatabase();
    // Only the format is taken from model, no pixels. A null model leaves the new object not
    // valid.
    database->new_database(width, height, model);
    return database;
}

TileToViewProc IRIP::get_view_tracing(short kind) {
    switch (kind) {
    case 2: return tile_to_view_tracing;
    case 3: return tile_to_view_tracing3;
    case 4: return tile_to_view_tracing4;
    case 5: return tile_to_view_tracing5;
    default: return nullptr;
    }
}

// Read straight from the host settings, so asking does not create a tile manager.
int IRIP::GetSystemReservedMemory() {
    return RIP::HostInfoStorage::gSystemReservedMemory;
}

void IRIP::SetSystemPreferences(const char* volume) {
    RIP::HostInfoStorage::SetTempFileLocation(volume);
}

void IRIP::SetTempFileName(const HFSUniStr255& name) {
    ITileManager::instance()->SetTempFileName(name);
}

void IRIP::SetPhysicalMemoryUsage(int percent) {
    ITileManager::instance()->SetPhysicalMemoryUsage(percent);
}

unsigned long long IRIP::GetTotalMemForApp() {
    return ITileManager::instance()->GetTotalMemForApp();
}

RIPInfo IRIP::GetRIPInfo() {
    ITileManager* manager = ITileManager::instance();
    // The counts are fetched one after another with no lock held here, so they may not describe
    // one instant while other threads load tiles.
    return RIPInfo{int32_t(manager->get_n_tiles()), int32_t(manager->locked_tiles()),
                   int32_t(manager->free_tiles())};
}

bool IRIP::IsTileServerMemorySwapPossible() {
    return RIP::HostInfoStorage::gTileServerIPCMemSwapPossible;
}

bool IRIP::IsTileServerMemorySwapOn() {
    return RIP::HostInfoStorage::gTileServerIPCMemSwapOn;
}

void IRIP::SetTileServerToMemorySwap(bool on) {
    RIP::HostInfoStorage::gTileServerIPCMemSwapOn = on;
}

void RIP_terminate() {
    // existing() rather than instance(), so that shutting down does not create a manager merely to
    // clean it up. The clean-up must precede finalize, which destroys the manager.
    if (ITileManager* manager = ITileManager::existing()) manager->cleanupTiles();
    IRIP::FinalizeFloatCombine();
    ITileManager::finalize();
}

} // namespace Zantiq::Orvella::RIP
