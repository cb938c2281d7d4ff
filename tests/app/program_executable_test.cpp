// The built executable, headless: it plays the script of its command line,
// saves the picture and ends by itself, quiet and leaving no swap file; it
// says where it looked when its resources are missing or damaged, finds them
// beside its folder or under its installation prefix, explains the command
// lines it cannot carry out, and paints the same pixels on any number of
// threads. A second start hands its file to the first over the request
// socket, or runs a job that saves a picture of its own.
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
#include "script/replay_paths.h"
#include "app/ux_bridge.h"
#include "brush/engine/detect_avx.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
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
#include "platform/strings/string_table.h"
#include "platform/timer/run_loop.h"
#include "script/replay_paths.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"
#include "formats/format_test_pictures.h"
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

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

// Runs of the executable beside the started program of the test.
class ProgramExecutable : public Program {};

// A lattice watercolour script, headless: a watercolour layer is made, two
// strokes of a lattice watercolour brush are painted into it, ticks flow the
// paint and it dries; the saved picture shows the paint beside the strokes'
// centre lines, and one thread paints the same pixels as several.
TEST_F(ProgramExecutable, WatercolourScriptPaintsFlowsAndDriesHeadless) {
    Headless headless;
    const std::string script = orvella_test::test_data_path("wet/watercolour_wash.txt");
    auto play = [&](const char* threads, const std::string& name) { return PlayOnThreads(script, threads, name); };
    const Picture one = play("1", "wash1.png");
    const Picture many = play("4", "wash4.png");
    ASSERT_EQ(one.width, 640);
    EXPECT_TRUE(one.rgb == many.rgb) << "the thread count changed the pixels";
    // On the first stroke's line the paint is blue and dark.
    const uint8_t* p = &one.rgb[(size_t(66) * one.width + 52) * 3];
    EXPECT_LT(one.lightness(52, 66), 200);
    EXPECT_GT(int(p[2]), int(p[0]) + 40) << "blue paint";
    // Far from the strokes the paper stays white.
    EXPECT_EQ(one.lightness(500, 400), 255);
}

// The executable, headless: plays the script of its command line onto a new
// document, saves it, ends by itself without a word and leaves its
// preference files, but no swap file (and removes those that ended runs
// left).
TEST_F(ProgramExecutable, ExecutablePlaysAndSavesHeadless) {
    Headless headless;
    const std::string cache = scratch.path() + "/cache";
    const std::string uid = std::to_string(getuid());
    const std::string ended = std::to_string(orvella_test::EndedProcessId());
    const std::string stale = cache + "/Temp-" + uid + "-" + ended + "-Ab12Cd";
    const std::string running = cache + "/Temp-" + uid + "-" + std::to_string(getpid()) + "-Ef34Gh";
    scratch.write("cache/" + std::filesystem::path(stale).filename().string(), "");
    scratch.write("cache/" + std::filesystem::path(running).filename().string(), "");
    const std::string picture = scratch.path() + "/headless.png";
    const ProgramRun run = RunProgramOutput("--play '" + kStrokes + "' --save '" + picture + "'", scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Nothing the user does not need: no report, none of Qt's notes.
    for (const char* noise : {"orvella:", "propagateSizeHints", "setParent", "QStandardPaths", "Qt"})
        EXPECT_EQ(run.err.find(noise), std::string::npos) << run.err;
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokePainted(saved, stroke));
    // Played again, on one thread, the script gives the same pixels.
    {
        orvella_test::ScopedEnv oneThread("OMP_NUM_THREADS", "1");
        const std::string again = scratch.path() + "/again.png";
        ASSERT_EQ(RunProgram("--play '" + kStrokes + "' --save '" + again + "'"), 0);
        Picture second;
        ASSERT_TRUE(second.read(again));
        EXPECT_TRUE(second.rgb == saved.rgb) << "the same script painted different pixels";
    }
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(StoredPrefs().size(), kPrefsRecordSize);
    struct stat info;
    ASSERT_EQ(::stat((scratch.path() + "/runtime/orvella").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        if (entry.path().filename().string().rfind("Temp-", 0) == 0) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{running});

    // The picture's format follows its name.
    const std::string jpeg = scratch.path() + "/headless.jpg";
    ASSERT_EQ(RunProgram("--play '" + kStrokes + "' --save '" + jpeg + "'"), 0);
    EXPECT_EQ(FileText(jpeg).substr(0, 3), "\xFF\xD8\xFF");
}

// The started program loads the plug-ins of the folders its settings name:
// it reports the sample's output preview and refuses, without calling it, the
// module built for another interface version; it registers the sample image
// plug-ins of other makers from their property files; the script still paints.
TEST_F(ProgramExecutable, StartedProgramLoadsThePluginsOfTheSettingsFolders) {
    Headless headless;
    const std::string folder = ORVELLA_TEST_PLUGIN_FOLDER;
    const std::string images = ORVELLA_TEST_IMAGE_PLUGIN_FOLDER;
    scratch.write("config/Orvella/UserPrefs.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences><datasource "
                  "name=\"Orvella/Preferences/Plugins/plugin_folders\">" +
                      folder + ":" + images + "</datasource></preferences>");
    const std::string picture = scratch.path() + "/plugins.png";
    // The strokes, then a save in the type a plug-in module adds, into the
    // folder scripts may write to.
    orvella_test::ScopedEnv documents("XDG_DOCUMENTS_DIR", scratch.folder("Documents"));
    const std::string exported = scratch.path() + "/Documents/plugins.ppm";
    const std::string script =
        scratch.write("strokes_then_ppm.txt", orvella_test::ScratchFolder::read(kStrokes) + "save_as \"" +
                                                  pathname_to_script_encoded_path(exported) + "\" type -1 flags 0\n");
    const ProgramRun run = RunProgramOutput("--play '" + script + "' --save '" + picture + "'", scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("orvella: plug-in Sample Invert (" + folder + "/sample.so)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("orvella: plug-in Sample PPM (" + folder + "/sample_format.so)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("wrong_version.so: declares interface version 99"), std::string::npos) << run.err;
    for (const std::string& line : {"Sample Negative (filter, " + images + "/sample_filter.oimg)",
                                    "Sample Gradient (acquire, " + images + "/sample_acquire.oimg)",
                                    "Sample Writer (export, " + images + "/sample_export.oimg)"})
        EXPECT_NE(run.err.find("orvella: image plug-in " + line), std::string::npos) << run.err;
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_TRUE(StrokePainted(saved, kStrokePoints[0]));
    // The plug-in wrote the same pixels as the program's own writer.
    const std::string bytes = orvella_test::ScratchFolder::read(exported);
    const std::string head = "P6\n" + std::to_string(saved.width) + " " + std::to_string(saved.height) + "\n255\n";
    ASSERT_EQ(bytes.size(), head.size() + saved.rgb.size()) << run.err;
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_TRUE(std::equal(saved.rgb.begin(), saved.rgb.end(), bytes.begin() + long(head.size()),
                           [](uint8_t a, char b) { return a == uint8_t(b); }));
    // The command line saves in the plug-in's type too, loaded by the time the
    // picture is saved: the same bytes.
    const std::string direct = scratch.path() + "/direct.ppm";
    const ProgramRun saveRun = RunProgramOutput("--play '" + kStrokes + "' --save '" + direct + "'", scratch.path());
    ASSERT_EQ(saveRun.status, 0) << saveRun.err;
    EXPECT_EQ(orvella_test::ScratchFolder::read(direct), bytes);

    // The sample image filter, played from its script line, turns the same
    // strokes into their negative.
    const std::string negative = scratch.path() + "/negative.png";
    const std::string filtered =
        scratch.write("strokes_then_filter.txt", orvella_test::ScratchFolder::read(kStrokes) +
                                                     "plugin_filter \"Samples\" \"Sample Negative\" size 1\n"
                                                     "  hex_data  05\n");
    const ProgramRun second = RunProgramOutput("--play '" + filtered + "' --save '" + negative + "'", scratch.path());
    ASSERT_EQ(second.status, 0) << second.err;
    Picture inverted;
    ASSERT_TRUE(inverted.read(negative));
    ASSERT_EQ(inverted.rgb.size(), saved.rgb.size());
    EXPECT_TRUE(std::equal(saved.rgb.begin(), saved.rgb.end(), inverted.rgb.begin(),
                           [](uint8_t a, uint8_t b) { return b == uint8_t(255 - a); }))
        << second.err;
}

// A job that saves without a display shows nothing, so it builds no menus,
// palettes or windows (a script still paints with the brush engine), and
// its idle worker threads sleep unless the user chose how they wait.
TEST_F(ProgramExecutable, HeadlessJobsBuildNoUserInterface) {
    Headless headless;
    orvella_test::ScopedEnv report("ORVELLA_REPORT_PARTS", "1");
    const std::string picture = scratch.path() + "/job.png";
    struct Case {
        std::string arguments;
        const char* waitPolicy; // as the user set it; null for unset
        const char* built;
    };
    const Case cases[] = {
        {"--play '" + kStrokes + "' --save '" + picture + "'", nullptr,
         "built: user interface headless, windows 0, brush engine started; threads wait passive"},
        {"'" + orvella_test::test_data_path("script/strokes/three_strokes.png") + "' --save '" + picture + "'", nullptr,
         "built: user interface headless, windows 0"},
        {"--play '" + kStrokes + "' --save '" + picture + "'", "active", "threads wait active\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        orvella_test::ScopedEnv waits("OMP_WAIT_POLICY", c.waitPolicy);
        std::filesystem::remove(picture);
        const ProgramRun run = RunProgramOutput(c.arguments, scratch.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.built), std::string::npos) << run.err;
        Picture saved;
        ASSERT_TRUE(saved.read(picture));
        for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokePainted(saved, stroke));
    }
}

// A program whose resources folder is missing, empty or incomplete ends
// with status 1 and says which folder it looked in and how to name
// another, before it paints or saves anything.
TEST_F(ProgramExecutable, ExecutableWithoutItsResourcesSaysWhereItLookedAndEnds) {
    Headless headless;
    const std::string picture = scratch.path() + "/unpainted.png";
    const std::string incomplete = scratch.folder("incomplete");
    std::filesystem::copy(std::filesystem::path(orvella_test::resources_dir()) / "en.lproj",
                          incomplete + "/en.lproj", std::filesystem::copy_options::recursive);
    const std::string folders[] = {scratch.folder("empty"), scratch.path() + "/missing", incomplete};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        orvella_test::ScopedEnv named("ORVELLA_RESOURCES", folder);
        const ProgramRun run = RunProgramOutput("--play '" + kStrokes + "' --save '" + picture + "'", scratch.path());
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("orvella: no resources in " + folder + " "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("BrushEngine.rsrc"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("set ORVELLA_RESOURCES"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(picture));
    }
}

// A resources folder whose brush engine resources are damaged stops the
// start-up; without a window the reason, which otherwise goes to the alert
// log alone, is written out as well, and the status is 1.
TEST_F(ProgramExecutable, ExecutableWithDamagedResourcesSaysWhyItCouldNotStart) {
    Headless headless;
    const std::string damaged = scratch.path() + "/damaged";
    std::filesystem::copy(orvella_test::resources_dir(), damaged, std::filesystem::copy_options::recursive);
    scratch.write("damaged/BrushEngine.rsrc", std::string(3000, '\x5A'));
    orvella_test::ScopedEnv named("ORVELLA_RESOURCES", damaged);
    const std::string picture = scratch.path() + "/unpainted.png";
    const ProgramRun run = RunProgramOutput("--play '" + kStrokes + "' --save '" + picture + "'", scratch.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("orvella: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("could not start: the brushes could not be set up."), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(picture));
}

// Unnamed, the resources are found beside the program's folder, as an
// installation lays them out (bin/orvella beside resources/); a resources
// folder there without the resources is passed over for the source tree's.
TEST_F(ProgramExecutable, ExecutableFindsItsResourcesBesideItsFolder) {
    Headless headless;
    orvella_test::ScopedEnv unnamed("ORVELLA_RESOURCES", nullptr);
    const std::string installed = scratch.folder("installed/bin");
    std::filesystem::copy(orvella_test::resources_dir(), scratch.path() + "/installed/resources",
                          std::filesystem::copy_options::recursive);
    const std::string away = scratch.folder("away/bin");
    scratch.folder("away/resources");
    for (const std::string& folder : {installed, away}) {
        SCOPED_TRACE(folder);
        const std::string program = folder + "/orvella";
        std::filesystem::copy_file(ProgramPath(), program);
        const std::string picture = folder + "/painted.png";
        const ProgramRun run =
            RunProgramOutput("--play '" + kStrokes + "' --save '" + picture + "'", scratch.path(), program);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("orvella:"), std::string::npos) << run.err;
        Picture saved;
        ASSERT_TRUE(saved.read(picture));
        for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokePainted(saved, stroke));
    }
}

// Installed by `cmake --install`, the program finds its resources in
// share/orvella/resources under its prefix (bin/orvella), before the source
// tree's: with that copy damaged it says so rather than paint from the
// source tree.
TEST_F(ProgramExecutable, InstalledExecutableReadsTheResourcesOfItsPrefix) {
    Headless headless;
    orvella_test::ScopedEnv unnamed("ORVELLA_RESOURCES", nullptr);
    const std::string prefix = scratch.folder("prefix");
    const std::string installed = prefix + "/share/orvella/resources";
    std::filesystem::create_directories(installed);
    std::filesystem::copy(orvella_test::resources_dir(), installed, std::filesystem::copy_options::recursive);
    const std::string program = scratch.folder("prefix/bin") + "/orvella";
    std::filesystem::copy_file(ProgramPath(), program);
    const std::string picture = scratch.path() + "/painted.png";
    const std::string arguments = "--play '" + kStrokes + "' --save '" + picture + "'";

    ProgramRun run = RunProgramOutput(arguments, scratch.path(), program);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("orvella:"), std::string::npos) << run.err;
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokePainted(saved, stroke));

    std::filesystem::remove(picture);
    scratch.write("prefix/share/orvella/resources/BrushEngine.rsrc", std::string(3000, '\x5A'));
    run = RunProgramOutput(arguments, scratch.path(), program);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("could not start: the brushes could not be set up."), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(picture));
}

// The executable, headless, plays a script that builds a document of several
// layers (two lifted out of the canvas, grouped, one of them hidden) and
// saves the composite: the canvas with the visible layer over it, without
// the hidden one.
TEST_F(ProgramExecutable, ExecutableSavesTheCompositeOfALayeredScript) {
    Headless headless;
    const std::string script = orvella_test::test_data_path("script/layers/layered_document.txt");
    const std::string picture = scratch.path() + "/layered.png";
    const ProgramRun run = RunProgramOutput("--play '" + script + "' --save '" + picture + "'", scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_TRUE(StrokePainted(saved, {{30, 14}})) << "the visible layer in the group";
    EXPECT_TRUE(StrokePainted(saved, kStrokePoints[1])) << "the canvas";
    EXPECT_TRUE(StrokeBlank(saved, {{84, 80}, {100, 100}})) << "the hidden layer, lifted off white paper";
}

// Bad command lines get a clear message and an exit status that says so.
TEST_F(ProgramExecutable, ExecutableExplainsWhatItCannotDo) {
    Headless headless;
    scratch.write("empty.png", "");
    scratch.write("text.jpg", "hello\n");
    scratch.write("text.rif", "hello\n");
    const std::string out = scratch.path() + "/out.png";
    struct Case {
        std::string arguments;
        int status;
        const char* err; // part of standard error; "" for no message
        const char* out; // part of standard output
    } cases[] = {
        {"--help", 0, "", "usage: orvella"},
        {"--frobnicate", 2, "orvella: unknown option --frobnicate", ""},
        {"--play '" + kStrokes + "' --save '" + scratch.path() + "/out.svg'", 2, "must end in .rif, .png, .jpg, .jpeg",
         ""},
        {"--play '" + kStrokes + "' --save '" + scratch.path() + "/out'", 2, "must end in .rif, .png, .jpg, .jpeg",
         ""},
        {"--play '" + kStrokes + "'", 2, "add --save PICTURE", ""},
        {"'" + scratch.path() + "/empty.png' --save '" + out + "'", 1, "empty.png is empty", ""},
        {"'" + scratch.path() + "/missing.png' --save '" + out + "'", 1, "missing.png does not exist", ""},
        {"'" + scratch.path() + "/text.jpg' --save '" + out + "'", 1, "text.jpg is named as a picture", ""},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgramOutput(c.arguments, scratch.path());
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        if (*c.err == '\0')
            EXPECT_EQ(run.err.find("orvella:"), std::string::npos) << c.arguments << "\n" << run.err;
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

// A line the program refuses stops a headless play: the alert it raised is
// told on standard error in its own words (the alert table's text, as the
// window's alert shows it), once, before the play says it stopped; the alert
// log keeps it as before, and nothing is saved.
TEST_F(ProgramExecutable, HeadlessPlayTellsTheAlertThatStoppedIt) {
    Headless headless;
    const std::string head = "is_orvella_3\nscript_version_number version 1\n";
    const struct Case {
        const char* name;
        std::string lines;
        const wchar_t* alert; // its key in the alert table
    } cases[] = {
        {"a plain brush on an ink layer", "create_new_liquid_ink_layer\n" + OneStroke(10, 60, 20).substr(head.size()),
         L"1_627"},
        {"a wing change of a shape the document lacks",
         "control_point_wing_change delta_x  1.00000 delta_y  1.00000 corner 0 preserve 0 size 7\n"
         "  string_data  /5;1.2~\n",
         L"1_552"},
    };
    const std::string log = scratch.path() + "/data/Orvella/alert_log.txt";
    const std::string picture = scratch.path() + "/refused.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        const std::string text = w_to_utf8(Platform::String::Table::instance()->getString(L"Str#", c.alert, found));
        ASSERT_TRUE(found);
        std::filesystem::remove(log);
        const std::string script = scratch.write("refused.txt", head + c.lines);
        const ProgramRun run = RunProgramOutput("--play '" + script + "' --save '" + picture + "'", scratch.path());
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string line = "orvella: " + text + "\n";
        const std::size_t told = run.err.find(line);
        ASSERT_NE(told, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(text, told + line.size()), std::string::npos) << "told twice:\n" << run.err;
        const std::size_t stopped = run.err.find("orvella: the script " + script + " stopped before its end");
        ASSERT_NE(stopped, std::string::npos) << run.err;
        EXPECT_LT(told, stopped);
        EXPECT_EQ(FileText(log), "Alert: " + text + "\n");
        EXPECT_FALSE(std::filesystem::exists(picture));
    }
}

// A job that saves a picture, started while a program runs, paints a new
// document of its own and saves only that: the running program's document
// (its size, its strokes) is not touched.
TEST_F(ProgramExecutable, AJobThatSavesNeverTouchesTheRunningProgram) {
    Headless headless;
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    ASSERT_EQ(shell->handle({"open", orvella_test::test_data_path("script/strokes/three_strokes.png")}), "");
    Zantiq::Orvella::Picture::canvas* open = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    std::string error;
    ASSERT_TRUE(shell->listen(scratch.path() + "/runtime/orvella", error)) << error;
    const std::string script = scratch.write("one_stroke.txt", OneStroke(200, 400, 300));
    const std::string picture = scratch.path() + "/job.png";
    auto job = std::async(std::launch::async, [&] {
        return RunProgram("--play '" + script + "' --save '" + picture + "'");
    });
    while (job.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    EXPECT_EQ(job.get(), 0);
    EXPECT_EQ(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), open);
    EXPECT_EQ(HistoryLength(open), 0);
    EXPECT_FALSE(open->changes);
    EXPECT_EQ(TrackedDocuments().size(), 2u);
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    EXPECT_EQ(saved.width, kNewDocumentWidth);
    EXPECT_EQ(saved.height, kNewDocumentHeight);
    EXPECT_TRUE(StrokePainted(saved, {{220, 300}, {300, 300}, {380, 300}}));
    for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokeBlank(saved, stroke));
}

// A program that takes the connection but gives no answer is not joined by a
// second one: the second start says so and ends.
TEST_F(ProgramExecutable, ASecondStartNeverStartsASecondProgram) {
    Headless headless;
    const std::string folder = scratch.path() + "/runtime/orvella";
    std::string error;
    ASSERT_TRUE(PrepareRuntimeFolder(folder, error)) << error;
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, RequestSocketPath(folder).c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    // Takes one connection and drops it unanswered.
    std::thread silent([listening] {
        const int fd = ::accept(listening, nullptr, nullptr);
        if (fd >= 0) ::close(fd);
    });
    const ProgramRun run = RunProgramOutput("'" + kStrokes + "'", scratch.path());
    silent.join();
    ::close(listening);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("orvella: the running program did not take the files"), std::string::npos) << run.err;
}

// A second start hands its file to the running program and ends.
TEST_F(ProgramExecutable, SecondStartHandsItsFileToTheFirst) {
    orvella_test::ScopedEnv quietLeaks("ASAN_OPTIONS", "detect_leaks=0");
    orvella_test::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    std::string error;
    ASSERT_TRUE(shell->listen(scratch.path() + "/runtime/orvella", error)) << error;
    auto second = std::async(std::launch::async, [&] { return RunProgram("--play '" + kStrokes + "'"); });
    while (second.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    EXPECT_EQ(second.get(), 0);
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(countqueue(document->get_undo_stack()), 3);

    // A request the first cannot carry out fails the second start, with the
    // reason and without the request's own words.
    const std::string garbage = scratch.write("garbage.txt", "\x01\x02 not a script\n");
    auto failing = std::async(std::launch::async, [&] { return RunProgramOutput("'" + garbage + "'", scratch.path()); });
    while (failing.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    const ProgramRun run = failing.get();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("orvella: the script " + garbage + " is not a script text", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
    EXPECT_EQ(countqueue(document->get_undo_stack()), 3);
}

// What a PSD cannot keep is told on standard error where nobody is asked: a
// job saving a PSD names the methods it writes as their nearest modes, and a
// second start handing a PSD to the running program tells the note the
// program's reply carried, and ends as done.
TEST_F(ProgramExecutable, WhatAPsdCannotKeepIsToldOnStandardError) {
    orvella_test::ScopedEnv quietLeaks("ASAN_OPTIONS", "detect_leaks=0");
    orvella_test::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    const std::string script = scratch.write("gel.txt",
        "is_orvella_3\nscript_version_number version 15\n"
        "rectangle_selection top 0 left 0 bottom 30 right 60\n"
        "float_selection top 0 left 0 bottom 30 right 60 rectangular\n"
        "floating_name_and_options \"Wash\" top 0 left 0 algorithm 1\n");
    const std::string psd = scratch.path() + "/gel.psd";
    const ProgramRun job = RunProgramOutput("--play '" + script + "' --save '" + psd + "'", scratch.path());
    EXPECT_EQ(job.status, 0) << job.err;
    EXPECT_NE(job.err.find("orvella: " + psd + ": the layers are saved, but not all as they are: PSD has no mode for "
                           "the composite method \u201CGel\u201D: it is written as the nearest PSD mode (Gel as Multiply)"),
              std::string::npos)
        << job.err;
    EXPECT_TRUE(std::filesystem::exists(psd));

    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    std::string error;
    ASSERT_TRUE(shell->listen(scratch.path() + "/runtime/orvella", error)) << error;
    format_tests::PsdRecord curves;
    curves.name = "Curves 1";
    curves.blocks.push_back({"curv", std::vector<uint8_t>(4, 0)});
    const std::vector<uint8_t> bytes = format_tests::LayeredPsd(2, 2, 3, 3, {curves});
    const std::string adjusted = scratch.write("adjusted.psd", std::string(bytes.begin(), bytes.end()));
    auto second = std::async(std::launch::async, [&] { return RunProgramOutput("'" + adjusted + "'", scratch.path()); });
    while (second.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    const ProgramRun handed = second.get();
    EXPECT_EQ(handed.status, 0) << handed.err;
    EXPECT_NE(handed.err.find("orvella: " + adjusted + ": what this program cannot hold is left out or changed, the rest "
                              "kept: layer \"Curves 1\": a curves adjustment layer (left out)"),
              std::string::npos)
        << handed.err;
}

// The executable takes the names of its command line byte for byte.
TEST_F(ProgramExecutable, ExecutableSavesUnderANameWithAccentsAndCJK) {
    orvella_test::ScopedEnv noDisplay("DISPLAY", nullptr);
    orvella_test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    orvella_test::ScopedEnv noPlatform("QT_QPA_PLATFORM", nullptr);
    orvella_test::ScopedEnv quietLeaks("ASAN_OPTIONS", "detect_leaks=0");
    const std::string script = scratch.folder("déjà vu") + "/笔画 one.txt";
    std::filesystem::copy_file(kStrokes, script);
    const std::string picture = scratch.path() + "/déjà vu/été 画像.png";
    ASSERT_EQ(RunProgram("--play '" + script + "' --save '" + picture + "'"), 0);
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    for (const auto& stroke : kStrokePoints)
        EXPECT_TRUE(StrokePainted(saved, stroke));
}

// Painting repeats bit for bit: a script of a short stroke of every shipped
// variant on a small document, played by separate runs of the program,
// twice on several threads and once on one, saves the same pixels. The
// cloners are left out: they need a clone source, which only a window can
// name; the watercolour variants paint on a watercolour layer made after the
// others. A line the program refuses fails the run.
TEST_F(ProgramExecutable, EveryShippedVariantRepeatsBitForBit) {
    Headless headless;
    const std::string script = scratch.path() + "/repeat.txt";
    {
        std::ofstream out(script);
        out << "is_orvella_3\nscript_version_number version 1\n"
            << "new_3 \"Repeat\" width 64 height 64 resolution   72.00000 width_unit 1 height_unit 1 "
               "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n";
        // The liquid ink variants (of any category) paint on the ink layer
        // they make, which takes no other brush: they come after the others.
        auto variants = shipped_variants::ShippedVariants();
        const auto rank = [](const shipped_variants::Variant& v) {
            if (v.category == "Digital Watercolor") return 2;
            return v.Attribute("dab-type").rfind("LiquidInk", 0) == 0 ? 1 : 0;
        };
        std::stable_sort(variants.begin(), variants.end(),
                         [&rank](const auto& a, const auto& b) { return rank(a) < rank(b); });
        int row = 0;
        bool wet = false;
        for (const shipped_variants::Variant& v : variants) {
            const std::string& category = v.category;
            const std::string& variant = v.name;
            if (category == "Cloners") continue;
            if (category == "Digital Watercolor" && !wet) {
                out << "create_new_water_color_layer\n";
                wet = true;
            }
            out << "variant \"Orvella Brushes\" \"" << category << "\" \"" << variant << "\"\nstroke_start\n";
            const int y = 4 + 4 * row++;
            for (int i = 0; i < 6; ++i)
                out << "pnt x " << 6 + 9 * i << ".0 y " << y + i % 2 << ".0 time " << 100 + i << " prs 0.8\n";
            out << "stroke_end\n";
        }
        ASSERT_GE(row, 10);
    }
    auto play = [&](const char* threads, const std::string& name) { return PlayOnThreads(script, threads, name); };
    const Picture first = play("4", "first.png");
    const Picture second = play("4", "second.png");
    const Picture single = play("1", "single.png");
    ASSERT_EQ(first.width, 64);
    int painted = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) painted += first.lightness(x, y) < 245;
    EXPECT_GT(painted, 200) << "the strokes paint";
    EXPECT_TRUE(first.rgb == second.rgb) << "a second run painted different pixels";
    EXPECT_TRUE(first.rgb == single.rgb) << "one thread painted different pixels";
}

} // namespace
} // namespace app_test
