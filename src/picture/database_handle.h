// The shared handle through which pictures, undo entries and scratch buffers
// hold a tiled database of the raster store: copies share one counted record;
// the last release disposes of the database, and dispose() does so at once
// for every holder.
#pragma once

#include <cstdint>

#include "rip/picture_database.h"

namespace Zantiq::Orvella::Picture {

class picture;

// The record every copy of one handle points to.
struct database_share {
    Zantiq::Orvella::RIP::IPictureDatabase* database; // null once disposed of
    int32_t references;         // handles pointing here
};

class picture_database {
public:
    picture_database() = default;
    picture_database(const picture_database& other);
    picture_database& operator=(const picture_database& other);
    ~picture_database() { release(); }

    // Releases what the handle held and gives it a new database shaped like
    // the model's (an empty model gives a default database); owner set,
    // `enabled` copied from the model. Always true: ask valid() afterwards.
    static bool new_database(picture_database& db, picture* owner, short width, short height,
                             picture_database& model);
    // The same with the fill value, kind of data, flag and value range given.
    static bool new_database(picture_database& db, picture* owner, short width, short height,
                             unsigned int fill, Zantiq::Orvella::RIP::tile_data_type kind, bool enabled, double low,
                             double high);

    // A record with a database that the store holds live.
    bool valid() const;
    // The database, or null when empty or disposed of; liveness not tested.
    Zantiq::Orvella::RIP::IPictureDatabase* operator->() const { return get(); }
    operator Zantiq::Orvella::RIP::IPictureDatabase*() const { return get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* get() const { return share ? share->database : nullptr; }

    // Disposes of a live database now for every holder, then releases this
    // handle's reference; without a live database it does nothing.
    void dispose();
    // Drops this handle's reference; the last one disposes of a live
    // database and frees the record. `enabled` and `owner` stay.
    void release();

    // Whether two handles share one record.
    bool shares_with(const picture_database& other) const {
        return share != nullptr && share == other.share;
    }
    // Number of handles on the record (0 when empty).
    int32_t reference_count() const { return share ? share->references : 0; }

    database_share* share = nullptr;
    bool enabled = false;
    picture* owner = nullptr;

private:
    static void fill(picture_database& db, picture* owner, Zantiq::Orvella::RIP::IPictureDatabase* database);
};

} // namespace Zantiq::Orvella::Picture
