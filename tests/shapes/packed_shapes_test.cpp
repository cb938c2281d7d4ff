// The packed form of shapes: exact sizes and layouts, round trips of every
// field and of nested sub-shapes, and the refusal of damaged or hostile data
// without reading outside it.
#include "shapes/packed_shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/classic/memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using Bytes = std::vector<uint8_t>;

// The cast to int16_t restores the sign: bytes FF FE join to 65534 and come back as -2.
int16_t Get16(const Bytes& b, size_t at) { return int16_t(b[at] << 8 | b[at + 1]); }
uint32_t Get32(const Bytes& b, size_t at) {
    // Each high byte is widened before shifting, since a byte promoted to int would overflow into
    // the sign bit when shifted by 24.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void Put16(Bytes& b, size_t at, int v) {
    // Going through unsigned makes the shift well defined for negative values: -3 is stored as FF
    // FD.
    b[at] = uint8_t(unsigned(v) >> 8);
    b[at + 1] = uint8_t(v);
}

// A list of shapes that owns them, as a layer list would.
struct ShapeList {
    Utility::queue head;
    // The head must be linked to itself before any insert, count or emptiness test.
    ShapeList() { initqueue(&head); }
    ~ShapeList() {
        while (!emptyqueue(&head)) {
            Utility::queue* q = head.next;
            // The link is taken off the queue before its shape is deleted, so the head never
            // points into freed memory and the next pass sees the following item.
            remqueue(q);
            delete Picture::cruiser::FromLink(q);
        }
    }
    Picture::shape* Add(Picture::shape* s) {
        // Inserting after the current tail appends, which keeps shapes in the order they were
        // added. The packer relies on that order when it is given the first shape and a count.
        insqueue(head.prev, &s->link);
        return s;
    }
    // Needs a non-empty list: on an empty one head.next is the head itself, which is no part of a
    // shape.
    Picture::shape* First() { return static_cast<Picture::shape*>(Picture::cruiser::FromLink(head.next)); }
    int Count() { return countqueue(&head); }
};

// A shape with P control points whose words are all told apart, and every
// record field set.
Picture::shape* MakeShape(int points, const char* name = "Outline", const char* note = "") {
    auto* s = new Picture::shape;
    s->name.FromUTF8(name);
    s->note.FromUTF8(note);
    s->depth = 3;
    s->selected = true;
    // Rect runs top, left, bottom, right, so h = 20 matches the left edge and v = 10 the top edge.
    s->bounds = Rect{10, 20, 110, 220};
    s->h = 20;
    s->v = 10;
    s->flags = 0x6 | 0x8;
    s->shape_kind = 4;
    s->cap_join = 0x21;
    s->attributes = 0x5A;
    s->fill_color = 0x123456;
    s->stroke_color = 0xABCDEF;
    s->stroke_width = 3 << 16;
    s->shape_value = 10 << 16;
    s->shape_short = 1;
    s->point_count = int16_t(points);
    s->shape_param1 = 20 << 16;
    s->shape_param2 = 10 << 16;
    s->shape_param3 = -(220 << 16);
    s->shape_param4 = 110 << 16 | 0x8000;
    s->fill_opacity = int16_t(0xFFFF);
    s->stroke_opacity = 0x4000;
    // One more entry than the point count is stored, so a shape with 0 points still holds 40 bytes
    // and one with 4 points holds 200.
    const size_t bytes = size_t(points + 1) * Picture::shape::kControlPointBytes;
    s->points = NewHandle(Size(bytes));
    auto* words = reinterpret_cast<uint32_t*>(*s->points);
    // The pattern makes the bytes of a word differ, so a wrong byte order shows up, and mixes in
    // the point count, so shapes of different sizes differ too. For 4 points, word 1 is
    // 0x01010207.
    for (size_t i = 0; i < bytes / 4; ++i) words[i] = uint32_t(0x01000000u * (i % 200) + 0x10203u * i + unsigned(points));
    return s;
}

// A shape has a single link, so a child belongs to its parent's queue and must not be added to a
// ShapeList as well.
void AddChild(Picture::shape* parent, Picture::shape* child) { insqueue(parent->children.prev, &child->link); }

std::vector<Picture::shape*> Children(Picture::shape* s) {
    std::vector<Picture::shape*> out;
    // Only direct children are gathered. Deeper levels need another call on the child.
    for (Utility::queue* q = s->children.next; q != &s->children; q = q->next)
        out.push_back(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)));
    return out;
}

bool Unpack(const Bytes& b, ShapeList& into, std::string& error) {
    // The two null arguments leave out the callback and its context. Shapes accepted before a
    // refusal stay in the list, which then frees them.
    return Shapes::unpack_shapes_bytes(b.data(), b.size(), &into.head, nullptr, nullptr, error);
}

TEST(PackedShapes, AClosedFourCornerShapeIs314BytesInTheRecordLayout) {
    ShapeList list;
    Picture::shape* s = list.Add(MakeShape(4));
    const Bytes b = Shapes::pack_shapes_bytes(s, 1);
    // 2 for the list count, 108 for the record, 5 x 40 for control points, 2 for the note count
    // and 2 for the sub-shape count make 314.
    ASSERT_EQ(b.size(), 314u);
    EXPECT_EQ(Shapes::s_pack_estimate(s, 1), 314u);
    EXPECT_EQ(Get16(b, 0), 1);
    // The record follows the two-byte list count, so r + n below is offset n within the record.
    const size_t r = 2;
    EXPECT_EQ(Get16(b, r + 0), 108);
    EXPECT_EQ(Get16(b, r + 2), 2);
    EXPECT_EQ(Get32(b, r + 4), 0u);
    EXPECT_EQ(Get16(b, r + 8), Picture::kCruiserShape);
    EXPECT_EQ(Get16(b, r + 10), 3);
    EXPECT_EQ(b[r + 12], 0);
    EXPECT_EQ(b[r + 13], 1);
    EXPECT_EQ(Get16(b, r + 14), 10);
    EXPECT_EQ(Get16(b, r + 16), 20);
    EXPECT_EQ(Get16(b, r + 18), 110);
    EXPECT_EQ(Get16(b, r + 20), 220);
    EXPECT_EQ(Get32(b, r + 22), 0xEu);
    // The name is a length byte followed by text: 7 letters from offset 27 end at 34, and the rest
    // of the field up to 64 must be zero.
    EXPECT_EQ(b[r + 26], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r + 27]), 7), "Outline");
    for (size_t i = r + 34; i < r + 64; ++i) EXPECT_EQ(b[i], 0) << "name tail at " << i - r;
    EXPECT_EQ(Get16(b, r + 64), 4);
    EXPECT_EQ(b[r + 66], 0x21);
    EXPECT_EQ(b[r + 67], 0x5A);
    EXPECT_EQ(Get32(b, r + 68), 0x123456u);
    EXPECT_EQ(Get32(b, r + 72), 0xABCDEFu);
    EXPECT_EQ(Get32(b, r + 76), 3u << 16);
    EXPECT_EQ(Get32(b, r + 80), 10u << 16);
    EXPECT_EQ(Get16(b, r + 84), 1);
    EXPECT_EQ(Get16(b, r + 86), 4);
    EXPECT_EQ(int32_t(Get32(b, r + 96)), -(220 << 16));
    // Get16 would return this value as -1, so it is compared unsigned.
    EXPECT_EQ(uint16_t(Get16(b, r + 104)), 0xFFFF);
    EXPECT_EQ(Get16(b, r + 106), 0x4000);
    // Every control-point word big-endian, then an empty note and no sub-shapes.
    const auto* words = reinterpret_cast<const uint32_t*>(*s->points);
    // The 200 bytes of control points are 50 words. They start at 110 and end at 310, where the
    // note count sits.
    for (size_t i = 0; i < 50; ++i) ASSERT_EQ(Get32(b, r + 108 + 4 * i), words[i]) << i;
    EXPECT_EQ(Get16(b, 310), 0);
    EXPECT_EQ(Get16(b, 312), 0);
}

TEST(PackedShapes, NotesAreLengthPrefixedAndPaddedToEven) {
    struct Case {
        const char* note;
        int count;
        size_t bytes;
    };
    // The count covers the length byte as well as the text: "abc" gives 4 and needs no padding,
    // while "abcd" gives 5 and takes 6 bytes. An empty note stores count 0 with no length byte at
    // all.
    const Case cases[] = {{"", 0, 0}, {"abc", 4, 4}, {"abcd", 5, 6}, {"a", 2, 2}};
    for (const Case& c : cases) {
        ShapeList list;
        Picture::shape* s = list.Add(MakeShape(0, "n", c.note));
        const Bytes b = Shapes::pack_shapes_bytes(s, 1);
        // With no points the shape still has one 40-byte entry, which puts the note count at 150.
        const size_t at = 2 + 108 + 40;
        EXPECT_EQ(Get16(b, at), c.count) << c.note;
        EXPECT_EQ(b.size(), at + 2 + c.bytes + 2) << c.note;
        EXPECT_EQ(Shapes::s_pack_estimate(s, 1), b.size()) << c.note;
        // An empty note has no length byte, so this offset would already belong to the sub-shape
        // count.
        if (c.count > 0) EXPECT_EQ(b[at + 2], c.count - 1) << c.note;
        ShapeList back;
        std::string error;
        ASSERT_TRUE(Unpack(b, back, error)) << error;
        EXPECT_STREQ(back.First()->note.GetUTF8(), c.note);
        EXPECT_EQ(Shapes::pack_shapes_bytes(back.First(), 1), b) << c.note;
    }
}

TEST(PackedShapes, NamesAreCutTo32Bytes) {
    ShapeList list;
    Picture::shape* s = list.Add(MakeShape(1, "0123456789012345678901234567890123456789"));
    const Bytes b = Shapes::pack_shapes_bytes(s, 1);
    // The length byte must hold the cut length rather than the original 40, or a reader would take
    // bytes beyond the name field as text.
    EXPECT_EQ(b[2 + 26], 32);
    ShapeList back;
    std::string error;
    ASSERT_TRUE(Unpack(b, back, error)) << error;
    EXPECT_STREQ(back.First()->name.GetUTF8(), "01234567890123456789012345678901");
}

TEST(PackedShapes, EveryFieldAndNestedSubShapesComeBackInOrder) {
    ShapeList list;
    Picture::shape* outer = list.Add(MakeShape(4, "outer", "a note"));
    Picture::shape* first = MakeShape(2, "first");
    Picture::shape* second = MakeShape(3, "second", "xy");
    AddChild(outer, first);
    AddChild(outer, second);
    // Gives a third level under the second child, so the reader has to return to the right parent
    // after descending.
    AddChild(second, MakeShape(1, "deep"));
    Picture::shape* next = list.Add(MakeShape(0, "next"));
    next->selected = false;
    const Bytes b = Shapes::pack_shapes_bytes(outer, 2);
    ASSERT_EQ(b.size(), Shapes::s_pack_estimate(outer, 2));
    // Only direct children count here. The shape named "deep" is counted by the record of
    // "second".
    EXPECT_EQ(Get32(b, 2 + 4), 2u) << "the record counts its sub-shapes";

    ShapeList back;
    std::string error;
    ASSERT_TRUE(Unpack(b, back, error)) << error;
    ASSERT_EQ(back.Count(), 2);
    Picture::shape* o = back.First();
    EXPECT_STREQ(o->name.GetUTF8(), "outer");
    EXPECT_STREQ(o->note.GetUTF8(), "a note");
    EXPECT_EQ(o->kind, Picture::kCruiserShape);
    EXPECT_EQ(o->depth, 3);
    EXPECT_TRUE(o->selected);
    EXPECT_EQ(o->h, 20);
    EXPECT_EQ(o->v, 10);
    EXPECT_EQ(o->flags, 0xEu);
    EXPECT_EQ(o->cap_join, 0x21);
    EXPECT_EQ(o->attributes, 0x5A);
    EXPECT_EQ(o->shape_param3, -(220 << 16));
    EXPECT_EQ(o->point_count, 4);
    // Compares the control points in memory, 5 entries of 40 bytes for 4 points, which shows that
    // the big-endian form was turned back into native words.
    EXPECT_EQ(std::memcmp(*o->points, *outer->points, 5 * 40), 0);
    const std::vector<Picture::shape*> kids = Children(o);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_STREQ(kids[0]->name.GetUTF8(), "first");
    EXPECT_STREQ(kids[1]->name.GetUTF8(), "second");
    ASSERT_EQ(Children(kids[1]).size(), 1u);
    EXPECT_STREQ(Children(kids[1])[0]->name.GetUTF8(), "deep");
    EXPECT_TRUE(Children(kids[0]).empty());
    // Written again, byte for byte.
    EXPECT_EQ(Shapes::pack_shapes_bytes(o, 2), b);
}

TEST(PackedShapes, TheHandleFormsAgreeWithTheBytesAndCallBackOnTopLevelShapes) {
    ShapeList list;
    Picture::shape* outer = list.Add(MakeShape(2, "a"));
    AddChild(outer, MakeShape(1, "child"));
    list.Add(MakeShape(1, "b"));
    Handle h = Shapes::pack_shapes(outer, 2);
    ASSERT_NE(h, nullptr);
    const Bytes b = Shapes::pack_shapes_bytes(outer, 2);
    ASSERT_EQ(size_t(GetHandleSize(h)), b.size());
    EXPECT_EQ(std::memcmp(*h, b.data(), b.size()), 0);
    ShapeList back;
    std::vector<std::string> seen;
    // A lambda without captures converts to a plain function pointer, so the vector has to travel
    // through the context argument.
    ASSERT_TRUE(Shapes::unpack_shapes(
        h, &back.head, [](void* c, Picture::cruiser* item) { static_cast<std::vector<std::string>*>(c)->push_back(item->name.GetUTF8()); },
        &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"})) << "sub-shapes are not passed on";
    // The handle is still the caller's after unpacking, so it is released here.
    DisposeHandle(h);
}

TEST(PackedShapes, ColourTopBytesAndSelectedValuesAreNormalisedOnReading) {
    ShapeList list;
    Picture::shape* s = list.Add(MakeShape(1));
    s->fill_color = 0xFF123456;
    s->stroke_color = 0x80ABCDEF;
    Bytes b = Shapes::pack_shapes_bytes(s, 1);
    EXPECT_EQ(Get32(b, 2 + 68), 0xFF123456u) << "written as held";
    // Offset 13 is the selected flag. A nonzero value such as 7 reads as true and is written again
    // as 1, so this blob does not come back byte for byte.
    b[2 + 13] = 7;
    ShapeList back;
    std::string error;
    ASSERT_TRUE(Unpack(b, back, error)) << error;
    EXPECT_EQ(back.First()->fill_color, 0x123456u);
    EXPECT_EQ(back.First()->stroke_color, 0xABCDEFu);
    EXPECT_TRUE(back.First()->selected);
    EXPECT_EQ(Shapes::pack_shapes_bytes(back.First(), 1)[2 + 13], 1);
}

TEST(PackedShapes, EmptyAndNegativeListCountsAddNothing) {
    for (int count : {0, -5}) {
        // Two bytes hold the list count and nothing else, so a reader that went on to look for a
        // record would fail here.
        Bytes b(2);
        Put16(b, 0, count);
        ShapeList back;
        std::string error;
        EXPECT_TRUE(Unpack(b, back, error)) << count;
        EXPECT_EQ(back.Count(), 0);
    }
}

TEST(PackedShapes, DamagedBlobsAreRefusedAndKeepWhatWasReadBefore) {
    ShapeList list;
    Picture::shape* a = list.Add(MakeShape(2, "a", "note"));
    AddChild(a, MakeShape(1, "child"));
    list.Add(MakeShape(3, "b", "xyz"));
    const Bytes good = Shapes::pack_shapes_bytes(a, 2);
    // Where the second top-level shape's record starts.
    const size_t second = 2 + Shapes::s_pack_estimate(a, 1) - 2;
    const size_t firstNote = 2 + 108 + 3 * 40;
    // Skips the note count, the 5 note bytes padded to 6, and the sub-shape count, giving 240 from
    // a note at 230.
    const size_t child = firstNote + 2 + 6 + 2;
    struct Case {
        const char* what;
        // A plain function pointer cannot capture, so the offsets are passed to each case.
        void (*spoil)(Bytes&, size_t second, size_t firstNote, size_t child);
        const char* says;
        // Top-level shapes expected in the list afterwards. A bad child refuses its whole parent,
        // so damage anywhere inside the first shape leaves 0, and damage in the second leaves 1.
        int kept;
    };
    // The second shape has 3 points and so 160 bytes of control points: cutting at 108 + 60 lands
    // inside them, and at 108 + 160 exactly before the note count. Dropping the last two bytes of
    // the blob removes its sub-shape count.
    const Case cases[] = {
        {"shorter than the count", [](Bytes& b, size_t, size_t, size_t) { b.resize(1); }, "shorter", 0},
        {"record cut short", [](Bytes& b, size_t, size_t, size_t) { b.resize(50); }, "cut short", 0},
        {"header size 110", [](Bytes& b, size_t, size_t, size_t) { Put16(b, 2, 110); }, "header size 110", 0},
        {"version 1", [](Bytes& b, size_t, size_t, size_t) { Put16(b, 4, 1); }, "version 1", 0},
        {"negative point count", [](Bytes& b, size_t, size_t, size_t) { Put16(b, 2 + 86, -3); }, "negative point", 0},
        {"negative sub-shape count in the record",
         [](Bytes& b, size_t, size_t, size_t) { b[2 + 4] = 0xFF; }, "negative sub-shape", 0},
        {"negative sub-shape list", [](Bytes& b, size_t, size_t f, size_t) { Put16(b, f + 8, -1); }, "negative count", 0},
        {"more points than the data holds", [](Bytes& b, size_t, size_t, size_t) { Put16(b, 2 + 86, 32767); },
         "run past", 0},
        {"negative note count", [](Bytes& b, size_t, size_t f, size_t) { Put16(b, f, -2); }, "note of -2", 0},
        {"note count over 256", [](Bytes& b, size_t, size_t f, size_t) { Put16(b, f, 300); }, "note of 300", 0},
        {"note text longer than its count", [](Bytes& b, size_t, size_t f, size_t) { b[f + 2] = 200; }, "longer", 0},
        {"bad sub-shape record", [](Bytes& b, size_t, size_t, size_t c) { Put16(b, c + 2, 3); }, "version 3", 0},
        {"cut inside the second shape's points", [](Bytes& b, size_t s, size_t, size_t) { b.resize(s + 108 + 60); },
         "run past", 1},
        {"cut before the second shape's note", [](Bytes& b, size_t s, size_t, size_t) { b.resize(s + 108 + 160); },
         "note count", 1},
        {"cut before the sub-shape list", [](Bytes& b, size_t, size_t, size_t) { b.resize(b.size() - 2); },
         "sub-shape list", 1},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.spoil(b, second, firstNote, child);
        ShapeList back;
        std::string error;
        EXPECT_FALSE(Unpack(b, back, error)) << c.what;
        // Matching part of the message shows that the blob was refused for the intended damage and
        // not by some earlier check.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(back.Count(), c.kept) << c.what;
    }
}

TEST(PackedShapes, SubShapesNestedPastTheLimitAreRefused) {
    ShapeList list;
    Picture::shape* top = list.Add(MakeShape(0, "top"));
    Picture::shape* at = top;
    // Builds a single chain, each shape the only child of the one before, ending two levels more
    // than the limit below the top shape.
    for (int i = 0; i < Shapes::kShapeNestingMost + 2; ++i) {
        Picture::shape* c = MakeShape(0, "n");
        AddChild(at, c);
        at = c;
    }
    const Bytes b = Shapes::pack_shapes_bytes(top, 1);
    ShapeList back;
    std::string error;
    EXPECT_FALSE(Unpack(b, back, error));
    EXPECT_NE(error.find("nest"), std::string::npos) << error;
}

} // namespace

namespace {

// Blobs of about 1, 4 and 16 MB (shapes of 32767 points each) read and
// write back whole, in time that grows with their size alone.
TEST(PackedShapes, LargeBlobsReadAndWriteBackWhole) {
    // 32767 is the largest point count the signed 16-bit field can hold. Such a shape stores 32768
    // entries, about 1.3 MB.
    for (int shapesInBlob : {1, 3, 12}) {
        ShapeList list;
        Picture::shape* first = nullptr;
        for (int i = 0; i < shapesInBlob; ++i) {
            Picture::shape* s = list.Add(MakeShape(32767, "big"));
            // Packing starts from the first shape and follows the list, so that one is remembered
            // rather than the latest.
            if (first == nullptr) first = s;
        }
        const Bytes b = Shapes::pack_shapes_bytes(first, int16_t(shapesInBlob));
        // The 150 is the 108-byte record, the one extra 40-byte entry and the empty note's count.
        // The leading 2 is the list count, present once however many shapes follow.
        ASSERT_EQ(b.size(), 2 + size_t(shapesInBlob) * (150 + 40 * 32767u + 2)) << "each with an empty sub-shape list";
        ShapeList back;
        std::string error;
        ASSERT_TRUE(Unpack(b, back, error)) << error;
        ASSERT_EQ(back.Count(), shapesInBlob);
        EXPECT_EQ(Shapes::pack_shapes_bytes(back.First(), int16_t(shapesInBlob)), b) << shapesInBlob;
    }
}

} // namespace
