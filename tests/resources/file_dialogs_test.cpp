// Tests of the file-type extension table and the open and save dialogs, answered by a
// scripted dialog panel.
#include "resources/file_dialogs.h"

#include "platform/classic/file_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Zantiq::Orvella::Resources::FileDialogAnswer;
using Zantiq::Orvella::Resources::FileDialogPanel;
using Zantiq::Orvella::Resources::FileDialogRequest;
using Zantiq::Orvella::Resources::IFileDialogLocations;
using Zantiq::Orvella::Resources::IFileDialogPanel;

// Plays the user: it hands back a prepared answer or a cancel and keeps what the dialog code asked
// for.
class ScriptedPanel : public IFileDialogPanel {
public:
    bool run(const FileDialogRequest& request, FileDialogAnswer& out) override {
        // Recorded before the cancel check, so a cancelled dialog can still be inspected.
        requests.push_back(request);
        if (!confirm)
            return false;
        out = answer;
        return true;
    }
    bool confirm = true;
    FileDialogAnswer answer;
    std::vector<FileDialogRequest> requests;
};

// Supplies the starting folder and logs the folders stored, so a test can see both what was
// remembered and how often.
class Locations : public IFileDialogLocations {
public:
    std::wstring get() override { return folder; }
    void set(const std::wstring& f) override { stored.push_back(f); }
    std::string dataSource() override { return "Test-Dialog-Folder"; }

    std::wstring folder = L"/start/";
    std::vector<std::wstring> stored;
};

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { FileDialogPanel::set(&panel); }
    // The slot points at a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override { FileDialogPanel::set(nullptr); }
    ScriptedPanel panel;
    Locations locations;
};

} // namespace

TEST(FileTypeTable, HoldsTheEntriesInOrder) {
    // The table has one more entry than its count, a terminator with type 0. Real entries must
    // therefore not use 0.
    EXPECT_EQ(0u, wp_mac_map[kFileTypeMapCount].type);
    for (int i = 0; i < kFileTypeMapCount; ++i)
        EXPECT_NE(0u, wp_mac_map[i].type) << i;
    // Positions are pinned because a lookup can depend on order: where several entries match, the
    // first one wins.
    EXPECT_EQ(FourCC("RIFF"), wp_mac_map[0].type);
    EXPECT_EQ(FourCC("PSP "), wp_mac_map[51].type);
    EXPECT_STREQ(L"PSPIMAGE", wp_mac_map[51].shortExt);
    EXPECT_EQ(FourCC("SKTP"), wp_mac_map[53].type);
    EXPECT_STREQ(L"sketchpad", wp_mac_map[53].longExt);
    EXPECT_EQ(FourCC("LBFM"), wp_mac_map[70].type);
    EXPECT_STREQ(L"flowmaplibrary", wp_mac_map[70].longExt);
}

TEST(FileTypeTable, TypeFromName) {
    struct Case {
        const char* name;
        // The type passed in affects the result. JPEG on entry makes picture.png fail and stays
        // JPEG, while zzzz is replaced by the type found for a.jpg. Passing 0 lets the name
        // decide.
        unsigned int before;
        bool found;
        unsigned int after;
    };
    const unsigned int JPEG = FourCC("JPEG");
    // Letter case is ignored, and the short and long forms both match. A name without a known
    // extension, such as archive.tar.gz, leaves the type at 0.
    const Case cases[] = {
        {"image.tif", 0, true, FourCC("TIFF")},
        {"image.TIF", 0, true, FourCC("TIFF")},
        {"image.Tif", 0, true, FourCC("TIFF")},
        {"image.tiff", 0, true, FourCC("TIFF")},
        {"FILE.JPEG", 0, true, JPEG},
        {"a.jpg", FourCC("zzzz"), true, JPEG},
        {"archive.tar.gz", 0, false, 0},
        {"ab", 0, false, 0},
        {"noextension", 0, false, 0},
        {".png", 0, false, 0},  // a full stop at position 0 is not examined
        {"picture.png", JPEG, false, JPEG},
        {"picture.png", 0, true, FourCC("PNGf")},
        {"set.selections", 0, true, FourCC("FSPF")},
        {"oil.brushvariant", 0, true, FourCC("LBBR")},
        {"swatch.box", 0, true, FourCC("ZPAL")},
        {"art.pspimage", 0, true, FourCC("PSP ")},
    };
    for (const Case& c : cases) {
        // A fresh copy is needed because the call writes to its argument.
        unsigned int type = c.before;
        EXPECT_EQ(c.found, GetFileTypeFromExt(TKvoStringUTF8(c.name), type)) << c.name;
        EXPECT_EQ(c.after, type) << c.name;
    }
}

TEST(FileTypeTable, TypeFromReference) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("file_types_" + std::to_string(::getpid()));
    // The folder carries a known extension on purpose, so its failure below cannot be blamed on
    // the name.
    fs::create_directories(dir / "folder.tif");
    const fs::path file = dir / "drawing.gif";
    // An empty file is enough, because the type is found from the name and not from the contents.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);

    FSRef ref{};
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr));
    unsigned int type = 0;
    EXPECT_TRUE(GetFileTypeFromExt(ref, type));
    EXPECT_EQ(FourCC("GIFf"), type);

    // A folder's path ends with the separator: nothing after it to look at.
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>((dir / "folder.tif").c_str()), &ref,
                                   nullptr));
    // The earlier call left GIFf here, and a type that is already set can change the outcome.
    type = 0;
    EXPECT_FALSE(GetFileTypeFromExt(ref, type));
    EXPECT_EQ(0u, type);
    fs::remove_all(dir);
}

TEST(FileTypeTable, ExtensionFromType) {
    // The flag selects the long form. A missing form gives an empty string rather than the other
    // form: PNGf has only a short one, LBBR only a long one.
    EXPECT_EQ(TKvoStringUTF8("PNG"), GetExtFromFileType(FourCC("PNGf"), false));
    EXPECT_TRUE(GetExtFromFileType(FourCC("PNGf"), true).IsEmpty());
    EXPECT_TRUE(GetExtFromFileType(FourCC("LBBR"), false).IsEmpty());
    EXPECT_EQ(TKvoStringUTF8("brushvariant"), GetExtFromFileType(FourCC("LBBR"), true));
    EXPECT_EQ(TKvoStringUTF8("RIFF"), GetExtFromFileType(FourCC("RIFF"), true));
    EXPECT_TRUE(GetExtFromFileType(FourCC("zzzz"), false).IsEmpty());
    // Zero is the type of the terminating entry and must not be taken for a match.
    EXPECT_TRUE(GetExtFromFileType(0u, true).IsEmpty());
}

TEST_F(FileDialogTest, OpenDialogSetsUpAndReadsBack) {
    // TIFF is listed twice; the request must carry it once, in its first position, and use it as
    // the default.
    const unsigned int types[] = {FourCC("TIFF"), FourCC("PNGf"), FourCC("TIFF")};
    // The answer differs from the default TIFF, so the returned type is seen to come from the
    // panel.
    panel.answer = {L"/pictures/", L"scan.png", FourCC("PNGf")};
    TKvoStringUTF8 path;
    unsigned int type = 0;
    ASSERT_TRUE(POpenFileDialogEx(path, type, TKvoStringUTF8("Open Image"), 3, types, locations));
    // This stops the test before the next line would index an empty vector.
    ASSERT_EQ(1u, panel.requests.size());
    const FileDialogRequest& r = panel.requests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(L"Open Image", r.title);
    EXPECT_EQ(L"", r.fileName);
    EXPECT_EQ(L"/start/", r.location);
    EXPECT_EQ("Test-Dialog-Folder", r.dataSource);
    EXPECT_EQ((std::vector<unsigned int>{FourCC("TIFF"), FourCC("PNGf")}), r.types);
    EXPECT_EQ(FourCC("TIFF"), r.defaultType);
    EXPECT_EQ(TKvoStringUTF8("/pictures/scan.png"), path);
    EXPECT_EQ(FourCC("PNGf"), type);
    EXPECT_EQ(std::vector<std::wstring>{L"/pictures/"}, locations.stored);
}

TEST_F(FileDialogTest, OpenDialogTypeFallsBackToTheNameThenTheDefault) {
    const unsigned int types[] = {FourCC("RIFF")};
    TKvoStringUTF8 path;
    unsigned int type = 0;
    panel.answer = {L"/a", L"photo.JPG", 0};  // a folder without its separator gets one
    // With type 0 in the answer, the extension decides, even though JPEG is not among the types
    // offered.
    ASSERT_TRUE(POpenFileDialogEx(path, type, TKvoStringUTF8("T"), 1, types, locations));
    EXPECT_EQ(TKvoStringUTF8("/a/photo.JPG"), path);
    EXPECT_EQ(FourCC("JPEG"), type);
    panel.answer = {L"/a/", L"notes", 0};
    ASSERT_TRUE(POpenFileDialogEx(path, type, TKvoStringUTF8("T"), 1, types, locations));
    // The variable still held JPEG from the call before, so RIFF shows that the first offered type
    // is used when the name gives none, not the old value.
    EXPECT_EQ(FourCC("RIFF"), type);
}

TEST_F(FileDialogTest, OpenDialogWithoutTypesOffersNone) {
    panel.confirm = false;
    // Path and type start with values that a cleared result could not imitate.
    TKvoStringUTF8 path("unchanged");
    unsigned int type = 77;
    EXPECT_FALSE(POpenFileDialogEx(path, type, TKvoStringUTF8("T"), 0, nullptr, locations));
    ASSERT_EQ(1u, panel.requests.size());
    EXPECT_TRUE(panel.requests[0].types.empty());
    EXPECT_EQ(0u, panel.requests[0].defaultType);
    // Cancelled: nothing changes.
    EXPECT_EQ(TKvoStringUTF8("unchanged"), path);
    EXPECT_EQ(77u, type);
    EXPECT_TRUE(locations.stored.empty());
}

TEST_F(FileDialogTest, SaveDialog) {
    const unsigned int types[] = {FourCC("JPEG")};
    // The save call has no output for the panel's type, so TIFF is dropped and the name keeps its
    // own extension.
    panel.answer = {L"/out/", L"final.jpg", FourCC("TIFF")};
    TKvoStringUTF8 path;
    ASSERT_TRUE(PSaveFileDialogEx(path, TKvoStringUTF8("Save As"), TKvoStringUTF8("draft.jpg"), 1,
                                  types, locations));
    // This reference is good only until the next dialog, whose push_back may move the recorded
    // requests.
    const FileDialogRequest& r = panel.requests.at(0);
    EXPECT_TRUE(r.save);
    EXPECT_EQ(L"draft.jpg", r.fileName);
    EXPECT_EQ(FourCC("JPEG"), r.defaultType);
    EXPECT_EQ(TKvoStringUTF8("/out/final.jpg"), path);
    EXPECT_EQ(std::vector<std::wstring>{L"/out/"}, locations.stored);

    panel.confirm = false;
    EXPECT_FALSE(PSaveFileDialogEx(path, TKvoStringUTF8("Save As"), TKvoStringUTF8("x"), 1, types,
                                   locations));
    // The path still holds the first call's result, and the single stored folder shows that the
    // cancel stored nothing.
    EXPECT_EQ(TKvoStringUTF8("/out/final.jpg"), path);
    EXPECT_EQ(1u, locations.stored.size());
}

TEST_F(FileDialogTest, WithoutAPanelEveryDialogIsCancelled) {
    // Takes out the panel that SetUp installed; the second clearing in TearDown changes nothing.
    FileDialogPanel::set(nullptr);
    TKvoStringUTF8 path;
    unsigned int type = 0;
    EXPECT_FALSE(POpenFileDialogEx(path, type, TKvoStringUTF8("T"), 0, nullptr, locations));
    EXPECT_FALSE(PSaveFileDialogEx(path, TKvoStringUTF8("T"), TKvoStringUTF8("n"), 0, nullptr,
                                   locations));
    EXPECT_TRUE(locations.stored.empty());
}

// The document and picture types' entries, made from the table of file
// types, with the forms and lookups they have always had.
TEST(FileTypeTable, DocumentAndPictureEntriesKeepTheirForms) {
    // An empty string marks a form the type lacks, and the table must hold an empty string there
    // too.
    const struct {
        unsigned int code;
        const wchar_t* shortForm;
        const wchar_t* longForm;
    } entries[] = {
        {FourCC("RIFF"), L"RIF", L"RIFF"}, {FourCC("TIFF"), L"TIF", L"TIFF"}, {FourCC("PNGf"), L"PNG", L""}, {FourCC("PCX "), L"PCX", L""},
        {FourCC("BMP "), L"BMP", L""},     {FourCC("TPIC"), L"TGA", L""},     {FourCC("GIFf"), L"GIF", L""}, {FourCC("EPSF"), L"EPS", L"EPSF"},
        {FourCC("8BPS"), L"PSD", L""},     {FourCC("FSFS"), L"FRM", L""},     {FourCC("JPEG"), L"JPG", L"JPEG"},
    };
    int found = 0;
    for (const auto& entry : entries) {
        const unsigned int code = entry.code;
        SCOPED_TRACE(code);
        for (int i = 0; i < kFileTypeMapCount; ++i) {
            // The scan goes on after a match, so a type listed twice would raise the total checked
            // below.
            if (wp_mac_map[i].type != code) continue;
            ++found;
            EXPECT_STREQ(entry.shortForm, wp_mac_map[i].shortExt);
            EXPECT_STREQ(entry.longForm, wp_mac_map[i].longExt);
        }
        for (const wchar_t* form : {entry.shortForm, entry.longForm}) {
            // An empty form would build a name that ends in its full stop, and that finds
            // whichever entry has the first empty form.
            if (*form == 0) continue;
            unsigned int type = 0;
            EXPECT_TRUE(GetFileTypeFromExt(TKvoStringUTF8(L"name." + std::wstring(form)), type));
            EXPECT_EQ(code, type);
        }
    }
    EXPECT_EQ(11, found) << "each type once";
    // A name ending in its full stop matches the first entry with an empty
    // form, as it always has.
    unsigned int type = 0;
    // PNGf has no long form, so it matches the empty extension. Placing another entry with an
    // empty form ahead of it would change this result.
    EXPECT_TRUE(GetFileTypeFromExt(TKvoStringUTF8("picture."), type));
    EXPECT_EQ(FourCC("PNGf"), type);
}
