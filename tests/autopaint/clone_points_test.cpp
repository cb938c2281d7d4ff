// The clone mapping's control points and its script lines: point counts and
// type changes with and without a clone source, placing and replacing source
// and destination points, the lines read, written and replayed, and a stored
// move naming a slot beyond the four refused; then clone documents: the
// flattened opaque copy, its embedded source and corners, and image names.
#include <cstring>
#include <string>
#include <vector>

#include "../layerops/layer_script_fixture.h"
#include "autopaint/clone_documents.h"
#include "autopaint/clone_points.h"
#include "autopaint/clone_tokens.h"
#include "autopaint/cloning_palette.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "picture/clone_sources.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "script/builtin_vocabulary.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace clone_points_test {

namespace AP = Zantiq::Orvella::AutoPaint;

class ClonePointsTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        AP::AttachClonePoints();
        AP::AttachCloneDocuments();
        Reset();
        doc = Shown(30, 40);
    }
    void TearDown() override {
        Reset();
        AP::DetachCloneDocuments();
        AP::DetachClonePoints();
        LayerTokens::TearDown();
    }
    static void Reset() {
        *engine().clone_control = Brush::clone_control_state{};
        active_brush().bdef.clone_type = 0;
        active_brush().bdef.clone_flags = 0;
        Picture::clone_source = nullptr;
    }
    static Brush::clone_control_state& cs() { return *engine().clone_control; }
    // What the operation recorded, as script text.
    template <class F>
    static std::string Recorded(F f) {
        orvella_test::RecordingChannel channel;
        f();
        return channel.text();
    }
    Picture::canvas* doc = nullptr;
};

TEST_F(ClonePointsTest, ATypeChangeStartsFromCornersWithASourceAndAwaitsEveryPointWithout) {
    // No clone source: the points are forgotten and all destinations awaited.
    AP::set_clone_type(6, false, true);
    EXPECT_EQ(cs().clone_max, 3);
    EXPECT_EQ(cs().clone_cnt, 0);
    EXPECT_EQ(cs().clone_awaiting, 3);
    EXPECT_TRUE(*engine_context().clone_awaiting);
    // With a document as the source: corners, the identity, nothing awaited.
    AP::set_clone_type(1, false, true);
    Picture::clone_source = doc;
    AP::set_clone_type(6, false, true);
    EXPECT_EQ(cs().clone_cnt, 3);
    EXPECT_EQ(cs().clone_awaiting, 0);
    const int16_t corners[4][2] = {{0, 0}, {39, 0}, {39, 29}, {0, 29}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cs().clone_org_h[i], corners[i][0]) << i;
        EXPECT_EQ(cs().clone_org_v[i], corners[i][1]) << i;
        EXPECT_EQ(cs().clone_dest_h[i], corners[i][0]) << i;
        EXPECT_DOUBLE_EQ(cs().clone_dest[2 * i + 1], corners[i][1]) << i;
    }
    Point out{};
    Brush::map_clone_short(engine(), 12, 7, &out);
    EXPECT_EQ(out.h, 12);
    EXPECT_EQ(out.v, 7);
    EXPECT_EQ(active_brush().bdef.clone_type, 6);
    // Out of range: stored as 0 with no points.
    AP::set_clone_type(9, false, true);
    EXPECT_EQ(cs().clone_type, 0);
    EXPECT_EQ(cs().clone_max, 0);
}

// The cloning palette's list: a selection applies its clone type, forced
// (the type in force is applied again and recorded); a key above 8 sets
// type 0; other properties, senders and arguments change nothing.
TEST_F(ClonePointsTest, TheCloningPaletteSetsTheClonesTypeOfTheChosenEntry) {
    namespace DB = Zantiq::Orvella::DataBinding;
    Zantiq::Orvella::AutoPaint::CloningPalette::Finalize();
    active_brush().bdef.clone_type = 2;
    auto* palette = Zantiq::Orvella::AutoPaint::CloningPalette::Instance();
    DB::ListDataSource<short>& types = palette->types();
    types.clear();
    for (short key : {0, 1, 2, 6, 12}) types.addBack(key, std::to_wstring(key));
    EXPECT_EQ(Recorded([&] { types.setSelectedIndex(types.getIndexOfKey(6)); }), "clone_type 6\n");
    EXPECT_EQ(active_brush().bdef.clone_type, 6);
    types.setSelectedIndex(types.getIndexOfKey(1));
    AP::set_clone_type(6, true, false); // changed elsewhere: the list does not follow
    EXPECT_EQ(Recorded([&] { types.setSelectedIndex(types.getIndexOfKey(6)); }), "clone_type 6\n")
        << "the type in force is applied again";
    types.setSelectedIndex(types.getIndexOfKey(12));
    EXPECT_EQ(active_brush().bdef.clone_type, 0) << "a type above 8 is none";
    active_brush().bdef.clone_type = 1;
    const DB::PropertyChangedEventArgs list(DB::ListProperty::kList);
    palette->onCloningTypeChanged(&types, &list);
    const DB::PropertyChangedEventArgs selection(DB::ListProperty::kSelection);
    palette->onCloningTypeChanged(nullptr, &selection);
    palette->onCloningTypeChanged(&types, nullptr);
    EXPECT_EQ(active_brush().bdef.clone_type, 1) << "nothing changed";
    Zantiq::Orvella::AutoPaint::CloningPalette::Finalize();
}

TEST_F(ClonePointsTest, TheSameTypeQuietRecordsNothingAndForcedClearsTheOffsetsOnly) {
    Picture::clone_source = doc;
    AP::set_clone_type(1, false, true);
    AP::add_clone_src_cp(Point{5, 10});
    AP::add_clone_dest_cp(Point{8, 20});
    EXPECT_EQ(cs().clone_delta_h, -10);
    EXPECT_EQ(cs().clone_delta_v, -3);
    EXPECT_EQ(Recorded([] { AP::set_clone_type(1, true, false); }), "");
    EXPECT_EQ(cs().clone_delta_h, -10) << "nothing changed";
    EXPECT_EQ(Recorded([] { AP::set_clone_type(1, false, true); }), "clone_type 1\n");
    EXPECT_EQ(cs().clone_org_h[0], 10) << "no point moves";
    EXPECT_EQ(cs().clone_dest_h[0], 20);
}

TEST_F(ClonePointsTest, SourceAndDestinationPointsWrapAtTheTypesCount) {
    Picture::clone_source = doc;
    // A source point with type 0 makes a one-point clone first.
    EXPECT_EQ(Recorded([] { AP::add_clone_src_cp(Point{2, 3}); }), "clone_type 1\n");
    EXPECT_EQ(cs().clone_type, 1);
    EXPECT_EQ(cs().clone_cnt, 1);
    // A second one replaces point 0 and awaits a new destination.
    AP::add_clone_src_cp(Point{6, 7});
    EXPECT_EQ(cs().clone_org_h[0], 7);
    EXPECT_EQ(cs().clone_awaiting, 1);
    // The engine's first dab places it.
    Brush::EngineCloneHost::get().add_clone_dest_cp(Point{1, 2});
    EXPECT_EQ(cs().clone_awaiting, 0);
    EXPECT_EQ(cs().clone_delta_h, 5);
    EXPECT_EQ(cs().clone_delta_v, 5);
    // A four-point type: the fifth source click replaces point 0.
    AP::set_clone_type(7, false, true);
    for (int i = 0; i < 5; ++i) AP::add_clone_src_cp(Point{int16_t(i), int16_t(10 * i)});
    EXPECT_EQ(cs().clone_org_h[0], 40);
    EXPECT_EQ(cs().clone_cnt, 1);
    // A destination when nothing is awaited replaces point 0, awaiting the rest.
    AP::add_clone_dest_cp(Point{9, 9});
    EXPECT_EQ(cs().clone_dest_h[0], 9);
    EXPECT_EQ(cs().clone_awaiting, 3);
}

TEST_F(ClonePointsTest, EachLineReadsWritesAndListsTheSame) {
    struct Case {
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {"clone_move is_source 1 index 2 dx 1.5 dy -3\n", "clone_move is_source 1 index 2 dx 1.500000 dy -3.000000\n"},
        {"clone_move is_source 5 index 7 dx 99999 dy 0\n", "clone_move is_source 1 index 3 dx 64000.000000 dy 0.000000\n"},
        {"clone_type 6\n", "clone_type 6\n"},
        {"obey_source_selection 1\n", "obey_source_selection 1\n"},
        {"copy_source_selection 0\n", "copy_source_selection 0\n"},
        {"do_4_pt_tiling 1\n", "do_4_pt_tiling 1\n"},
        {"clone_click X 4 Y 5\n", "clone_click X 4 Y 5\n"},
        {"clone_src_add X -4 Y 5\n", "clone_src_add X -4 Y 5\n"},
        {"clone_dest_add X 4 Y 500\n", "clone_dest_add X 4 Y 500\n"},
        {"clone\n", "clone\n"},
        {"clone_open \"/tmp/a b.png\"\n", "clone_open \"/tmp/a b.png\"\n"},
        {"quick_clone clear_image 1 tracing_paper 0 switch_brush 3 clone_color 1\n",
         "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"},
    };
    for (const Case& k : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok) << k.line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.written) << k.line;
    }
    for (const char* bad : {"clone_move is_source 1 index 2 dx 1\n", "clone_src_add X 4\n", "clone extra\n",
                            "quick_clone clear_image 1\n", "clone_open\n"}) {
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

// The option lines are 16-bit setting changes and "clone_open" keeps its
// path as a padded string: their tokens and what the script list shows of
// them. An empty path or one too long for the token is refused.
TEST_F(ClonePointsTest, OptionAndOpenLinesKeepTheirTokensAndListTheirControl) {
    struct Case {
        const char* line;
        const char* hex;
        const char* listed;
    };
    const Case cases[] = {
        {"clone_type 6\n", "0006004E0000000A0006", "4@8+2 0..8 0..0 0..0 ;\n"},
        {"clone_type -3\n", "0006004E0000000AFFFD", "4@8+2 0..8 0..0 0..0 ;\n"},
        {"obey_source_selection 1\n", "0006004F0000000A0001", "2@8+2 0..0 0..0 0..0 ;\n"},
        {"copy_source_selection 0\n", "000600500000000A0000", "2@8+2 0..0 0..0 0..0 ;\n"},
        {"do_4_pt_tiling 2\n", "000600510000000A0002", "2@8+2 0..0 0..0 0..0 ;\n"},
        {"clone_open \"/a.png\"\n", "0038000000000010062F612E706E6700", "15@8+8 0..0 0..0 0..0 ;\n"},
        {"clone_open \"/ab.png\"\n", "0038000000000010072F61622E706E67", "15@8+8 0..0 0..0 0..0 ;\n"},
    };
    for (const Case& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        EXPECT_EQ(forms.hex, c.hex) << c.line;
        EXPECT_EQ(forms.listed, c.listed) << c.line;
    }
    for (const std::string& bad : {std::string("clone_type\n"), std::string("clone_type x\n"),
                                   std::string("clone_type 1 2\n"), std::string("do_4_pt_tiling 99999\n"),
                                   std::string("clone_open \"\"\n"), "clone_open \"" + std::string(256, 'a') + "\"\n"})
        EXPECT_FALSE(orvella_test::session_line_forms(bad).read) << bad;
}

TEST_F(ClonePointsTest, ReplayedLinesMoveAndPlacePointsAndRecordThemAgain) {
    AP::set_clone_type(6, false, true);
    std::string recorded;
    ASSERT_TRUE(Play("clone_click X 11 Y 12\n", &recorded));
    EXPECT_EQ(recorded, "clone_type 0\nclone_type 1\nclone_src_add X 11 Y 12\n");
    EXPECT_EQ(cs().clone_type, 1);
    EXPECT_EQ(Picture::clone_source, doc) << "the current document is the clone source";
    EXPECT_EQ(cs().clone_org_h[0], 11);
    EXPECT_EQ(cs().clone_org_v[0], 12);
    ASSERT_TRUE(Play("clone_dest_add X 1 Y 2\n", &recorded));
    EXPECT_EQ(recorded, "clone_dest_add X 1 Y 2\n");
    EXPECT_EQ(cs().clone_delta_h, 10);
    // An index the parser clamps moves point 3; a move keeps fractions in the
    // double copy and truncates the whole-pixel one.
    AP::set_clone_type(7, false, true);
    const int16_t before = cs().clone_org_h[3];
    ASSERT_TRUE(Play("clone_move is_source 1 index 7 dx 2.75 dy -1.5\n", &recorded));
    EXPECT_EQ(recorded, "clone_move is_source 1 index 3 dx 2.750000 dy -1.500000\n");
    EXPECT_EQ(cs().clone_org_h[3], before + 2);
    EXPECT_DOUBLE_EQ(cs().clone_src[6], before + 2.75);
    // The options set and clear the brush's bits.
    ASSERT_TRUE(Play("do_4_pt_tiling 1\nobey_source_selection 1\ncopy_source_selection 0\n", &recorded));
    EXPECT_EQ(active_brush().bdef.clone_flags, 5);
    EXPECT_EQ(recorded, "do_4_pt_tiling 1\nobey_source_selection 1\ncopy_source_selection 0\n");
}

TEST_F(ClonePointsTest, AStoredMoveBeyondTheFourSlotsIsRefusedAndTouchesNothing) {
    Picture::clone_source = doc;
    AP::set_clone_type(7, false, true);
    const Brush::clone_control_state was = cs();
    for (const int16_t index : {int16_t(4), int16_t(7), int16_t(-1), int16_t(0x7FFF)}) {
        // The token as a recorder that is not ours might have stored it.
        session_channel* out = token_start(1, 2);
        AP::put_clone_move(out, 1, index, 5.0, 5.0);
        token_end(out);
        std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*out->buffer),
                                         reinterpret_cast<unsigned char*>(*out->buffer) + out->capacity);
        session_dispose(out);
        session_channel* in = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        ASSERT_EQ(session_get_header(in, &header), 0);
        EXPECT_FALSE(AP::proc_clone_move(kRequestReplay, in, &header, nullptr, false)) << index;
        session_dispose(in);
        EXPECT_EQ(std::memcmp(&cs(), &was, sizeof was), 0) << index;
    }
    EXPECT_FALSE(AP::move_clone_point(true, 4, 1, 1));
    EXPECT_FALSE(AP::move_clone_point(false, -1, 1, 1));
}

TEST_F(ClonePointsTest, TracingPaperNeedsASourceAndAnEmbeddedImage) {
    EXPECT_FALSE(AP::can_use_tracing_paper(nullptr));
    Picture::clone_source = doc;
    EXPECT_FALSE(AP::can_use_tracing_paper(doc)) << "no embedded image";
    Picture::canvas* copy = AP::clone_copy(doc, doc, false);
    ASSERT_EQ(copy, doc);
    EXPECT_TRUE(AP::can_use_tracing_paper(doc));
}

TEST_F(ClonePointsTest, AClonedCopyIsTheOpaqueCompositeEmbeddedWithItsCorners) {
    FillRect(doc, Rect{0, 0, 30, 40}, 0x00102030u);
    Picture::layer* top = Layer(doc, 0x00C08040u);
    top->bounds = Rect{0, 0, 30, 40};
    const std::vector<unsigned int> composite = Composite(doc);
    Picture::canvas* copy = AP::make_clone_copy(doc, 7); // blocks of 7 cut at both edges
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 30);
    EXPECT_EQ(copy->width, 40);
    EXPECT_TRUE(emptyqueue(&copy->children)) << "one layer";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelAt(copy, x, y), composite[size_t(y) * 40 + x] | 0xFF000000u) << x << "," << y;
    dispose_picture(copy);
    // Embedded into another document: its clone source is that image.
    Picture::canvas* other = Shown(30, 40);
    ASSERT_EQ(AP::clone_copy(doc, other, false), other);
    EXPECT_EQ(other->clone_images.size(), 1u);
    EXPECT_EQ(Picture::clone_source, other->clone_picture);
}

TEST_F(ClonePointsTest, EmbeddedImageNamesCountOnAndStayShort) {
    const auto embed = [&](const char* name) {
        Picture::CloneSourceImage* image = new Picture::CloneSourceImage(doc, 2, 2, TKvoStringUTF8(name));
        doc->clone_images.push_back(image);
    };
    const auto name = [&](const char* from) {
        TKvoStringUTF8 out;
        AP::create_clone_filename(doc, TKvoStringUTF8(from), out);
        return std::string(out.GetUTF8());
    };
    EXPECT_EQ(name("Flower.jpg"), "Flower");
    embed("Flower");
    EXPECT_EQ(name("Flower.jpg"), "Flower 002");
    embed("Flower 002");
    EXPECT_EQ(name("Flower.jpg"), "Flower 003");
    embed("Flower 007");
    EXPECT_EQ(name("Flower 007.tif"), "Flower 008");
    embed("Flower 000");
    EXPECT_EQ(name("Flower 000"), "Flower 000 002");
    embed("Flower 12a");
    EXPECT_EQ(name("Flower 12a"), "Flower 12a 002");
    const std::string longName(70, 'a');
    const std::string cut = name((longName.substr(0, 35) + std::string(35, 'b')).c_str());
    EXPECT_EQ(cut, std::string(31, 'a') + "..." + std::string(30, 'b'));
    embed("X");
    for (int i = 2; i <= 999; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "X %03d", i);
        embed(n);
    }
    EXPECT_EQ(name("X"), "X");
}

} // namespace clone_points_test
