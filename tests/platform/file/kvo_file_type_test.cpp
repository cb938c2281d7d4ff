// File-type records, the process-wide type list and the family registry, and
// the file object's look-ups through them.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include "file_test_support.h"
#include "platform/classic/mac_types.h"
#include "platform/file/kvo_file.h"
#include "platform/file/kvo_file_type.h"

using namespace file_test;

namespace {

// Makes the process-wide list for one test and shuts the registry down after.
class KvoFileType : public ::testing::Test {
protected:
    // A list or registry left by another test would change the look-ups, so each test insists on
    // starting with neither.
    void SetUp() override {
        ASSERT_EQ(TKvoFileType::fgAllFileTypeList, nullptr);
        ASSERT_EQ(TKvoFileType::fgFileFamilies, nullptr);
    }
    void TearDown() override {
        // TearDown runs even after a failed body, so one broken test does not pass its list on to
        // the next. ShutDown must reset both pointers, also when a test made only one of them or
        // none.
        TKvoFileType::ShutDown();
        EXPECT_EQ(TKvoFileType::fgAllFileTypeList, nullptr);
        EXPECT_EQ(TKvoFileType::fgFileFamilies, nullptr);
    }

    // The global pointer takes the list, and the returned reference is good only until ShutDown. A
    // second call in the same test would lose the first list.
    static TKvoFileTypeList& MakeList() {
        TKvoFileType::fgAllFileTypeList = new TKvoFileTypeList();
        return *TKvoFileType::fgAllFileTypeList;
    }

    static TKvoFileType Type(unsigned int id, int family, std::initializer_list<const char*> codes) {
        TKvoFileType type;
        type.SetID(id);
        type.SetFamily(family);
        for (const char* code : codes) {
            // The first character goes into the highest byte, so "PNGf" becomes 0x504E4766. The
            // casts to uint8_t keep a character above 0x7F from spreading its sign into the other
            // bytes. Each code needs at least four characters.
            unsigned int value = (unsigned(uint8_t(code[0])) << 24) | (unsigned(uint8_t(code[1])) << 16) |
                                 (unsigned(uint8_t(code[2])) << 8) | unsigned(uint8_t(code[3]));
            type.AddPlatformType(value);
        }
        return type;
    }
};

TEST_F(KvoFileType, CodesAreKeptWithoutDuplicates) {
    TKvoFileType type;
    EXPECT_EQ(type.GetID(), 0u);
    EXPECT_EQ(type.GetFamily(), 0);
    EXPECT_EQ(type.GetPlatformTypes().GetControlWord(), 0xB0008000u);
    const unsigned int png = FourCC("PNGf"), tiff = FourCC("TIFF");
    type.AddPlatformType(png);
    type.AddPlatformType(tiff);
    // Adding a code again leaves the count at 2 and the first position unchanged.
    type.AddPlatformType(png);
    EXPECT_EQ(type.GetPlatformTypeCount(), 2u);
    EXPECT_TRUE(type.ContainsPlatformType(tiff));
    EXPECT_FALSE(type.ContainsPlatformType(FourCC("JPEG")));
    EXPECT_EQ(type.GetPlatformTypeByIndex(0), png);
    EXPECT_EQ(type.GetPlatformTypeByIndex(1), tiff);
    // An index past the end gives 0 rather than an error, so callers can read codes until a 0
    // turns up.
    EXPECT_EQ(type.GetPlatformTypeByIndex(2), 0u);
    EXPECT_EQ(type.GetPlatformTypeByIndex(65535), 0u);
}

TEST_F(KvoFileType, CopiesHaveExactlyAsManySlotsAsCodes) {
    TKvoFileType type = Type(7, 3, {"AAAA", "BBBB", "CCCC"});
    TKvoFileType copy(type);
    EXPECT_EQ(copy.GetID(), 7u);
    EXPECT_EQ(copy.GetFamily(), 3);
    EXPECT_EQ(copy.GetPlatformTypeCount(), 3u);
    // The copy has room for its three codes and no more, so the next AddPlatformType has to grow
    // the storage.
    EXPECT_EQ(copy.GetPlatformTypes().GetElemSpace(), 3u);
    EXPECT_EQ(copy.GetPlatformTypes().GetControlWord(), 0xB0008000u);
    EXPECT_EQ(copy.GetPlatformTypeByIndex(2), FourCC("CCCC"));
    copy.AddPlatformType(FourCC("DDDD"));
    EXPECT_EQ(copy.GetPlatformTypeCount(), 4u);
    // The added code must not reach the original, which shows that the two do not share their
    // storage.
    EXPECT_EQ(type.GetPlatformTypeCount(), 3u);
}

TEST_F(KvoFileType, LookupsInTheTypeList) {
    EXPECT_EQ(FindKvoFileTypeByID(1), nullptr);
    // With no list, and later with an empty one, the answer is still true; only two different
    // families make it false.
    EXPECT_TRUE(IsSingleFileFamily());
    TKvoFileTypeList& list = MakeList();
    EXPECT_EQ(list.GetControlWord(), 0xA00005D1u);
    EXPECT_TRUE(IsSingleFileFamily());
    // All three types belong to family 5, and JPEG is held by both 2 and 3, so the look-up by code
    // has to choose between them.
    list.AppendElem(Type(1, 5, {"PNGf"}));
    list.AppendElem(Type(2, 5, {"JPEG", "JFIF"}));
    list.AppendElem(Type(3, 5, {"JPEG"}));
    ASSERT_NE(FindKvoFileTypeByID(2), nullptr);
    EXPECT_EQ(FindKvoFileTypeByID(2)->GetPlatformTypeCount(), 2u);
    EXPECT_EQ(FindKvoFileTypeByID(9), nullptr);
    const unsigned int jpeg = FourCC("JPEG");
    ASSERT_NE(FindKvoFileTypeThatContainsPlatformType(jpeg), nullptr);
    EXPECT_EQ(FindKvoFileTypeThatContainsPlatformType(jpeg)->GetID(), 2u); // the first
    const unsigned int none = FourCC("NONE");
    EXPECT_EQ(FindKvoFileTypeThatContainsPlatformType(none), nullptr);
    EXPECT_TRUE(IsSingleFileFamily());
    // Family 6 is the first to differ from 5, and this turns the answer.
    list.AppendElem(Type(4, 6, {"GIFf"}));
    EXPECT_FALSE(IsSingleFileFamily());
}

TEST_F(KvoFileType, FamilyRegistry) {
    EXPECT_FALSE(TKvoFileType::IsFileFamily(1));
    // The first registration creates the registry, and before it IsFileFamily answers false
    // without one.
    TKvoFileType::RegisterFileFamily(1, U("Images"));
    ASSERT_NE(TKvoFileType::fgFileFamilies, nullptr);
    EXPECT_EQ(TKvoFileType::fgFileFamilies->GetControlWord(), 0xA0000924u);
    TKvoFileType::RegisterFileFamily(1, U("Images again"));
    TKvoFileType::RegisterFileFamily(2, U("Movies"));
    EXPECT_EQ(TKvoFileType::fgFileFamilies->GetElemCount(), 3u); // a repeat is appended
    EXPECT_TRUE(TKvoFileType::IsFileFamily(1));
    EXPECT_TRUE(TKvoFileType::IsFileFamily(2));
    EXPECT_FALSE(TKvoFileType::IsFileFamily(3));
    // The repeated family 1 takes index 1, which puts "Movies" at index 2.
    EXPECT_EQ(S((*TKvoFileType::fgFileFamilies)[2].name), "Movies");
}

TEST_F(KvoFileType, FileObjectLookupsThroughTheRegistry) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    WriteFile(temp / "pic", "");
    // The type codes need a file system that keeps extended attributes. The skip leaves the test
    // at once, but TearDown still runs.
    if (::setxattr((temp / "pic").c_str(), "user.orvella.probe", "x", 1, 0) != 0)
        GTEST_SKIP() << "no extended attributes on this file system";
    TKvoFileTypeList& list = MakeList();
    list.AppendElem(Type(10, 1, {"PNGf", "png "}));
    list.AppendElem(Type(11, 1, {"JPEG"}));
    // This type has an id but no codes, for the case where there is nothing to apply to a file.
    list.AppendElem(Type(12, 1, {}));

    // These objects are held by raw pointers, so the checks below are all non-fatal and the
    // Release calls at the end are reached.
    TKvoFile* file = nullptr;
    TKvoFile::Create(&file);
    file->SetWithPathName(U(temp / "pic"), false);
    unsigned int id = 0;
    EXPECT_EQ(file->GetKvoFileType(id), 0x80010024u); // type code 0 is registered nowhere
    EXPECT_EQ(FindKvoFileType(*file), nullptr);
    EXPECT_EQ(FindKvoFileTypeID(*file), 0u);

    // Giving the file a registered type applies that type's first code.
    EXPECT_EQ(file->SetKvoFileType(10), 0u);
    unsigned int code = 0;
    file->GetPlatformFileType(code);
    EXPECT_EQ(code, FourCC("PNGf"));
    EXPECT_EQ(file->GetKvoFileType(id), 0u);
    EXPECT_EQ(id, 10u);
    EXPECT_EQ(FindKvoFileTypeID(*file), 10u);

    // A code the type already holds is kept; a type without codes changes nothing.
    file->SetPlatformFileType(FourCC("png "));
    // "png " is the second code of type 10. Setting the same type again must not replace it with
    // the first code, PNGf.
    EXPECT_EQ(file->SetKvoFileType(10), 0u);
    file->GetPlatformFileType(code);
    EXPECT_EQ(code, FourCC("png "));
    EXPECT_EQ(file->SetKvoFileType(12), 0u);
    file->GetPlatformFileType(code);
    EXPECT_EQ(code, FourCC("png "));
    // An id that is not in the list fails with the same code as a file whose type is unknown.
    EXPECT_EQ(file->SetKvoFileType(99), 0x80010024u);

    // CopyTo gives the destination the source's registered type.
    TKvoFile* copy = nullptr;
    TKvoFile::Create(&copy);
    copy->SetWithPathName(U(temp / "copy"), false);
    file->SetPlatformFileType(FourCC("JPEG"));
    EXPECT_EQ(file->CopyTo(*copy, false), 0u);
    // The destination was given no type of its own, so 11 can only have come from the source's
    // JPEG code.
    EXPECT_EQ(FindKvoFileTypeID(*copy), 11u);
    copy->Release();
    file->Release();
}

} // namespace
