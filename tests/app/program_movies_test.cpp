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
#include "fileio/frame_stack_access.h"
#include "picture/display_services.h"
#include "script/playback.h"
#include "script/replay_paths.h"

#include <deque>
#include <fstream>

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

std::string movieLine(int frames) {
    return "new_3 \"Walk\" width 40 height 30 resolution   72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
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
    MoviePanels panels;
    Zantiq::Orvella::App::FilePanels::set(&panels);
    const std::string folder = scratch.folder("movies");
    Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    panels.saveAs = folder + "/walk.frm";

    ASSERT_EQ(Play(movieLine(2)), "");
    canvas* movie = canvas::GetCanvasMainBuffer();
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
    EXPECT_TRUE(Neighbour<ICanvasDisplay>::get().is_movie_onion_skinning_enabled(movie->frame_stack));
    EXPECT_EQ(Command("MenuMovie|Toggle_Onion_Skin"), "");
    // Past the last frame: a new frame, cleared to the paper colour.
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
    EXPECT_EQ(movie->frame_stack->current_frame, 3);
    EXPECT_EQ(Command("MenuOther|First_FrameNode"), "");
    EXPECT_EQ(At(movie, 5, 5), red);
    EXPECT_FALSE(Zantiq::Orvella::App::Missing<Zantiq::Orvella::App::IPlaybackState>().moviePlaying());

    // Closing writes the frames; Open reads the stack again.
    EXPECT_EQ(Command("MenuOther|Last_FrameNode"), "");
    ASSERT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());
    EXPECT_EQ(framesInFile(panels.saveAs), 4);
    EXPECT_EQ(fileio::movies().size(), 0u);
    panels.open = {panels.saveAs};
    EXPECT_EQ(Command("MenuFile|Open"), "");
    canvas* reopened = canvas::GetCanvasMainBuffer();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->frame_stack, nullptr);
    EXPECT_EQ(reopened->frame_stack->header.frame_count, 4);
    EXPECT_EQ(At(reopened, 39, 29), red);

    // Another movie's two frames go in after the current frame.
    panels.saveAs = folder + "/other.frm";
    ASSERT_EQ(Play(movieLine(2)), "");
    canvas* other = canvas::GetCanvasMainBuffer();
    ASSERT_NE(other, reopened);
    Zantiq::Orvella::App::CloseHeadlessDocument(other);
    Zantiq::Orvella::App::Missing<Zantiq::Orvella::App::IOpenDocuments>().makeCurrent(reopened);
    panels.open = {folder + "/other.frm"};
    EXPECT_EQ(Command("MenuMovie|Insert_Movie"), "");
    EXPECT_EQ(reopened->frame_stack->header.frame_count, 6);
    EXPECT_EQ(framesInFile(folder + "/walk.frm"), 6);

    // A stack file whose header does not fit the file is refused, said.
    std::ofstream(folder + "/bad.frm", std::ios::binary) << std::string(20, '\x01');
    panels.open = {folder + "/bad.frm"};
    const size_t told = panels.told.size();
    (void)Command("MenuFile|Open");
    EXPECT_EQ(canvas::GetCanvasMainBuffer(), reopened);
    ASSERT_GT(panels.told.size(), told);
    EXPECT_NE(panels.told.back().find("not a frame stack"), std::string::npos) << panels.told.back();

    Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
    Zantiq::Orvella::App::FilePanels::set(nullptr);
}

// A script recorded in the scripts panel, applied to a movie from the Movie
// menu, paints every frame, and the movie shows the frame it started on.
TEST_F(ProgramReferenceLayers, AScriptAppliedToAMoviePaintsEveryFrame) {
    MoviePanels panels;
    Zantiq::Orvella::App::FilePanels::set(&panels);
    const std::string folder = scratch.folder("scripted");
    Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    panels.saveAs = folder + "/scripted.frm";
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");
    ASSERT_EQ(Play("stroke_start\npnt x 2.0 y 15.0 time 100 prs 1.0\npnt x 20.0 y 15.0 time 101 prs 1.0\n"
                   "pnt x 38.0 y 15.0 time 102 prs 1.0\nstroke_end\n"),
              "");
    ASSERT_EQ(Command("MenuScriptsPal|Record_Script"), "");

    ASSERT_EQ(Play(movieLine(3)), "");
    canvas* movie = canvas::GetCanvasMainBuffer();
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
    Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
    Zantiq::Orvella::App::FilePanels::set(nullptr);
}

// Export Numbered Files writes every frame as a numbered picture; Import
// Numbered Files makes a movie of them again, frame for frame.
TEST_F(ProgramReferenceLayers, NumberedFilesCarryAMovieOutAndBackIn) {
    MoviePanels panels;
    Zantiq::Orvella::App::FilePanels::set(&panels);
    const std::string folder = scratch.folder("numbered");
    Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    panels.saveAs = folder + "/walk.frm";
    ASSERT_EQ(Play(movieLine(3)), "");
    canvas* movie = canvas::GetCanvasMainBuffer();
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
    canvas* nozzle = canvas::GetCanvasMainBuffer();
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
    canvas* back = canvas::GetCanvasMainBuffer();
    ASSERT_NE(back, movie);
    ASSERT_NE(back->frame_stack, nullptr);
    EXPECT_EQ(back->frame_stack->header.frame_count, 3);
    for (int k = 0; k < 3; ++k) {
        if (k > 0) EXPECT_EQ(Command("MenuOther|Next_FrameNode"), "");
        EXPECT_EQ(At(back, 20, 20) & 0x00FFFFFFu, colours[k]) << "frame " << k;
    }
    Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
    Zantiq::Orvella::App::FilePanels::set(nullptr);
}

// A script played with its frames saved turns the document into a movie:
// the played paint is its first frame, and the end of the playback opens the
// next frame, a copy that is counted once it is left.
TEST_F(ProgramReferenceLayers, AScriptPlayedWithFramesSavedMakesAMovie) {
    MoviePanels panels;
    Zantiq::Orvella::App::FilePanels::set(&panels);
    const std::string folder = scratch.folder("saved-frames");
    Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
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
    Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
    Zantiq::Orvella::App::FilePanels::set(nullptr);
}

} // namespace program_reference_layers_test
