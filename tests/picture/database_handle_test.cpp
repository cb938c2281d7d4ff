// The shared database handle: counting, disposal for every holder and the
// liveness checks that keep a holder off a database another holder disposed of.
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class DatabaseHandleTest : public PictureTest {
protected:
    static void MakeDb(Picture::picture_database& db, Picture::picture* owner = nullptr, bool enabled = true) {
        Picture::picture_database::new_database(db, owner, 300, 200, 0xFF000000u, RIP::tile_data_pixels,
                                       enabled, 0.0, 0.0);
    }
};

TEST_F(DatabaseHandleTest, CopiesShareOneRecordAndTheLastReleaseDisposes) {
    Picture::picture_database a;
    MakeDb(a);
    ASSERT_TRUE(a.valid());
    RIP::IPictureDatabase* database = a.get();
    {
        Picture::picture_database b(a);
        Picture::picture_database c;
        c = b;
        EXPECT_TRUE(c.shares_with(a));
        EXPECT_EQ(a.reference_count(), 3);
        b.release();
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(a.reference_count(), 2);
        EXPECT_EQ(c.get(), database);
    }
    EXPECT_EQ(a.reference_count(), 1);
    EXPECT_TRUE(a.valid());
    a.release(); // the last one: disposed of once (ASan would see a second)
    EXPECT_EQ(a.share, nullptr);
    EXPECT_FALSE(a.valid());
}

TEST_F(DatabaseHandleTest, DisposeThroughOneHolderLeavesTheOthersCleanlyEmpty) {
    Picture::picture_database a;
    MakeDb(a);
    Picture::picture_database b(a);
    a.dispose();
    EXPECT_EQ(a.share, nullptr);
    // The other holder sees no database and cannot reach the freed one.
    EXPECT_FALSE(b.valid());
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(static_cast<RIP::IPictureDatabase*>(b), nullptr);
    EXPECT_EQ(b.operator->(), nullptr);
    EXPECT_EQ(b.reference_count(), 1);
    // A second dispose through the survivor does nothing and keeps its reference.
    b.dispose();
    EXPECT_EQ(b.reference_count(), 1);
    b.release(); // frees the record without disposing again
    EXPECT_EQ(b.share, nullptr);
}

TEST_F(DatabaseHandleTest, EmptyHandlesIgnoreDisposeAndRelease) {
    Picture::picture_database empty;
    empty.dispose();
    empty.release();
    EXPECT_EQ(empty.share, nullptr);
    EXPECT_FALSE(empty.valid());
}

TEST_F(DatabaseHandleTest, SelfAssignmentChangesNothing) {
    Picture::picture picture_owner;
    Picture::picture_database a;
    MakeDb(a, &picture_owner, true);
    RIP::IPictureDatabase* database = a.get();
    Picture::picture_database& alias = a;
    a = alias;
    EXPECT_EQ(a.get(), database);
    EXPECT_EQ(a.reference_count(), 1);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.owner, &picture_owner);
}

TEST_F(DatabaseHandleTest, CopyOfAnEmptyHandleKeepsItsFlagAndOwner) {
    Picture::picture owner;
    Picture::picture_database empty;
    empty.enabled = true;
    empty.owner = &owner;
    Picture::picture_database copy(empty);
    EXPECT_EQ(copy.share, nullptr);
    EXPECT_TRUE(copy.enabled);
    EXPECT_EQ(copy.owner, &owner);
}

TEST_F(DatabaseHandleTest, AssigningTheLastHolderOfAnotherRecordFreesIt) {
    Picture::picture_database a, b;
    MakeDb(a);
    MakeDb(b);
    b = a; // b held the last reference to its own database
    EXPECT_TRUE(b.shares_with(a));
    EXPECT_EQ(a.reference_count(), 2);
}

TEST_F(DatabaseHandleTest, NewDatabaseReplacesTheLastReferenceAndCopiesTheModelFormat) {
    Picture::picture owner;
    Picture::picture_database model;
    Picture::picture_database::new_database(model, nullptr, 240, 240, 0x8000, RIP::tile_data_int32, true, 0,
                                   65535);
    Picture::picture_database target;
    MakeDb(target, nullptr, false);
    Picture::picture_database::new_database(target, &owner, 500, 100, model);
    ASSERT_TRUE(target.valid());
    EXPECT_FALSE(target.shares_with(model));
    EXPECT_TRUE(target.enabled);
    EXPECT_EQ(target.owner, &owner);
    EXPECT_EQ(tile_store::fill_value(target.get()), 0x8000u);
    EXPECT_EQ(tile_store::tiles_across(target.get()), 3);
    EXPECT_EQ(tile_store::tiles_down(target.get()), 1);

    // An empty model hands the store a null model: whatever it makes is
    // held, tested and freed like any other database.
    Picture::picture_database none, fresh;
    Picture::picture_database::new_database(fresh, &owner, 10, 10, none);
    EXPECT_NE(fresh.share, nullptr);
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.valid(), tile_store::live(fresh.get()));
}

TEST_F(DatabaseHandleTest, ADatabaseTheStoreCouldNotSetUpIsNotValidAndIsFreed) {
    Picture::picture_database db;
    // A zero size leaves the store's database without a grid.
    Picture::picture_database::new_database(db, nullptr, 0, 0, 0, RIP::tile_data_pixels, true, 0, 0);
    EXPECT_FALSE(db.valid());
    db.dispose(); // not live: nothing to dispose of
    EXPECT_EQ(db.reference_count(), 1);
    db.release(); // the record and the unset database go (ASan checks the leak)
    EXPECT_EQ(db.share, nullptr);
}

} // namespace
