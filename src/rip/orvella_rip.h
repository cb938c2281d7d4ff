// The one entry object of the raster store, IRIP, returned by RIP_instance(): start-up and
// shut-down, the tables the host hands over, and the way in to the tile manager,
// picture databases, composite procedures, view procedures and airbrush random data.
#pragma once

#include <cstdint>

#include "rip/combine_setup.h"
#include "rip/picture_transfer.h"
#include "rip/rip_color_helpers.h"

// The store's parts are declared by their own headers (picture_database.h,
// tile_manager.h, random_data.h); this one names them only. The classic
// file-system records the host passes by reference come from the platform's
// classic headers, which callers that fill them include.
struct HFSUniStr255;

namespace Zantiq::Orvella::RIP {

struct RIPInfo;
class IPictureDatabase;
class ITileManager;
enum tile_data_type : uint8_t;
class RRandomData;

// The store's entry object. It has no data of its own: every operation is class-level and may
// be called as IRIP::X() or through RIP_instance(). The composite set-up operations come from
// RIPFloatCombine.
class IRIP : public RIPFloatCombine {
public:
    // Builds the per-thread composite tables (one slot per OpenMP thread: set the thread count
    // first), creates the random data and sets up the transfer tables; true.
    static bool init();

    // The host's absorption (256 entries) and density tables, kept as given: the host keeps
    // them alive for the life of the store.
    static void SetAbsorbtionDensityTables(short* absorption, unsigned char* density);

    // The tile manager (created on first use and registered as the utility library's memory
    // preparation hook) and the airbrush random data (created on first use).
    static ITileManager* GetTileManager();
    static RRandomData* GetRandomData();

    // A new database of width by height pixels, every cell at fill, with the data type and the
    // range of its values; or with the format (type, fill value, range) of model. The object is
    // returned whatever building its grid reported: callers test its valid flag. Owned by the
    // caller (dispose_database, or delete when not valid).
    static IPictureDatabase* CreatePictureDatabase(short width, short height, unsigned int fill,
                                                   tile_data_type type, double low, double high);
    static IPictureDatabase* CreatePictureDatabase(short width, short height,
                                                   IPictureDatabase* model);

    // Tracing view procedure reading kind tiles (2 to 5); null for any other kind.
    static TileToViewProc get_view_tracing(short kind);

    // Memory budget, swap file and tile-server settings, forwarded to the tile manager.
    static int GetSystemReservedMemory();
    static void SetSystemPreferences(const char* volume);
    static void SetTempFileName(const HFSUniStr255& name);
    static void SetPhysicalMemoryUsage(int percent);
    static unsigned long long GetTotalMemForApp();
    static RIPInfo GetRIPInfo();
    static bool IsTileServerMemorySwapPossible();
    static bool IsTileServerMemorySwapOn();
    static void SetTileServerToMemorySwap(bool on);
};

// The one store object; never null.
IRIP* RIP_instance();

// Shuts the store down: closes and deletes the swap file, frees the per-thread composite
// tables and destroys the tile manager.
void RIP_terminate();

// Measures a tile's data and alpha bounds into its control as the swap file saves it; init
// installs it as the tile manager's bounds hook.
void RIP_measure_saved_tile(ITile* tile);

// All four bytes of p moved towards x by w, the top byte included (the RIP_mix_colors rule).
inline unsigned int RIP_mix_colors_mask(unsigned int p, unsigned int x, unsigned short w) {
    return Zantiq::Orvella::Utility::mix_colors_mask(p, x, w);
}
// Red, green and blue of p moved towards x by f (0 to 1; 1 and above reach x); top byte 0.
inline unsigned int RIP_mix_colors_float(unsigned int p, unsigned int x, float f) {
    return Zantiq::Orvella::Utility::mix_colors_float(p, x, f);
}

} // namespace Zantiq::Orvella::RIP
