// The whole program without a window system: start-up in order, a stroke
// script of the command line played onto a new document, a command run
// through the command table, the document saved as a picture, the quit
// check and the preference files it writes; a damaged preference folder that
// still starts; a failed step that ends start-up with its alert; and the
// built executable itself, headless and as a second start that hands its
// file to the first over the request socket.
#include "app/app_services_impl.h"
#include "app/feature.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/platform_environment.h"
#include "app/pref_records.h"
#include "app/quit.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/system_events.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

const std::string kStrokes = std::string(ORVELLA_TEST_DATA_DIR) + "/script/strokes/three_strokes.txt";

// The strokes of that script, in document pixels.
const std::vector<std::vector<std::pair<int, int>>> kStrokePoints = {
    {{10, 12}, {30, 14}, {54, 20}}, {{20, 44}, {22, 60}, {26, 76}}, {{70, 70}, {84, 80}, {100, 100}}};

struct ProgramReporter : IShellReporter {
    void report(const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

struct ProgramAlerts : Framework::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(w_to_utf8(text));
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        texts.push_back(key);
        return 1;
    }
    std::vector<std::string> texts;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool read(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
        width = int(image.width);
        height = int(image.height);
        return true;
    }
    int lightness(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// Whether every point of a stroke is painted dark.
bool StrokePainted(const Picture& picture, const std::vector<std::pair<int, int>>& points) {
    for (const auto& [x, y] : points)
        if (picture.lightness(x, y) > 128) return false;
    return true;
}
bool StrokeBlank(const Picture& picture, const std::vector<std::pair<int, int>>& points) {
    for (const auto& [x, y] : points)
        if (picture.lightness(x, y) < 250) return false;
    return true;
}

// The built program beside this test program's folder.
std::string ProgramPath() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "src" / "orvella").string();
}

// Runs the program with the arguments; its exit status.
int RunProgram(const std::string& arguments) {
    const std::string command = "'" + ProgramPath() + "' " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        setFeaturesEnabled(names);
        setPlatformEnviroment(ProductEnvironment());
        InstallAppServices();
        Registered<IShellReporter>::set(&reporter);
        Framework::RegisterAlertPresenter(&alerts);
        ResetAppleEventState();
        gShowWelcome = true;
        can_quit = false;
        were_done = false;
        ClearPreferenceReports();
    }
    void TearDown() override {
        shell.reset();
        Framework::RegisterAlertPresenter(nullptr);
        Registered<IShellReporter>::set(nullptr);
        Registered<IStartupSubsystems>::set(nullptr);
        ResetAppleEventState();
        ClearPreferenceReports();
        can_quit = false;
        were_done = false;
        setPlatformEnviroment({});
        Feature::Finalize();
    }
    void MakeShell() {
        shell = std::make_unique<Shell>([this] { ++terminations; });
    }
    static std::string SettingsFile() { return w_to_utf8(OrvellaSettings::getPathToSettingsFileInUtf8()); }
    static std::vector<uint8_t> StoredPrefs() {
        Handle h = OrvellaSettings::GetByOstAndId(kPrefsRecordType, kPrefsRecordId);
        if (!h) return {};
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
        return bytes;
    }

    orvella_test::ScratchFolder scratch{"orvella-program-"};
    orvella_test::ScopedEnv dataHome{"XDG_DATA_HOME", scratch.folder("data")};
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", scratch.folder("config")};
    orvella_test::ScopedEnv runtimeHome{"XDG_RUNTIME_DIR", scratch.folder("runtime")};
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", ORVELLA_RESOURCES_DIR};
    ProgramReporter reporter;
    ProgramAlerts alerts;
    std::unique_ptr<Shell> shell;
    int terminations = 0;
};

TEST_F(Program, PlaysACommandLineScriptRunsACommandSavesAndQuits) {
    MakeShell();
    const std::string picture = scratch.path() + "/painted.png";
    ASSERT_TRUE(shell->launch({{"play", kStrokes}, {"command", "MenuEdit|Undo"}, {"save", picture}}));
    EXPECT_EQ(shell->launchFailures(), 0) << (reporter.lines.empty() ? "" : reporter.lines.back());
    EXPECT_TRUE(g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266);
    EXPECT_FALSE(gShowWelcome); // a file was handed over at launch

    canvas* document = canvas::GetCanvasMainBuffer();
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
    EXPECT_EQ(canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(UXBridge::sInstance, nullptr);
}

TEST_F(Program, UnsavedDocumentIsNotLostHeadless) {
    MakeShell();
    ASSERT_TRUE(shell->launch({{"play", kStrokes}}));
    EXPECT_FALSE(shell->requestQuit());
    EXPECT_EQ(shell->handle({"quit", ""}), "the quit was refused");
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(can_quit);
    EXPECT_NE(canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(shell->handle({"save", scratch.path() + "/kept.png"}), "");
    EXPECT_EQ(shell->handle({"quit", ""}), "");
    EXPECT_EQ(terminations, 1);
}

TEST_F(Program, RequestsOfTheRunningProgram) {
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_TRUE(gShowWelcome);
    // Started without files: a new, unchanged document.
    canvas* fresh = canvas::GetCanvasMainBuffer();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->width, kNewDocumentWidth);
    EXPECT_FALSE(fresh->changes);
    EXPECT_EQ(shell->handle({"command", "Menu|NoSuchItem"}), "no command Menu|NoSuchItem");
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
    ASSERT_EQ(shell->handle({"open", std::string(ORVELLA_TEST_DATA_DIR) + "/script/strokes/three_strokes.png"}), "");
    canvas* document = canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 128);
    EXPECT_EQ(TrackedDocuments().size(), 2u);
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
        EXPECT_EQ(std::vector<uint8_t>(prefs, prefs + kPrefsRecordSize), DefaultPrefsRecord()) << damage.what;
        EXPECT_NE(canvas::GetCanvasMainBuffer(), nullptr) << damage.what;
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
    EXPECT_EQ(canvas::GetCanvasMainBuffer(), nullptr); // the queued script was not played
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

    Framework::IItemFactory& itemFactory() override { return *this; }
    Framework::IAnimation& animation() override { return *this; }
    Framework::ISystemAccess& systemAccess() override { return *this; }
    Framework::ILayouts& layouts() override { return *this; }
    Framework::IItemCatalogue& itemCatalogue() override { return *this; }
    Framework::IMessageBox& messageBox() override { return *this; }

    void notify(const std::string& message) override { calls.push_back("notify " + message); }
    void prepare() override { calls.push_back("prepare"); }
    void pluginEnd(const std::string&) override {}
    Framework::IDialog* openDialog(const std::wstring&, int) override { return nullptr; }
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
    bool updaterSettingExists() override { return updaterSet; }
    void setUpdaterSetting(bool on) override { step(on ? "updater on" : "updater off"); }
    void connectRemote() override { step("remote"); }
    void showWelcomeScreen() override { step("welcome"); }

    bool step(const std::string& name) {
        calls.push_back(name);
        return true;
    }
    std::vector<std::string> calls;
    void (*deferred)() = nullptr;
    std::wstring asked;
    bool updaterSet = false;
    bool documentsAllowedAtPresets = false;
};

TEST_F(Program, StartUpRunsItsStepsInOrder) {
    RecordingFramework framework;
    RecordingFramework::current = &framework;
    RecordingFramework::ends = 0;
    UXBridge::SetEntryPoints(&RecordingFramework::Create, &RecordingFramework::End);
    Registered<IStartupSubsystems>::set(&framework);
    Registered<IEventTargets>::set(&framework);
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    EXPECT_EQ(RecordingFramework::services, _AppServices());
    const std::string tooltips = prefs[kPrefsGraphicalTooltips] == 1 ? "tooltips on" : "tooltips off";
    EXPECT_EQ(framework.calls,
              (std::vector<std::string>{"contents", "composite", "workspace files", tooltips,
                                        "menu bar MainOrvellaMenuBar",
                                        "palettes", "workspace ui", "data sources", "brushes", "hold", "prepare",
                                        "release", "shapes", "input devices", "presets",
                                        "notify application-loaded", "call", "ask 5", "updater on", "remote"}));
    // Documents may be opened from the step after the input devices on.
    EXPECT_TRUE(framework.documentsAllowedAtPresets);
    EXPECT_NE(framework.asked.find(L"Zantiq Orvella"), std::wstring::npos);

    // The welcome screen, once the framework calls back: shown when nothing
    // was handed over at launch and the preference asks for it.
    ASSERT_NE(framework.deferred, nullptr);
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
    UXBridge::SetEntryPoints(nullptr, nullptr);
    Registered<IEventTargets>::set(nullptr);
    prefs[kPrefsShowWelcome] = 0;
}

TEST_F(Program, MissingFrameworkEndsStartUpWithoutAnAlert) {
    RecordingFramework::current = nullptr;
    UXBridge::SetEntryPoints(&RecordingFramework::Create, &RecordingFramework::End);
    MakeShell();
    EXPECT_FALSE(shell->launch({{"play", kStrokes}}));
    UXBridge::SetEntryPoints(nullptr, nullptr);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(reporter.lines.empty());
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_EQ(canvas::GetCanvasMainBuffer(), nullptr);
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

// The executable, headless: plays the script of its command line onto a new
// document, saves it, ends by itself and leaves its preference files.
TEST_F(Program, ExecutablePlaysAndSavesHeadless) {
    orvella_test::ScopedEnv noDisplay("DISPLAY", nullptr);
    orvella_test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    orvella_test::ScopedEnv noPlatform("QT_QPA_PLATFORM", nullptr);
    orvella_test::ScopedEnv quietLeaks("ASAN_OPTIONS", "detect_leaks=0");
    const std::string picture = scratch.path() + "/headless.png";
    ASSERT_EQ(RunProgram("--play '" + kStrokes + "' --save '" + picture + "'"), 0);
    Picture saved;
    ASSERT_TRUE(saved.read(picture));
    for (const auto& stroke : kStrokePoints) EXPECT_TRUE(StrokePainted(saved, stroke));
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(StoredPrefs().size(), kPrefsRecordSize);
    struct stat info;
    ASSERT_EQ(::stat((scratch.path() + "/runtime/orvella").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // What cannot be done ends the program with a failure and no picture.
    const std::string nothing = scratch.path() + "/nothing.png";
    EXPECT_EQ(RunProgram("--play '" + scratch.path() + "/missing.txt' --save '" + nothing + "'"), 1);
    EXPECT_FALSE(std::filesystem::exists(nothing));
    EXPECT_EQ(RunProgram("--frobnicate"), 2);
}

// A second start hands its file to the running program and ends.
TEST_F(Program, SecondStartHandsItsFileToTheFirst) {
    orvella_test::ScopedEnv quietLeaks("ASAN_OPTIONS", "detect_leaks=0");
    orvella_test::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    MakeShell();
    ASSERT_TRUE(shell->launch({}));
    std::string error;
    ASSERT_TRUE(shell->listen(scratch.path() + "/runtime/orvella", error)) << error;
    auto second = std::async(std::launch::async, [&] { return RunProgram("--play '" + kStrokes + "'"); });
    while (second.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    EXPECT_EQ(second.get(), 0);
    canvas* document = canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(countqueue(document->get_undo_stack()), 3);

    // A request the first cannot carry out fails the second start.
    auto failing = std::async(std::launch::async, [&] { return RunProgram("'" + scratch.path() + "/none.txt'"); });
    while (failing.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell->server().poll();
    EXPECT_EQ(failing.get(), 1);
}

// ---- hostile and unusual input

// A window opener whose windows a person works in (the document windows
// themselves are not part of this test program).
struct AttendedWindows : IDocumentWindowOpener {
    AttendedWindows() { Registered<IDocumentWindowOpener>::set(this); }
    ~AttendedWindows() override { Registered<IDocumentWindowOpener>::set(nullptr); }
    bool attended() override { return true; }
};

void AppendPng(png_structp png, png_bytep bytes, png_size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(bytes), count);
}
void FlushPng(png_structp) {}

// A picture file of just a PNG header declaring the size, an image data
// chunk that is cut short and the end: any attempt to decode it fails.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, AppendPng, FlushPng);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"),
                    reinterpret_cast<png_const_bytep>("\x78\x9c"), 2);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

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
        ASSERT_NE(canvas::GetCanvasMainBuffer(), nullptr);
        EXPECT_EQ(canvas::GetCanvasMainBuffer()->width, kNewDocumentWidth) << name;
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
    std::vector<Request> requests;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"--play", script, folder + "/画像 ファイル.png"}, requests, error))
        << error;
    EXPECT_EQ(requests,
              (std::vector<Request>{{"play", script}, {"open", folder + "/画像 ファイル.png"}}));
}

// The executable takes the names of its command line byte for byte.
TEST_F(Program, ExecutableSavesUnderANameWithAccentsAndCJK) {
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
                          PngHeaderOnly(width, height));
        reporter.lines.clear();
        EXPECT_NE(shell->handle({"open", path}), "");
        return reporter.lines.empty() ? std::string() : reporter.lines.front();
    };
    EXPECT_NE(open(16383, 100).find("larger than a document"), std::string::npos);
    EXPECT_NE(open(100, 32000).find("larger than a document"), std::string::npos);
    EXPECT_NE(open(65535, 65535).find("larger than a document"), std::string::npos);
    // Within the limits it is decoded, and this file cannot be.
    EXPECT_NE(open(4000, 3000).find("cannot be read"), std::string::npos);

    // A small memory budget refuses what it cannot hold.
    ITileManager* tiles = IRIP::GetTileManager();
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
    ASSERT_EQ(shell->handle({"open", std::string(ORVELLA_TEST_DATA_DIR) +
                                         "/script/strokes/three_strokes.png"}),
              "");
    EXPECT_EQ(canvas::GetCanvasMainBuffer()->width, 128);
}

// A script whose points lie 32,768 pixels and more apart, and at -32,768,
// plays headless: the points are held at the bound, the strokes cross the
// document in their own direction.
TEST_F(Program, FarApartScriptPointsPaintTheirSegments) {
    MakeShell();
    ASSERT_TRUE(shell->launch(
        {{"play", std::string(ORVELLA_TEST_DATA_DIR) + "/script/text/far_points.txt"}}));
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
        std::string(ORVELLA_TEST_DATA_DIR) + "/script/strokes/three_strokes.png";
    ASSERT_TRUE(shell->launch(
        {{"play", script}, {"open", strokesPicture}, {"play", kStrokes}, {"save", picture}}));
    canvas* document = canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(in_modal_menu_state);
    EXPECT_FALSE(std::filesystem::exists(picture)); // the save waits for the script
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
    EXPECT_TRUE(play_paused);
    const int paused = strokes();
    turns(60);
    EXPECT_EQ(strokes(), paused);
    EXPECT_FALSE(std::filesystem::exists(picture));

    ASSERT_TRUE(command(kPauseScriptEvent)); // again: go on
    EXPECT_FALSE(play_paused);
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
    EXPECT_EQ(global_pbs, nullptr);
    shell.reset(); // before the window opener goes
}

} // namespace
} // namespace app_test
