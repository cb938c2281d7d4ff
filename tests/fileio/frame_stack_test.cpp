// Frame stack files: the pixel storages, the header checked against the file
// before anything is allocated, frames kept exactly through adds, deletes
// and inserts in every storage and both byte orders, onion-skin sheets, and
// a failed write that leaves the file as it was.
#include "fileio_fixture.h"

#include "fileio/frame_stack_access.h"
#include "fileio/frame_stack_clone.h"
#include "fileio/frame_stack_file.h"
#include "fileio/frame_stack_names.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

std::string stackBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t stackPixel(Picture::picture* c, int y, int x) {
    uint32_t v = 0;
    EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &v));
    return v;
}

void stackFill(Picture::picture* p, uint32_t value) {
    std::vector<uint32_t> row(size_t(p->width), value);
    for (int y = 0; y < p->height; ++y) ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
}

// A colour each storage keeps exactly (a cube level, five-bit steps, grey).
uint32_t exactColour(int storage, int k) {
    const uint32_t level = uint32_t(51 * (k % 6));
    switch (storage) {
    case 1: return 0xFF000000u | uint32_t(k * 0x010203);
    case 2: return 0xFF000000u | (((uint32_t(k) * 33) >> 2) & 0xFF) << 16 | 0x00FF00u;
    case 3: return 0xFF000000u | level << 16 | level << 8 | level;
    default: return (level << 16) | (level << 8) | level; // grey frames load with mask 0
    }
}

class FrameStackTest : public FileIOTest {
protected:
    void TearDown() override {
        const std::vector<multiframe_file*> open = FileIO::movies();
        for (multiframe_file* file : open) (void)FileIO::end_frame_access(file->canvas_shown);
        FileIOTest::TearDown();
    }
    std::string At(const std::string& name) { return scratch.folder("frames") + "/" + name; }

    // A stack of `frames` frames each filled with exactColour(storage, k),
    // attached to a new document.
    Picture::canvas* Stack(const std::string& path, int storage, int frames, int slots = 2) {
        std::string problem;
        EXPECT_TRUE(FileIO::make_multiframe_file(path, 6, 5, storage, 0, problem)) << problem;
        return Attach(path, storage, frames, slots);
    }
    Picture::canvas* Attach(const std::string& path, int storage, int frames, int slots) {
        std::string problem;
        multiframe_file* file = FileIO::open_multiframe_file(path, true, slots, slots - 1, problem);
        EXPECT_NE(file, nullptr) << problem;
        if (file == nullptr) return nullptr;
        Picture::canvas* c = Document(6, 5);
        c->paper_color = 0x00FFFFFFu;
        FileIO::attach_frame_stack(file, c, false);
        for (int k = int(file->header.frame_count); k < frames; ++k) {
            if (k > 0) EXPECT_TRUE(FileIO::frame_page_up(false));
            stackFill(c, exactColour(storage, k));
            c->changes.setSilently(true);
        }
        EXPECT_TRUE(FileIO::frame_goto_start());
        return c;
    }
    // The first pixel of every frame of a closed stack file, read again.
    std::vector<uint32_t> Frames(const std::string& path) {
        std::string problem;
        std::unique_ptr<multiframe_file> file(FileIO::open_multiframe_file(path, false, 1, 0, problem));
        EXPECT_TRUE(file) << problem;
        std::vector<uint32_t> out;
        if (!file) return out;
        Picture::canvas* shown = Picture::canvas::GetCanvasMainBuffer();
        Picture::canvas* c = Document(6, 5);
        Picture::canvas::SetCanvasMainBuffer(shown);
        for (int k = 0; k < file->header.frame_count; ++k) {
            EXPECT_TRUE(FileIO::load_frame_from_file(file.get(), k, c));
            out.push_back(stackPixel(c, 5, 4));
        }
        return out;
    }
    orvella_test::ScratchFolder scratch{"orvella-frames-"};
};

TEST_F(FrameStackTest, FramesKeepThroughEditsInEveryStorage) {
    for (int storage = 1; storage <= 4; ++storage) {
        SCOPED_TRACE(storage);
        const std::string path = At("s" + std::to_string(storage) + ".frm");
        const std::string other = At("o" + std::to_string(storage) + ".frm");
        Picture::canvas* c = Stack(other, storage, 2);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(FileIO::end_frame_access(c));
        c = Stack(path, storage, 3);
        ASSERT_NE(c, nullptr);
        const auto e = [&](int k) { return exactColour(storage, k); };
        EXPECT_EQ(Frames(path), (std::vector<uint32_t>{e(0), e(1), e(2)}));
        std::string problem;
        // Two blank frames at the end of three, with frame 1 current.
        ASSERT_TRUE(FileIO::frame_page_up(false));
        ASSERT_TRUE(FileIO::add_blank_frames(2, 3, problem)) << problem;
        EXPECT_EQ(FileIO::frame_chan()->current_frame, 1);
        EXPECT_EQ(stackPixel(c, 0, 0), e(1));
        std::vector<uint32_t> blank = Frames(path);
        ASSERT_EQ(blank.size(), 5u);
        const uint32_t paper = blank[3];
        EXPECT_EQ(blank, (std::vector<uint32_t>{e(0), e(1), e(2), paper, paper}));
        // Frames 2 to 3 (1-based) of five while frame 4 (0-based) is current.
        ASSERT_TRUE(FileIO::frame_goto_end());
        ASSERT_TRUE(FileIO::delete_frames(1, 2, problem)) << problem;
        EXPECT_EQ(FileIO::frame_chan()->current_frame, 2);
        EXPECT_EQ(Frames(path), (std::vector<uint32_t>{e(0), paper, paper}));
        // The other stack's two frames at position 1.
        ASSERT_TRUE(FileIO::insert_movie(other, 1, problem)) << problem;
        EXPECT_EQ(Frames(path), (std::vector<uint32_t>{e(0), e(0), e(1), paper, paper}));
        EXPECT_FALSE(FileIO::insert_movie(path, 0, problem));
        EXPECT_FALSE(FileIO::delete_frames(0, 5, problem));
        EXPECT_EQ(stackBytes(path).size(), 20u + 5u * 30u * size_t(FileIO::frame_bytes_per_pixel(storage)));
    }
}

// Deleting frames that hold the current one shows the frame now in its
// place, or the new last frame when the deleted ones were the last.
TEST_F(FrameStackTest, DeletingTheCurrentFrameShowsTheNextOrTheNewLast) {
    const struct {
        int first, count, current;
        int shown;   // the new current frame
        int holding; // the old frame it holds
    } cases[] = {
        {3, 2, 4, 2, 2}, // the last two while on the last
        {3, 2, 3, 2, 2}, // the last two while on the first of them
        {4, 1, 4, 3, 3}, // the last alone
        {1, 2, 2, 1, 3}, // two in the middle: the frame after them moves in
    };
    int made = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << " + " << k.count << " on " << k.current);
        Picture::canvas* c = Stack(At("cut" + std::to_string(made++) + ".frm"), 1, 5);
        ASSERT_NE(c, nullptr);
        for (int f = 0; f < k.current; ++f) ASSERT_TRUE(FileIO::frame_page_up(false));
        std::string problem;
        ASSERT_TRUE(FileIO::delete_frames(k.first, k.count, problem)) << problem;
        EXPECT_EQ(FileIO::frame_chan()->header.frame_count, 5 - k.count);
        EXPECT_EQ(FileIO::frame_chan()->current_frame, k.shown);
        EXPECT_EQ(stackPixel(c, 2, 2), exactColour(1, k.holding));
        ASSERT_TRUE(FileIO::end_frame_access(c));
    }
}

TEST_F(FrameStackTest, BigEndianFilesReadAndGrowBigEndian) {
    const std::string path = At("big.frm");
    FileIO::FrameStackHeader h;
    h.frame_count = 1;
    h.height = 6;
    h.width = 5;
    h.byte_order = 0;
    h.storage = 2;
    h.frame_size = 60;
    const uint32_t colour = 0xFF000000u | 0x00FF00u | 0x000084u;
    std::vector<uint32_t> row(5, colour);
    std::string bytes(reinterpret_cast<const char*>(FileIO::encode_frame_stack_header(h).data()), 20);
    std::vector<uint8_t> rec(60);
    for (int y = 0; y < 6; ++y) FileIO::encode_frame_row(2, true, row.data(), rec.data() + y * 10, 5);
    bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    std::ofstream(path, std::ios::binary) << bytes;
    Picture::canvas* c = Attach(path, 2, 1, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(stackPixel(c, 2, 2), colour);
    std::string problem;
    ASSERT_TRUE(FileIO::add_blank_frames(1, 0, problem)) << problem;
    ASSERT_TRUE(FileIO::frame_goto_end());
    ASSERT_TRUE(FileIO::frame_page_up(false)); // a new frame after the last, a copy
    ASSERT_TRUE(FileIO::frame_goto_start());
    ASSERT_TRUE(FileIO::end_frame_access(c));
    const std::string back = stackBytes(path);
    ASSERT_GE(back.size(), 20u);
    EXPECT_EQ(uint8_t(back[8]), 0);
    EXPECT_EQ(uint8_t(back[3]), 3); // three frames, counted big-endian
    EXPECT_EQ(Frames(path), (std::vector<uint32_t>{0xFFFFFFFFu, colour, colour}));
}

TEST_F(FrameStackTest, OnionSkinSheetsShowEarlierFramesDimmed) {
    Picture::canvas* c = Stack(At("onion.frm"), 1, 3, 3);
    ASSERT_NE(c, nullptr);
    multiframe_file* file = FileIO::frame_chan();
    EXPECT_EQ(stackPixel(file->sheets[0], 0, 0), 0x3F3F3F3Fu); // nothing before frame 0
    ASSERT_FALSE(FileIO::is_movie_onion_skinning_enabled());
    ASSERT_TRUE(FileIO::frame_goto_end());
    EXPECT_EQ(stackPixel(file->sheets[0], 1, 1), exactColour(1, 0));
    EXPECT_EQ(stackPixel(file->sheets[1], 1, 1), exactColour(1, 1));
    // Turning onion skinning on dims the sheets and keeps what is painted.
    stackFill(c, 0xFF123456u);
    FileIO::toggle_movie_onion_skinning();
    EXPECT_EQ(stackPixel(c, 2, 2), 0xFF123456u);
    EXPECT_EQ(stackPixel(file->sheets[1], 1, 1), (exactColour(1, 1) >> 2) & 0x3F3F3F3Fu);
    EXPECT_EQ(file->shown_slots[1].thumbnail[0], exactColour(1, 1)); // thumbnails stay undimmed
    FileIO::toggle_movie_onion_skinning();
    EXPECT_FALSE(FileIO::frame_page_down() && FileIO::frame_page_down() && FileIO::frame_page_down());
}

// With four and five slots the earlier frames are dimmed by 6 (red, green
// and blue each, the mask byte cleared) and by 8 (every byte), and before
// the first frame a sheet shows white divided the same way.
TEST_F(FrameStackTest, OnionSkinsOfFourAndFiveSlotsDivideBySixAndByEight) {
    const struct {
        int slots, sheet;
        uint32_t frame, dimmed, white;
    } cases[] = {
        // 0x68 / 6 = 0x11, 0x88 / 6 = 0x16, 0x98 / 6 = 0x19.
        {4, 1, 0x48688898u, 0x00111619u, 0x2A2A2A2Au},
        // 0x50 >> 3 = 0x0A, 0x70 >> 3 = 0x0E, 0x90 >> 3 = 0x12, 0xA0 >> 3 = 0x14.
        {5, 2, 0x507090A0u, 0x0A0E1214u, 0x1F1F1F1Fu},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.slots);
        const std::string path = At("onion" + std::to_string(k.slots) + ".frm");
        std::string problem;
        ASSERT_TRUE(FileIO::make_multiframe_file(path, 6, 5, 1, 0, problem)) << problem;
        multiframe_file* file = FileIO::open_multiframe_file(path, true, k.slots, k.slots - 1, problem);
        ASSERT_NE(file, nullptr) << problem;
        Picture::canvas* c = Document(6, 5);
        FileIO::attach_frame_stack(file, c, false);
        for (int f = 0; f < k.slots; ++f) {
            if (f > 0) ASSERT_TRUE(FileIO::frame_page_up(false));
            stackFill(c, 0x40608090u + uint32_t(f) * 0x08080808u);
            c->changes.setSilently(true);
        }
        ASSERT_TRUE(FileIO::frame_goto_start());
        for (int s = 0; s + 1 < k.slots; ++s) {
            EXPECT_EQ(stackPixel(file->sheets[size_t(s)], 3, 2), k.white) << "sheet " << s;
            EXPECT_EQ(file->shown_slots[size_t(s)].thumbnail[0], 0xFFFFFFFFu) << "sheet " << s;
        }
        // On the last frame, sheet s shows frame s.
        ASSERT_TRUE(FileIO::frame_goto_end());
        ASSERT_FALSE(FileIO::is_movie_onion_skinning_enabled());
        EXPECT_EQ(stackPixel(file->sheets[size_t(k.sheet)], 3, 2), k.frame);
        FileIO::toggle_movie_onion_skinning();
        EXPECT_EQ(stackPixel(file->sheets[size_t(k.sheet)], 3, 2), k.dimmed);
        EXPECT_EQ(file->shown_slots[size_t(k.sheet)].thumbnail[0], k.frame) << "thumbnails stay undimmed";
        FileIO::toggle_movie_onion_skinning();
        EXPECT_EQ(stackPixel(file->sheets[size_t(k.sheet)], 3, 2), k.frame);
        ASSERT_TRUE(FileIO::end_frame_access(c));
    }
}

// Thumbnail row j shows picture row (0x8000 + j * step) >> 16, the step
// the picture's height over the thumbnail's rounded to 16.16: a two-row
// frame gets 44 thumbnail rows at a step of 2979, and row 11, at exactly
// half way down the picture, shows its second row.
TEST_F(FrameStackTest, AThumbnailRowHalfWayBetweenTwoPictureRowsShowsTheLower) {
    const std::string path = At("thumb.frm");
    std::string problem;
    ASSERT_TRUE(FileIO::make_multiframe_file(path, 2, 4, 1, 0, problem)) << problem;
    multiframe_file* file = FileIO::open_multiframe_file(path, true, 2, 1, problem);
    ASSERT_NE(file, nullptr) << problem;
    ASSERT_EQ(file->thumb_height, 44);
    ASSERT_EQ(file->thumb_width, 89);
    Picture::canvas* c = Document(2, 4);
    FileIO::attach_frame_stack(file, c, false);
    const uint32_t upper[4] = {0x00102030u, 0x00405060u, 0x00708090u, 0x00A0B0C0u};
    const uint32_t lower[4] = {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu};
    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), 0, 0, 4, upper));
    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), 1, 0, 4, lower));
    c->changes.setSilently(true);
    // The current frame's thumbnail is made from the canvas; on the next
    // frame the sheet's is made from the stored rows.
    ASSERT_TRUE(FileIO::goto_frame(file, 0, false));
    const std::vector<uint32_t> fromCanvas = file->shown_slots[1].thumbnail;
    ASSERT_TRUE(FileIO::frame_page_up(false));
    const std::vector<uint32_t> fromFile = file->shown_slots[0].thumbnail;
    for (const std::vector<uint32_t>* thumbnail : {&fromCanvas, &fromFile}) {
        ASSERT_EQ(thumbnail->size(), 44u * 89u);
        const auto at = [&](int row, int column) { return (*thumbnail)[size_t(row) * 89 + size_t(column)]; };
        for (int row : {0, 10}) EXPECT_EQ(at(row, 0), upper[0]) << row;
        for (int row : {11, 12, 43}) EXPECT_EQ(at(row, 0), lower[0]) << row;
        // Columns: 89 over 4 pixels at a step of 2945; column 67 is the last
        // before pixel 3 ((0x8000 + 67 * 2945) >> 16 = 3.51 is 3 already).
        EXPECT_EQ(at(11, 22), lower[1]);
        EXPECT_EQ(at(11, 67), lower[3]);
    }
}

TEST_F(FrameStackTest, FailedWritesLeaveTheFileAsItWas) {
    const std::string path = At("full.frm");
    Picture::canvas* c = Stack(path, 1, 3);
    ASSERT_NE(c, nullptr);
    const std::string before = stackBytes(path);
    // Writes beyond the limit fail (EFBIG) instead of stopping the process.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string problem;
    const bool added = FileIO::add_blank_frames(4, 1, problem);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(added);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(stackBytes(path), before);
    EXPECT_EQ(FileIO::frame_chan()->header.frame_count, 3);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch.folder("frames"))) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"full.frm"});
    // A header that cannot be written is said, not left for the open to find.
    EXPECT_FALSE(FileIO::make_multiframe_file("/dev/full", 4, 4, 1, 0, problem));
    EXPECT_NE(problem.find("header"), std::string::npos);
    EXPECT_FALSE(FileIO::make_multiframe_file(At("bad.frm"), 4, 4, 5, 0, problem));
}

// A frame host that keeps what it is asked to tell, registered while it lives.
struct TellingFrameHost : FileIO::IFrameStackHost {
    TellingFrameHost() : before(FileIO::FrameStackHost::set(this)) {}
    ~TellingFrameHost() override { FileIO::FrameStackHost::set(before); }
    void tell(const std::string& message) override { told.push_back(message); }
    FileIO::IFrameStackHost* before;
    std::vector<std::string> told;
};

// A record the file no longer holds (cut short behind the program's back) is
// told by its frame number and the move does not answer success, whether it
// is the frame to show, an earlier frame's sheet or the first frame.
TEST_F(FrameStackTest, AFrameThatCannotBeReadIsToldAndTheMoveFails) {
    TellingFrameHost host;
    std::string path = At("cut.frm");
    Picture::canvas* c = Stack(path, 1, 3, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(host.told.empty());
    // Only frame 1 (of 3) is left in the file; the stream is opened again so
    // that no buffer of it still holds the records cut off.
    const auto cut = [](multiframe_file* file, uintmax_t length) {
        std::filesystem::resize_file(file->path, length);
        std::fclose(file->stream);
        file->stream = std::fopen(file->path.c_str(), "r+b");
        ASSERT_NE(file->stream, nullptr);
    };
    cut(FileIO::frame_chan(), 20u + 30u * size_t(FileIO::frame_bytes_per_pixel(1)));
    // The frames told since the last look, by the 1-based numbers the person sees.
    const auto told = [&] {
        std::vector<int> frames;
        const std::string head = "Frame ", tail = " could not be read from " + path + ":";
        for (const std::string& t : host.told) {
            const size_t end = t.find(tail);
            EXPECT_TRUE(t.rfind(head, 0) == 0 && end != std::string::npos) << t;
            frames.push_back(end == std::string::npos ? -1 : std::atoi(t.substr(head.size(), end).c_str()));
        }
        host.told.clear();
        return frames;
    };
    using Frames = std::vector<int>;
    EXPECT_FALSE(FileIO::frame_page_up(false));
    EXPECT_EQ(FileIO::frame_chan()->current_frame, 1);
    EXPECT_EQ(told(), Frames{2});
    // The canvas shows frame 3, the sheets frames 1 and 2.
    EXPECT_FALSE(FileIO::frame_goto_end());
    EXPECT_EQ(told(), (Frames{3, 2}));
    FileIO::revert_frame();
    EXPECT_EQ(told(), Frames{3});
    FileIO::toggle_movie_onion_skinning();
    EXPECT_EQ(told(), Frames{2});
    FileIO::toggle_movie_onion_skinning();
    EXPECT_EQ(told(), Frames{2});
    EXPECT_TRUE(FileIO::frame_goto_start());
    EXPECT_EQ(told(), Frames{});
    ASSERT_TRUE(FileIO::end_frame_access(c));
    // A stack whose first frame goes after it was opened.
    const std::string one = At("one.frm");
    Picture::canvas* first = Stack(one, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(FileIO::end_frame_access(first));
    std::string problem;
    multiframe_file* file = FileIO::open_multiframe_file(one, true, 2, 1, problem);
    ASSERT_NE(file, nullptr) << problem;
    cut(file, 20u);
    EXPECT_FALSE(FileIO::attach_frame_stack(file, Document(6, 5), false));
    path = one;
    EXPECT_EQ(told(), Frames{1});
}

// A movie clone source follows the painted movie's moves by the offset taken
// at the first of them; where it has no such frame it stays, and moving back
// it also stays when its own frame plus the offset is 0 or less.
TEST_F(FrameStackTest, AMovieCloneSourceFollowsByItsOffset) {
    struct Move {
        bool (*move)();
        int painted, source;
    };
    const auto up = [] { return FileIO::frame_page_up(false); };
    const auto down = [] { return FileIO::frame_page_down(); };
    const auto start = [] { return FileIO::frame_goto_start(); };
    const auto end = [] { return FileIO::frame_goto_end(); };
    const struct {
        int sourceAt, paintedAt; // when the source is chosen
        std::vector<Move> moves;
        int afterDelete;         // the source's frame once the first frame is deleted
    } kCases[] = {
        // Offset 3 on a five-frame source.
        {3, 0, {{up, 1, 4}, {up, 2, 4}, {down, 1, 4}, {start, 0, 3}, {end, 5, 3}}, 3},
        // Offset -2: back from 4 to 3 would show source frame 1, refused as
        // the source's frame 2 plus the offset is 0; forward it follows.
        {2, 4, {{down, 3, 2}, {up, 4, 2}, {up, 5, 3}}, 2},
    };
    int made = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(made);
        Picture::canvas* source = Stack(At("source" + std::to_string(made) + ".frm"), 1, 5);
        Picture::canvas* painted = Stack(At("painted" + std::to_string(made++) + ".frm"), 1, 6);
        Picture::canvas::SetCanvasMainBuffer(source);
        for (int k = 0; k < c.sourceAt; ++k) ASSERT_TRUE(FileIO::frame_page_up(false));
        Picture::canvas::SetCanvasMainBuffer(painted);
        for (int k = 0; k < c.paintedAt; ++k) ASSERT_TRUE(FileIO::frame_page_up(false));
        Picture::clone_source = source;
        FileIO::arm_movie_clone(source->frame_stack);
        for (const Move& m : c.moves) {
            EXPECT_TRUE(m.move());
            EXPECT_EQ(painted->frame_stack->current_frame, m.painted);
            EXPECT_EQ(source->frame_stack->current_frame, m.source) << "painted at " << m.painted;
        }
        // Deleting frames takes the source along too, silently where it cannot.
        std::string problem;
        ASSERT_TRUE(FileIO::delete_frames(0, 1, problem)) << problem;
        EXPECT_EQ(source->frame_stack->current_frame, c.afterDelete);
        Picture::clone_source = nullptr;
        FileIO::movie_clone() = {};
    }
}

// Frames taller than the frame buffer's band (storage 1: 262 rows of 1000
// pixels a band, storage 2 big-endian: 524): an open stack holds one band
// beside its pictures, a sheet shows its pro-rated white without a tile of
// its own, and every row comes back where it was, through the canvas, the
// sheets and their thumbnails, and the records copied by adds and deletes.
TEST_F(FrameStackTest, FramesTallerThanABandKeepEveryRowAndHoldOneBand) {
    constexpr int kWidth = 1000, kHeight = 700;
    const auto wide = [](uint32_t v) { return (v * 33) >> 2; };
    const auto colour = [&](int storage, int k, int y) {
        if (storage == 1) return 0xFF000000u | uint32_t(y) << 8 | uint32_t(k);
        return 0xFF000000u | wide(uint32_t(y) % 32) << 16 | wide(uint32_t(k) % 32) << 8 | wide(uint32_t(y) / 32 % 32);
    };
    const int edges[] = {0, 261, 262, 523, 524, 525, 699};
    // The rows at the band edges of a picture, against frame k.
    const auto rowsAre = [&](Picture::picture* p, int storage, int k) {
        for (int y : edges) EXPECT_EQ(stackPixel(p, y, kWidth - 1), colour(storage, k, y)) << "row " << y;
    };
    const struct {
        int storage;
        uint16_t order;
    } cases[] = {{1, FileIO::kFrameStackLittleEndian}, {2, FileIO::kFrameStackBigEndian}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.storage);
        const std::string path = At("tall" + std::to_string(t.storage) + ".frm");
        FileIO::FrameStackHeader h;
        h.height = kHeight;
        h.width = kWidth;
        h.byte_order = t.order;
        h.storage = int16_t(t.storage);
        h.frame_size = kHeight * kWidth * FileIO::frame_bytes_per_pixel(t.storage);
        const auto header = FileIO::encode_frame_stack_header(h);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 20);
        std::string problem;
        multiframe_file* file = FileIO::open_multiframe_file(path, true, 3, 2, problem);
        ASSERT_NE(file, nullptr) << problem;
        Picture::canvas* c = Document(kHeight, kWidth);
        c->paper_color = 0x00FFFFFFu;
        FileIO::attach_frame_stack(file, c, false);
        EXPECT_LE(file->frame_buffer.size(), FileIO::kFrameBandBytes) << "one band, not a frame";
        for (Picture::layer* sheet : {file->sheets[0], file->sheets[1]})
            for (int row = 0; row < tile_store::tiles_down(sheet->pixel_db.get()); ++row)
                for (int column = 0; column < tile_store::tiles_across(sheet->pixel_db.get()); ++column)
                    ASSERT_TRUE(tile_store::tile_solid(sheet->pixel_db.get(), column, row, nullptr))
                        << "a sheet before the first frame holds no tile";
        // Three frames painted row by row, each stored as the next is made.
        for (int k = 0; k < 3; ++k) {
            for (int y = 0; y < kHeight; ++y) {
                const std::vector<uint32_t> row(size_t(kWidth), colour(t.storage, k, y));
                ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data()));
            }
            c->changes.setSilently(true);
            ASSERT_TRUE(FileIO::frame_page_up(false));
        }
        // At the new fourth frame the sheets show frames 1 and 2, and their
        // thumbnails sample the rows as stored.
        rowsAre(file->sheets[0], t.storage, 1);
        rowsAre(file->sheets[1], t.storage, 2);
        for (int j = 0; j < file->thumb_height; ++j) {
            const int y = int((0x8000 + j * ((int64_t(kHeight) << 16) / file->thumb_height)) >> 16);
            EXPECT_EQ(file->shown_slots[1].thumbnail[size_t(j) * size_t(file->thumb_width)], colour(t.storage, 2, y));
        }
        // Leaving the new frame stores it, a copy of frame 2.
        ASSERT_TRUE(FileIO::frame_goto_start());
        rowsAre(c, t.storage, 0);
        // A blank frame at 1, then frame 2 (the old frame 1) deleted.
        ASSERT_TRUE(FileIO::add_blank_frames(1, 1, problem)) << problem;
        ASSERT_TRUE(FileIO::delete_frames(2, 1, problem)) << problem;
        ASSERT_EQ(file->header.frame_count, 4);
        for (int frame : {0, 1, 2, 3}) {
            ASSERT_TRUE(FileIO::load_frame_from_file(file, frame, c));
            if (frame == 1) {
                for (int y : edges) EXPECT_EQ(stackPixel(c, y, kWidth - 1), 0xFFFFFFFFu) << "paper, row " << y;
            } else {
                rowsAre(c, t.storage, frame == 0 ? 0 : 2);
            }
        }
        ASSERT_TRUE(FileIO::frame_goto_start());
        ASSERT_TRUE(FileIO::end_frame_access(c));
        EXPECT_EQ(stackBytes(path).size(), 20u + 4u * size_t(h.frame_size));
    }
}

TEST_F(FrameStackTest, StoragesConvertAsStored) {
    const struct {
        uint32_t in;
        int storage;
        uint32_t stored, back;
    } cases[] = {
        {0x00FFFFFFu, 3, 0, 0xFFFFFFFFu},     {0x00000000u, 3, 255, 0xFF000000u},
        {0x00FF0000u, 3, 35, 0xFFFF0000u},    {0x00191919u, 3, 255, 0xFF000000u},
        {0x001A1A1Au, 3, 172, 0xFF333333u},   {0x7FFFFFFFu, 2, 0x7FFF, 0x00FFFFFFu},
        {0x80000000u, 2, 0x8000, 0xFF000000u}, {0x00010100u, 4, 1, 0x00010101u},
        {0x00010000u, 4, 0, 0x00000000u},
    };
    for (const auto& c : cases) {
        uint8_t bytes[4] = {};
        uint32_t back = 0;
        FileIO::encode_frame_row(c.storage, false, &c.in, bytes, 1);
        const uint32_t stored = c.storage == 2 ? uint32_t(bytes[0] | bytes[1] << 8) : bytes[0];
        EXPECT_EQ(stored, c.stored) << std::hex << c.in;
        FileIO::decode_frame_row(c.storage, false, bytes, &back, 1);
        EXPECT_EQ(back, c.back) << std::hex << c.in;
    }
    const struct {
        int h, w, th, tw;
    } thumbs[] = {{480, 640, 66, 89}, {640, 480, 67, 50}, {1, 1000, 1, 89}, {1, 1, 67, 67}};
    for (const auto& t : thumbs) {
        int16_t th = 0, tw = 0;
        FileIO::frame_thumbnail_size(t.h, t.w, th, tw);
        EXPECT_EQ(th, t.th);
        EXPECT_EQ(tw, t.tw);
    }
}

TEST_F(FrameStackTest, RefusesBeforeAnything) {
    const auto header = [](int32_t count, int16_t storage, int32_t offset, int32_t size, uint16_t order,
                           int16_t height = 100, int16_t width = 100) {
        FileIO::FrameStackHeader h;
        h.frame_count = count;
        h.height = height;
        h.width = width;
        h.byte_order = order;
        h.storage = storage;
        h.data_offset = offset;
        h.frame_size = size;
        return FileIO::encode_frame_stack_header(h);
    };
    const struct {
        std::array<uint8_t, 20> bytes;
        uint64_t length;
        bool ok;
    } cases[] = {
        {header(2, 1, 20, 40000, 0xFFFF), 80020, true},
        {header(2, 2, 20, 20000, 0), 40020, true},
        {header(3, 1, 20, 40000, 0xFFFF), 80020, false},    // a frame beyond the file
        {header(0, 0, 20, 0, 0xFFFF), 20, false},           // storage 0
        {header(0, 5, 20, 10000, 0xFFFF), 20, false},       // storage 5
        {header(1, 4, 24, 10000, 0xFFFF), 10024, false},    // frames not after the header
        {header(1, 4, 20, 9999, 0xFFFF), 10020, false},     // size not height x width
        {header(1, 4, 20, 10001, 0xFFFF), 10021, false},    // nor a byte more, in a file that holds it
        {header(1, 1, 20, 40004, 0xFFFF), 40024, false},    // nor a pixel more
        {header(1, 2, 20, 40000, 0xFFFF), 40020, false},    // nor the size of another storage
        {header(-1, 4, 20, 10000, 0xFFFF), 20, false},      // negative count
        {header(0x7FFFFFFF, 1, 20, 40000, 0), 80020, false}, // count x size beyond 32 bits
        {header(1, 1, 20, 40000, 0xFFFF), (uint64_t(1) << 31) + 5, false}, // over 2 GiB
        {header(1, 1, 20, 40000, 0x1234), 40020, false},    // neither byte order
        {header(2, 1, 20, 40000, 0xFFFF), 80019, false},    // the last frame a byte short
        {header(1, 1, 20, 40000, 0xFFFF), uint64_t(FileIO::kFrameStackMostBytes), true},   // 2 GiB less a byte
        {header(1, 1, 20, 40000, 0xFFFF), uint64_t(FileIO::kFrameStackMostBytes) + 1, false}, // 2 GiB
        {header(1, 4, 20, 16382, 0xFFFF, 1, 16382), 16402, true},  // the widest frames
        {header(1, 4, 20, 16383, 0xFFFF, 1, 16383), 16403, false}, // wider
        {header(1, 4, 20, 16383, 0xFFFF, 16383, 1), 16403, false}, // taller
        {header(1, 4, 20, 0, 0xFFFF, 100, 0), 20, false},          // no columns
        {header(1, 4, 20, 0, 0xFFFF, 0, 100), 20, false},          // no rows
        {header(1, 1, 20, 40000, 0x00FF), 40020, false},
    };
    for (const auto& c : cases) {
        FileIO::FrameStackHeader out;
        EXPECT_EQ(FileIO::decode_frame_stack_header(c.bytes.data(), 20, c.length, out).empty(), c.ok)
            << int(c.bytes[10]) << " " << c.length;
    }
    FileIO::FrameStackHeader out;
    EXPECT_FALSE(FileIO::decode_frame_stack_header(cases[0].bytes.data(), 19, 80020, out).empty());
    // One to five frames shown at once, the current one among them.
    {
        const std::string stack = At("slots.frm");
        std::ofstream(stack, std::ios::binary)
            << std::string(reinterpret_cast<const char*>(header(1, 4, 20, 10000, 0xFFFF).data()), 20)
            << std::string(10000, '\x80');
        const struct {
            int slots, current;
            bool opens;
        } slots[] = {{1, 0, true}, {5, 4, true}, {2, 2, false}, {6, 0, false}, {0, 0, false}, {2, -1, false}};
        for (const auto& k : slots) {
            std::string problem;
            std::unique_ptr<multiframe_file> file(FileIO::open_multiframe_file(stack, false, k.slots, k.current, problem));
            EXPECT_EQ(file != nullptr, k.opens) << k.slots << " slots, current " << k.current << ": " << problem;
        }
    }
    EXPECT_TRUE(FileIO::decode_frame_stack_header(cases[1].bytes.data(), 20, 40020, out).empty());
    EXPECT_TRUE(out.big_endian());
    EXPECT_EQ(out.frame_count, 2);
    EXPECT_EQ(out.storage, 2);
    // Opening says why, in words.
    const std::string path = At("order.frm");
    std::string bytes(reinterpret_cast<const char*>(header(1, 4, 20, 10000, 0x1234).data()), 20);
    std::ofstream(path, std::ios::binary) << bytes << std::string(10000, '\x80');
    std::string problem;
    EXPECT_EQ(FileIO::open_multiframe_file(path, false, 1, 0, problem), nullptr);
    EXPECT_NE(problem.find("does not say in which byte order its numbers are stored"), std::string::npos) << problem;
    EXPECT_NE(problem.find("0x1234"), std::string::npos) << problem;
}

TEST_F(FrameStackTest, NumberedNamesCountOnAndFormSeries) {
    const struct {
        const char* name;
        const char* next; // "" when it cannot count on
    } names[] = {{"walk08.tif", "walk09.tif"}, {"walk09.tif", "walk10.tif"}, {"a1b099.png", "a1b100.png"},
                 {"walk99.tif", ""}, {"walk.tif", ""}};
    for (const auto& n : names) {
        std::string name = n.name;
        EXPECT_EQ(FileIO::increment_numbered_name(name), *n.next != '\0') << n.name;
        if (*n.next != '\0') EXPECT_EQ(name, n.next);
    }
    const struct {
        const char* first;
        const char* last;
        long count;
    } series[] = {{"a001.png", "a003.png", 3}, {"a001.png", "b003.png", 0}, {"a01.png", "a001.png", 0},
                  {"a005.png", "a003.png", 0}, {"a.png", "a.png", 0},      {"x7y09.png", "x7y12.png", 4}};
    for (const auto& c : series) EXPECT_EQ(FileIO::numbered_series_count(c.first, c.last), c.count) << c.first;
}

} // namespace
