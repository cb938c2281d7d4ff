// The shared database handle: reference counting, disposal for every holder
// and liveness checks, so that a holder never reaches a database that another
// holder has disposed of.
#include "picture/database_handle.h"

#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

picture_database::picture_database(const picture_database& other)
    : share(other.share), enabled(other.enabled), owner(other.owner) {
    if (share) ++share->references;
}

picture_database& picture_database::operator=(const picture_database& other) {
    if (this == &other) return *this;
    // Take the new reference first: the source may hold the last one to a
    // record that shares nothing with ours, or the same record.
    database_share* taken = other.share;
    if (taken) ++taken->references;
    release();
    share = taken;
    enabled = other.enabled;
    owner = other.owner;
    return *this;
}

void picture_database::fill(picture_database& db, picture* owner, RIP::IPictureDatabase* database) {
    db.release();
    db.share = new database_share{database, 1};
    db.owner = owner;
}

bool picture_database::new_database(picture_database& db, picture* owner, short width,
                                    short height, picture_database& model) {
    const bool enabled = model.enabled;
    RIP::IPictureDatabase* created = tile_store::create_like(width, height, model.get());
    fill(db, owner, created);
    db.enabled = enabled;
    return true;
}

bool picture_database::new_database(picture_database& db, picture* owner, short width,
                                    short height, unsigned int fill_value, RIP::tile_data_type kind,
                                    bool enabled, double low, double high) {
    RIP::IPictureDatabase* created = tile_store::create(width, height, fill_value, kind, low, high);
    fill(db, owner, created);
    db.enabled = enabled;
    return true;
}

bool picture_database::valid() const {
    return share != nullptr && tile_store::live(share->database);
}

void picture_database::dispose() {
    if (!valid()) return;
    tile_store::dispose(share->database);
    share->database = nullptr;
    release();
}

void picture_database::release() {
    if (share == nullptr) return;
    if (--share->references == 0) {
        // A database the store never made live is freed with its record.
        tile_store::dispose(share->database);
        delete share;
    }
    share = nullptr;
}

} // namespace Zantiq::Orvella::Picture
