// Embedded clone sources and the clone reference document: centring, naming,
// embedding with scaling, removal and switching, the stored preference record
// and images read back (damaged ones refused), and the reference's refresh,
// placement, commits and warning.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "picture/clone_reference.h"
#include "picture/clone_mapping_neighbour.h"
#include "picture/clone_reference_neighbour.h"
#include "picture/clone_source_neighbour.h"
#include "picture/clone_sources.h"
#include "picture/document_windows_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/ui_neighbour.h"
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace clone_sources_test {

// An opaque colour that differs from the white new documents are filled with, so a pixel showing
// it was painted as paper and not merely left over.
constexpr uint32_t kPaper = 0xFFF0E0D0;

// The panels and services as the tests watch them.
struct Services : Picture::ICloneSourceServices {
    // The panel calls only record what they were given, so a test can check that a state change
    // did or did not reach the user interface.
    void reload(bool) override { ++reloads; }
    void enableImageSourceUI(bool on) override { enabled.push_back(on); }
    void setImageSourceUI(bool on) override { image_ui.push_back(on); }
    void set_panel_flag(const std::string& name, bool on) override {
        flags.push_back(name + (on ? "=1" : "=0"));
    }
    // Scales as the resize command would: a new plane of the scaled size in
    // a plain colour.
    void resize_image(Picture::canvas* c, float scale, bool) override {
        // The recorded scale lets a test tell whether any resize took place. The fixed colour
        // replaces the source's own, so finding it later proves that the embedded pixels came from
        // the resized plane.
        scales.push_back(scale);
        const short h = short(std::lround(c->height * scale));
        const short w = short(std::lround(c->width * scale));
        // The new plane takes width before height, and the canvas fields are updated to match it
        // afterwards, since callers read the size from the canvas.
        Picture::picture_database::new_database(c->pixel_db, c, w, h, 0xFF112233u, RIP::tile_data_pixels, true,
                                       0.0, 0.0);
        c->height = h;
        c->width = w;
    }
    // The program's fill of the document: here the canvas pixels alone.
    void fill_document(Picture::canvas* c, uint32_t colour) override {
        fills.push_back(colour);
        // The rectangle is given as top, left, bottom, right and covers the whole canvas.
        Rect whole = {0, 0, c->height, c->width};
        Picture::fill_picture_rect(c, &whole, colour, true, false);
    }
    int reloads = 0;
    std::vector<uint32_t> fills;
    std::vector<bool> enabled, image_ui;
    std::vector<std::string> flags;
    std::vector<float> scales;
};

struct Media : Picture::IMediaState {
    // The pattern is borrowed from the test and is null until a test sets one.
    Picture::picture* GetCurrentPatternFromLibrary() override { return pattern; }
    // Writes the global clone source directly, so tests can compare that pointer with their own
    // pattern.
    void set_clone_to_pattern(Picture::picture* p) override { Picture::clone_source = p; }
    Picture::picture* pattern = nullptr;
};

struct Mapping : Picture::ICloneMapping {
    // Keeps each picture in call order, so the last entry shows which picture had its source
    // points set most recently.
    void set_source_points_to_corners(Picture::picture* p) override { cornered.push_back(p); }
    std::vector<Picture::picture*> cornered;
};

struct Ui : Picture::IUserInterface {
    // One feature at most is switched on, the one whose name a test stores in the field below.
    bool feature_enabled(const std::string& name) override { return name == feature; }
    int run_modal(const std::string& name) override {
        dialogs.push_back(name);
        return answer;
    }
    std::string feature;
    // A value of -1 stands for a dialog that could not be shown. In the tests below 0 declines and
    // 1 agrees.
    int answer = -1;
    std::vector<std::string> dialogs;
};

struct RefWindows : Picture::ICloneReferenceWindows {
    // Records the placement text before deciding on success, so a refused window still leaves its
    // request behind.
    bool make_edit_window(Picture::canvas* c, const std::string& placement, bool) override {
        placements.push_back(placement);
        if (!windows_made) return false;
        // The address of a member serves as a window handle. It only has to be non-null and
        // distinct; no real window lies behind it, so nothing may look inside.
        c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window_token);
        return true;
    }
    Picture::canvas* new_canvas(short width, short height, float resolution, uint32_t paper,
                       const TKvoStringUTF8& name) override {
        // Counts the request, then lets the interface's own implementation build the canvas, so
        // the reference tests work on real pixels.
        ++made;
        return Picture::ICloneReferenceWindows::new_canvas(width, height, resolution, paper, name);
    }
    bool window_bounds(Picture::canvas*, int& left, int& top, int& width, int& height) override {
        // Bounds are local to the window, so the origin is zero. The shift to the screen comes
        // from LocalToGlobal in the recording windows below.
        left = 0, top = 0, width = bounds_width, height = bounds_height;
        return true;
    }
    void resize_window(Picture::canvas*) override { ++resized; }
    // Only notes the canvas and does not dispose it. A test that closes a reference must therefore
    // hand the canvas to the fixture's list itself.
    void close_file(Picture::canvas* c) override { closed.push_back(c); }
    bool do_not_warn() override { return no_warning; }
    // Keeps the wording for inspection and returns the preset choice, which is one of the
    // kCloneRef values or -1.
    int commit_dialog(const std::wstring& question, const std::wstring&) override {
        questions.push_back(question);
        return choice;
    }
    int window_token = 0;
    bool windows_made = true;
    int made = 0, resized = 0;
    int bounds_width = 300, bounds_height = 200;
    std::vector<std::string> placements;
    std::vector<Picture::canvas*> closed;
    bool no_warning = false;
    int choice = -1;
    std::vector<std::wstring> questions;
};

struct Frames : RecordingWindows {
    // The frame lists top 10, left 20, bottom 110, right 220. A new reference window is placed
    // relative to it.
    Rect getContentFrame(Zantiq::Orvella::Document::DocWindow*) override { return {10, 20, 110, 220}; }
    void LocalToGlobal(Zantiq::Orvella::Document::DocWindow*, Point* p) override {
        // A shift that differs between the axes makes swapped coordinates visible in the stored
        // bounds.
        p->h += 500;
        p->v += 50;
    }
};

class CloneSourcesTest : public PictureTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the recording objects are registered before any
        // document is made, so that calls from the picture code reach them.
        PictureTest::SetUp();
        Registered<Picture::IDocumentWindows>::set(&frames);
        Registered<Picture::ICloneSourceServices>::set(&services);
        Registered<Picture::IMediaState>::set(&media);
        Registered<Picture::ICloneMapping>::set(&mapping);
        Registered<Picture::IUserInterface>::set(&ui);
        Registered<Picture::ICloneReferenceWindows>::set(&ref_windows);
        // These two are globals that outlive a test. Without the reset, a reference opened in one
        // test would decide where the next test's window goes.
        Picture::CloneReferenceInitialOpen = true;
        Picture::CloneReferenceStoredBounds = {0, 0, 0, 0};
        // The document is 60 high and 80 wide; the centring figures in the tests below depend on
        // that size.
        doc = Document(60, 80, "/art/doc.rif");
        doc->paper_color = kPaper;
        Picture::canvas::SetCanvasMainBuffer(doc);
    }
    void TearDown() override {
        // The extra documents go first, then a reference that is still linked, and the main
        // document last, because the link to the reference is read from it.
        for (Picture::canvas* c : others) Picture::dispose_picture(c);
        if (doc && doc->clone_reference) Picture::dispose_picture(doc->clone_reference);
        Picture::dispose_picture(doc);
        // The clone source may point to a picture that has just been disposed. The services are
        // unregistered for a similar reason: they are members and end with the fixture.
        Picture::clone_source = nullptr;
        Registered<Picture::ICloneSourceServices>::set(nullptr);
        Registered<Picture::IMediaState>::set(nullptr);
        Registered<Picture::ICloneMapping>::set(nullptr);
        Registered<Picture::IUserInterface>::set(nullptr);
        Registered<Picture::ICloneReferenceWindows>::set(nullptr);
        PictureTest::TearDown();
    }

    Picture::canvas* Document(int height, int width, const char* path, uint32_t fill = 0xFFFFFFFF) {
        // The caller owns the canvas. Height comes before width here, as in make_picture.
        return Picture::make_picture(short(height), short(width), path, fill, false, false);
    }
    // A document of its own (disposed at the end) filled with a colour.
    Picture::canvas* Source(int height, int width, const char* path, uint32_t fill) {
        Picture::canvas* c = Document(height, width, path, fill);
        // The list takes over the disposal, so a source may be passed on without keeping a pointer
        // to it.
        others.push_back(c);
        return c;
    }
    static std::string Name(const TKvoStringUTF8& s) { return s.GetUTF8(); }
    // Returns the names in list order, which the tests rely on to see where an image was added.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (Picture::CloneSourceImage* image : doc->clone_images) out.push_back(Name(image->name));
        return out;
    }

    Frames frames;
    Services services;
    Media media;
    Mapping mapping;
    Ui ui;
    RefWindows ref_windows;
    // Made in SetUp and disposed in TearDown; tests must not dispose it themselves.
    Picture::canvas* doc = nullptr;
    std::vector<Picture::canvas*> others;
};

TEST_F(CloneSourcesTest, CentringPlacesSmallImagesAndCutsLargeOnes) {
    // The upper-case sizes belong to the image, the lower-case ones to the target. On each axis
    // half the difference is either paper before the image or image cut away: 4 rows in 10 leave
    // (10 - 4) / 2 = 3 rows of paper, while 20 rows in 10 start at image row 5. For 5 columns in
    // 11 the offset is 3, and for 5 rows in 10 it is 2.5, cut to 2.
    struct Case {
        int H, W, h, w;
        int image_row, image_column; // of target pixel (0, 0), or -1 for paper
        int first_row, first_column; // first target pixel from the image
    };
    const Case cases[] = {
        {4, 6, 10, 10, -1, -1, 3, 2},  // smaller both ways: centred
        {20, 30, 10, 10, 5, 10, 0, 0}, // larger: the middle part
        {20, 4, 10, 10, 5, -1, 0, 3},  // taller but narrower
        {5, 5, 10, 11, -1, -1, 2, 3},  // odd differences truncate
    };
    for (const Case& c : cases) {
        RIP::IPictureDatabase* image = tile_store::create(short(c.W), short(c.H), 0, RIP::tile_data_pixels, 0, 0);
        // Each image pixel holds its own position.
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                // The row goes into the green byte and the column into the blue, so any copied
                // pixel tells where it came from. Both stay below 256, and none of these values
                // can equal the paper.
                const unsigned int v = 0xFF000000u | unsigned(y << 8 | x);
                ASSERT_TRUE(tile_store::put_row(image, y, x, 1, &v));
            }
        RIP::IPictureDatabase* target = tile_store::create(short(c.w), short(c.h), 0, RIP::tile_data_pixels, 0, 0);
        // The copy takes height before width, while the tile store's create call above takes width
        // first.
        ASSERT_TRUE(Picture::copy_centred(image, c.H, c.W, target, c.h, c.w, kPaper));
        auto at = [&](int x, int y) {
            unsigned int v = 0;
            EXPECT_TRUE(tile_store::get_row(target, y, x, 1, &v));
            return v;
        };
        // The corner shows image only if the image covers it on both axes. In the tall, narrow
        // case the image starts at row 5 vertically but leaves 3 columns free, so the corner is
        // paper.
        const unsigned int corner = at(0, 0);
        const unsigned int expected_corner =
            c.image_row >= 0 && c.image_column >= 0
                ? 0xFF000000u | unsigned(c.image_row << 8 | c.image_column)
                : kPaper;
        EXPECT_EQ(corner, expected_corner) << c.H;
        const unsigned int first = at(c.first_column, c.first_row);
        EXPECT_EQ(first & 0xFF000000u, 0xFF000000u) << c.H;
        EXPECT_NE(first, kPaper) << c.H;
        // Checking the neighbour just before the first image pixel pins the offset exactly: an
        // image placed one pixel too early would cover it.
        if (c.first_row > 0) {
            EXPECT_EQ(at(c.first_column, c.first_row - 1), kPaper) << c.H;
        }
        if (c.first_column > 0) {
            EXPECT_EQ(at(c.first_column - 1, c.first_row), kPaper) << c.H;
        }
        tile_store::dispose(image);
        tile_store::dispose(target);
    }
}

TEST_F(CloneSourcesTest, EmbeddingScalesALargerDocumentByTheSmallerRatio) {
    Picture::canvas* big = Document(1000, 1000, "/art/big.rif");
    big->paper_color = kPaper;
    // The larger document becomes the main buffer while it is the one receiving the image.
    Picture::canvas::SetCanvasMainBuffer(big);
    Picture::canvas* photo = Source(3000, 4000, "/photos/photo.jpg", 0xFF445566);
    EmbedCloneSourceFromCanvas(*big, photo);
    ASSERT_EQ(services.scales.size(), 1u);
    // The ratios are 1000 / 3000 for the height and 1000 / 4000 for the width. The smaller, 0.25,
    // makes the whole image fit: 3000 by 4000 becomes 750 by 1000.
    EXPECT_FLOAT_EQ(services.scales[0], 0.25f);
    ASSERT_EQ(big->clone_images.size(), 1u);
    Picture::CloneSourceImage* image = big->clone_images[0];
    EXPECT_EQ(image->height, 750);
    EXPECT_EQ(image->width, 1000);
    ASSERT_NE(big->clone_picture, nullptr);
    // Embedding makes the document's clone picture the global clone source, and that picture has
    // the size of the document rather than of the image.
    EXPECT_EQ(Picture::clone_source, big->clone_picture);
    EXPECT_TRUE(big->clone_picture->flags & Picture::kClonePictureFlag);
    // 125 rows of paper above and below.
    for (int row : {0, 124, 875, 999}) EXPECT_EQ(PixelAt(big->clone_picture, 500, row), kPaper) << row;
    // The 750 rows sit at (1000 - 750) / 2 = 125, so rows 125 to 874 are image; both ends are
    // tested next to their paper neighbours.
    for (int row : {125, 874}) EXPECT_EQ(PixelAt(big->clone_picture, 500, row), 0xFF112233u) << row;
    EXPECT_TRUE(big->changes);
    EXPECT_FALSE(big->clone_update_pending);
    ASSERT_FALSE(mapping.cornered.empty());
    EXPECT_EQ(mapping.cornered.back(), big->clone_picture);
    // The main buffer goes back to the fixture's document before the larger one is disposed, so
    // that it never refers to a disposed canvas.
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::dispose_picture(big);
    // Disposing the document must also clear the global source, which pointed to its clone
    // picture.
    EXPECT_EQ(Picture::clone_source, nullptr);
}

TEST_F(CloneSourcesTest, NamesComeFromTheFileAndStayUnique) {
    Picture::canvas* photo = Source(20, 30, "/photos/photo.jpg", 0xFF0000FF);
    EmbedCloneSourceFromCanvas(*doc, photo);
    // Embedding the same file again adds a second image instead of replacing the first. The name
    // drops folder and extension, and a number is added because "photo" is taken.
    EmbedCloneSourceFromCanvas(*doc, photo);
    EXPECT_EQ(Names(), (std::vector<std::string>{"photo", "photo 002"}));
    EXPECT_EQ(Name(doc->clone_prefs.current_name), "photo 002");
    EXPECT_TRUE(doc->clone_prefs.image_source);
    // The 20 by 30 image fits into the 60 by 80 document, so no resize is asked for.
    EXPECT_TRUE(services.scales.empty());
    EXPECT_EQ(services.image_ui.back(), true);
    // A smaller image sits centred on the paper.
    EXPECT_EQ(PixelAt(doc->clone_picture, 25, 20), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(doc->clone_picture, 24, 20), kPaper);
    EXPECT_EQ(PixelAt(doc->clone_picture, 25, 19), kPaper);
    // Renames: to a taken name, to the same name, then to a new one.
    EXPECT_EQ(RenameCurrentCloneSource(*doc, "photo"), 0);
    EXPECT_EQ(RenameCurrentCloneSource(*doc, "photo 002"), 0);
    // Names are compared with regard to case, so "Photo" is free although "photo" exists. A
    // refused rename returns 0 and leaves the list as it was.
    EXPECT_EQ(RenameCurrentCloneSource(*doc, "Photo"), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"photo", "Photo"}));
    // Renaming the second image freed its number, so the next free name for "photo" is "photo 002"
    // again.
    EXPECT_EQ(create_clone_filename(*doc, "photo"), TKvoStringUTF8("photo 002"));
    // Nothing to embed from a document without pixels.
    Picture::canvas empty(false);
    EmbedCloneSourceFromCanvas(*doc, &empty);
    EXPECT_EQ(doc->clone_images.size(), 2u);
}

TEST_F(CloneSourcesTest, RemovingAsksUnlessTheFeatureSaysNot) {
    Picture::canvas* photo = Source(10, 10, "/p/a.png", 0xFF00FF00);
    // Only an answer of 0 keeps the image. The last case also answers 0 but removes it, which
    // shows that with the feature on the dialog is not consulted.
    struct Case {
        const char* feature;
        int answer;
        bool removed, asked;
    };
    const Case cases[] = {
        {"", 0, false, true},                   // cancelled
        {"", 1, true, true},                    // agreed
        {"", -1, true, true},                   // no dialog: go on
        {"AutoPaintingPresets", 0, true, false}, // never asked
    };
    for (const Case& c : cases) {
        EmbedCloneSourceFromCanvas(*doc, photo);
        // The count is taken after embedding, since the list keeps the image of the cancelled case
        // and so does not start empty each time.
        const size_t before = doc->clone_images.size();
        ui.feature = c.feature;
        ui.answer = c.answer;
        ui.dialogs.clear();
        // The second argument asks for the confirmation; the next test passes false and gets no
        // question.
        RemoveCurrentCloneSource(*doc, true);
        EXPECT_EQ(doc->clone_images.size(), c.removed ? before - 1 : before) << c.answer;
        EXPECT_EQ(ui.dialogs.size(), c.asked ? 1u : 0u) << c.answer;
    }
}

TEST_F(CloneSourcesTest, RemovingTheLastImageHandsOverToThePattern) {
    Picture::picture pattern;
    media.pattern = &pattern;
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
    // The image embedded last is the current one, so the first removal below takes "b" and leaves
    // "a".
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/b.png", 0xFFFF0000));
    Picture::CloneReferenceOpen(*doc);
    ASSERT_NE(doc->clone_reference, nullptr);
    // The pointer is kept because the document drops its link when the last image goes, while the
    // canvas itself lives on.
    Picture::canvas* ref = doc->clone_reference;
    RemoveCurrentCloneSource(*doc, false);
    // The first image left becomes current, and the reference shows it.
    EXPECT_EQ(Name(doc->clone_prefs.current_name), "a");
    EXPECT_EQ(PixelAt(ref, 5, 5), 0xFF00FF00u);
    // The 10 by 10 image covers columns 35 to 44 and rows 25 to 34 of the clone picture, so (40,
    // 30) lies inside it.
    EXPECT_EQ(PixelAt(doc->clone_picture, 40, 30), 0xFF00FF00u);
    RemoveCurrentCloneSource(*doc, false);
    EXPECT_TRUE(doc->clone_images.empty());
    EXPECT_TRUE(doc->clone_prefs.current_name.IsEmpty());
    // With no image left the library's pattern becomes the source, the image flag goes off and the
    // reference is unlinked from both sides and closed.
    EXPECT_EQ(Picture::clone_source, &pattern);
    EXPECT_FALSE(doc->clone_prefs.image_source);
    EXPECT_EQ(doc->clone_reference, nullptr);
    EXPECT_EQ(ref->clone_reference_owner, nullptr);
    EXPECT_EQ(ref_windows.closed, std::vector<Picture::canvas*>{ref});
    EXPECT_EQ(services.flags.back(), "enable-delete-source=0");
    // The clone picture shows paper only.
    EXPECT_EQ(PixelAt(doc->clone_picture, 40, 30), kPaper);
    // The recorded close did not dispose the canvas, so the fixture has to take it over.
    others.push_back(ref);
    // The pattern is a local that is gone by the time TearDown runs, so the global must not keep
    // pointing to it.
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcesTest, SwitchingBetweenImageAndPattern) {
    Picture::picture pattern, other;
    media.pattern = &pattern;
    // No images and no clone picture, another source set: nothing changes.
    Picture::clone_source = &other;
    // Asking for images when the document has none leaves a source that is already set alone, and
    // no panel is reloaded.
    SwitchCloneSource(*doc, true);
    EXPECT_EQ(Picture::clone_source, &other);
    EXPECT_EQ(services.reloads, 0);
    // No source at all: the pattern.
    Picture::clone_source = nullptr;
    // The same request with no source set falls back to the pattern, so that there is something to
    // clone from.
    SwitchCloneSource(*doc, true);
    EXPECT_EQ(Picture::clone_source, &pattern);
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
    // The embedded image stays in the list while the pattern is in use, which is why switching
    // back finds the clone picture again.
    SwitchCloneSource(*doc, false);
    EXPECT_EQ(Picture::clone_source, &pattern);
    EXPECT_FALSE(doc->clone_prefs.image_source);
    SwitchCloneSource(*doc, true);
    EXPECT_EQ(Picture::clone_source, doc->clone_picture);
    EXPECT_TRUE(doc->clone_prefs.image_source);
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcesTest, ClonePictureFollowsTheDocumentSize) {
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
    Picture::picture* before = doc->clone_picture;
    ASSERT_EQ(Picture::clone_source, before);
    // Only the size fields change here; the call below compares them with the clone picture and
    // must build a new one of 30 by 40.
    doc->height = 30;
    doc->width = 40;
    // The result is 1 here, where the global source was the document's clone picture; it has to
    // follow to the new one.
    EXPECT_EQ(SetCurrentCloneSource(*doc), 1);
    ASSERT_NE(doc->clone_picture, nullptr);
    EXPECT_EQ(doc->clone_picture->height, 30);
    EXPECT_EQ(doc->clone_picture->width, 40);
    EXPECT_EQ(Picture::clone_source, doc->clone_picture);
    // In the smaller document the image starts at (40 - 10) / 2 = 15 across and (30 - 10) / 2 = 10
    // down.
    EXPECT_EQ(PixelAt(doc->clone_picture, 15, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(doc->clone_picture, 14, 10), kPaper);
    // The stored image names the clone picture as its owner, so the rebuild must update that link
    // as well or it would refer to the replaced picture.
    EXPECT_EQ(doc->clone_images[0]->pixels.owner, doc->clone_picture);
    // The size returns to what the document's own pixels were made for. With no clone source set,
    // the call now answers 0.
    doc->height = 60;
    doc->width = 80;
    Picture::clone_source = nullptr;
    EXPECT_EQ(SetCurrentCloneSource(*doc), 0);
}

TEST_F(CloneSourcesTest, EmbeddingItselfKeepsItsPixelsAndClearsOnRequest) {
    // One marked pixel shows the order of the steps: the document has to be copied before it is
    // filled, or the mark would be lost from the clone picture.
    SetPixel(doc, 3, 4, 0xFF123456);
    EmbedCloneSourceFromSelf(*doc, true, true);
    ASSERT_EQ(doc->clone_images.size(), 1u);
    EXPECT_EQ(Name(doc->clone_images[0]->name), "doc");
    // Image and document have the same size, so there is no centring offset and the mark keeps its
    // place.
    EXPECT_EQ(PixelAt(doc->clone_picture, 3, 4), 0xFF123456u);
    EXPECT_EQ(services.fills, std::vector<uint32_t>{kPaper}) << "the document fills itself with its paper";
    EXPECT_EQ(PixelAt(doc, 3, 4), kPaper);
    // The image took the name "doc" from the file, while the cleared document loses its own name.
    EXPECT_EQ(Name(doc->name), "Untitled");
    EXPECT_NE(std::find(services.flags.begin(), services.flags.end(), "enable-tracing-paper=1"),
              services.flags.end());
}

TEST_F(CloneSourcesTest, RestoringPrefsTouchesOnlyTheStoredFields) {
    // The stored record has no name field, so a name set beforehand must survive the restore.
    doc->clone_prefs.current_name = TKvoStringUTF8("kept");
    const Picture::RIFF_Clone_Source_Prefs record{1, 1, 0.75f};
    RestoreCloneSourcePrefs(*doc, &record);
    EXPECT_TRUE(doc->clone_prefs.image_source);
    EXPECT_TRUE(doc->clone_prefs.tracing_paper);
    EXPECT_FLOAT_EQ(doc->clone_prefs.tracing_weight, 0.75f);
    EXPECT_EQ(Name(doc->clone_prefs.current_name), "kept");
    // Restoring only fills in the fields; neither a reload nor a panel flag goes out.
    EXPECT_EQ(services.reloads, 0);
    EXPECT_TRUE(services.flags.empty());
    // The stored form reads back unchanged.
    std::vector<uint8_t> bytes;
    write_clone_source_prefs(*doc, bytes);
    ASSERT_EQ(bytes.size(), Picture::kCloneSourcePrefsBytes);
    // One byte for each flag, then the weight as a big-endian float: 0.75 is 0x3F400000. The order
    // is fixed byte by byte, whatever the machine's own order is.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 1, 0x3F, 0x40, 0x00, 0x00}));
    Picture::canvas fresh(false);
    EXPECT_EQ(read_clone_source_prefs(fresh, bytes.data(), bytes.size()), Picture::clone_record_status::ok);
    EXPECT_TRUE(fresh.clone_prefs.tracing_paper);
    EXPECT_FLOAT_EQ(fresh.clone_prefs.tracing_weight, 0.75f);
}

TEST_F(CloneSourcesTest, DamagedPrefsRecordsAreRefused) {
    // Builds a complete six-byte record around a chosen weight, so that the weight alone can be
    // the reason for a refusal.
    auto weight = [](float w) {
        uint32_t bits;
        // Copying the bytes gives the float's bit pattern without breaking the aliasing rules.
        std::memcpy(&bits, &w, 4);
        return std::vector<uint8_t>{1, 1, uint8_t(bits >> 24), uint8_t(bits >> 16),
                                    uint8_t(bits >> 8), uint8_t(bits)};
    };
    struct Case {
        std::vector<uint8_t> bytes;
        Picture::clone_record_status status;
    };
    // The length must match exactly, so five and seven bytes fail alike. NaN, infinity and weights
    // outside 0 to 1 fail on their value.
    const Case cases[] = {
        {{}, Picture::clone_record_status::wrong_length},
        {{1, 1, 0x3F, 0x40, 0x00}, Picture::clone_record_status::wrong_length},
        {{1, 1, 0x3F, 0x40, 0x00, 0x00, 0x00}, Picture::clone_record_status::wrong_length},
        {weight(std::numeric_limits<float>::quiet_NaN()), Picture::clone_record_status::out_of_range},
        {weight(std::numeric_limits<float>::infinity()), Picture::clone_record_status::out_of_range},
        {weight(-0.25f), Picture::clone_record_status::out_of_range},
        {weight(1.5f), Picture::clone_record_status::out_of_range},
    };
    for (const Case& c : cases) {
        Picture::canvas fresh(false);
        EXPECT_EQ(read_clone_source_prefs(fresh, c.bytes.data(), c.bytes.size()), c.status)
            << c.bytes.size();
        // The records with a bad weight begin with two set flags, yet neither the flag nor the
        // default weight of 0.5 has changed: the whole record is checked before anything is
        // stored.
        EXPECT_FALSE(fresh.clone_prefs.image_source);
        EXPECT_FLOAT_EQ(fresh.clone_prefs.tracing_weight, 0.5f);
    }
    EXPECT_STREQ(clone_record_status_text(Picture::clone_record_status::wrong_length), "wrong length");
}

TEST_F(CloneSourcesTest, ImagesReadBackAreCheckedBeforeTheyAreKept) {
    // Two rows of three pixels, four bytes each with alpha first, make 24 bytes.
    const std::vector<uint8_t> pixels2x3 = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9,
                                            0xFF, 10, 11, 12, 0xFF, 13, 14, 15, 0xFF, 16, 17, 18};
    const std::string good = "scan";
    ASSERT_EQ(read_clone_source_image(*doc, reinterpret_cast<const uint8_t*>(good.data()),
                                      good.size(), 2, 3, pixels2x3.data(), pixels2x3.size()),
              Picture::clone_record_status::ok);
    ASSERT_EQ(doc->clone_images.size(), 1u);
    EXPECT_EQ(PixelAt(doc->clone_picture, 0, 0), kPaper);
    unsigned int value = 0;
    // The tile store takes row before column, so this is the last pixel: its bytes 16, 17 and 18
    // read as 0x10, 0x11 and 0x12.
    ASSERT_TRUE(tile_store::get_row(doc->clone_images[0]->pixels.get(), 1, 2, 1, &value));
    EXPECT_EQ(value, 0xFF101112u);

    // Each case breaks one rule and keeps the others where it can. The row of 16383 pixels comes
    // with its right length of 65532 bytes, so the size limit alone refuses it.
    struct Case {
        const char* what;
        std::string name;
        int height, width;
        size_t length;
        Picture::clone_record_status status;
    };
    // The names cover malformed UTF-8: a lead byte without its continuation, a slash coded in two
    // bytes instead of one, and the code point U+D800. The NUL case needs its explicit length, or
    // the string would end after the first letter.
    const Case cases[] = {
        {"no rows", "a", 0, 3, 0, Picture::clone_record_status::bad_size},
        {"negative width", "a", 2, -3, 24, Picture::clone_record_status::bad_size},
        {"beyond a document", "a", 16383, 1, 16383 * 4, Picture::clone_record_status::bad_size},
        {"short pixels", "a", 2, 3, 23, Picture::clone_record_status::wrong_length},
        {"long pixels", "a", 2, 3, 25, Picture::clone_record_status::wrong_length},
        {"one row short", "a", 2, 3, 12, Picture::clone_record_status::wrong_length},
        {"empty name", "", 2, 3, 24, Picture::clone_record_status::bad_name},
        {"cut-off character", "caf\xC3", 2, 3, 24, Picture::clone_record_status::bad_name},
        {"overlong form", "\xC0\xAF", 2, 3, 24, Picture::clone_record_status::bad_name},
        {"surrogate", "\xED\xA0\x80", 2, 3, 24, Picture::clone_record_status::bad_name},
        {"NUL inside", std::string("a\0b", 3), 2, 3, 24, Picture::clone_record_status::bad_name},
        {"taken name", "scan", 2, 3, 24, Picture::clone_record_status::duplicate_name},
    };
    for (const Case& c : cases) {
        // The pixels are given at the stated length, so a reader that read
        // past it would be caught by the sanitizers.
        std::vector<uint8_t> bytes(pixels2x3.begin(),
                                   pixels2x3.begin() + std::min(c.length, pixels2x3.size()));
        // Sets the exact length: the longer cases are filled up with zero bytes, and the shorter
        // ones really end where they say.
        bytes.resize(c.length);
        EXPECT_EQ(read_clone_source_image(*doc, reinterpret_cast<const uint8_t*>(c.name.data()),
                                          c.name.size(), c.height, c.width, bytes.data(),
                                          bytes.size()),
                  c.status)
            << c.what;
        // A refused image must not leave an entry behind, so only the first good one remains after
        // every case.
        EXPECT_EQ(doc->clone_images.size(), 1u) << c.what;
    }
    // A file's images get their icons and leave the saved image current.
    doc->clone_prefs.current_name = TKvoStringUTF8("scan");
    LoadCloneSourceList(*doc);
    EXPECT_EQ(Name(doc->clone_prefs.current_name), "scan");
    // The 3 by 2 image starts at column 38 and row 29, since 77 / 2 is cut to 38. Pixel (40, 30)
    // is therefore its column 2 and row 1, the last pixel again.
    EXPECT_EQ(PixelAt(doc->clone_picture, 40, 30), 0xFF101112u);
    Picture::clone_source = nullptr;
}

// ---- the clone reference document

TEST_F(CloneSourcesTest, ReferenceOpensOnceNextToItsOwner) {
    EmbedCloneSourceFromCanvas(*doc, Source(20, 30, "/p/a.png", 0xFF00FF00));
    Picture::CloneReferenceOpen(*doc);
    // A second call while the reference is open makes no other canvas.
    Picture::CloneReferenceOpen(*doc);
    EXPECT_EQ(ref_windows.made, 1);
    Picture::canvas* ref = doc->clone_reference;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->clone_reference_owner, doc);
    EXPECT_TRUE(Picture::IsCloneSourceCanvas(*doc));
    EXPECT_TRUE(Picture::IsCloneReferenceCanvas(*ref));
    // The reference takes the size of the embedded image, not that of the document it belongs to.
    EXPECT_EQ(ref->height, 20);
    EXPECT_EQ(ref->width, 30);
    EXPECT_EQ(PixelAt(ref, 29, 19), 0xFF00FF00u);
    EXPECT_FALSE(ref->changes);
    EXPECT_EQ(Name(ref->file_name), "a");
    // The frame (10, 20, 110, 220) moved by 40; then the window's bounds as
    // it was made are stored.
    EXPECT_EQ(ref_windows.placements, std::vector<std::string>{"60 50 260 150"});
    // The window reported 300 by 200 at its own origin, and the change to screen coordinates adds
    // 500 across and 50 down. Right is 0 + 300 + 500 = 800 and bottom is 0 + 200 + 50 = 250.
    EXPECT_EQ(Picture::CloneReferenceStoredBounds.top, 50);
    EXPECT_EQ(Picture::CloneReferenceStoredBounds.left, 500);
    EXPECT_EQ(Picture::CloneReferenceStoredBounds.bottom, 250);
    EXPECT_EQ(Picture::CloneReferenceStoredBounds.right, 800);
    // Closed and opened again: the stored bounds are used.
    Picture::CloneReferenceClose(*doc);
    EXPECT_EQ(doc->clone_reference, nullptr);
    // Closing removes the link from the document but does not dispose the canvas here, so the
    // fixture takes it before a second reference is opened.
    others.push_back(ref);
    Picture::CloneReferenceOpen(*doc);
    EXPECT_EQ(ref_windows.placements.back(), "500 50 800 250");
}

TEST_F(CloneSourcesTest, FailedWindowLinksNothing) {
    EmbedCloneSourceFromCanvas(*doc, Source(20, 30, "/p/a.png", 0xFF00FF00));
    // The canvas can be made but its window cannot. The document must then show no reference at
    // all, as later calls take a link to mean an open window.
    ref_windows.windows_made = false;
    Picture::CloneReferenceOpen(*doc);
    EXPECT_EQ(doc->clone_reference, nullptr);
    EXPECT_FALSE(Picture::CloneReferenceIsOpen(*doc));
}

TEST_F(CloneSourcesTest, ReferenceTakesTheSizeOfANewCurrentImage) {
    // The main buffer is released first and then given to the larger document, which has room for
    // both images without scaling.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    Picture::canvas* big = Document(1000, 1000, "/art/big.rif");
    others.push_back(big);
    Picture::canvas::SetCanvasMainBuffer(big);
    EmbedCloneSourceFromCanvas(*big, Source(600, 800, "/p/wide.png", 0xFF0000FF));
    Picture::CloneReferenceOpen(*big);
    Picture::canvas* ref = big->clone_reference;
    ASSERT_NE(ref, nullptr);
    // The tile grid is checked as well as the size, because a reference that changed only its
    // height and width would still hold the old plane of 3 by 4 tiles.
    EXPECT_EQ(tile_store::tiles_down(ref->pixel_db.get()), 3);
    EXPECT_EQ(tile_store::tiles_across(ref->pixel_db.get()), 4);
    EmbedCloneSourceFromCanvas(*big, Source(300, 500, "/p/small.png", 0xFFFF0000));
    EXPECT_EQ(ref->height, 300);
    EXPECT_EQ(ref->width, 500);
    EXPECT_EQ(tile_store::tiles_down(ref->pixel_db.get()), 2);
    EXPECT_EQ(tile_store::tiles_across(ref->pixel_db.get()), 3);
    EXPECT_EQ(ref_windows.resized, 1);
    // The last pixel of the 500 by 300 image proves that the new plane is filled to its far
    // corner.
    EXPECT_EQ(PixelAt(ref, 499, 299), 0xFFFF0000u);
    EXPECT_EQ(Name(ref->name), "small");
    Picture::CloneReferenceClose(*big);
    others.push_back(ref);
    // The larger document is disposed in TearDown, so the main buffer has to leave it before then.
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcesTest, ClosingAnEditedReferenceCommitsByChoice) {
    // Replacing drops the old "a" and adds the edited one at the end under the same name, hence
    // "b" before "a". Keeping as new leaves both and adds "a 002". The other two choices change
    // neither the list nor the owner.
    struct Case {
        int choice;
        std::vector<std::string> names;
        bool owner_modified;
    };
    const Case cases[] = {
        {Picture::kCloneRefReplace, {"b", "a"}, true},
        {Picture::kCloneRefKeepAsNew, {"a", "b", "a 002"}, true},
        {Picture::kCloneRefDiscard, {"a", "b"}, false},
        {Picture::kCloneRefCancelled, {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        // The list starts empty in each round, or the images of the previous choice would alter
        // the expected names.
        DisposeCloneSourceList(*doc);
        EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
        EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/b.png", 0xFF0000FF));
        // Embedding left "b" as the current image; setting the name and then calling the function
        // selects "a", the one the reference will show.
        doc->clone_prefs.current_name = TKvoStringUTF8("a");
        SetCurrentCloneSource(*doc);
        ASSERT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
        Picture::CloneReferenceOpen(*doc);
        Picture::canvas* ref = doc->clone_reference;
        ASSERT_NE(ref, nullptr);
        // Stands in for a brush stroke: a changed pixel plus the flag that says the reference was
        // edited.
        SetPixel(ref, 1, 1, 0xFF777777);
        ref->changes = true;
        // Embedding marked the owner as changed, so the flag is cleared to let the check below see
        // the commit alone.
        doc->changes = false;
        ref_windows.choice = c.choice;
        // A value that is no valid choice, so the comparison fails if the call does not write the
        // answer.
        int choice = 99;
        EXPECT_EQ(Picture::CloneReferenceCanUserClose(*doc, &choice), 1);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(Names(), c.names) << c.choice;
        EXPECT_EQ(bool(doc->changes), c.owner_modified) << c.choice;
        // The question is built from a text with a {file} placeholder, which must have been filled
        // in.
        EXPECT_EQ(ref_windows.questions.back().find(L"{file}"), std::wstring::npos);
        // A kept reference is a new image holding the edits.
        if (c.names.size() != 2 || c.choice == Picture::kCloneRefReplace) {
            Picture::CloneSourceImage* added = doc->clone_images[doc->clone_images.size() - 1];
            unsigned int value = 0;
            ASSERT_TRUE(tile_store::get_row(added->pixels.get(), 1, 1, 1, &value));
            EXPECT_EQ(value, 0xFF777777u) << c.choice;
        }
        // The link may already be gone after a commit, so closing depends on it; the canvas itself
        // is still held in ref.
        if (doc->clone_reference) {
            Picture::CloneReferenceClose(*doc);
        }
        others.push_back(ref);
    }
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcesTest, SynchronisingDiscardsOrKeepsTheEdits) {
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
    Picture::CloneReferenceOpen(*doc);
    Picture::canvas* ref = doc->clone_reference;
    ASSERT_NE(ref, nullptr);
    // With nothing edited there is nothing to settle, and the answer is false.
    EXPECT_FALSE(Picture::CloneReferenceSync(*doc)); // nothing edited
    SetPixel(ref, 2, 2, 0xFF777777);
    ref->changes = true;
    ref->clone_reference_warned = true;
    ref_windows.choice = Picture::kCloneRefCancelled;
    // Cancelling keeps the edited pixel and also answers false, so the caller must not go on as if
    // the two were in step.
    EXPECT_FALSE(Picture::CloneReferenceSync(*doc));
    EXPECT_EQ(PixelAt(ref, 2, 2), 0xFF777777u);
    ref_windows.choice = Picture::kCloneRefDiscard;
    // Discarding loads the stored image again. The edit and warning flags are cleared and the undo
    // queue is emptied, because its steps belong to pixels that no longer exist.
    EXPECT_TRUE(Picture::CloneReferenceSync(*doc));
    EXPECT_EQ(PixelAt(ref, 2, 2), 0xFF00FF00u);
    EXPECT_FALSE(ref->changes);
    EXPECT_FALSE(ref->clone_reference_warned);
    EXPECT_TRUE(emptyqueue(&ref->undo_queue));
    // Discarding adds no image to the owner's list.
    EXPECT_EQ(doc->clone_images.size(), 1u);
    Picture::CloneReferenceClose(*doc);
    others.push_back(ref);
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcesTest, EditWarningIsShownOnceAndNeverWhenDeclined) {
    EmbedCloneSourceFromCanvas(*doc, Source(10, 10, "/p/a.png", 0xFF00FF00));
    Picture::CloneReferenceOpen(*doc);
    Picture::canvas* ref = doc->clone_reference;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*doc), 0); // not a reference
    ui.answer = -1;
    // A dialog that could not be shown does not count as a warning given: the next call, with an
    // answer of 1, still shows it.
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*ref), 0); // no dialog
    ui.answer = 1;
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*ref), 1);
    // The flag on the reference now stops a second warning, although the dialog would still answer
    // 1.
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*ref), 0);
    // The flag is cleared so that the zeros below come from the user's preference and then from
    // the feature, not from a warning already given.
    ref->clone_reference_warned = false;
    ref_windows.no_warning = true;
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*ref), 0);
    ref_windows.no_warning = false;
    // The preference is off again here, which leaves the feature as the only reason for the
    // silence.
    ui.feature = "AutoPaintingPresets";
    EXPECT_EQ(Picture::CloneSourceReferenceModifiedWarningDialog(*ref), 0);
    Picture::CloneReferenceClose(*doc);
    others.push_back(ref);
    Picture::clone_source = nullptr;
}

} // namespace clone_sources_test
