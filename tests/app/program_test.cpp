// The whole program without a window system: start-up in order, a stroke
// script of the command line played onto a new document, a command run
// through the command table, the document saved as a picture, the quit
// check and the preference files it writes; requests of the socket that
// would close changed documents refused, their alerts in the reply; files
// told apart by their content; a damaged preference folder that still
// starts; and a failed step that ends start-up with its alert. The built
// executable's own runs are in program_executable_test.cpp.
#include "app/app_services_impl.h"
#include "app/feature.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/platform_environment.h"
#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/quit.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/system_events.h"
#include "app/request_server.h"
#include "commands/command_table.h"
#include "content/types/typed_libraries.h"
#include "platform/timer/run_loop.h"
#include "app/ux_bridge.h"
#include "brush/engine/detect_avx.h"
#include "color/color_sets.h"
#include "brush/engine/active_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/paint_block.h"
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/transp_kernels.h"
#include "platform/services/app_services.h"
#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "commands/update_dispatch.h"
#include "commands/palette_dispatch.h"
#include "databinding/data_source.h"
#include "databinding/data_source_names.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "document/doc_event.h"
#include "tools/adjuster_tool.h"
#include "tools/cloner_tool.h"
#include "content/content_services.h"
#include "databinding/data_source_registry.h"
#include "resources/file_dialogs.h"
#include "tools/pen_ends.h"
#include "resources/string_lists.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "selection/selection_state.h"
#include "picture/memory_info.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "rip/tile.h"
#include "picture/undo.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_services.h"
#include "brushparams/brush_parameters.h"
#include "brushlib/current_variant.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"
#include "program_fixture.h"
#include "program_run.h"
#include "support/golden_image.h"
#include "rip/tile_store_probe.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "layerops/layer_operation.h"
#include "app/paper_binding.h"
#include "script/recording.h"
#include "platform/image/image_buffer.h"
#include "selection/rect_selection.h"
#include "script/spooler.h"
#include "support/session_text.h"
#include "platform/tablet/kvo_tablet.h"
#include "support/test_support.h"
#include "shipped_variants.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Brush;
using namespace Zantiq::Orvella::App;

TEST_F(Program, PlaysACommandLineScriptRunsACommandSavesAndQuits) {
    MakeShell();
    const std::string picture = scratch.path() + "/painted.png";
    ASSERT_TRUE(shell->launch({{"play", kStrokes}, {"command", "MenuEdit|Undo"}, {"save", picture}}));
    EXPECT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    EXPECT_TRUE(g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266);
    EXPECT_FALSE(gShowWelcome); // a file was handed over at launch

    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(countqueue(document->get_undo_stack()), 2); // three strokes, one undone

    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_EQ(saved.width, kNewDocumentWidth);
    EXPECT_EQ(saved.height, kNewDocumentHeight);
    EXPECT_TRUE(StrokePainted(saved, kStrokePoints[0]));
    EXPECT_TRUE(StrokePainted(saved, kStrokePoints[1]));
    EXPECT_TRUE(StrokeBlank(saved, kStrokePoints[2]));
    EXPECT_GT(saved.lightness(300, 300), 250);

    // The quit stores the preference record the program ran with.
    prefs[kPrefsShowGhost] = 1;
    EXPECT_TRUE(shell->requestQuit());
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".tmp"));
    const std::vector<uint8_t> stored = StoredPrefs();
    ASSERT_EQ(stored.size(), kPrefsRecordSize);
    EXPECT_EQ(stored[kPrefsShowGhost], 1);
    shell->terminated();
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(UXBridge::sInstance, nullptr);
}

TEST_F(Program, UnsavedDocumentIsNotLostHeadless) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    EXPECT_FALSE(shell->requestQuit());
    EXPECT_EQ(shell->handle({"quit", ""}), "the quit was refused");
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(can_quit);
    EXPECT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(shell->handle({"save", scratch.path() + "/kept.png"}), "");
    EXPECT_EQ(shell->handle({"quit", ""}), "");
    EXPECT_EQ(terminations, 1);
}

// A request of the socket has nobody to ask: a quit or close-all that would
// have to ask about changed documents is refused with their names and closes
// nothing; told not to ask, close-all closes them all.
TEST_F(Program, SocketRequestsNeverCloseChangedDocumentsUnasked) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* painted = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(painted, nullptr);
    const std::string paintedName = DocumentName(painted);
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("script/strokes/three_strokes.png")}), "");
    ASSERT_EQ(DocumentName(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()), "three_strokes.png");
    for (const Request& request : {Request{"quit", ""}, Request{"close-all", ""}, Request{"close-all", "ask"}}) {
        const std::string refused = shell->handleRemote(request);
        EXPECT_NE(refused.find("\u201C" + paintedName + "\u201D"), std::string::npos) << refused;
        EXPECT_EQ(refused.find("three_strokes.png"), std::string::npos) << refused; // unchanged
        EXPECT_EQ(TrackedDocuments().size(), 2u) << request.verb;
    }
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(were_done);

    EXPECT_EQ(shell->handleRemote({"close-all", "without-asking"}), "");
    EXPECT_TRUE(TrackedDocuments().empty());
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(shell->handleRemote({"save", scratch.path() + "/none.png"}), "no document to save");
    EXPECT_EQ(shell->handleRemote({"quit", ""}), "");
    EXPECT_EQ(terminations, 1);
}

// What a socket request alerts goes into its reply at once; the alert is
// shown only after the request, and nobody is asked anything meanwhile.
TEST_F(Program, SocketRequestAlertsFollowTheReply) {
    struct Attendance : IAttendance {
        void beginUnattended() override { most = std::max(most, ++depth); }
        void endUnattended() override { --depth; }
        bool waitingForAnswer() override { return waiting; }
        int depth = 0, most = 0;
        bool waiting = false;
    } attendance;
    Registered<IAttendance>::set(&attendance);
    VirtualRunLoop clock;
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const std::string garbage = scratch.write("garbage.txt", "\x01\x02\x03 no script here\n");
    alerts.texts.clear();
    reporter.lines.clear();
    const std::string reply = shell->handleRemote({"play", garbage});
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_NE(reply.find(garbage + " is not a script text"), std::string::npos) << reply;
    EXPECT_NE(reply.find("(line 1)"), std::string::npos) << reply; // the alert's text
    EXPECT_EQ(attendance.most, 1);
    EXPECT_EQ(attendance.depth, 0);
    // The report still reaches the log, once the request is over.
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("is not a script text"), std::string::npos);
    clock.loop.advanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(alerts.texts.size(), 1u);

    // While the window waits for an answer, nothing is done under it.
    attendance.waiting = true;
    EXPECT_EQ(shell->handleRemote({"close-all", "without-asking"}),
              "the program waits for an answer in its window; nothing was done");
    EXPECT_EQ(TrackedDocuments().size(), 1u);
    Registered<IAttendance>::set(nullptr);
}

// After start-up the menus read the program's own state: the brush keys step
// the brush in effect, and the layer items see the document's layers.
TEST_F(Program, MenuItemsFollowTheStartedProgram) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_TRUE(is_command_enabled("MenuOther|Increase_Brush_Opacity", ""));
    const float opacity = active_brush().bdef.opacity;
    ASSERT_TRUE(execute_command("MenuOther|Set_Opacity_to_50%", CMDParams()));
    EXPECT_NEAR(active_brush().bdef.opacity, 0.5f, 0.001f);
    ASSERT_TRUE(execute_command("MenuOther|Decrease_Brush_Opacity", CMDParams()));
    EXPECT_NEAR(active_brush().bdef.opacity, 0.4f, 0.001f);
    active_brush().bdef.opacity = opacity;

    const float radius = active_brush().bdef.radius;
    ASSERT_TRUE(execute_command("MenuOther|Increase_Brush_Size_By10", CMDParams()));
    EXPECT_GT(active_brush().bdef.radius, radius);

    // Undo is there to run; the layer items need a layer, which the
    // strokes did not make. New Layer makes one through the layers model.
    EXPECT_TRUE(is_command_enabled("MenuEdit|Undo", ""));
    // The last undo entry is named by its operation.
    EXPECT_EQ(get_command_caption("MenuEdit|Undo", ""), L"Undo Brush Stroke");
    EXPECT_FALSE(is_command_enabled("MenuLayers|Move_to_Top", ""));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(is_command_enabled("MenuLayers|New_Layer", ""));
    ASSERT_TRUE(execute_command("MenuLayers|New_Layer", CMDParams()));
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_TRUE(is_command_enabled("MenuLayers|Move_to_Top", ""));
    // The layer operations delete and drop the new layer; operations no area
    // of the program supplies yet stay disabled.
    EXPECT_TRUE(is_command_enabled("MenuLayers|Delete_Layer", ""));
    EXPECT_TRUE(is_command_enabled("MenuLayers|Drop", ""));
    EXPECT_FALSE(is_command_enabled("MenuLayers|Convert_Text_to_Shapes", ""));
    EXPECT_TRUE(execute_command("MenuLayers|Delete_Layer", CMDParams()));
    EXPECT_EQ(document->selected_cruiser, nullptr);
    EXPECT_FALSE(is_command_enabled("MenuLayers|Move_to_Top", ""));
    EXPECT_FALSE(is_command_enabled("MenuEdit|Copy", ""));
    shell->terminated();
}

// The File menu's Quit runs the quit check and ends the program when it
// agrees; Close closes the current document; neither drops changes unasked.
TEST_F(Program, QuitAndCloseCommandsAskAboutChanges) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* painted = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(painted->changes);
    EXPECT_TRUE(execute_command("MenuFile|Close", CMDParams()));
    EXPECT_EQ(TrackedDocuments().size(), 1u); // nobody to ask: it stays
    EXPECT_TRUE(execute_command("MenuFile|Quit", CMDParams()));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(can_quit);
    EXPECT_EQ(TrackedDocuments().size(), 1u);

    ASSERT_EQ(shell->handle({"save", scratch.path() + "/kept.png"}), "");
    EXPECT_TRUE(execute_command("MenuFile|Close", CMDParams()));
    EXPECT_TRUE(TrackedDocuments().empty());
    EXPECT_FALSE(is_command_enabled("MenuFile|Close", "")); // no document left
    EXPECT_TRUE(execute_command("MenuFile|Exit", CMDParams()));
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(were_done);
}

// Files named to be opened are told apart by what they hold; the message of
// one that cannot be opened says what it is.
TEST_F(Program, FilesAreToldApartByTheirContent) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const std::string picture = orvella_test::test_data_path("script/strokes/three_strokes.png");
    std::filesystem::copy_file(picture, scratch.path() + "/picture.txt");
    std::filesystem::copy_file(kStrokes, scratch.path() + "/script.jpg");
    scratch.write("empty.png", "");
    scratch.write("text.jpg", "hello\n");
    scratch.write("text.rif", "hello\n");
    scratch.write("garbage.txt", "\x01\x02 not a script\n");
    // An icon: binary from its first byte (a NUL).
    scratch.write("icon.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14));
    // A text whose NUL comes after the first bytes looked at.
    scratch.write("late_nul.txt", std::string(100, '\n') + std::string("\0\x01\x02", 3));
    std::filesystem::create_directory(scratch.path() + "/folder.png");
    struct Case {
        const char* name;
        FileKind kind;
        const char* message; // of the report, "" when it opens
    } cases[] = {
        {"missing.png", FileKind::Missing, " does not exist"},
        {"empty.png", FileKind::Empty, " is empty: neither a picture nor a script"},
        {"text.jpg", FileKind::NotAPicture, " is named as a picture but holds no picture the program reads"},
        {"text.rif", FileKind::NotAPicture, " is named as a native document but does not hold one"},
        {"script.jpg", FileKind::NotAPicture, " is named as a picture but holds no picture the program reads"},
        {"folder.png", FileKind::Unreadable, " is not a regular file"},
        {"garbage.txt", FileKind::Script, " is not a script text"},
        {"late_nul.txt", FileKind::Script, " is not a script text: it holds binary data"},
        {"icon.ico", FileKind::Binary, " holds binary data: neither a picture the program reads nor a script text"},
        {"picture.txt", FileKind::Picture, ""},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path() + "/" + c.name;
        EXPECT_EQ(KindOfFile(path), c.kind) << c.name;
        reporter.lines.clear();
        const std::size_t before = TrackedDocuments().size();
        const std::string error = shell->handle({"open", path});
        if (*c.message == '\0') {
            EXPECT_EQ(error, "") << c.name;
            EXPECT_EQ(TrackedDocuments().size(), before + 1) << c.name;
            continue;
        }
        EXPECT_EQ(error, "could not open " + path) << c.name;
        ASSERT_FALSE(reporter.lines.empty()) << c.name;
        EXPECT_NE(reporter.lines.front().find(path + c.message), std::string::npos) << reporter.lines.front();
        EXPECT_EQ(TrackedDocuments().size(), before) << c.name;
    }
}

// An EPS the program saved is refused when opened, by the file's name and
// saying why, in the window's panels as from a request; nothing opens.
TEST_F(Program, AnEpsItSavedIsRefusedByItsNameSayingWhy) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    const std::string saved = scratch.path() + "/for print.eps";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(KindOfFile(saved), FileKind::NotAPicture);
    reporter.lines.clear();
    const std::size_t before = TrackedDocuments().size();
    EXPECT_EQ(shell->handle({"open", saved}), "could not open " + saved);
    ASSERT_EQ(reporter.lines.size(), 1u);
    const std::string& told = reporter.lines.front();
    EXPECT_EQ(told.rfind("for print.eps is an EPS file", 0), 0u) << told;
    EXPECT_EQ(told.find(scratch.path()), std::string::npos) << "the name, not the whole path: " << told;
    EXPECT_NE(told.find("does not open"), std::string::npos) << told;
    EXPECT_EQ(TrackedDocuments().size(), before);
}

// The saved picture's format is the one its name asks for; a name of no
// format the program writes is refused before anything is written.
TEST_F(Program, SavedPictureFormatFollowsTheName) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    struct Case {
        const char* name;
        std::string head; // the file's first bytes; empty: refused, no file
    } cases[] = {
        {"out.png", "\x89PNG"},
        {"out.PNG", "\x89PNG"},
        {"out.jpg", "\xFF\xD8\xFF"},
        {"out.JPEG", "\xFF\xD8\xFF"},
        {"out.rif", std::string("\x00\x02\x20\x00", 4)},
        {"out.bmp", "BM"},
        {"out.TIFF", "II*"},
        {"out.gif", "GIF89a"},
        {"out.psd", "8BPS"},
        {"out.pcx", "\x0A\x05\x01\x08"},
        {"out.tga", std::string("\0\0\x0A", 3)},
        {"out.eps", "%!PS-Adobe-3.0 EPSF-3.0"},
        {"out.txt", ""},
        {"out", ""},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path() + "/" + c.name;
        const std::string error = shell->handleRemote({"save", path});
        if (c.head.empty()) {
            EXPECT_NE(error.find("must end in .rif, .png, .jpg, .jpeg, .tif"), std::string::npos) << c.name << ": " << error;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
            continue;
        }
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(FileText(path).substr(0, c.head.size()), c.head) << c.name;
    }
    // The native document opens again, by its content, as a new document
    // with the same pixels.
    Zantiq::Orvella::Picture::canvas* painted = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    const std::size_t before = TrackedDocuments().size();
    EXPECT_EQ(shell->handle({"open", scratch.path() + "/out.rif"}), "");
    ASSERT_EQ(TrackedDocuments().size(), before + 1);
    Zantiq::Orvella::Picture::canvas* opened = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, painted);
    ASSERT_EQ(opened->width, painted->width);
    ASSERT_EQ(opened->height, painted->height);
    std::vector<unsigned int> a(size_t(painted->width)), b(size_t(painted->width));
    for (int y = 0; y < painted->height; ++y) {
        ASSERT_TRUE(tile_store::get_row(painted->pixel_db.get(), y, 0, painted->width, a.data()));
        ASSERT_TRUE(tile_store::get_row(opened->pixel_db.get(), y, 0, opened->width, b.data()));
        ASSERT_EQ(a, b) << "row " << y;
    }
}

// A painted document saved in each foreign format opens again, by its
// content, as a document of the same size; the lossless formats give back
// every pixel.
TEST_F(Program, EveryForeignFormatSavesAndOpensAgain) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* painted = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(painted, nullptr);
    const int width = painted->width, height = painted->height;
    auto pixelsOf = [&](Zantiq::Orvella::Picture::canvas* document) {
        std::vector<uint32_t> pixels(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, width, &pixels[std::size_t(y) * width]));
        for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
        return pixels;
    };
    const std::vector<uint32_t> original = pixelsOf(painted);
    const struct {
        const char* name;
        bool exact;
    } cases[] = {{"a.png", true},  {"a.tif", true},  {"a.psd", true},  {"a.bmp", true},
                 {"a.pcx", true},  {"a.tga", true},  {"a.jpg", false}, {"a.gif", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved under its own name, then opened under a name that tells nothing.
        const std::string saved = scratch.path() + "/" + c.name;
        ASSERT_EQ(shell->handle({"save", saved}), "");
        const std::string unnamed = scratch.path() + "/" + c.name + ".data";
        std::filesystem::copy_file(saved, unnamed, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(KindOfFile(unnamed), FileKind::Picture);
        ASSERT_EQ(shell->handle({"open", unnamed}), "");
        Zantiq::Orvella::Picture::canvas* opened = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, painted);
        ASSERT_EQ(opened->width, width);
        ASSERT_EQ(opened->height, height);
        if (c.exact) EXPECT_EQ(pixelsOf(opened), original);
        CloseHeadlessDocument(opened);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(painted);
    }
}

TEST(CommandLine, OptionsAndWhereTheWorkIsDone) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        const char* error; // part of it
        bool help, handsOver;
    } cases[] = {
        {{"--help"}, true, "", true, false},
        {{"-h"}, true, "", true, false},
        {{"a.png", "--play", "s.txt"}, true, "", false, true},
        {{}, true, "", false, true},
        {{"--play", "s.txt", "--save", "out.png"}, true, "", false, false},
        {{"--save", "out.JPEG"}, true, "", false, false},
        {{"--", "--save", "x.png"}, true, "", false, true}, // files named so
        {{"--save", "out"}, false, "must end in .rif, .png, .jpg, .jpeg", false, false},
        // An ending an export plug-in may add: the launch decides once they are loaded.
        {{"--save", "out.txt"}, true, "", false, false},
        {{"--save"}, false, "--save needs a file", false, false},
        // The current brush's stroke picture is a job of its own too.
        {{"--play", "s.txt", "--stroke-preview", "brush.stk"}, true, "", false, false},
        {{"--stroke-preview"}, false, "--stroke-preview needs a file", false, false},
        {{"--frobnicate"}, false, "unknown option --frobnicate", false, false},
    };
    for (const Case& c : cases) {
        CommandLine line;
        std::string error;
        EXPECT_EQ(ParseCommandLine(c.arguments, line, error), c.ok) << (c.arguments.empty() ? "" : c.arguments[0]);
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(HandsOverToRunningProgram(line), c.handsOver) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--", "--save"}, line, error));
    ASSERT_EQ(line.requests.size(), 1u);
    EXPECT_EQ(line.requests[0].verb, "open");
    EXPECT_EQ(std::filesystem::path(line.requests[0].argument).filename(), "--save");
}

TEST_F(Program, RequestsOfTheRunningProgram) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_TRUE(gShowWelcome);
    // Started without files: a new, unchanged document.
    Zantiq::Orvella::Picture::canvas* fresh = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->width, kNewDocumentWidth);
    EXPECT_FALSE(fresh->changes);
    EXPECT_EQ(shell->handle({"command", "Menu|NoSuchItem"}), "no command Menu|NoSuchItem");
    // A command of an area the program does not have is not reported as run.
    EXPECT_EQ(shell->handle({"command", "MenuEdit|Copy"}), "the command MenuEdit|Copy did not run");
    EXPECT_EQ(shell->handle({"command", "MenuOther|Lighting_Mover"}), "the command MenuOther|Lighting_Mover did not run");
    // The panel's display-mode commands.
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Large"}), "");
    EXPECT_TRUE(Content::PaperLibrary::DisplayModeChecked(3));
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Medium"}), "");
    EXPECT_TRUE(Content::PaperLibrary::DisplayModeChecked(2));

    const std::string missing = scratch.path() + "/missing.txt";
    EXPECT_EQ(shell->handle({"play", missing}), "could not play " + missing);
    EXPECT_EQ(shell->handle({"print", kStrokes}), "could not print " + kStrokes);
    EXPECT_FALSE(fresh->changes);
    CloseHeadlessDocument(fresh);
    EXPECT_EQ(shell->handle({"save", scratch.path() + "/none.png"}), "no document to save");

    // A picture opens as a new document of its size.
    const std::string picture = scratch.path() + "/opened.png";
    ASSERT_EQ(shell->handle({"play", kStrokes}), "");
    ASSERT_EQ(shell->handle({"save", picture}), "");
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("script/strokes/three_strokes.png")}), "");
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 128);
    EXPECT_EQ(TrackedDocuments().size(), 2u);
}

// A picture with transparency opens laid over the paper colour of new
// pictures, never premultiplied over black: white paper while no
// "current-paper-color" source exists, that source's colour while one does.
// The document's own paper stays white, as for every opened foreign picture;
// saved again, the picture keeps the composited pixels.
TEST_F(Program, TransparentPicturesOpenOverThePaperColour) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(NewPicturePaperColor(), 0x00FFFFFFu);
    const std::vector<uint16_t> rgba = {255, 95, 8, 16, 10, 20, 30, 0, 200, 100, 50, 255};
    const struct {
        const char* name;
        orvella_test::PngContent png;
    } pictures[] = {
        {"rgba.png", {3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, {}, {}, {}}},
        {"palette.png",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{255, 95, 8}, {10, 20, 30}, {200, 100, 50}}, {16, 0}, {}}},
    };
    struct Paper {
        const char* what;
        std::optional<unsigned int> source; // the "current-paper-color" value, none without a source
        std::vector<uint32_t> row;          // the document's words
    } papers[] = {
        {"no paper colour source: white", std::nullopt, {0x00FFF5F0u, 0x00FFFFFFu, 0x00C86432u}},
        {"tinted paper", 0x00204060u, {0x002E425Au, 0x00204060u, 0x00C86432u}},
    };
    for (const Paper& paper : papers) {
        std::optional<DataBinding::DataSource<unsigned int>> source;
        if (paper.source) source.emplace(DataBinding::DataSourceNames::kCurrentPaperColor, *paper.source, false);
        EXPECT_EQ(NewPicturePaperColor(), paper.source.value_or(0x00FFFFFFu)) << paper.what;
        for (const auto& picture : pictures) {
            SCOPED_TRACE(std::string(paper.what) + ", " + picture.name);
            const std::string path = scratch.write(picture.name, orvella_test::EncodePng(picture.png));
            ASSERT_EQ(shell->handle({"open", path}), "");
            Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
            ASSERT_NE(document, nullptr);
            ASSERT_EQ(document->width, 3);
            EXPECT_EQ(document->paper_color, 0x00FFFFFFu);
            std::vector<uint32_t> row(3);
            ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), 0, 0, 3, row.data()));
            EXPECT_EQ(row, paper.row);
            const std::string saved = scratch.path() + "/saved.png";
            ASSERT_EQ(shell->handle({"save", saved}), "");
            Picture reread;
            ASSERT_TRUE(reread.read(saved));
            EXPECT_EQ(reread.rgb[3], (paper.row[1] >> 16) & 0xFFu) << "the transparent pixel saved as paper";
            CloseHeadlessDocument(document);
        }
    }
}

// Start-up chooses the brush kernels' processor forms: the flags follow the
// processor and the level the process runs at (ORVELLA_SIMD_LEVEL may hold it
// to the plain forms, as the benchmarks' plain figures do), and the new
// document's brush paints with the widest form both allow (the scalar forms
// stay the reference the kernel tests compare them with), with the form's
// block form for a dab's rows in a tile. The built-in brushes' kernels follow
// the same level: the paint block's samples, the liquid brushes' and Scratch
// Remover's sample points and Add Grain's spans.
TEST_F(Program, StartUpSelectsTheBrushKernelsForms) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const simd::Level was = simd::active_level();
    const processor_report& processor = current_processor_report();
    for (const simd::Level level : {simd::detected_level(), simd::Level::sse2}) {
        SCOPED_TRACE(simd::level_name(level));
        simd::set_active_level(level);
        SelectBrushEngineProcessorOptions(ActiveBrushOwner::get().engine(), false, false, false, false);
        MakeShell();
        ASSERT_TRUE(shell->launch({}));
        const bool wide = level >= simd::Level::avx2;
        EXPECT_EQ(engine().processor.mmx, 0);
        EXPECT_EQ(engine().processor.sse, 1);
        EXPECT_EQ(engine().processor.avx, wide && avx_usable(processor) ? 1 : 0);
        EXPECT_EQ(engine().processor.avx2, wide && avx2_usable(processor) ? 1 : 0);
        ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
        const char* form = wide && avx2_usable(processor) ? "pen_opacity_AVX2" : "pen_opacity_SSE";
        ASSERT_NE(find_span_proc(ActiveBrushOwner::get().engine(), form), nullptr);
        EXPECT_EQ(engine().stroke.binding.span, find_span_proc(ActiveBrushOwner::get().engine(), form))
            << "the default brush paints with " << form;
        EXPECT_NE(span_rows_form(engine().stroke.binding.span), nullptr) << form << " has a block form";
        EXPECT_EQ(engine().slots.depth_smoothing,
                  find_depth_smoothing_proc(ActiveBrushOwner::get().engine(),
                                            wide && avx2_usable(processor) ? "process_depth_well_smoothing_AVX2"
                                                                           : "process_depth_well_smoothing"));
        EXPECT_EQ(paint_block_avx2(), wide && avx2_usable(processor) ? 1 : 0) << "the paint block's samples";
        EXPECT_EQ(grain_noise_avx2(), wide && avx2_usable(processor) ? 1 : 0) << "Add Grain's spans";
        EXPECT_EQ(liquid_points_form(), static_cast<int>(level)) << "the liquid brushes' sample points";
        EXPECT_EQ(scratch_points_form(), static_cast<int>(level)) << "Scratch Remover's sample points";
    }
    simd::set_active_level(was);
}

// The program's brush owner holds the engine's state: a second start in one
// process paints with the same engine as the first, which holds every
// procedure engine start-up registers (the depth well's smoothing forms among
// them), and plays the same strokes into the same pixels.
TEST_F(Program, ASecondStartPaintsWithTheSameEngineAndTheSameBytes) {
    std::vector<uint8_t> painted[2];
    const brush_engine* engines[2] = {};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MakeShell();
        const std::string picture = scratch.path() + "/start" + std::to_string(start) + ".png";
        ASSERT_TRUE(shell->launch({{"play", kStrokes}, {"save", picture}}));
        ASSERT_TRUE(ActiveBrushOwner::isRegistered());
        engines[start] = &ActiveBrushOwner::get().engine();
        EXPECT_NE(engine().slots.depth_smoothing, nullptr);
        EXPECT_NE(find_depth_smoothing_proc(ActiveBrushOwner::get().engine(), "process_depth_well_smoothing"), nullptr);
        Picture saved;
        ASSERT_TRUE(saved.read(picture));
        EXPECT_TRUE(StrokePainted(saved, kStrokePoints[0]));
        painted[start] = saved.rgb;
        ASSERT_TRUE(shell->requestQuit());
        shell->terminated();
        shell.reset();
    }
    EXPECT_EQ(engines[0], engines[1]);
    EXPECT_TRUE(painted[0] == painted[1]) << "the second start painted other bytes";
    // Not the headless stand-in, which answers only while no owner is registered.
    IActiveBrushOwner* owner = ActiveBrushOwner::set(nullptr);
    const brush_engine* standin = &ActiveBrushOwner::get().engine();
    ActiveBrushOwner::set(owner);
    EXPECT_NE(engines[0], standin);
}

// What start-up hands the input and resampling subsystems; opening the tablet
// makes one and hands it to the spooler, as the window system's input does.
struct InputSteps : IStartupSubsystems, Script::ISpoolerHost {
    void setTextureMapProcs(bool sse2) override { textureMapSSE2.push_back(sse2); }
    void openTablet(int packetRate, int bufferPoints) override {
        tablets.push_back({packetRate, bufferPoints});
        tableBeforeOpen = CSpooler::getInstance()->tableLastIndex();
        tablet.reset(Platform::Kvo::TKvoTablet::Create(packetRate, bufferPoints));
        Script::SpoolerHostSlot::set(this);
    }
    Platform::Kvo::TKvoTablet* Tablet() override { return tablet.get(); }
    ~InputSteps() override { Script::SpoolerHostSlot::set(nullptr); }
    std::vector<bool> textureMapSSE2;
    std::vector<std::pair<int, int>> tablets;
    int tableBeforeOpen = 0;
    std::unique_ptr<Platform::Kvo::TKvoTablet> tablet;
};

TEST_F(Program, StartUpSelectsTheDisplayFormsAndOpensTheTabletBeforeThePressureTable) {
    const Zantiq::Orvella::Picture::display_sampler plain = [](const void*) {};
    const Zantiq::Orvella::Picture::display_sampler vector = [](const void*) {};
    Zantiq::Orvella::Picture::set_display_samplers({plain, plain, vector, vector});
    const int16_t cachedBefore = Zantiq::Orvella::Picture::sZoomFactorCached;
    orvella_test::AtScopeExit restore([cachedBefore] {
        Zantiq::Orvella::Picture::SelectDisplayOptions(false);
        Zantiq::Orvella::Picture::set_display_samplers({nullptr, nullptr, nullptr, nullptr});
        Zantiq::Orvella::Picture::sZoomFactorCached = cachedBefore;
    });
    Zantiq::Orvella::Picture::SelectDisplayOptions(false);
    Zantiq::Orvella::Picture::sZoomFactorCached = 16; // as before any start-up
    InputSteps steps;
    Registered<IStartupSubsystems>::set(&steps);
    CSpooler::dispose();
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_TRUE(Zantiq::Orvella::Picture::g_useSSE);
    EXPECT_EQ(Zantiq::Orvella::Picture::bilinearproc, vector);
    EXPECT_EQ(Zantiq::Orvella::Picture::bilinearalphaproc, vector);
    // The cache-levels setting (4 by default) applies from the start: views
    // at 50 % and below keep their reduced tiles between passes.
    EXPECT_EQ(Zantiq::Orvella::Picture::sZoomFactorCached, 2);
    EXPECT_EQ(steps.textureMapSSE2, std::vector<bool>{true});
    EXPECT_EQ(steps.tablets, (std::vector<std::pair<int, int>>{{250, 10000}}));
    // The pressure table is built after the tablet opened, one entry per level.
    EXPECT_LT(steps.tableBeforeOpen, 0);
    ASSERT_NE(steps.tablet, nullptr);
    EXPECT_EQ(CSpooler::getInstance()->tableLastIndex(), steps.tablet->GetPressureLevels() - 1);
    shell.reset();
    CSpooler::dispose();
}

TEST_F(Program, DamagedPreferenceFolderStillStarts) {
    struct Damage {
        const char* what;
        std::function<void()> make;
    } damages[] = {
        {"the folder is a file", [this] { scratch.write("data/Orvella", "not a folder"); }},
        {"the settings file is garbage",
         [this] {
             const std::string file = SettingsFile();
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             scratch.write(file.substr(scratch.path().size() + 1), std::string(4096, '\x5A'));
         }},
    };
    for (const Damage& damage : damages) {
        std::filesystem::remove_all(scratch.path() + "/data/Orvella");
        damage.make();
        reporter.lines.clear();
        MakeShell();
        EXPECT_TRUE(shell->launch({{"play", kStrokes}})) << damage.what;
        EXPECT_FALSE(reporter.lines.empty()) << damage.what;
        // The defaults, the start having moved on to the welcome screen's first tip page.
        std::vector<uint8_t> expected = DefaultPrefsRecord();
        SetRecordU16(expected.data(), 706, 1);
        EXPECT_EQ(std::vector<uint8_t>(prefs, prefs + kPrefsRecordSize), expected) << damage.what;
        EXPECT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr) << damage.what;
        EXPECT_EQ(shell->handle({"save", scratch.path() + "/p.png"}), "") << damage.what;
        shell.reset();
    }
}

struct FailingSteps : IStartupSubsystems {
    bool initComposite() override { return !failComposite; }
    bool initWorkspaceFiles() override {
        later.push_back("workspace files");
        return true;
    }
    bool initWorkspacePresets() override {
        later.push_back("presets");
        return true;
    }
    bool failComposite = true;
    std::vector<std::string> later;
};

TEST_F(Program, FailedStepEndsStartUpWithItsAlert) {
    FailingSteps steps;
    Registered<IStartupSubsystems>::set(&steps);
    MakeShell();
    EXPECT_FALSE(shell->launch({{"play", kStrokes}}));
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_TRUE(steps.later.empty());
    EXPECT_FALSE(g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266);
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr); // the queued script was not played
    // Quitting a program that did not start skips the quit check.
    EXPECT_TRUE(shell->requestQuit());
    EXPECT_FALSE(were_done);
}

// A framework that records what start-up asks of it, in order, beside the
// steps of the subsystems not built yet.
struct RecordingFramework : Framework::IUserExperience,
                            Framework::IItemFactory,
                            Framework::IAnimation,
                            Framework::ISystemAccess,
                            Framework::ILayouts,
                            Framework::IItemCatalogue,
                            Framework::IMessageBox,
                            IStartupSubsystems,
                            IEventTargets {
    static inline RecordingFramework* current = nullptr;
    static inline Framework::ICombinedServices* services = nullptr;
    static inline int ends = 0;
    static Framework::IUserExperience* Create(Framework::ICombinedServices* s) {
        services = s;
        return current;
    }
    static void End() { ++ends; }
    // The entry points that make and end the recording framework.
    struct Entry : IUserExperienceEntry {
        Framework::IUserExperience* Create(Framework::ICombinedServices* s) override { return RecordingFramework::Create(s); }
        void End(Framework::IUserExperience*) override { RecordingFramework::End(); }
        bool Installed() const override { return true; }
    };
    static inline Entry entry;

    Framework::IItemFactory& itemFactory() override { return *this; }
    Framework::IAnimation& animation() override { return *this; }
    Framework::ISystemAccess& systemAccess() override { return *this; }
    Framework::ILayouts& layouts() override { return *this; }
    Framework::IItemCatalogue& itemCatalogue() override { return *this; }
    Framework::IMessageBox& messageBox() override { return *this; }

    void notify(const std::string& message) override { calls.push_back("notify " + message); }
    void prepare() override { calls.push_back("prepare"); }
    void pluginEnd(const std::string&) override {}
    Framework::IDialog* openDialog(const std::wstring& layout, int) override {
        dialogs.push_back(layout);
        return nullptr;
    }
    void menuBar(const std::string& name) override { calls.push_back("menu bar " + name); }
    bool runItem(const std::string&) override { return false; }
    void hold(bool on) override { calls.push_back(on ? "hold" : "release"); }
    void quitStep() override {}
    void call(void (*function)()) override {
        calls.push_back("call");
        deferred = function;
    }
    bool busy() override { return false; }
    void finish() override {}
    void switchTo(int) override {}
    std::map<int, std::wstring> list() override { return {}; }
    int shortcut(const std::string&) override { return 0; }
    MenuOfItem menuOf(const std::string&) override { return {}; }
    const Description* description(const std::string&) override { return nullptr; }
    void end() override {}
    int ask(const std::wstring& text, int buttons) override {
        calls.push_back("ask " + std::to_string(buttons));
        asked = text;
        return 1;
    }
    void keyed(const std::string&, int) override {}
    void show(const TKvoStringUTF8&) override {}

    int initializeContents(int16_t, bool) override { return step("contents"), 0; }
    bool initComposite() override { return step("composite"); }
    bool initWorkspaceFiles() override { return step("workspace files"); }
    void setGraphicalTooltips(bool on) override { step(on ? "tooltips on" : "tooltips off"); }
    bool initWorkspacePalettes() override { return step("palettes"); }
    bool initWorkspaceUI() override { return step("workspace ui"); }
    void initializePaletteDataSources() override { step("data sources"); }
    bool initializeBrushWorkspace() override { return step("brushes"); }
    bool initShapes() override { return step("shapes"); }
    void initInputDevices() override { step("input devices"); }
    bool initWorkspacePresets() override {
        documentsAllowedAtPresets = g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266;
        return step("presets");
    }
    void connectRemote() override { step("remote"); }
    void showWelcomeScreen() override { step("welcome"); }

    bool step(const std::string& name) {
        calls.push_back(name);
        return true;
    }
    std::vector<std::string> calls;
    // The layouts of the dialogs asked for (none is shown).
    std::vector<std::wstring> dialogs;
    void (*deferred)() = nullptr;
    std::wstring asked;
    bool documentsAllowedAtPresets = false;
};

// An updater that is there and checks by itself.
struct AvailableUpdater : IUpdater {
    bool available() override { return true; }
    bool automaticallyChecksForUpdates() override { return true; }
    void checkForUpdates(bool interactive) override { checks.push_back(interactive); }
    std::vector<bool> checks;
};

TEST_F(Program, StartUpRunsItsStepsInOrder) {
    AvailableUpdater updater;
    orvella_test::ScopedSlot<Registered<IUpdater>> withUpdater(&updater);
    RecordingFramework framework;
    RecordingFramework::current = &framework;
    RecordingFramework::ends = 0;
    UserExperienceEntry::set(&RecordingFramework::entry);
    Registered<IStartupSubsystems>::set(&framework);
    orvella_test::ScopedSlot<Registered<IEventTargets>> targets(&framework);
    orvella_test::AtScopeExit entryPoints([] { UserExperienceEntry::set(nullptr); });
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(RecordingFramework::services, _AppServices());
    const std::string tooltips = prefs[kPrefsGraphicalTooltips] == 1 ? "tooltips on" : "tooltips off";
    EXPECT_EQ(framework.calls,
              (std::vector<std::string>{"contents", "composite", "workspace files", tooltips,
                                        "menu bar MainOrvellaMenuBar",
                                        "palettes", "workspace ui", "data sources", "brushes", "hold", "prepare",
                                        "release", "shapes", "input devices", "presets",
                                        "notify application-loaded", "call", "ask 5", "remote"}));
    // The answer is the user's default, and the updater checks in the
    // background at once.
    EXPECT_TRUE(UserDefaultExists("automatic-update-checks"));
    EXPECT_TRUE(GetUserDefault("automatic-update-checks"));
    EXPECT_EQ(updater.checks, std::vector<bool>{false});
    // Documents may be opened from the step after the input devices on.
    EXPECT_TRUE(framework.documentsAllowedAtPresets);
    EXPECT_NE(framework.asked.find(L"Zantiq Orvella"), std::wstring::npos);

    // The welcome screen, once the framework calls back: shown when nothing
    // was handed over at launch and the preference asks for it (test starts
    // turn it off; here it is on).
    ASSERT_NE(framework.deferred, nullptr);
    framework.calls.clear();
    framework.deferred();
    EXPECT_TRUE(framework.calls.empty()) << "test starts show no welcome screen";
    orvella_test::ScopedEnv welcomeAtLaunch{"ORVELLA_NO_WELCOME", "0"};
    prefs[kPrefsShowWelcome] = 0;
    framework.calls.clear();
    framework.deferred();
    EXPECT_TRUE(framework.calls.empty());
    prefs[kPrefsShowWelcome] = 1;
    framework.deferred();
    EXPECT_EQ(framework.calls, std::vector<std::string>{"welcome"});
    gShowWelcome = false;
    framework.calls.clear();
    framework.deferred();
    EXPECT_TRUE(framework.calls.empty());

    shell.reset();
    EXPECT_EQ(RecordingFramework::ends, 1);
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    prefs[kPrefsShowWelcome] = 0;
}

// Without an updater (this system's packages update the program) start-up
// asks nothing about updates and stores no answer.
TEST_F(Program, StartUpWithoutAnUpdaterAsksNothingAboutUpdates) {
    RecordingFramework framework;
    RecordingFramework::current = &framework;
    UserExperienceEntry::set(&RecordingFramework::entry);
    Registered<IStartupSubsystems>::set(&framework);
    orvella_test::AtScopeExit entryPoints([] {
        UserExperienceEntry::set(nullptr);
        Registered<IStartupSubsystems>::set(nullptr);
    });
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(std::count(framework.calls.begin(), framework.calls.end(), "ask 5"), 0);
    EXPECT_FALSE(UserDefaultExists("automatic-update-checks"));
    shell.reset();
}

TEST_F(Program, MissingFrameworkEndsStartUpWithoutAnAlert) {
    RecordingFramework::current = nullptr;
    UserExperienceEntry::set(&RecordingFramework::entry);
    MakeShell();
    EXPECT_FALSE(shell->launch({{"play", kStrokes}}));
    UserExperienceEntry::set(nullptr);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(reporter.lines.empty());
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
}

// The colour sets ask a new set's name and colour limit in the loaded
// framework's dialog, and in none while no framework is loaded.
TEST_F(Program, ColourSetsOpenTheirDialogInTheLoadedFramework) {
    RecordingFramework framework;
    RecordingFramework::current = &framework;
    UserExperienceEntry::set(&RecordingFramework::entry);
    orvella_test::AtScopeExit entryPoints([] { UserExperienceEntry::set(nullptr); });
    std::wstring name = L"kept";
    int count = 7;
    EXPECT_FALSE(request_color_set_name_and_max_colors(name, count));
    ASSERT_TRUE(UXBridge::LoadGantry());
    // The framework has no such dialog: nothing is asked.
    EXPECT_FALSE(request_color_set_name_and_max_colors(name, count));
    EXPECT_EQ(framework.dialogs, std::vector<std::wstring>{L"New Color Set With Limit"});
    UXBridge::ShutdownGantry();
    framework.dialogs.clear();
    EXPECT_FALSE(request_color_set_name_and_max_colors(name, count));
    EXPECT_TRUE(framework.dialogs.empty());
    EXPECT_EQ(name, L"kept");
    EXPECT_EQ(count, 7);
}

TEST_F(Program, HeadlessFrameworkAnswersForNobody) {
    ASSERT_TRUE(UXBridge::LoadGantry());
    EXPECT_EQ(Gantry<Framework::IMessageBox>()->ask(L"Keep it?", 5), 0);
    EXPECT_EQ(reporter.lines.size(), 1u);
    static int called = 0;
    called = 0;
    Gantry<Framework::ISystemAccess>()->call([] { ++called; });
    EXPECT_EQ(called, 1); // no event loop to wait for
    EXPECT_FALSE(Gantry<Framework::ILayouts>()->busy());
    EXPECT_EQ(Gantry<Framework::IItemCatalogue>()->description("Toolbox|Brush"), nullptr);
    EXPECT_FALSE(Gantry<Framework::IItemFactory>()->runItem("Toolbox|Brush"));
    UXBridge::ShutdownGantry();
    EXPECT_EQ(UXBridge::sInstance, nullptr);
}

// Steps that need a selection play in the program once a selection is made:
// with no layer current, the invert plays only because the document host
// answers that there is a selection.
TEST_F(Program, SelectionStepsPlayOnceTheDocumentHasASelection) {
    MakeShell();
    const std::string script = scratch.write("invert.txt",
                                             "is_orvella_3\n"
                                             "script_version_number version 6\n"
                                             "rectangle_selection top 10 left 10 bottom 20 right 30\n"
                                             "invert_selection\n");
    ASSERT_TRUE(shell->launch({{"play", script}}));
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    uint8_t inside = 0, outside = 0;
    ASSERT_TRUE(Selection::get_mask_row(c, 15, 15, 1, &inside));
    ASSERT_TRUE(Selection::get_mask_row(c, 5, 5, 1, &outside));
    EXPECT_EQ(inside, 255) << "the rectangle is left out after the invert";
    EXPECT_EQ(outside, 0) << "everything else is selected";
}

// The Layers menu's commands act on the document in front: a new layer above
// the current one, grouping and deleting it, and the panel's thumbnail size.
TEST_F(Program, LayerCommandsChangeTheLayersOfTheDocumentInFront) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    const auto members = [c] { return countqueue(&c->children); };
    EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    ASSERT_EQ(members(), 1);
    // New layers are numbered from the shipped name template.
    EXPECT_EQ(std::string(Zantiq::Orvella::Picture::cruiser::FromLink(c->children.next)->name), "Layer 1");
    EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    ASSERT_EQ(members(), 2);
    EXPECT_EQ(std::string(c->selected_cruiser->name), "Layer 2");
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
    ASSERT_EQ(members(), 1);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Group"}), "");
    ASSERT_EQ(members(), 1);
    EXPECT_EQ(Zantiq::Orvella::Picture::cruiser::FromLink(c->children.next)->kind, Zantiq::Orvella::Picture::kCruiserGroup);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
    EXPECT_EQ(members(), 0);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Medium_Thumbnail_Layer"}), "");
    EXPECT_EQ(Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->GetThumbnailSize(),
              Zantiq::Orvella::Layers::kThumbnailMedium);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Small_Thumbnail_Layer"}), "");
    // Duplicate makes a second layer above the first; Drop All puts both
    // onto the canvas.
    EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Duplicate_Layer"}), "");
    EXPECT_EQ(members(), 2);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Drop_All"}), "");
    EXPECT_EQ(members(), 0);
}

// The palettes' Trim Floater trims the current layer to what it holds;
// Expand Floater asks for margins, which nobody answers headless.
TEST_F(Program, TrimAndExpandFloaterActOnTheCurrentLayer) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* l = dynamic_cast<Zantiq::Orvella::Picture::layer*>(c->selected_cruiser);
    ASSERT_NE(l, nullptr);
    const std::vector<unsigned int> red(20, 0x00FF0000u);
    for (int y = 10; y < 15; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, 30 - l->h, 20, red.data()));
    // Trim cuts a fixed-size layer: the new layer's pixels pasted in place.
    for (const char* command : {"MenuSelect|All", "MenuEdit|Copy", "MenuEdit|Paste_In_Place"})
        ASSERT_EQ(shell->handle({"command", command}), "") << command;
    l = dynamic_cast<Zantiq::Orvella::Picture::layer*>(c->selected_cruiser);
    ASSERT_NE(l, nullptr);
    ASSERT_FALSE(l->is_floating);
    function_dispatcher("Expand Floater", nullptr, 0, 0);
    const int width = l->width;
    EXPECT_GT(width, 20) << "nothing was asked, nothing changed";
    function_dispatcher("Trim Floater", nullptr, 0, 0);
    EXPECT_EQ(l->width, 20);
    EXPECT_EQ(l->height, 5);
    EXPECT_EQ(l->h, 30);
    EXPECT_EQ(l->v, 10);
}

// The adjuster's drag moves the layer under the pointer in one undo step.
TEST_F(Program, TheAdjustersDragMovesTheLayerUnderThePointer) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    Zantiq::Orvella::Picture::cruiser* made = c->selected_cruiser;
    ASSERT_NE(made, nullptr);
    const Rect before = made->bounds;
    Tools::ILayerHandles& handles = Tools::LayerHandles::get();
    Document::DocEvent event;
    event.picturePoint = {before.left + 5, before.top + 5};
    handles.HandleDrag(event, 0);
    event.picturePoint = {before.left + 25, before.top + 15};
    handles.HandleDrag(event, 1);
    handles.HandleDrag(event, 2);
    EXPECT_EQ(made->bounds.left, before.left + 20);
    EXPECT_EQ(made->bounds.top, before.top + 10);
    EXPECT_EQ(get_command_caption("MenuEdit|Undo", "").empty(), false);
    Zantiq::Orvella::Picture::undo(false);
    EXPECT_EQ(made->bounds.left, before.left);
}

// A brush setting changed by a played script line reaches the controls of
// its update category, so an open panel shows it.
TEST_F(Program, ReplayedBrushSettingsReachTheirControls) {
    MakeShell();
    const std::string script = scratch.write("settings.txt",
                                             "is_orvella_3\n"
                                             "script_version_number version 1\n"
                                             "expression_palette_jitter 4\n"
                                             "concentration_slider 40 percent\n");
    ASSERT_TRUE(shell->launch({{"play", script}}));
    const Commands::UpdateDispatchServices& shown = Commands::DispatchServices();
    EXPECT_EQ(shown.getShortValue(171), 3) << "the jitter popup shows Pressure";
    EXPECT_EQ(shown.getFixedValue(74), 26214) << "the opacity slider shows 40 %";
}

// An undo (and a redo) while a recording runs is part of the recording: its
// replay takes the same steps.
TEST_F(Program, AnUndoDuringALiveRecordingIsRecorded) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // a recording in memory
    session_channel* channel = start_recording_session(false);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    ASSERT_FALSE(get_command_caption("MenuEdit|Undo", "").empty());
    Zantiq::Orvella::Picture::undo(false);
    Zantiq::Orvella::Picture::redo();
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    ASSERT_TRUE(InstallHeadlessPlayback()); // the script vocabulary
    const std::string text = orvella_test::session_to_text(bytes);
    EXPECT_NE(text.find("\nundo\nredo\n"), std::string::npos) << text;
}

// A paint surface whose tiles can never be had: every dab is lost.
class UnloadableTiles : public Zantiq::Orvella::Picture::IPaintSurface {
public:
    Zantiq::Orvella::Picture::pixel_status hold_cell(RIP::IPictureDatabase*, int, int, uint32_t*& words, bool*) override {
        words = nullptr;
        note_failure(Zantiq::Orvella::Picture::pixel_status::unreadable);
        return Zantiq::Orvella::Picture::pixel_status::unreadable;
    }
};

// A script whose strokes lose their dabs does not play as asked: the play
// fails naming the strokes, the picture is not saved (headless, the program
// then ends with status 1) and nothing was painted outside undo's reach.
TEST_F(Program, ScriptWhoseStrokesLoseDabsFailsAndSavesNothing) {
    MakeShell();
    UnloadableTiles unloadable;
    orvella_test::ScopedSlot<Zantiq::Orvella::Picture::PaintSurface> failing(&unloadable);
    const std::string picture = scratch.path() + "/lossy.png";
    shell->launch({{"play", kStrokes}, {"save", picture}});
    EXPECT_EQ(shell->launchFailures(), 1);
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("3 strokes could not be painted fully"), std::string::npos)
        << reporter.lines.back();
    EXPECT_FALSE(std::filesystem::exists(picture));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    std::vector<unsigned int> row(size_t(document->width));
    for (int y = 0; y < document->height; ++y) {
        ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width, row.data()));
        for (unsigned int v : row) ASSERT_EQ(v & 0xFFFFFFu, 0xFFFFFFu) << "painted at row " << y;
    }
}

// ---- hostile and unusual input

// A window opener whose windows a person works in (the document windows
// themselves are not part of this test program).
struct AttendedWindows : IDocumentWindowOpener {
    AttendedWindows() { Registered<IDocumentWindowOpener>::set(this); }
    ~AttendedWindows() override { Registered<IDocumentWindowOpener>::set(nullptr); }
    bool attended() override { return true; }
};

// Paths are UTF-8 from the command line, the request socket and scripts to
// the file system: names with accents, CJK and spaces save and open as
// themselves, and text that is not UTF-8 names no file.
TEST_F(Program, NamesWithAccentsCJKAndSpacesSaveAndOpenAsThemselves) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const std::string folder = scratch.folder("Tést 画像 folder");
    const std::string script = folder + "/scrïpt 笔画.txt";
    std::filesystem::copy_file(kStrokes, script);
    ASSERT_EQ(shell->handle({"play", script}), "");
    const std::vector<std::string> names = {"café.png", "été au lac.png", "画像 ファイル.png",
                                            "naïve – ünï.png", "한글 이름.png"};
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        ASSERT_EQ(shell->handle({"save", path}), "") << name;
        EXPECT_TRUE(std::filesystem::exists(path)) << name;
        Picture saved;
        ASSERT_TRUE(saved.read(path)) << name;
        EXPECT_TRUE(StrokePainted(saved, kStrokePoints[0])) << name;
        ASSERT_EQ(shell->handle({"open", path}), "") << name;
        ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
        EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->width, kNewDocumentWidth) << name;
    }
    // Only those files were made: none under a name read in another encoding.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "scrïpt 笔画.txt" ||
                    std::find(names.begin(), names.end(), name) != names.end())
            << name;
    }
    EXPECT_EQ(files, names.size() + 1);

    const std::string latin1 = folder + "/caf\xe9.png";
    EXPECT_NE(shell->handle({"save", latin1}), "");
    EXPECT_FALSE(std::filesystem::exists(latin1));

    // The command line's paths stay as they were given.
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--play", script, folder + "/画像 ファイル.png"}, line, error)) << error;
    EXPECT_EQ(line.requests,
              (std::vector<Request>{{"play", script}, {"open", folder + "/画像 ファイル.png"}}));
}

// A FIFO, a device or a folder named as a file is refused at once, from the
// request socket and the command line alike; nothing waits for a writer.
TEST_F(Program, OnlyRegularFilesAreOpened) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const std::string fifo = scratch.path() + "/pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const Request& request : std::vector<Request>{{"open", fifo},
                                                       {"play", fifo},
                                                       {"open", "/dev/zero"},
                                                       {"open", scratch.folder("a folder")}}) {
        auto answer = std::async(std::launch::async, [&] { return shell->handle(request); });
        if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the reader go before failing.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            answer.wait();
            ::close(writer);
            FAIL() << request.verb << " " << request.argument << " waited";
        }
        EXPECT_EQ(answer.get(), "could not " + request.verb + " " + request.argument);
        ASSERT_FALSE(reporter.lines.empty());
        EXPECT_NE(reporter.lines.back().find("regular files"), std::string::npos)
            << reporter.lines.back();
    }
    EXPECT_EQ(TrackedDocuments().size(), 1u); // the launch's new document only
}

// A picture's size is judged from its header before it is decoded: more
// than a document may be a side, or more than the memory the program may
// use, is refused with a message; the file below claims a size and carries
// no picture, so a decode would fail with a different message.
TEST_F(Program, OversizedPicturesAreRefusedBeforeDecoding) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const size_t documents = TrackedDocuments().size();
    auto open = [&](uint32_t width, uint32_t height) {
        const std::string path =
            scratch.write(std::to_string(width) + "x" + std::to_string(height) + ".png",
                          orvella_test::HeaderOnlyPng(width, height));
        reporter.lines.clear();
        EXPECT_NE(shell->handle({"open", path}), "");
        return reporter.lines.empty() ? std::string() : reporter.lines.front();
    };
    EXPECT_NE(open(16383, 100).find("larger than a document"), std::string::npos);
    EXPECT_NE(open(100, 32000).find("larger than a document"), std::string::npos);
    EXPECT_NE(open(65535, 65535).find("larger than a document"), std::string::npos);
    // Beyond what the readers take at all, the same words.
    EXPECT_NE(open(70000, 1).find("is 70000 x 1 pixels, larger than a document can be (16382 a side)"),
              std::string::npos);
    // Within the limits it is decoded, and this file cannot be.
    EXPECT_NE(open(4000, 3000).find("cannot be read"), std::string::npos);

    // A small memory budget refuses what it cannot hold.
    RIP::TileStoreProbe tiles = RIP::IRIP::GetTileManager();
    const int percent = tiles->GetMemoryPercent();
    tiles->SetPhysicalMemoryUsage(1);
    tiles->SetupMaximumTiles();
    ASSERT_LT(tiles->GetTotalMemForApp(), 100ull << 20);
    EXPECT_NE(open(16382, 16382).find("too large for the memory"), std::string::npos);
    EXPECT_NE(open(4000, 3000).find("too large for the memory"), std::string::npos);
    tiles->SetPhysicalMemoryUsage(percent);
    tiles->SetupMaximumTiles();
    EXPECT_EQ(TrackedDocuments().size(), documents);

    // A real picture at the limits of a small one still opens.
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("script/strokes/three_strokes.png")}),
              "");
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->width, 128);
}

// The process's resident memory in kilobytes, now or at its peak
// (/proc/self/status); -1 when it cannot be read.
long ProgramResidentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Starts a new peak of resident memory from what is resident now; false
// where the system does not let a process do so.
bool ResetProgramPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::endl;
    return bool(clear);
}

// A picture opens a band of rows at a time straight into the document's
// tiles: tiles wholly inside the picture and the partial tiles along its
// right and bottom edges hold exactly the words of the picture laid over
// the paper, and the grid beyond the picture holds the paper.
TEST_F(Program, LargePicturesOpenExactlyIntoTheirTiles) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const uint32_t width = 500, height = 300; // 3 x 2 tiles, the last ones partial
    orvella_test::PngContent png{width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {}, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            png.samples.insert(png.samples.end(), {uint16_t(x & 0xFF), uint16_t(y & 0xFF), uint16_t((x * 7 + y) & 0xFF),
                                                   uint16_t((x + 3 * y) % 5 == 0 ? 0 : (x * 13 + y) & 0xFF)});
    const std::string path = scratch.write("large.png", orvella_test::EncodePng(png));
    ASSERT_EQ(shell->handle({"open", path}), "");
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->width, int(width));
    ASSERT_EQ(document->height, int(height));
    const int gridWidth = tile_store::tiles_across(document->pixel_db.get()) * RIP::kTileSize;
    const int gridHeight = tile_store::tiles_down(document->pixel_db.get()) * RIP::kTileSize;
    std::vector<uint32_t> row(static_cast<size_t>(gridWidth));
    long wrong = 0;
    for (int y = 0; y < gridHeight; ++y) {
        ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, gridWidth, row.data()));
        for (int x = 0; x < gridWidth; ++x) {
            uint32_t want = 0x00FFFFFFu;
            if (x < int(width) && y < int(height)) {
                const uint16_t* p = &png.samples[(size_t(y) * width + size_t(x)) * 4];
                want = 0;
                for (int k = 0; k < 3; ++k) want = want << 8 | (p[k] * p[3] + 255u * (255u - p[3]) + 127u) / 255u;
            }
            wrong += row[size_t(x)] != want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A header that declares a large picture over a few bytes of image data is
// refused once the data runs out, having held a band of rows, not the
// picture, and leaves no document behind.
TEST_F(Program, AHugePictureWithLittleDataIsRefusedWithoutItsMemory) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const size_t documents = TrackedDocuments().size();
    const std::string path = scratch.write("bomb.png", orvella_test::HeaderOnlyPng(16000, 4000));
    const bool measured = ResetProgramPeakResident();
    const long before = ProgramResidentKb("VmRSS:");
    reporter.lines.clear();
    EXPECT_NE(shell->handle({"open", path}), "");
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.front().find("cannot be read"), std::string::npos) << reporter.lines.front();
    EXPECT_EQ(TrackedDocuments().size(), documents);
    // The whole picture would be 250 MB of decoded bytes; a band is 15 MB.
    const long peak = ProgramResidentKb("VmHWM:");
    if (measured && before > 0 && peak > 0) EXPECT_LT(peak - before, 64L << 10);
}

// A script whose points lie 32,768 pixels and more apart, and at -32,768,
// plays headless: the points are held at the bound, the strokes cross the
// document in their own direction.
TEST_F(Program, FarApartScriptPointsPaintTheirSegments) {
    MakeShell();
    ASSERT_TRUE(shell->launch(
        {{"play", orvella_test::test_data_path("script/text/far_points.txt")}}));
    EXPECT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    const std::string picture = scratch.path() + "/far.png";
    ASSERT_EQ(shell->handle({"save", picture}), "");
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_TRUE(
        StrokePainted(saved, {{10, 100}, {320, 100}, {630, 100}})); // left to right along y 100
    EXPECT_TRUE(
        StrokePainted(saved, {{300, 10}, {300, 240}, {300, 470}})); // top to bottom along x 300
    EXPECT_TRUE(StrokePainted(saved, {{10, 10}, {200, 200}, {470, 470}})); // the diagonal
    EXPECT_GT(saved.lightness(500, 300), 250);
}

// A script played where a person works in the window plays a step at a time
// from the event loop: the launch returns at once, the files and requests
// after it wait for it, the pause control holds it and lets it go on, the
// stop control ends it, and what waited then runs in order (a picture opens,
// a second script plays to its end, then the save). Headless (above) a
// script plays to its end before the next request.
TEST_F(Program, ScriptInTheWindowPlaysInStepsAndCanBePausedAndStopped) {
    AttendedWindows windows;
    std::string text = "is_orvella_3\nscript_version_number version 1\n";
    constexpr int kLongStrokes = 300;
    for (int i = 0; i < kLongStrokes; ++i) {
        const int y = 10 + i % 400;
        text += "stroke_start\npnt x 20.0 y " + std::to_string(y) + ".0 time " +
                std::to_string(2 * i) + " prs 1.0\npnt x 600.0 y " + std::to_string(y) +
                ".0 time " + std::to_string(2 * i + 1) + " prs 1.0\nstroke_end\n";
    }
    const std::string script = scratch.write("long.txt", text);
    const std::string picture = scratch.path() + "/after.png";
    MakeShell();
    const std::string strokesPicture =
        orvella_test::test_data_path("script/strokes/three_strokes.png");
    ASSERT_TRUE(shell->launch(
        {{"play", script}, {"open", strokesPicture}, {"play", kStrokes}, {"save", picture}}));
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(in_modal_menu_state);
    EXPECT_FALSE(std::filesystem::exists(picture)); // the save waits for the script
    EXPECT_GT(shell->pollMilliseconds(), 0) << "the waiting save is looked after";
    // Progress: the rows painted so far (stroke i lies along row 10 + i).
    auto strokes = [&] {
        int painted = 0;
        for (int y = 0; y < kNewDocumentHeight; ++y) {
            unsigned int word = 0;
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 300, 1, &word));
            if ((word & 0xFFu) < 128) ++painted;
        }
        return painted;
    };
    // The event loop comes round: its due timers (the script's steps among
    // them), then the shell's poll.
    auto turns = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Platform::RunLoop::current().runDueTimers();
            shell->poll();
        }
    };
    turns(60);
    const int played = strokes();
    EXPECT_GT(played, 0);
    EXPECT_LT(played, kLongStrokes);
    EXPECT_FALSE(std::filesystem::exists(picture));

    // The playback buttons (events the shell answers) work while the menus
    // are modal.
    auto command = [](const char* name) {
        DataBinding::EventClick click;
        if (!DataBinding::EventResponderRegistry::instance()->bind(name, &click)) return false;
        click.fireEvent(nullptr);
        return true;
    };
    EXPECT_FALSE(is_command_enabled("MenuEdit|Undo", ""));
    ASSERT_TRUE(command(kPauseScriptEvent));
    EXPECT_TRUE(script_playback().play_paused);
    const int paused = strokes();
    turns(60);
    EXPECT_EQ(strokes(), paused);
    EXPECT_FALSE(std::filesystem::exists(picture));

    ASSERT_TRUE(command(kPauseScriptEvent)); // again: go on
    EXPECT_FALSE(script_playback().play_paused);
    turns(60);
    const int resumed = strokes();
    EXPECT_GT(resumed, paused);
    EXPECT_LT(resumed, kLongStrokes);

    ASSERT_TRUE(command(kStopScriptEvent));
    EXPECT_FALSE(isFullPlayback());
    const int stopped = strokes();
    EXPECT_LT(stopped, kLongStrokes);
    // The picture opens and the second script plays on it; then the save.
    turns(100);
    EXPECT_EQ(strokes(), stopped);
    EXPECT_FALSE(in_modal_menu_state);
    EXPECT_FALSE(isFullPlayback());
    ASSERT_TRUE(std::filesystem::exists(picture)); // the waiting save ran
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_EQ(saved.width, 128);
    for (const auto& stroke : kStrokePoints)
        EXPECT_TRUE(StrokePainted(saved, stroke));
    EXPECT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    EXPECT_EQ(shell->pollMilliseconds(), -1) << "nothing waits: the loop may sleep";
    shell.reset(); // before the window opener goes
}

// The brush's size, opacity, colour and expression lines of a script play
// headless: the stroke after them is wider, lighter, or follows the pressure
// (the colour lines belong to the colour area, which its own tests play). A line with a value outside its setting's range is refused with
// its line number, and the brush keeps its size.
TEST_F(Program, ScriptLinesSetTheBrushTheStrokesPaintWith) {
    const std::string script = scratch.path() + "/brush.txt";
    // A stroke from x 40 to 360, light until x 200 when `light_start` is set.
    auto stroke = [](int y, bool light_start = false) {
        const std::string start = light_start ? "0.1" : "1.0";
        return "stroke_start\npnt x 40.0 y " + std::to_string(y) + ".0 time 100 prs " + start + "\n" +
               "pnt x 200.0 y " + std::to_string(y) + ".0 time 101 prs " + start + "\n" +
               "pnt x 210.0 y " + std::to_string(y) + ".0 time 102 prs 1.0\n" +
               "pnt x 360.0 y " + std::to_string(y) + ".0 time 103 prs 1.0\nstroke_end\n";
    };
    {
        std::ofstream out(script);
        out << "is_orvella_3\nscript_version_number version 1\n" << stroke(60)
            << "max_size_slider 20.00000\nconcentration_slider 10 percent\n" << stroke(240)
            << "concentration_slider 100 percent\n" << stroke(330)
            << "min_radius_fraction_slider 0.10000\nexpression_palette_radius 4\n" << stroke(420, true);
    }
    MakeShell();
    const std::string picture = scratch.path() + "/brush.png";
    ASSERT_TRUE(shell->launch({{"play", script}, {"save", picture}}));
    ASSERT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    // Rows painted across the middle of each stroke.
    auto painted_rows = [&](int y0, int y1) {
        int rows = 0;
        for (int y = y0; y < y1; ++y) rows += saved.lightness(200, y) < 250;
        return rows;
    };
    const int before = painted_rows(30, 90), after = painted_rows(190, 290);
    EXPECT_GT(before, 0);
    EXPECT_GE(after, 3 * before) << before << " rows, then " << after;
    const int full = saved.lightness(200, 60), tenth = saved.lightness(200, 240);
    EXPECT_LT(full, 60) << "full opacity";
    EXPECT_GT(tenth, full + 40) << "a tenth of the opacity";
    EXPECT_LT(tenth, 250) << "a tenth of the opacity";
    // The size follows the pressure: the light part of the stroke is narrower.
    auto rows_at = [&](int x) {
        int rows = 0;
        for (int y = 385; y < 455; ++y) rows += saved.lightness(x, y) < 250;
        return rows;
    };
    EXPECT_LT(2 * rows_at(100), rows_at(300)) << rows_at(100) << " rows, then " << rows_at(300);

    const std::string refused = scratch.path() + "/refused.txt";
    {
        std::ofstream out(refused);
        out << "is_orvella_3\nscript_version_number version 1\nmax_size_slider 5000.0\n" << stroke(470);
    }
    const float radius = active_brush().bdef.radius;
    EXPECT_NE(shell->handle({"play", refused}), "");
    EXPECT_EQ(active_brush().bdef.radius, radius);
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("(line 3)"), std::string::npos) << reporter.lines.back();
}

// How closely the painted darkness along rows of a stroke follows the paper
// grain under the same pixels: the correlation of the two over the stroke's
// core (1: the same pattern).
double GrainCorrelation(const Picture& picture, int x0, int x1, int y0, int y1) {
    std::vector<double> paint, grain;
    for (int y = y0; y < y1; ++y) {
        std::vector<unsigned char> row(std::size_t(x1 - x0));
        Content::Paper::GetGrain(short(y), short(x0), short(x1 - x0), row.data(), true);
        for (int x = x0; x < x1; ++x) {
            paint.push_back(255.0 - picture.lightness(x, y));
            grain.push_back(row[std::size_t(x - x0)]);
        }
    }
    const double n = double(paint.size());
    double mp = 0, mg = 0;
    for (std::size_t i = 0; i < paint.size(); ++i) mp += paint[i] / n, mg += grain[i] / n;
    double spg = 0, spp = 0, sgg = 0;
    for (std::size_t i = 0; i < paint.size(); ++i) {
        spg += (paint[i] - mp) * (grain[i] - mg);
        spp += (paint[i] - mp) * (paint[i] - mp);
        sgg += (grain[i] - mg) * (grain[i] - mg);
    }
    return spp > 0 && sgg > 0 ? spg / std::sqrt(spp * sgg) : 0.0;
}

std::string GrainStroke(int y) {
    return "stroke_start\npnt x 40.0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n" +
           "pnt x 300.0 y " + std::to_string(y) + ".0 time 101 prs 1.0\n" +
           "pnt x 560.0 y " + std::to_string(y) + ".0 time 102 prs 1.0\nstroke_end\n";
}

// The program starts with its own papers installed; a paper chosen by the
// "texture" script line, or through the paper library, shapes the pixels of
// the next stroke of a grain-sensitive method. A line that names a missing
// paper stops the script with a message and keeps the installed grain.
TEST_F(Program, StrokesFollowTheGrainOfTheChosenPaper) {
    const std::string script = scratch.path() + "/paper.txt";
    // Scripts name papers by key from version 7 on.
    const std::string head = "is_orvella_3\nscript_version_number version 7\nmax_size_slider 30.00000\n"
                             "method 4\npenetration_slider 100 percent\n";
    {
        std::ofstream out(script);
        out << head << "texture \"Orvella Papers\" \"Laid Lines\"\n" << GrainStroke(100);
    }
    MakeShell();
    const std::string picture = scratch.path() + "/paper.png";
    ASSERT_TRUE(shell->launch({{"play", script}, {"save", picture}}));
    ASSERT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    ASSERT_NE(papers->GetSelected(true), nullptr);
    EXPECT_EQ(papers->GetSelected(true)->GetKey(), L"Laid Lines");
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    const double laid = GrainCorrelation(saved, 100, 500, 92, 108);
    EXPECT_GT(std::fabs(laid), 0.6) << "the stroke follows the laid paper";

    // Through the library: another paper, a stroke-only script.
    ASSERT_NE(papers->SelectByKey(L"Cotton Weave"), nullptr);
    const std::string strokes = scratch.path() + "/strokes.txt";
    {
        std::ofstream out(strokes);
        out << head << GrainStroke(300);
    }
    EXPECT_EQ(shell->handle({"play", strokes}), "");
    const std::string second = scratch.path() + "/second.png";
    EXPECT_EQ(shell->handle({"save", second}), "");
    ASSERT_TRUE(saved.read(second));
    EXPECT_GT(std::fabs(GrainCorrelation(saved, 100, 500, 292, 308)), 0.6) << "the stroke follows the woven paper";
    // The first stroke does not follow the woven paper's grain as closely.
    EXPECT_LT(std::fabs(GrainCorrelation(saved, 100, 500, 92, 108)), std::fabs(laid));

    // The panel's display-mode commands.
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Large"}), "");
    EXPECT_TRUE(Content::PaperLibrary::DisplayModeChecked(3));
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Medium"}), "");
    EXPECT_TRUE(Content::PaperLibrary::DisplayModeChecked(2));

    const std::string missing = scratch.path() + "/missing.txt";
    {
        std::ofstream out(missing);
        out << head << "texture \"Orvella Papers\" \"No Such Paper\"\n" << GrainStroke(400);
    }
    const unsigned char* body = Content::Grains().paper.body;
    EXPECT_NE(shell->handle({"play", missing}), "");
    EXPECT_EQ(Content::Grains().paper.body, body);
    EXPECT_EQ(papers->GetSelected(true)->GetKey(), L"Cotton Weave");
}

// A recording opens with the installed paper, so its replay paints on the
// paper the recording started on whatever paper is installed by then.
TEST_F(Program, ARecordingStartsWithTheInstalledPaperAndItsReplayInstallsIt) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    ASSERT_NE(papers->SelectByKey(L"Cotton Weave"), nullptr);

    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // a recording in memory
    session_channel* channel = start_recording_session(true);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    ASSERT_TRUE(InstallHeadlessPlayback()); // the script vocabulary
    ScriptWriteResult written{};
    const std::string text = orvella_test::session_to_text(bytes, &written);
    EXPECT_EQ(written, kWriteComplete);
    EXPECT_NE(text.find("texture \"Orvella Papers\" \"Cotton Weave\"\n"), std::string::npos) << text;

    ASSERT_NE(papers->SelectByKey(L"Laid Lines"), nullptr);
    const std::string script = scratch.path() + "/recorded.txt";
    {
        std::ofstream out(script);
        out << text;
    }
    EXPECT_EQ(shell->handle({"play", script}), "");
    ASSERT_NE(papers->GetSelected(true), nullptr);
    EXPECT_EQ(papers->GetSelected(true)->GetKey(), L"Cotton Weave");
}

// The selection of a picture becomes a paper: its grey values (red 77,
// green 150, blue 28) cross-faded at the edges, in the current paper library,
// installed; without a selection nothing is captured.
TEST_F(Program, TheSelectionIsCapturedAsAPaper) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    Zantiq::Orvella::Picture::canvas* document = NewHeadlessDocument(200, 160, "capture");
    ASSERT_NE(document, nullptr);
    // Columns in bands of red, green and blue.
    for (int y = 0; y < 160; ++y) {
        std::vector<unsigned int> row(200);
        for (int x = 0; x < 200; ++x) row[std::size_t(x)] = x < 60 ? 0xFF0000u : x < 130 ? 0x00FF00u : 0x0000FFu;
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 200, row.data()));
    }
    std::string error;
    EXPECT_EQ(CapturePaperFromSelection(document, L"Bands", 16, error), nullptr);
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(Selection::make_new_rect_selection(document, Rect{10, 20, 90, 120}, false));
    Content::Paper* paper = CapturePaperFromSelection(document, L"Bands", 16, error);
    ASSERT_NE(paper, nullptr) << error;
    EXPECT_EQ(paper->Width(), 84);
    EXPECT_EQ(paper->Height(), 64);
    unsigned long size = 0;
    const unsigned char* grain = paper->GetData(size);
    ASSERT_EQ(size, 84u * 64u);
    EXPECT_EQ(grain[20 * 84 + 30], 77) << "red";
    EXPECT_EQ(grain[20 * 84 + 60], 150) << "green";
    // Column 0 took the value of the first column past the kept grain (green).
    EXPECT_EQ(grain[20 * 84 + 0], 150);
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    EXPECT_EQ(papers->GetSelected(true), paper);

    // An item's captured icon is taken from the selection.
    Platform::ImageBuffer icon;
    ASSERT_TRUE(CaptureIconOfPicture(icon));
    EXPECT_EQ(icon.width, 100u);
    EXPECT_EQ(icon.height, 80u);
    EXPECT_EQ(icon.pixels[0] & 0xFFFFFFu, 0x0000FFu) << "red, in the image's byte order";

    // The panel's capture-icon command gives the selected paper an icon of
    // the selection made square, 128 pixels a side (the paper's own icon is
    // 64 pixels wide; the selection is 100 by 80).
    unsigned long iconSize = 0;
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|CaptureCustomIcon"}), "");
    const unsigned char* after = paper->GetIcon(iconSize);
    ASSERT_NE(after, nullptr);
    Platform::ImageBuffer shown;
    shown.fromJpegEncodedBuffer(after, iconSize);
    EXPECT_EQ(shown.width, 128u);
    EXPECT_EQ(shown.height, 128u);

    // The command asks for the name in the Save Paper dialog: nobody to ask
    // captures nothing; confirmed, the paper takes the name typed.
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Capture_Paper"}), "");
    EXPECT_EQ(papers->GetSelected(true), paper);
    struct Name : Content::ILibraryDialogs {
        int runDialog(const std::wstring&) override {
            auto* name = dynamic_cast<DataBinding::DataSource<std::wstring>*>(
                DataBinding::DataSourceRegistry::instance()->find("capture-paper-name", false));
            if (name) name->setValue(L"Captured Paper", nullptr);
            return name ? 1 : 0;
        }
    } named;
    Content::ILibraryDialogs* before = Registered<Content::ILibraryDialogs>::set(&named);
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Capture_Paper"}), "");
    Registered<Content::ILibraryDialogs>::set(before);
    ASSERT_NE(papers->GetSelected(true), nullptr);
    EXPECT_EQ(papers->GetSelected(true)->GetKey(), L"Captured Paper");
    // A halftone paper, confirmed in the make-paper dialog under its default
    // name, and the shipped papers leave nothing to remove.
    struct Confirm : Content::ILibraryDialogs {
        int runDialog(const std::wstring&) override { return 1; }
    } confirm;
    Content::ILibraryDialogs* shellDialogs = Registered<Content::ILibraryDialogs>::set(&confirm);
    EXPECT_EQ(shell->handle({"command", "MenuPapersPal|Make_Paper"}), "");
    Registered<Content::ILibraryDialogs>::set(shellDialogs);
    EXPECT_EQ(papers->GetSelected(true)->GetKey(), L"Untitled");
    EXPECT_FALSE(is_command_enabled("MenuPapersPal|Remove_Paper_Library", ""));
}

// What the user changed in a paper library is written when the program
// ends, and the next start finds it.
TEST_F(Program, PaperLibraryChangesOutliveTheProgram) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    Content::LibraryItem* woven = papers->GetItem(L"Cotton Weave");
    ASSERT_NE(woven, nullptr);
    woven->SetVisible(false);
    EXPECT_TRUE(woven->HeaderChanged());
    shell.reset();
    EXPECT_EQ(Content::PaperLibrary::Current(), nullptr);

    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    ASSERT_NE(papers->GetItem(L"Cotton Weave"), nullptr);
    EXPECT_FALSE(papers->GetItem(L"Cotton Weave")->IsVisible());
}

} // namespace
// The start-up opens the shipped brush library (its user folders made in the
// XDG data folder), and a new document paints with its remembered variant;
// the quit puts the brush record back to empty.
TEST_F(Program, StartUpOpensTheShippedBrushLibrary) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    namespace Brushes = Zantiq::Orvella::BrushLib;
    EXPECT_EQ(Brushes::State().brush_library_name, L"Orvella Brushes");
    EXPECT_EQ(Brushes::State().installed_category, L"Basic Round");
    EXPECT_EQ(Brushes::State().installed_variant, L"Round");
    EXPECT_TRUE(Brushes::variant_installed());
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 4.0f);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() +
                                              "/data/Orvella/Content/Default/Brushes/Orvella Brushes/Pencils"));
    EXPECT_TRUE(Brushes::goto_brush_by_key(L"Pencils", L"Soft Pencil"));
    EXPECT_EQ(active_brush().bdef.profile, 7);
    shell.reset();
    EXPECT_TRUE(Brushes::State().brush_library_name.empty());
    EXPECT_FALSE(Brushes::variant_installed());
}

// A category icon made while a document is in front is its selected area,
// composited and brought to the icon's size.
TEST_F(Program, ACategoryIconIsTheSelectedAreaOfTheDocumentInFront) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    namespace Brushes = Zantiq::Orvella::BrushLib;
    c->frisket_shown = true;
    c->selection_visible = true;
    c->selection_rect = Rect{0, 0, 60, 60};
    ASSERT_TRUE(Brushes::save_brush_style(L"Pencils"));
    int16_t height = 0, width = 0;
    std::vector<uint8_t> grey;
    ASSERT_EQ(Brushes::open_JPEG_pen_picture_to_memory(height, width, grey,
                                                       Brushes::GetCategoryUserIconPath(L"Pencils")), 0);
    ASSERT_EQ(width, Brushes::kCategoryIconSide);
    ASSERT_EQ(height, Brushes::kCategoryIconSide);
    // The first stroke crosses the top of the area; its lower right corner is paper.
    EXPECT_LT(*std::min_element(grey.begin(), grey.begin() + 12 * width), 200);
    EXPECT_GT(grey[28 * width + 28], 230);
    // Without a selection the category gets the program's default icon.
    c->frisket_shown = false;
    c->selection_visible = false;
    ASSERT_TRUE(Brushes::save_brush_style(L"Bristle Oils"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(w_to_utf8(Brushes::GetCategoryUserIconPath(L"Bristle Oils"))),
              orvella_test::ScratchFolder::read(std::string(orvella_test::resources_dir()) +
                                                "/en.lproj/Framework/Images/Brush Controls/DefaultCategoryIcon.jpg"));
}

// Keeps whether the wet-media controls were last enabled.
class WetControlsHost : public Zantiq::Orvella::BrushLib::IBrushLibraryHost {
public:
    void enableWetControls(bool enabled) override { wet = enabled; }
    bool wet = false;
};

// A stroke or dab type set in the started program brings the controls that
// the method enables in step.
TEST_F(Program, DabAndStrokeTypesRefreshTheMethodControls) {
    WetControlsHost host;
    orvella_test::ScopedSlot<Registered<Zantiq::Orvella::BrushLib::IBrushLibraryHost>> slot{&host};
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    active_brush().bdef.pen_type = 24; // grainy wet buildup
    ASSERT_TRUE(set_dab_type(3));
    ASSERT_TRUE(set_stroke_type(0));
    EXPECT_TRUE(host.wet);
    ASSERT_TRUE(set_stroke_type(3));
    EXPECT_FALSE(host.wet) << "image-hose strokes take no wet controls";
    EXPECT_EQ(active_brush().bdef.pen_type, 24);
}

// Counts the redraws of the selector's preview of the current brush.
class PreviewCounter : public Zantiq::Orvella::BrushLib::IVariantPreviewWriter {
public:
    void updateCurrentPreview(bool) override { ++updates; }
    int updates = 0;
};

// A variant switch in the started program redraws the preview of the brush.
TEST_F(Program, AVariantSwitchRedrawsTheCurrentBrushPreview) {
    PreviewCounter previews;
    orvella_test::ScopedSlot<Registered<Zantiq::Orvella::BrushLib::IVariantPreviewWriter>> slot{&previews};
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    const int before = previews.updates;
    ASSERT_TRUE(Zantiq::Orvella::BrushLib::goto_brush_by_key(L"Pencils", L"Soft Pencil"));
    EXPECT_GT(previews.updates, before);
}

} // namespace app_test

namespace app_test {
namespace {

// Every variant the shipped brush library holds, as category and variant.
// The toolbox's cloner switches to the shipped cloners, whose variants take
// their colour from the clone source; the brush tool gives the category back.
TEST_F(Program, TheClonerToolChoosesTheShippedCloners) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    namespace Brushes = Zantiq::Orvella::BrushLib;
    ASSERT_EQ(Brushes::State().installed_category, L"Basic Round");
    ASSERT_TRUE(Tools::set_tool(Tools::kClonerToolNumber));
    EXPECT_EQ(Brushes::State().installed_category, L"Cloners");
    EXPECT_EQ(Brushes::State().installed_variant, L"Soft Cloner");
    EXPECT_EQ(active_brush().bdef.clone_sample, 1);
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
    EXPECT_EQ(Brushes::State().installed_category, L"Basic Round");
    EXPECT_EQ(active_brush().bdef.clone_sample, 0);
}

// A pen end that comes near for the first time starts with the shipped
// default variant of its kind, whatever variant is current; each default
// the string list names is a shipped variant.
TEST_F(Program, ANewPenEndStartsWithTheDefaultVariantOfItsKind) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    namespace Brushes = Zantiq::Orvella::BrushLib;
    namespace Kvo = Zantiq::Orvella::Platform::Kvo;
    Tools::pen_ends().reset();
    orvella_test::AtScopeExit forget([] { Tools::pen_ends().reset(); });
    const struct {
        uint8_t pointer;
        const wchar_t* category;
        const wchar_t* variant;
    } cases[] = {
        {Kvo::kKvoCursorPenTip, L"Basic Round", L"Round"},
        {Kvo::kKvoCursorAirbrushTip, L"Soft Airbrushes", L"Fine Airbrush"},
        {Kvo::kKvoCursorAirbrushEraser, L"Soft Airbrushes", L"Broad Airbrush"},
    };
    uint64_t id = 0x90200000017ull;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.pointer));
        ASSERT_TRUE(Brushes::goto_brush_by_key(L"Pencils", L"Grainy Pencil"));
        Kvo::TKvoTabletEventData near{};
        near.proximity = Kvo::kKvoProximityEnter;
        near.cursorType = c.pointer;
        near.cursorId = ++id;
        Tools::process_KvoTablet_event(near);
        ASSERT_NE(Tools::pen_ends().current(), nullptr);
        EXPECT_EQ(Tools::pen_ends().current()->category, c.category);
        EXPECT_EQ(Brushes::State().installed_category, c.category);
        EXPECT_EQ(Brushes::State().installed_variant, c.variant);
    }
    for (short n = 1; n <= 7; n += 2) {
        std::wstring category, variant;
        ASSERT_TRUE(GetIndexString(category, Tools::PenEnds::kDefaultVariantList, n)) << n;
        ASSERT_TRUE(GetIndexString(variant, Tools::PenEnds::kDefaultVariantList, short(n + 1))) << n;
        EXPECT_TRUE(Brushes::goto_brush_by_key(category, variant)) << n;
        EXPECT_EQ(Brushes::State().installed_variant, variant) << n;
    }
}

// Answers the library chooser with a key (and every confirmation with yes)
// and the file dialogs with a path; records the chooser's rows.
class LibraryExchangeAnswers : public Content::ILibraryDialogs, public Resources::IFileDialogPanel {
public:
    int runDialog(const std::wstring&) override {
        auto* list = dynamic_cast<DataBinding::ListDataSource<std::wstring>*>(
            DataBinding::DataSourceRegistry::instance()->find("export-library-library-list", false));
        ++choosers;
        offered.clear();
        for (unsigned long row = 0; list && row < list->count(); ++row) offered.push_back(list->getKeyAtIndex(row));
        if (!list || choose.empty()) return 0;
        list->setSelectedKey(choose);
        return 1;
    }
    int ask(const std::string&, int) override { return 1; }
    bool run(const Resources::FileDialogRequest&, Resources::FileDialogAnswer& answer) override {
        answer.location = folder;
        answer.fileName = fileName;
        return true;
    }
    std::wstring choose, folder, fileName;
    std::vector<std::wstring> offered;
    int choosers = 0;
};

// Each content type's panel exports, imports and removes libraries of its
// own collection, and offers its default libraries for restoring.
TEST_F(Program, EachContentTypesLibraryCommandsActOnItsOwnLibraries) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    LibraryExchangeAnswers answers;
    orvella_test::ScopedSlot<Registered<Content::ILibraryDialogs>> dialogs(&answers);
    Resources::FileDialogPanel::set(&answers);
    orvella_test::AtScopeExit unregister([] { Resources::FileDialogPanel::set(nullptr); });
    answers.folder = utf8_to_w(scratch.folder("exchange") + "/");

    struct Type {
        const char* panel;
        const char *importKey, *exportKey, *restoreKey, *removeKey;
        const wchar_t* file;
        std::function<Content::LibraryCollection&()> collection;
        std::function<bool(const std::wstring&)> make;
        // The library the program ships of the type, if any.
        const wchar_t* shipped = nullptr;
    };
    const auto maker = [](auto* library) {
        using Library = std::remove_pointer_t<decltype(library)>;
        return [](const std::wstring& key) {
            return Library::Open(Library().GetDefaultWritePath(), key, true, true) != nullptr;
        };
    };
    const Type types[] = {
        {"MenuNozzlesPal", "Import_Nozzle_Library", "Export_Nozzle_Library", nullptr, "Remove_Nozzle_Library",
         L"Sprays.nozzles", [] () -> Content::LibraryCollection& { return Content::NozzleLibrary::Collection(); },
         maker((Content::NozzleLibrary*)nullptr), L"Nozzles"},
        {"MenuWeavePal", "Import_Weave_Library", "Export_Weave_Library", nullptr, "Remove_Weave_Library",
         L"Sprays.weaves", [] () -> Content::LibraryCollection& { return Content::WeaveLibrary::Collection(); },
         maker((Content::WeaveLibrary*)nullptr), L"Orvella Weaves"},
        {"MenuGradientsPal", "Import", "Export", "Restore", "Remove", L"Sprays.gradients",
         [] () -> Content::LibraryCollection& { return Content::GradientLibrary::Collection(); },
         maker((Content::GradientLibrary*)nullptr), L"Orvella Gradients"},
        {"MenuPatternPal", "Import", "Export", "RestoreDefault", "Remove", L"Sprays.patterns",
         [] () -> Content::LibraryCollection& { return Content::PatternLibrary::Collection(); },
         maker((Content::PatternLibrary*)nullptr), L"Orvella Patterns"},
    };
    for (const Type& type : types) {
        SCOPED_TRACE(type.panel);
        const auto command = [&](const char* name) { return std::string(type.panel) + "|" + name; };
        Content::LibraryCollection& collection = type.collection();
        ASSERT_TRUE(type.make(L"Sprays"));
        ASSERT_TRUE(type.make(L"Washes"));
        collection.UpdateLibraryList();

        answers.choose = L"Sprays";
        answers.fileName = type.file;
        EXPECT_EQ(shell->handle({"command", command(type.exportKey)}), "");
        std::vector<std::wstring> libraries{L"Sprays", L"Washes"};
        if (type.shipped) libraries.insert(libraries.begin(), type.shipped);
        EXPECT_EQ(answers.offered, libraries);
        ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() + "/exchange/" + w_to_utf8(type.file)));

        EXPECT_EQ(shell->handle({"command", command(type.importKey)}), "");
        ASSERT_NE(collection.GetLibraryByKey(L"Sprays-1"), nullptr) << "imported under a new key";

        EXPECT_TRUE(is_command_enabled(command(type.removeKey), ""));
        answers.choose = L"Sprays-1";
        EXPECT_EQ(shell->handle({"command", command(type.removeKey)}), "");
        EXPECT_EQ(collection.GetLibraryByKey(L"Sprays-1"), nullptr);
        EXPECT_NE(collection.GetLibraryByKey(L"Sprays"), nullptr);

        if (type.restoreKey) {
            const int before = answers.choosers;
            EXPECT_EQ(shell->handle({"command", command(type.restoreKey)}), "");
            EXPECT_EQ(answers.choosers, before + 1);
            const std::vector<std::wstring> installed =
                type.shipped ? std::vector<std::wstring>{type.shipped} : std::vector<std::wstring>{};
            EXPECT_EQ(answers.offered, installed) << "only installed libraries are restored";
        }
    }
}

} // namespace
} // namespace app_test
