// Shared set-up of the picture database tests: databases owned by a handle
// that disposes them, a reference image to compare whole databases against,
// and the word pattern the tests write.
#pragma once

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "rip/picture_database.h"
#include "tile_store_fixture.h"
#include "tile_store_probe.h"

// Readable failure messages for the status of pixel operations.
inline void PrintTo(Zantiq::Orvella::RIP::PixelStatus status, std::ostream* out) {
    *out << (status == Zantiq::Orvella::RIP::PixelStatus::done ? "done" : "failed");
}

struct DatabaseDisposer {
    void operator()(Zantiq::Orvella::RIP::IPictureDatabase* db) const {
        if (db == nullptr) return;
        if (db->IsValid())
            db->dispose_database();
        else
            delete db;
    }
};
using DatabasePtr = std::unique_ptr<Zantiq::Orvella::RIP::IPictureDatabase, DatabaseDisposer>;

inline DatabasePtr MakeDatabase(short width, short height, unsigned int fill,
                                Zantiq::Orvella::RIP::tile_data_type type = Zantiq::Orvella::RIP::tile_data_pixels, double low = 0,
                                double high = 0) {
    DatabasePtr db(new Zantiq::Orvella::RIP::IPictureDatabase());
    db->new_database(width, height, fill, type, low, high);
    return db;
}

// The word the tests put at pixel (x, y); `round` tells writes apart.
inline unsigned int PixelWord(int x, int y, unsigned int round = 0) {
    return PatternWord(y * 65536 + x, 7, round);
}

// Number of tiles currently attached to cells of the database.
inline int AttachedTiles(const Zantiq::Orvella::RIP::IPictureDatabase& db) {
    int n = 0;
    for (int i = 0; i < Zantiq::Orvella::RIP::DatabaseProbe(db)->cell_count(); ++i) n += db.Cell(i).Tile() != nullptr;
    return n;
}

// A whole database read back row by row.
inline std::vector<unsigned int> ReadAll(Zantiq::Orvella::RIP::IPictureDatabase& db) {
    const int w = Zantiq::Orvella::RIP::kTileSize * db.TilesAcross(), h = Zantiq::Orvella::RIP::kTileSize * db.TilesDown();
    std::vector<unsigned int> image(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(db.pb_get(short(y), 0, short(w), image.data() + size_t(y) * w), Zantiq::Orvella::RIP::PixelStatus::done);
    return image;
}

// Number of pixels of the database that differ from the image. Read a row at
// a time into a cleared buffer (as a freshly made image would be) and
// compared whole first: the tests compare large databases often, and an
// unoptimised build pays dearly per pixel.
inline long Mismatches(Zantiq::Orvella::RIP::IPictureDatabase& db, const std::vector<unsigned int>& image) {
    const int w = Zantiq::Orvella::RIP::kTileSize * db.TilesAcross(), h = Zantiq::Orvella::RIP::kTileSize * db.TilesDown();
    EXPECT_EQ(image.size(), size_t(w) * size_t(h)) << "the image is not the database's size";
    if (image.size() != size_t(w) * size_t(h)) return long(image.size()) + 1;
    std::vector<unsigned int> buffer(static_cast<size_t>(w));
    unsigned int* row = buffer.data();
    long bad = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned int* want = image.data() + size_t(y) * size_t(w);
        std::memset(row, 0, size_t(w) * sizeof(unsigned int));
        EXPECT_EQ(db.pb_get(short(y), 0, short(w), row), Zantiq::Orvella::RIP::PixelStatus::done);
        if (std::memcmp(row, want, size_t(w) * sizeof(unsigned int)) == 0) continue;
        for (int x = 0; x < w; ++x) bad += row[x] != want[x];
    }
    return bad;
}

class PictureDatabaseTest : public TileStoreTest {};
