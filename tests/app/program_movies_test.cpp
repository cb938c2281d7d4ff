// Movies through the started program: a played "new_3" line makes a frame
// stack in the file the save panel names, the frame keys step through it and
// add a cleared frame after the last, onion skinning dims the earlier frame,
// closing writes the frame in front back, File Open reopens the stack, Insert
// Movie adds another stack's frames, a damaged stack file is refused, a
// recorded script applied to the movie paints every frame, and numbered
// picture files carry a movie out and back in.
#include "program_reference_layers_fixture.h"

#include "app/file_commands.h"
#include "app/missing_services.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "fileio/frame_stack_clone.h"
#include "resources/event_clock.h"
#include "script/recorded_stroke.h"
#include "fileio/frame_stack_access.h"
#include "picture/display_services.h"
#include "platform/timer/run_loop.h"
#include "script/playback.h"
#include "script/replay_paths.h"

#include <deque>
#include <fstream>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_reference_layers_test {

namespace {

// Names the file of a new movie and answers the open panel from a queue.
struct MoviePanels : Zantiq::Orvella::App::IFilePanels {
    std::string chooseFileToSave(const std::string&) override { return saveAs; }
    std::string chooseFileToOpen(const std::string&) override {
        if (open.empty()) return {};
        std::string front = open.front();
        open.pop_front();
        return front;
    }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string saveAs;
    std::deque<std::string> open;
    std::vector<std::string> told;
};

// The panels of a movie test and its scratch folder, which scripts may name;
// both put back when the test ends.
struct MovieFolder {
    MovieFolder(orvella_test::ScratchFolder& scratch, const std::string& name) : folder(scratch.folder(name)) {
        Zantiq::Orvella::App::FilePanels::set(&panels);
        Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    }
    ~MovieFolder() {
        Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
        Zantiq::Orvella::App::FilePanels::set(nullptr);
    }
    MoviePanels panels;
    std::string folder;
};

// The user asks to stop at every report while it is registered.
struct StopAtOnce : IEventClock {
    StopAtOnce() { EventClock::set(this); }
    ~StopAtOnce() override { EventClock::set(nullptr); }
    bool user_cancelled() override { return true; }
};

std::string movieLine(int frames, int width = 40) {
    return "new_3 \"Walk\" width " + std::to_string(width) +
           " height 30 resolution   72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
           "paper_color red 255 green 255 blue 255 movie 1 frames " + std::to_string(frames) + "\n";
}

// The frame count of a stack file, read from its header.
int framesInFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return in ? int(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24) : -1;
}

} // namespace

TEST_F(ProgramReferenceLayers, MoviesAreMadeSteppedClosedAndReopened) {
    MovieFolder movies(scratch, "movies");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/walk.frm";

    ASSERT_EQ(Play(movieLine(2)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->frame_stack, nullptr);
    EXPECT_EQ(movie->width, 40);
    EXPECT_EQ(framesInFile(panels.saveAs), 2);
    EXPECT_TRUE(is_command_enabled("MenuMovie|Add_Frames", ""));

    // Frame 0 painted red, then the next frame key: frame 1 is the paper.
    const uint32_t red = 0xFFFF0000u;
    std::vector<uint32_t> row(40, red);
    for (int y = 0; y < 30; ++y) ASSERT_TRUE(tile_store::put_row(movie->pixel_db.get(), y, 0, 40, row.data()));
    movie->changes = true;
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 1);
    EXPECT_EQ(At(movie, 5, 5) & 0x00FFFFFFu, 0x00FFFFFFu);
    // The earlier frame shows in the sheet; with two frames shown it is not dimmed.
    EXPECT_EQ(At(movie->frame_stack->sheets[0], 5, 5), red);
    EXPECT_EQ(Command("MenuMovie|Toggle_Onion_Skin"), "");
    EXPECT_TRUE(
        Registered<Picture::ICanvasDisplay>::get().is_movie_onion_skinning_enabled(movie->frame_stack));
    EXPECT_EQ(Command("MenuMovie|Toggle_Onion_Skin"), "");
    // Past the last frame: a new frame, cleared to the paper colour.
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 3);
    EXPECT_EQ(Command("MenuOther|First_FrameNode"), "");
    EXPECT_EQ(At(movie, 5, 5), red);
    EXPECT_FALSE(Registered<Zantiq::Orvella::App::IPlaybackState>::get().moviePlaying());

    // Closing writes the frames; Open reads the stack again.
    EXPECT_EQ(Command("MenuOther|Last_FrameNode"), "");
    ASSERT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());
    EXPECT_EQ(framesInFile(panels.saveAs), 4);
    EXPECT_EQ(FileIO::movies().size(), 0u);
    panels.open = {panels.saveAs};
    EXPECT_EQ(Command("MenuFile|Open"), "");
    Picture::canvas* reopened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->frame_stack, nullptr);
    EXPECT_EQ(reopened->frame_stack->header.frame_count, 4);
    EXPECT_EQ(At(reopened, 39, 29), red);

    // Another movie's two frames go in after the current frame.
    panels.saveAs = folder + "/other.frm";
    ASSERT_EQ(Play(movieLine(2)), "");
    Picture::canvas* other = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(other, reopened);
    Zantiq::Orvella::App::CloseHeadlessDocument(other);
    Registered<Zantiq::Orvella::App::IOpenDocuments>::get().makeCurrent(reopened);
    panels.open = {folder + "/other.frm"};
    EXPECT_EQ(Command("MenuMovie|Insert_Movie"), "");
    EXPECT_EQ(reopened->frame_stack->header.frame_count, 6);
    EXPECT_EQ(framesInFile(folder + "/walk.frm"), 6);

    // A stack file whose header does not fit the file is refused, said.
    std::ofstream(folder + "/bad.frm", std::ios::binary) << std::string(20, '\x01');
    panels.open = {folder + "/bad.frm"};
    const size_t told = panels.told.size();
    (void)Command("MenuFile|Open");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), reopened);
    ASSERT_GT(panels.told.size(), told);
    EXPECT_NE(panels.told.back().find("not a frame stack"), std::string::npos) << panels.told.back();
}

// A script recorded in the scripts panel, applied to a movie from the Movie
// menu, paints every frame, and the movie shows the frame it started on.
// Play Movie shows the stored frames one after another at the playing rate,
// round again after the last, until it is chosen again; the panel's count
// follows. A movie of one frame has nothing to play.
TEST_F(ProgramReferenceLayers, PlayMovieStepsRoundTheFramesUntilStopped) {
    namespace Platform = Zantiq::Orvella::Platform;
    Platform::RunLoop loop{Platform::RunLoop::Clock::Virtual};
    Platform::RunLoop* before = Platform::RunLoop::setCurrent(&loop);
    struct PutBack {
        Platform::RunLoop* loop;
        ~PutBack() { Platform::RunLoop::setCurrent(loop); }
    } putBack{before};
    MovieFolder movies(scratch, "movies");
    movies.panels.saveAs = movies.folder + "/single.frm";
    ASSERT_EQ(Play(movieLine(1)), "");
    EXPECT_FALSE(is_command_enabled("MenuOther|Play_Movie", "")) << "one frame: nothing to play";
    ASSERT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());

    movies.panels.saveAs = movies.folder + "/walk.frm";
    ASSERT_EQ(Play(movieLine(3)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->frame_stack, nullptr);
    auto* rate = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<short>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("movie-play-rate", false));
    ASSERT_NE(rate, nullptr);
    rate->setValue(4, nullptr); // a frame every quarter of a second
    auto* count = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("movie-frame-count-text", false));
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(is_command_enabled("MenuOther|Play_Movie", ""));
    EXPECT_EQ(Command("MenuOther|Play_Movie"), "");
    EXPECT_TRUE(Registered<Zantiq::Orvella::App::IPlaybackState>::get().moviePlaying());
    EXPECT_TRUE(is_command_checked("MenuOther|Play_Movie", ""));
    EXPECT_EQ(movie->frame_stack->current_frame, 0);
    const int shown[] = {1, 2, 0, 1};
    for (int frame : shown) {
        loop.advanceBy(std::chrono::milliseconds(250));
        EXPECT_EQ(movie->frame_stack->current_frame, frame);
        EXPECT_EQ(count->getValue(), L"Frame " + std::to_wstring(frame + 1) + L" of 3");
    }
    EXPECT_EQ(movie->frame_stack->header.frame_count, 3) << "playing adds no frame";
    // Chosen again: it stops on the frame shown.
    EXPECT_EQ(Command("MenuOther|Play_Movie"), "");
    EXPECT_FALSE(Registered<Zantiq::Orvella::App::IPlaybackState>::get().moviePlaying());
    loop.advanceBy(std::chrono::seconds(2));
    EXPECT_EQ(movie->frame_stack->current_frame, 1);
    // Closing the movie while it plays stops it.
    EXPECT_EQ(Command("MenuOther|Play_Movie"), "");
    ASSERT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());
    loop.advanceBy(std::chrono::milliseconds(500));
    EXPECT_FALSE(Registered<Zantiq::Orvella::App::IPlaybackState>::get().moviePlaying());
}

TEST_F(ProgramReferenceLayers, AScriptAppliedToAMoviePaintsEveryFrame) {
    MovieFolder movies(scratch, "scripted");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/scripted.frm";
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    ASSERT_EQ(Play("stroke_start\npnt x 2.0 y 15.0 time 100 prs 1.0\npnt x 20.0 y 15.0 time 101 prs 1.0\n"
                   "pnt x 38.0 y 15.0 time 102 prs 1.0\nstroke_end\n"),
              "");
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");

    ASSERT_EQ(Play(movieLine(3)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie->frame_stack, nullptr);
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    const uint32_t paper = At(movie, 20, 15) & 0x00FFFFFFu;
    EXPECT_EQ(Command("MenuMovie|Apply_Script_To_Movie"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 1);
    EXPECT_EQ(movie->frame_stack->header.frame_count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Command(k == 0 ? "MenuOther|First_FrameNode" : "MenuOther|Next_FrameNode"), "");
        EXPECT_NE(At(movie, 20, 15) & 0x00FFFFFFu, paper) << "frame " << k;
        EXPECT_EQ(At(movie, 20, 2) & 0x00FFFFFFu, paper) << "frame " << k;
    }

    // A script that makes a document is refused on the frames, said, and
    // nothing is made.
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    ASSERT_EQ(Play("new_3 \"Other\" width 20 height 20 resolution   72.00000 width_unit 1 height_unit 1 "
                   "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n"),
              "");
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    Picture::canvas* other = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(other, movie);
    Zantiq::Orvella::App::CloseHeadlessDocument(other);
    Registered<Zantiq::Orvella::App::IOpenDocuments>::get().makeCurrent(movie);
    const size_t alerted = alerts.texts.size(), told = panels.told.size();
    EXPECT_EQ(Command("MenuMovie|Apply_Script_To_Movie"), "");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), movie);
    ASSERT_EQ(alerts.texts.size(), alerted + 1);
    EXPECT_NE(alerts.texts.back().find("cannot be applied to the frames"), std::string::npos) << alerts.texts.back();
    ASSERT_GT(panels.told.size(), told);
    EXPECT_NE(panels.told.back().find("stopped"), std::string::npos) << panels.told.back();
}

// With a rectangle selected the script finds the canvas itself chosen on
// every frame, its rectangle the whole canvas; the first frame is painted.
TEST_F(ProgramReferenceLayers, AScriptAppliedWithASelectionFindsTheCanvasChosenOnEveryFrame) {
    MovieFolder movies(scratch, "selected");
    movies.panels.saveAs = movies.folder + "/selected.frm";
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    ASSERT_EQ(Play("stroke_start\npnt x 2.0 y 15.0 time 100 prs 1.0\npnt x 38.0 y 15.0 time 101 prs 1.0\n"
                   "stroke_end\n"),
              "");
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    ASSERT_EQ(Play(movieLine(2)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie->frame_stack, nullptr);
    ASSERT_EQ(Command("MenuSelect|All"), "");
    const uint32_t paper = At(movie, 20, 15) & 0x00FFFFFFu;
    movie->selected = false;
    movie->selection_rect = Rect{1, 1, 2, 2};
    EXPECT_EQ(Command("MenuMovie|Apply_Script_To_Movie"), "");
    EXPECT_TRUE(movie->selected);
    EXPECT_EQ(movie->selection_rect.bottom, movie->height);
    EXPECT_EQ(movie->selection_rect.right, movie->width);
    EXPECT_EQ(movie->selection_rect.top, 0);
    EXPECT_EQ(movie->selection_rect.left, 0);
    EXPECT_EQ(Command("MenuOther|First_FrameNode"), "");
    EXPECT_NE(At(movie, 20, 15) & 0x00FFFFFFu, paper);
}

// Export Numbered Files writes every frame as a numbered picture; Import
// Numbered Files makes a movie of them again, frame for frame.
TEST_F(ProgramReferenceLayers, NumberedFilesCarryAMovieOutAndBackIn) {
    MovieFolder movies(scratch, "numbered");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/walk.frm";
    ASSERT_EQ(Play(movieLine(3)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie->frame_stack, nullptr);
    const uint32_t colours[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
        std::vector<uint32_t> row(40, colours[k]);
        for (int y = 0; y < 30; ++y) ASSERT_TRUE(tile_store::put_row(movie->pixel_db.get(), y, 0, 40, row.data()));
        movie->changes = true;
    }
    // A number too narrow for three frames is refused.
    panels.saveAs = folder + "/walk8.png";
    EXPECT_EQ(Command("MenuMovie|Export_Numbered_Files"), "");
    EXPECT_FALSE(std::ifstream(folder + "/walk8.png").good());
    panels.saveAs = folder + "/walk_08.png";
    EXPECT_EQ(Command("MenuMovie|Export_Numbered_Files"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 2);
    EXPECT_EQ(At(movie, 3, 3) & 0x00FFFFFFu, colours[2]);
    for (const char* name : {"walk_08.png", "walk_09.png", "walk_10.png"})
        EXPECT_TRUE(std::ifstream(folder + "/" + name).good()) << name;

    // The three frames as a nozzle of a 2 x 2 grid; the movie stays.
    EXPECT_EQ(Command("MenuNozzlesPal|MakeNozzleFromMovie"), "");
    Picture::canvas* nozzle = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(nozzle, movie);
    EXPECT_EQ(nozzle->width, 80);
    EXPECT_EQ(nozzle->height, 60);
    EXPECT_EQ(At(nozzle, 45, 5) & 0x00FFFFFFu, colours[1]);
    EXPECT_EQ(At(nozzle, 5, 35) & 0x00FFFFFFu, colours[2]);
    EXPECT_EQ(At(nozzle, 45, 35), 0xFF000000u);
    EXPECT_NE(std::string(nozzle->note.GetUTF8()).find("3 items"), std::string::npos) << nozzle->note.GetUTF8();
    Zantiq::Orvella::App::CloseHeadlessDocument(nozzle);
    EXPECT_EQ(movie->frame_stack->header.frame_count, 3);

    panels.open = {folder + "/walk_08.png", folder + "/walk_10.png"};
    panels.saveAs = folder + "/back.frm";
    EXPECT_EQ(Command("MenuMovie|Import_Numbered_Files"), "");
    Picture::canvas* back = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(back, movie);
    ASSERT_NE(back->frame_stack, nullptr);
    EXPECT_EQ(back->frame_stack->header.frame_count, 3);
    for (int k = 0; k < 3; ++k) {
        if (k > 0) EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
        EXPECT_EQ(At(back, 20, 20) & 0x00FFFFFFu, colours[k]) << "frame " << k;
    }
}

// A script played with its frames saved turns the document into a movie:
// the played paint is its first frame, and the end of the playback opens the
// next frame, a copy that is counted once it is left.
TEST_F(ProgramReferenceLayers, AScriptPlayedWithFramesSavedMakesAMovie) {
    MovieFolder movies(scratch, "saved-frames");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/played.frm";
    const uint32_t before = At(doc, 20, 15);
    session_options_set_data(0, false, true);
    const std::string played = Play("stroke_start\npnt x 2.0 y 15.0 time 100 prs 1.0\npnt x 38.0 y 15.0 time 101 prs 1.0\n"
                                    "stroke_end\n");
    session_options_set_data(0, false, false);
    EXPECT_EQ(played, "");
    ASSERT_NE(doc->frame_stack, nullptr);
    EXPECT_EQ(doc->frame_stack->current_frame, 1);
    EXPECT_EQ(framesInFile(panels.saveAs), 1);
    const uint32_t painted = At(doc, 20, 15);
    EXPECT_NE(painted, before);
    EXPECT_EQ(Command("MenuOther|First_FrameNode"), "");
    EXPECT_EQ(framesInFile(panels.saveAs), 2);
    EXPECT_EQ(At(doc, 20, 15), painted);
}

// Record Stroke, then a stroke of 59 points across a 120 pixel wide movie
// of three frames: Apply Stroke To Movie paints the stroke's first third on
// frame 0, its middle on frame 1 and its end on frame 2, and shows the frame
// it started on. Stopped after the first frame, the later frames stay blank.
TEST_F(ProgramReferenceLayers, ARecordedStrokeIsSpreadOverTheFrames) {
    MovieFolder movies(scratch, "stroked");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/stroked.frm";
    ASSERT_EQ(Play(movieLine(3, 120)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(movie->frame_stack, nullptr);
    EXPECT_FALSE(is_command_enabled("MenuMovie|Apply_Stroke_To_Movie", "")) << "no stroke is recorded";
    std::string stroke = "stroke_record\nstroke_start\n";
    for (int k = 0; k < 59; ++k)
        stroke += "pnt x " + std::to_string(2 + 2 * k) + ".0 y 15.0 time " + std::to_string(100 + k) + " prs 1.0\n";
    ASSERT_EQ(Play(stroke + "stroke_end\n"), "");
    ASSERT_EQ(recorded_stroke().nstroke, 59);
    const int32_t firstX = recorded_stroke().stroke_array[0].x;
    // The recording painted frame 0: take it back to the paper.
    EXPECT_EQ(Command("MenuEdit|Undo"), "");
    const uint32_t paper = At(movie, 60, 15) & 0x00FFFFFFu;
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    ASSERT_TRUE(is_command_enabled("MenuMovie|Apply_Stroke_To_Movie", ""));

    struct Painted {
        int x;
        bool onFrame[3];
    };
    const Painted kAcross[] = {{20, {true, false, false}}, {60, {false, true, false}}, {100, {false, false, true}}};
    const auto check = [&](const char* when, bool stoppedAfterFirst) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Command(k == 0 ? "MenuOther|First_FrameNode" : "MenuOther|Next_FrameNode"), "");
            for (const Painted& p : kAcross) {
                const bool painted = p.onFrame[k] && !(stoppedAfterFirst && k > 0);
                EXPECT_EQ((At(movie, p.x, 15) & 0x00FFFFFFu) != paper, painted)
                    << when << ": frame " << k << " at x " << p.x;
            }
        }
    };
    EXPECT_EQ(Command("MenuMovie|Apply_Stroke_To_Movie"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 1);
    EXPECT_EQ(movie->frame_stack->header.frame_count, 3);
    EXPECT_EQ(recorded_stroke().stroke_array[0].x, firstX) << "the stroke is where it was";
    check("applied", false);

    // A new movie, the stroke applied and stopped at the first report.
    panels.saveAs = folder + "/stopped.frm";
    ASSERT_EQ(Play(movieLine(3, 120)), "");
    movie = Picture::canvas::GetCanvasMainBuffer();
    const size_t told = panels.told.size();
    {
        StopAtOnce stop;
        EXPECT_EQ(Command("MenuMovie|Apply_Stroke_To_Movie"), "");
    }
    EXPECT_EQ(movie->frame_stack->current_frame, 0);
    ASSERT_GT(panels.told.size(), told);
    EXPECT_NE(panels.told.back().find("stopped"), std::string::npos) << panels.told.back();
    check("stopped", true);
}

// Set Movie Clone Source on a movie shown at frame 1; the next movie's frame
// moves take it along one frame ahead, it stays put where it has no frame,
// and an ordinary clone source ends the following.
TEST_F(ProgramReferenceLayers, AMovieCloneSourceFollowsTheFrames) {
    MovieFolder movies(scratch, "clone-movie");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/source.frm";
    ASSERT_EQ(Play(movieLine(4)), "");
    Picture::canvas* source = Picture::canvas::GetCanvasMainBuffer();
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(Command("MenuMovie|Set_Movie_Clone_Source"), "");
    EXPECT_EQ(Picture::clone_source, source);
    EXPECT_TRUE(FileIO::movie_clone().clone_movie);

    panels.saveAs = folder + "/painted.frm";
    ASSERT_EQ(Play(movieLine(3)), "");
    Picture::canvas* painted = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(painted, source);
    struct Move {
        const char* key;
        int painted, source;
        bool refused;
    };
    const Move kMoves[] = {
        {"MenuOther|Next_FrameNode", 1, 2, false},
        {"MenuOther|Next_FrameNode", 2, 3, false},
        {"MenuOther|Next_FrameNode", 3, 3, true}, // the source has no frame 4
        {"MenuOther|First_FrameNode", 0, 1, false},
        {"MenuOther|Last_FrameNode", 3, 1, true}, // the painted movie has four frames now
    };
    for (const Move& m : kMoves) {
        const size_t alerted = alerts.texts.size();
        EXPECT_EQ(Command(m.key), "") << m.key;
        EXPECT_EQ(painted->frame_stack->current_frame, m.painted) << m.key;
        EXPECT_EQ(source->frame_stack->current_frame, m.source) << m.key << " to " << m.painted;
        EXPECT_EQ(alerts.texts.size(), alerted + (m.refused ? 1 : 0)) << m.key << " to " << m.painted;
    }
    // The Frames panel tells the frame of the movie brought to the front.
    Registered<Zantiq::Orvella::App::IOpenDocuments>::get().makeCurrent(source);
    auto* text = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<std::wstring>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("movie-frame-count-text", false));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getValue(), L"Frame 2 of 4");
    Registered<Zantiq::Orvella::App::IOpenDocuments>::get().makeCurrent(painted);
    EXPECT_EQ(text->getValue(), L"Frame 4 of 4");
    // The painted movie chosen as an ordinary clone source by its script line.
    ASSERT_EQ(Play("set_clone_source \"painted.frm\"\n"), "");
    EXPECT_FALSE(FileIO::movie_clone().clone_movie);
    EXPECT_EQ(Command("MenuOther|Previous_FrameNode"), "");
    EXPECT_EQ(painted->frame_stack->current_frame, 2);
    EXPECT_EQ(source->frame_stack->current_frame, 1) << "following, it would show frame 3";
}

// Exporting numbered files stopped at its first report writes the first
// file only, says so, and the movie shows the frame it showed.
TEST_F(ProgramReferenceLayers, AStoppedExportWritesTheFramesBeforeIt) {
    MovieFolder movies(scratch, "stopped-export");
    MoviePanels& panels = movies.panels;
    const std::string& folder = movies.folder;
    panels.saveAs = folder + "/walk.frm";
    ASSERT_EQ(Play(movieLine(3)), "");
    Picture::canvas* movie = Picture::canvas::GetCanvasMainBuffer();
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    panels.saveAs = folder + "/walk_01.png";
    {
        StopAtOnce stop;
        EXPECT_EQ(Command("MenuMovie|Export_Numbered_Files"), "");
    }
    EXPECT_TRUE(std::ifstream(folder + "/walk_01.png").good());
    EXPECT_FALSE(std::ifstream(folder + "/walk_02.png").good());
    ASSERT_FALSE(panels.told.empty());
    EXPECT_NE(panels.told.back().find("stopped after 1 of 3"), std::string::npos) << panels.told.back();
    EXPECT_EQ(movie->frame_stack->current_frame, 1);
}

} // namespace program_reference_layers_test
