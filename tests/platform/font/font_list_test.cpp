// The font list on hand-made faces: family order, merging of duplicate faces,
// the lookups by name (with the fallback) and by number, and the
// length-prefixed string list reader.
#include "platform/font/kvo_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// GetUTF8 can answer null, and building a std::string from null is undefined, so null is compared
// as empty text.
std::string FontListUtf8(const TKvoStringUTF8& s) {
    return s.GetUTF8() ? s.GetUTF8() : "";
}

// The tests fill this by position, so the field order is part of each brace list below. Make
// stores family as the face's display name, which is the name that decides the face's place in the
// list.
struct FaceSpec {
    const char* name;
    const char* family;
    const char* style;
    // Types 0 and 1 have their own counters in the list; 255 stands in neither.
    KvoFontType type;
    // The merge cases vary only 0x20000000 here, the bit that is weighed before the type.
    UInt32 styleBits;
    short number;
};

class FontListTest : public ::testing::Test {
protected:
    // Create leaves one reference in list, and TearDown gives it back. GoogleTest builds a new
    // fixture object for each test, so no face carries over from one test to the next.
    void SetUp() override { TFontList::Create(&list); }
    void TearDown() override { list->Release(); }

    // Inserts a face; answers whether it became a new element. The list
    // holds its own reference.
    bool Insert(const FaceSpec& spec) {
        // Make hands over one reference. Releasing it after the insertion leaves an accepted face
        // owned by the list alone and lets a merged or refused one go, so face must not be used
        // past that point. Tests that need the face afterwards call Make and InsertFontOrdered
        // themselves.
        TKvoFont* face = Make(spec);
        const bool inserted = list->InsertFontOrdered(face);
        face->Release();
        return inserted;
    }

    // The caller owns the one reference that Create put on the face and must release it.
    static TKvoFont* Make(const FaceSpec& spec) {
        TKvoFont* face = nullptr;
        TKvoFont::Create(&face);
        face->SetName(TKvoStringUTF8(spec.name));
        face->SetDisplayName(TKvoStringUTF8(spec.family));
        face->SetStyleName(TKvoStringUTF8(spec.style));
        face->SetFontType(spec.type);
        face->SetFontStyle(spec.styleBits);
        face->SetFontNum(spec.number);
        return face;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // CountFonts is unsigned while At takes an int, which is what lets a negative index be
        // asked for and answered with null.
        for (unsigned i = 0; i < list->CountFonts(); ++i)
            names.push_back(FontListUtf8(list->At(int(i))->Name()));
        return names;
    }

    TFontList* list = nullptr;
};

TEST_F(FontListTest, KeepsFamilyOrderAndInsertionOrderWithinAFamily) {
    EXPECT_TRUE(Insert({"Gamma", "Gamma", "Regular", 0, 0, 1}));
    // Alpha Bold comes in before Alpha and stays in front of it, although the plain name would
    // sort first. Only the family decides the place, and a newcomer goes behind the faces of its
    // own family.
    EXPECT_TRUE(Insert({"Alpha Bold", "Alpha", "Bold", 0, 0, 2}));
    EXPECT_TRUE(Insert({"Beta", "Beta", "Regular", 0, 0, 3}));
    EXPECT_TRUE(Insert({"Alpha", "Alpha", "Regular", 0, 0, 4}));
    EXPECT_TRUE(Insert({"Zeta", "Zeta", "Regular", 1, 0, 5}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha Bold", "Alpha", "Beta", "Gamma", "Zeta"}));
    EXPECT_EQ(list->GetFontCount(), 5u);
    EXPECT_EQ(list->GetType0Count(), 4);
    EXPECT_EQ(list->GetType1Count(), 1);
    EXPECT_EQ(list->GetInsertedCount(), 5);
    // Five faces give the indices 0 to 4; an index just outside either end answers null.
    EXPECT_EQ(list->At(5), nullptr);
    EXPECT_EQ(list->At(-1), nullptr);
}

// A second face of the same family and style name meets the first.
struct MergeCase {
    // The existing fields describe the face already in the list and the face fields the newcomer.
    // replaces tells whether the kept element takes over the newcomer's values.
    KvoFontType existingType;
    UInt32 existingBits;
    KvoFontType faceType;
    UInt32 faceBits;
    bool replaces;
};

class FontListMergeTest : public FontListTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(FontListMergeTest, MergesByStyleBitThenByType) {
    const MergeCase c = GetParam();
    // Number 1 and "Old Name" mark the first face, number 9 and "New Name" the second, so the
    // checks below can tell whose values the element ended up with.
    ASSERT_TRUE(Insert({"Old Name", "Family", "Bold", c.existingType, c.existingBits, 1}));
    TKvoFont* face = Make({"New Name", "Family", "Bold", c.faceType, c.faceBits, 9});
    // These setters cover values that FaceSpec lacks. Each differs from a new font's value, so a
    // field forgotten in a replacement shows up.
    face->SetPostscriptName(TKvoStringUTF8("New-PS"));
    face->SetSize(10.0f);
    face->SetWeight(900);
    face->SetMatchKey(7);
    face->SetBaseKerningOffset(0.125f);
    // The face's own address is just a recognisable value here; the test compares it and does not
    // follow it.
    face->SetPlatformFontRef(face);
    face->SetDisplayName(TKvoStringUTF8("Family"));
    // The answer is false both when the newcomer's values replace the old ones and when they are
    // dropped, since no element is added in either case.
    EXPECT_FALSE(list->InsertFontOrdered(face));

    ASSERT_EQ(list->CountFonts(), 1u);
    EXPECT_EQ(list->GetInsertedCount(), 1);
    TKvoFont* kept = list->At(0);
    EXPECT_NE(kept, face); // the element keeps its place either way
    if (c.replaces) {
        EXPECT_EQ(FontListUtf8(kept->Name()), "New Name");
        EXPECT_EQ(FontListUtf8(kept->PostscriptName()), "New-PS");
        EXPECT_EQ(kept->GetFontNum(), 9);
        EXPECT_EQ(kept->GetFontType(), c.faceType);
        EXPECT_EQ(kept->GetFontStyle(), c.faceBits);
        EXPECT_EQ(kept->GetSize(), 10.0f);
        EXPECT_EQ(kept->GetWeight(), 900u);
        EXPECT_EQ(kept->GetMatchKey(), 7);
        EXPECT_EQ(kept->GetBaseKerningOffset(), 0.125f);
        EXPECT_EQ(kept->GetPlatformFontRef(), face);
    } else {
        EXPECT_EQ(FontListUtf8(kept->Name()), "Old Name");
        EXPECT_EQ(kept->GetFontNum(), 1);
    }
    // The style name is half of what made the two faces meet, so it reads the same whichever face
    // won.
    EXPECT_EQ(FontListUtf8(kept->StyleName()), "Bold");
    const KvoFontType type = kept->GetFontType();
    // The type counters must follow the element's type. When a type 1 face replaces a type 0 face,
    // the counts go from 1 and 0 to 0 and 1, while the inserted count stays at 1.
    EXPECT_EQ(list->GetType0Count(), type == 0 ? 1 : 0);
    EXPECT_EQ(list->GetType1Count(), type == 1 ? 1 : 0);
    EXPECT_EQ(face->RefCount(), 1); // the list took no reference to a merged face
    face->Release();
}

// The bit 0x20000000 is weighed first: an element that has it gives way to a face without it, even
// from type 1 to type 0, and an element without it is kept against a face that has it. With equal
// bits, only a type 1 face meeting a type 0 element replaces it, so full equals keep the first
// face.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontListMergeTest,
    ::testing::Values(MergeCase{0, 0x20000000, 0, 0, true}, MergeCase{0, 0, 0, 0x20000000, false},
                      MergeCase{0, 0, 0, 0, false}, MergeCase{0, 0x20000000, 0, 0x20000000, false},
                      MergeCase{0, 0, 1, 0, true}, MergeCase{1, 0, 1, 0, false},
                      MergeCase{1, 0, 0, 0, false}, MergeCase{1, 0, 0, 0x20000000, false},
                      MergeCase{1, 0x20000000, 0, 0, true}));

TEST_F(FontListTest, AFaceOfNeitherListedTypeIsNeverMerged) {
    ASSERT_TRUE(Insert({"Face", "Family", "Regular", 0, 0, 1}));
    // Family and style name match the first face, yet type 255 makes this a second element. It
    // raises the inserted count to 2 but neither type counter.
    EXPECT_TRUE(Insert({"Face Again", "Family", "Regular", 255, 0, 2}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Face", "Face Again"}));
    EXPECT_EQ(list->GetType0Count(), 1);
    EXPECT_EQ(list->GetType1Count(), 0);
    EXPECT_EQ(list->GetInsertedCount(), 2);
    EXPECT_FALSE(list->InsertFontOrdered(nullptr));
}

TEST_F(FontListTest, FindFontMatchesNameIgnoringCaseTypeAndKey) {
    Insert({"Alpha", "Alpha", "Regular", 0, 0, 1});
    Insert({"Beta Bold", "Beta", "Bold", 0, 0, 2});
    // The different style name keeps this face from merging with the one before, so two elements
    // share the name "Beta Bold" and only type and key tell them apart.
    Insert({"Beta Bold", "Beta", "Bold Two", 1, 0, 3});
    list->At(2)->SetMatchKey(5);

    TKvoFont* found = nullptr;
    // FindFont answers a position counted from 1, so position 2 is At(1), and -1 means not found.
    // Type 255 accepts any type, and of two matches the first wins.
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("beta bold"), 255, 0, 0, found, 0), 2);
    EXPECT_EQ(found, list->At(1));
    // The type 1 face carries key 5 and is still found with key 0, so key 0 places no demand on
    // the face.
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("BETA BOLD"), 1, 0, 0, found, 0), 3);
    EXPECT_EQ(found, list->At(2));
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("Beta Bold"), 255, 0, 5, found, 0), 3);
    EXPECT_EQ(found, list->At(2));
    // Alpha has key 0 and does not satisfy key 5. The list holds no Helvetica to fall back on, so
    // the miss also clears found.
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("Alpha"), 255, 0, 5, found, 0), -1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(FontListTest, AMissingNameFallsBackToHelveticaOnce) {
    Insert({"Alpha", "Alpha", "Regular", 0, 0, 1});
    // Starting from a real face shows that a miss overwrites the caller's pointer with null.
    TKvoFont* found = list->At(0);
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("No Such Face"), 255, 0, 0, found, 0), -1);
    EXPECT_EQ(found, nullptr);

    Insert({"Helvetica", "Helvetica", "Regular", 0, 0, 2});
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("No Such Face"), 255, 0, 0, found, 0), 2);
    EXPECT_EQ(found, list->At(1));
    // The fallback obeys the same type.
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("No Such Face"), 1, 0, 0, found, 0), -1);
}

TEST_F(FontListTest, InterfaceLookupsHandOutAReference) {
    Insert({"Alpha", "Alpha", "Regular", 0, 0, 1});
    Insert({"Helvetica", "Helvetica", "Regular", 0, 0, 2});
    TKvoFont* alpha = list->At(0);

    IKvoFont* out = nullptr;
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("ALPHA"), &out), 1);
    EXPECT_EQ(out, static_cast<IKvoFont*>(alpha));
    // One reference belongs to the list and one to out.
    EXPECT_EQ(alpha->RefCount(), 2);
    // The next lookup releases what out held first.
    EXPECT_EQ(list->FindFont(TKvoStringUTF8("Missing"), 0, 0, 0u, &out, 0), 2);
    EXPECT_EQ(alpha->RefCount(), 1);
    EXPECT_EQ(out, static_cast<IKvoFont*>(list->At(1)));

    // GetFont counts from 0, unlike the positions that FindFont answers.
    list->GetFont(0, &out);
    EXPECT_EQ(out, static_cast<IKvoFont*>(alpha));
    EXPECT_EQ(list->At(1)->RefCount(), 1);
    // An index past the end still releases what out held and leaves null, so the test has nothing
    // left to release.
    list->GetFont(2, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(alpha->RefCount(), 1);

    void* unused = nullptr;
    EXPECT_EQ(list->QueryInterface(KvoGUID{}, &unused), 0x80014002u);
}

TEST_F(FontListTest, FindFontNumAnswersTheIndexOrZeroWithTheFirstFace) {
    // A made-up address that is compared but not followed; it shows whether the call wrote to out.
    TKvoFont* out = reinterpret_cast<TKvoFont*>(0x10);
    EXPECT_EQ(list->FindFontNum(3, out), 0);
    EXPECT_EQ(out, reinterpret_cast<TKvoFont*>(0x10)); // an empty list leaves out alone

    Insert({"A", "A", "Regular", 0, 0, 10});
    Insert({"B", "B", "Regular", 0, 0, -2});
    Insert({"C", "C", "Regular", 0, 0, 30});
    // The answer is an index from 0. Since a miss also answers 0, as number 99 does below, a
    // caller cannot tell a miss from a hit on the first face by the result alone.
    EXPECT_EQ(list->FindFontNum(30, out), 2);
    EXPECT_EQ(out, list->At(2));
    // 0xFFFE as a 16-bit signed number is -2, the number of face B.
    EXPECT_EQ(list->FindFontNum(short(0xFFFE), out), 1);
    EXPECT_EQ(out, list->At(1));
    EXPECT_EQ(list->FindFontNum(99, out), 0);
    EXPECT_EQ(out, list->At(0));
}

TEST(FontListStrings, GetPStringAtCopiesTheNthStringWithStrncpySemantics) {
    // Count 3: "abc", "x\0y" (a zero byte inside), "" .
    const char data[] = {0, 3, 3, 'a', 'b', 'c', 3, 'x', 0, 'y', 0};
    struct Case {
        short n;
        // The bytes expected in dst, beginning with the length byte.
        std::vector<unsigned char> expected;
    };
    // The data starts with a two-byte count, then each string has its own length byte. A number
    // below 1 reads the first string. For "x\0y" the length byte stays 3, but copying stops at the
    // zero and the rest is filled with zeros, so 'y' is lost.
    const Case cases[] = {
        {-4, {3, 'a', 'b', 'c'}},
        {1, {3, 'a', 'b', 'c'}},
        {2, {3, 'x', 0, 0}},
        {3, {0}},
        {4, {0}}, // beyond the count
    };
    for (const Case& c : cases) {
        char dst[256];
        // The fill value makes untouched bytes visible; the check after the loop uses it to show
        // that nothing was written behind the string.
        std::memset(dst, 0x55, sizeof dst);
        TFontList::GetPStringAt(data, dst, c.n);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(dst[i]), c.expected[i])
                << "n=" << c.n << " byte " << i;
        EXPECT_EQ(static_cast<unsigned char>(dst[c.expected.size()]), 0x55) << "n=" << c.n;
    }
}

} // namespace
