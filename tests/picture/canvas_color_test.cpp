// Converting documents between colour profiles through LittleCMS, the
// displayed background colour, native pictures of a document and icons.
#include <lcms2.h>

#include <memory>

#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture_create.h"
#include "picture/resampling_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture_fixture.h"
#include "platform/image/native_picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Platform::NativePicture;

namespace {

// Takes over the profile: it is serialised and then closed here, so the caller must not use or
// close the handle afterwards. The result is the ICC bytes, which TestProfile opens again from
// memory.
std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer LittleCMS only reports the size needed; the second call then fills a
    // vector of exactly that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> icc(size);
    cmsSaveProfileToMem(profile, icc.data(), &size);
    cmsCloseProfile(profile);
    return icc;
}

// sRGB primaries with a gamma of 1.0.
std::vector<uint8_t> LinearProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // All three entries of `curves` point at this one curve, so it is freed once, and only after
    // the profile has been created from it.
    cmsFreeToneCurve(linear);
    return SavedProfile(profile);
}

// Profiles and transforms as colour management makes them, over LittleCMS.
class TestProfile final : public Picture::ICMProfile {
public:
    // In the initialiser `file(std::move(file))` the inner name is the parameter, which hides the
    // member. The ICC bytes are copied into `data`, and the handle is opened from that copy.
    TestProfile(const std::vector<uint8_t>& icc, std::string file) : data(icc), file(std::move(file)) {
        // Empty bytes leave the handle null, so isOpen() and isRGB() are false; a test gets a
        // profile that cannot be used this way.
        if (!data.empty()) handle_ = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
    }
    ~TestProfile() override {
        if (handle_) cmsCloseProfile(handle_);
    }
    bool isOpen() const override { return handle_ != nullptr; }
    bool isRGB() const override { return isOpen(); }
    const std::wstring& name() const override { return title; }
    const std::string& path() const override { return file; }
    // Writes nothing to the buffer and only reports the size of the ICC data.
    size_t dumpToBuffer(uint8_t*, size_t) const override { return data.size(); }
    void* handle() const override { return handle_; }
    // Does nothing because these profiles are locals or members, destroyed with their scope.
    // TestTransform::release() is different and deletes its object.
    void release() override {}
    std::vector<uint8_t> data;
    std::string file;
    std::wstring title = L"test";
    cmsHPROFILE handle_ = nullptr;
};

// Starts unbuilt, with a null handle, and converts only after buildConvertTransform has succeeded.
// The destructor frees the LittleCMS transform.
class TestTransform final : public Picture::ICMTransform {
public:
    ~TestTransform() override {
        if (handle) cmsDeleteTransform(handle);
    }
    bool isBuilt() const override { return handle != nullptr; }
    bool buildConvertTransform(const Picture::ICMProfile& from, const Picture::ICMProfile& to, uint32_t,
                               uint32_t intent) override {
        // The LittleCMS handle is read from TestProfile itself, so another implementation of the
        // profile interface makes the build fail, as does an unopened profile.
        const auto* a = dynamic_cast<const TestProfile*>(&from);
        const auto* b = dynamic_cast<const TestProfile*>(&to);
        // ICC defines rendering intents 0 to 3; a larger number such as 9 is refused before
        // LittleCMS sees it, and the transform stays unbuilt.
        if (!a || !b || !a->isOpen() || !b->isOpen() || intent > 3) return false;
        // A 0xMMRRGGBB word lies in little-endian memory as blue, green, red, then the top byte,
        // which is the BGRA layout. The copy-alpha flag carries that top byte over unconverted, so
        // a mask byte of 0x7F is still 0x7F afterwards.
        handle = cmsCreateTransform(a->handle_, TYPE_BGRA_8, b->handle_, TYPE_BGRA_8, intent,
                                    cmsFLAGS_COPY_ALPHA);
        return handle != nullptr;
    }
    // Converts in place: source and destination are the same rows with the same stride. `rowBytes`
    // may exceed width * 4, and bytes past `width` pixels are not converted. The plane strides are
    // 0 because the channels are interleaved.
    void applyRows(uint32_t* pixels, size_t rowBytes, size_t width, size_t rows) const override {
        if (handle)
            cmsDoTransformLineStride(handle, pixels, pixels, cmsUInt32Number(width),
                                     cmsUInt32Number(rows), cmsUInt32Number(rowBytes),
                                     cmsUInt32Number(rowBytes), 0, 0);
    }
    // Deletes the object itself, so a transform that gets released must come from `new`, as
    // createICMTransform makes it, and must not be touched afterwards.
    void release() override { delete this; }
    cmsHTRANSFORM handle = nullptr;
};

struct TestParts : Picture::IDocumentParts {
    Picture::ICMTransform* createICMTransform() override { return new TestTransform(); }
};

// A document's colour state as the colour-management code would keep it.
class TestCMDocument : public Picture::ICMDocument {
public:
    bool changed() const override { return false; }
    bool enabled() const override { return on; }
    void enabled(bool) override {}
    bool proofing() const override { return false; }
    void proofing(bool) override {}
    bool doNotColorManage() const override { return false; }
    void doNotColorManage(bool) override {}
    bool embedProfile() const override { return embed; }
    void embedProfile(bool) override {}
    Picture::ICMProfile* getCurrentProfile() override { return &current; }
    const Picture::ICMProfile* getCurrentProfile() const override { return &current; }
    // The same transform is returned for every monitor index, and it is null until a test sets
    // `display`.
    Picture::ICMTransform* getCurrentTransform(unsigned long) override { return display; }
    unsigned long getMonitorIndex() override { return 0; }
    bool loadingRGBProfile(Picture::canvas*, const unsigned char*, unsigned long, const std::wstring&, bool&,
                           bool, bool) override {
        return true;
    }
    // Only this overload records its argument. The ones taking bytes or a profile object leave
    // `recorded` alone, so the tests can tell whether a profile was set by path.
    Picture::ICMProfile* setProfile(const std::string& path) override {
        recorded = path;
        return &current;
    }
    Picture::ICMProfile* setProfile(const unsigned char*, unsigned long) override { return &current; }
    Picture::ICMProfile* setProfile(const Picture::ICMProfile&) override { return &current; }
    size_t getProfileContent(unsigned char*, size_t) override { return 0; }
    bool rebuildTransform(unsigned long monitor) override {
        rebuilt.push_back(monitor);
        return true;
    }

    TestProfile current{SavedProfile(cmsCreate_sRGBProfile()), ""};
    TestTransform* display = nullptr;
    bool on = false, embed = false;
    // A marker that is no real path, so "never set" can be told from "set to an empty path".
    std::string recorded = "(unchanged)";
    std::vector<unsigned long> rebuilt;
};

class CanvasColorTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        Registered<Picture::IDocumentParts>::set(&parts);
        // Height comes before width: the document is 500 pixels wide and 300 high, filled with mid
        // grey whose mask byte is 0.
        doc = Picture::make_picture(300, 500, "", 0x00808080u, false, false);
        doc->cm_document = &cm;
    }
    void TearDown() override {
        // The colour state is a member of the fixture, not the document's own, so it is detached
        // before the document is disposed of.
        doc->cm_document = nullptr;
        DisposeMembers(&doc->children);
        Picture::dispose_picture(doc);
        // The fixture owns the display transform; in tests that never set one this deletes null,
        // which does nothing.
        delete cm.display;
        Registered<Picture::IDocumentParts>::set(nullptr);
        PictureTest::TearDown();
    }
    TestParts parts;
    TestCMDocument cm;
    Picture::canvas* doc = nullptr;
    // Has a path, so a conversion to it can be recorded; a profile with an empty path covers the
    // other case.
    TestProfile linear{LinearProfile(), "/profiles/linear.icc"};
    Picture::ICMProfile* target = &linear;
};

// sRGB 128 is 21.6 % linear light: 55 in a linear profile.
bool NearLinearGrey(unsigned int pixel, unsigned int mask) {
    // 128 / 255 is 0.502, which the sRGB curve turns into about 0.216, and 0.216 * 255 is 55. One
    // step either way allows for rounding. The top byte must equal `mask` exactly, which is passed
    // already shifted, as in 0x7F000000.
    for (int shift : {0, 8, 16}) {
        const int c = int((pixel >> shift) & 0xFF);
        if (c < 54 || c > 56) return false;
    }
    return (pixel & 0xFF000000u) == mask;
}

TEST_F(CanvasColorTest, ConvertsEveryTileShapeAndPixelKeepingMaskBytes) {
    // Tiles are 240 pixels on a side, so the corner tile holds only 20 by 60 pixels of this
    // document. A conversion that skipped partial tiles would miss this pixel.
    SetPixel(doc, 499, 299, 0x7F808080u); // a half-transparent pixel in the last tile
    // The shapes lie inside a group, so they are converted only if the walk goes down into the
    // children of children.
    auto* group = new Picture::layer();
    group->kind = Picture::kCruiserGroup;
    append_cruiser(&doc->children, group);
    auto* a = new Picture::shape();
    a->fill_color = 0x00808080u;
    a->stroke_color = 0x00FFFFFFu;
    append_cruiser(&group->children, a);
    // The grey is in the fill of one shape and the stroke of the other, so both fields are
    // checked. Black and white are the ends of both tone curves and must come through unchanged.
    auto* b = new Picture::shape();
    b->fill_color = 0x00000000u;
    b->stroke_color = 0x00808080u;
    append_cruiser(&group->children, b);
    Picture::layer* paint = Picture::make_picture_scrap(10, 10, 0x00808080u, false);
    append_cruiser(&doc->children, paint);

    EXPECT_EQ(doc->ConvertToProfile(target, 0, 0, false), 1);
    EXPECT_TRUE(NearLinearGrey(PixelAt(doc, 0, 0), 0));
    EXPECT_TRUE(NearLinearGrey(PixelAt(doc, 499, 299), 0x7F000000u));
    EXPECT_TRUE(NearLinearGrey(PixelAt(paint, 9, 9), 0));
    EXPECT_TRUE(NearLinearGrey(a->fill_color, 0));
    EXPECT_EQ(a->stroke_color, 0x00FFFFFFu); // white stays white
    EXPECT_EQ(b->fill_color, 0x00000000u);
    EXPECT_TRUE(NearLinearGrey(b->stroke_color, 0));
    EXPECT_EQ(cm.recorded, "/profiles/linear.icc");
    EXPECT_TRUE(doc->changes);
    // The global transform must not outlive the conversion that used it.
    EXPECT_EQ(Picture::g_pTransform, nullptr);
    // The group's own members are disposed of here, before TearDown disposes of the document's
    // list that holds the group.
    DisposeMembers(&group->children);
}

TEST_F(CanvasColorTest, TargetFromMemoryConvertsWithoutRecordingTheProfile) {
    // With an empty path there is nothing to record, yet the pixels are converted and the document
    // still counts as changed.
    TestProfile unfiled{LinearProfile(), ""};
    EXPECT_EQ(doc->ConvertToProfile(&unfiled, 0, 0, false), 1);
    EXPECT_EQ(cm.recorded, "(unchanged)");
    EXPECT_TRUE(doc->changes);
}

TEST_F(CanvasColorTest, ATransformThatCannotBeBuiltLeavesTheDocumentUntouched) {
    struct Case {
        const char* what;
        bool withDocument;
        unsigned int intent;
    };
    // Both cases run on the same document; the second relies on the first having left its pixels
    // and change flag alone.
    for (const Case& c : {Case{"no colour document", false, 0}, Case{"no such intent", true, 9}}) {
        doc->cm_document = c.withDocument ? &cm : nullptr;
        EXPECT_EQ(doc->ConvertToProfile(target, 0, c.intent, false), 0) << c.what;
        EXPECT_EQ(PixelAt(doc, 0, 0), 0x00808080u) << c.what;
        EXPECT_FALSE(doc->changes) << c.what;
    }
    doc->cm_document = &cm;
    // The path is not empty, so finding `recorded` unchanged shows that the failure came before
    // the profile was set.
    TestProfile unopened{{}, "/profiles/missing.icc"};
    EXPECT_EQ(doc->ConvertToProfile(&unopened, 0, 0, false), 0);
    EXPECT_EQ(PixelAt(doc, 0, 0), 0x00808080u);
    EXPECT_FALSE(doc->changes);
    EXPECT_EQ(cm.recorded, "(unchanged)");
}

TEST_F(CanvasColorTest, FlattenDropsTheLayersFirst) {
    struct Dropping : Picture::ISelections {
        void drop_all(Picture::canvas* c, bool, bool) override {
            drops++;
            while (!emptyqueue(&c->children)) {
                Utility::queue* first = c->children.next;
                // The link is part of the layer, so it is taken off the list before the layer is
                // disposed of; the loop then reads the new first link.
                remqueue(first);
                dispose_cruiser(Picture::cruiser::FromLink(first));
            }
        }
        int drops = 0;
    } dropping;
    Registered<Picture::ISelections>::set(&dropping);
    append_cruiser(&doc->children, Picture::make_picture_scrap(10, 10, 0, false));
    doc->ConvertToProfile(target, 0, 0, true);
    EXPECT_EQ(dropping.drops, 1);
    EXPECT_TRUE(emptyqueue(&doc->children));
    // The registry holds a plain pointer to the local `dropping`, so it is cleared before that
    // object goes out of scope.
    Registered<Picture::ISelections>::set(nullptr);
}

TEST_F(CanvasColorTest, BackgroundColourGoesThroughTheDisplayTransform) {
    EXPECT_EQ(doc->getBackgroundColor(), 0x00808080u); // colour management off
    cm.on = true;
    cm.display = new TestTransform();
    ASSERT_TRUE(cm.display->buildConvertTransform(cm.current, *target, 0, 0));
    EXPECT_TRUE(NearLinearGrey(doc->getBackgroundColor(), 0));
    doc->OnColorManagementChanged();
    // Comparing the whole vector demands exactly one rebuild, for any monitor, and not one for
    // each.
    EXPECT_EQ(cm.rebuilt, std::vector<unsigned long>{Picture::kAnyMonitor});
}

TEST_F(CanvasColorTest, NativePictureIsTheDocumentsCentre) {
    Picture::canvas* wide = Picture::make_picture(200, 300, "", 0x00000000u, false, false);
    // The document is 300 wide and 200 high, so a centred 100 by 100 area starts at (300 - 100) /
    // 2 = 100 across and (200 - 100) / 2 = 50 down, and ends at (199, 149).
    SetPixel(wide, 100, 50, 0x00FF0000u);  // the area's top-left pixel
    SetPixel(wide, 199, 149, 0x000000FFu); // its bottom-right pixel
    std::unique_ptr<NativePicture> picture(wide->CreateNativePicture(100, 100));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 100);
    EXPECT_EQ(picture->getHeight(), 100);
    const unsigned char* raw = picture->getRawBitmap();
    ASSERT_NE(raw, nullptr);
    // The raw bitmap has red first, then green and blue, four bytes a pixel, whereas a document
    // word holds blue in its lowest byte.
    EXPECT_EQ(raw[0], 0xFF); // red
    EXPECT_EQ(raw[2], 0x00);
    const size_t last = (size_t(99) * 100 + 99) * 4;
    EXPECT_EQ(raw[last], 0x00);
    EXPECT_EQ(raw[last + 2], 0xFF); // blue
    unsigned char* png = nullptr;
    unsigned long length = 0;
    EXPECT_TRUE(picture->SaveToBuffer(L"image/png", &png, &length)); // a real image
    ASSERT_GT(length, 8u);
    // A PNG signature is eight bytes long, and its second to fourth bytes spell "PNG".
    EXPECT_EQ(png[1], 'P');
    std::unique_ptr<NativePicture> decoded(
        NativePicture::Load(png, int(length), 0, 0, 0, false, false, false));
    // The encoded buffer is the caller's to free, and is freed before the assertion below so that
    // a failed decode does not leak it.
    delete[] png;
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getWidth(), 100);

    // Smaller than the requested area both ways, so the picture is the whole document, 80 by 50,
    // without padding.
    Picture::canvas* small = Picture::make_picture(50, 80, "", 0, false, false);
    std::unique_ptr<NativePicture> whole(small->CreateNativePicture(100, 100));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getWidth(), 80);
    EXPECT_EQ(whole->getHeight(), 50);
    // With layers and no layers model there is no composite to show.
    append_cruiser(&small->children, Picture::make_picture_scrap(5, 5, 0, false));
    EXPECT_EQ(small->CreateNativePicture(10, 10), nullptr);
    DisposeMembers(&small->children);
    Picture::dispose_picture(small);
    Picture::dispose_picture(wide);
}

TEST_F(CanvasColorTest, IconSamplesTheSelectionOnItsGrid) {
    EXPECT_EQ(doc->makeIconFromSelection(64, 64), nullptr); // no selection
    struct Selecting : Picture::ISelections {
        bool is_selection_effect(Picture::canvas*) override { return true; }
    } selecting;
    // Notes where each icon pixel is sampled and answers with a constant colour, so the test
    // checks the sampling grid and not the averaging.
    struct Sampling : Picture::IResampling {
        bool load_averaged_pixel(Picture::picture*, short column, short row, int radius,
                                 uint32_t& pixel) override {
            calls.push_back({column, row, radius});
            pixel = 0x00102030u;
            return true;
        }
        struct Call {
            int column, row, radius;
        };
        std::vector<Call> calls;
    } sampling;
    Registered<Picture::ISelections>::set(&selecting);
    Registered<Picture::IResampling>::set(&sampling);
    // The order is top, left, bottom, right: rows 10 to 138 and columns 20 to 148. For 64 icon
    // pixels each way the step is 128 / 64 = 2.
    doc->selection_rect = Rect{10, 20, 138, 148}; // 128 x 128
    std::unique_ptr<NativePicture> icon(doc->makeIconFromSelection(64, 64));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getWidth(), 64);
    ASSERT_EQ(sampling.calls.size(), 64u * 64u);
    EXPECT_EQ(sampling.calls[0].radius, 43690);
    EXPECT_EQ(sampling.calls[0].column, 20);
    EXPECT_EQ(sampling.calls[0].row, 10);
    EXPECT_EQ(sampling.calls[1].column, 22); // every second pixel
    // Calls come row by row, so number 64 is the first of the second icon row, at 10 + 2 = 12.
    EXPECT_EQ(sampling.calls[64].row, 12);
    Registered<Picture::ISelections>::set(nullptr);
    Registered<Picture::IResampling>::set(nullptr);
}

TEST_F(CanvasColorTest, FrameStackEntryPointsActOnTheCurrentDocument) {
    EXPECT_EQ(Picture::qt_get_main_pd(), nullptr);
    Picture::qt_set_frame_stack(nullptr); // no current document: nothing
    Picture::canvas::SetCanvasMainBuffer(doc);
    EXPECT_EQ(Picture::qt_get_main_pd(), doc->pixel_db.get());
    int file = 0;
    // The address of a local int serves only as a distinct pointer value to compare; it is no real
    // frame file.
    Picture::qt_set_frame_stack(reinterpret_cast<multiframe_file*>(&file));
    EXPECT_TRUE(doc->is_frame_stack);
    EXPECT_EQ(doc->frame_stack, reinterpret_cast<multiframe_file*>(&file));
    // Cleared before the document is disposed of in TearDown, when the local it points to is gone.
    doc->frame_stack = nullptr;
}

} // namespace
