// What a test of the whole program in the test's own process starts from
// and leaves behind: scratch user folders (data, configuration, runtime,
// cache) with the shipped resources (and a string table read from them), the
// edition's features, the product environment and the application services,
// a reporter that keeps what the shell reports, and the quit and event state
// reset before and after; the started program that a suite's tests share.
#pragma once

#include "support/test_support.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "app/app_services_impl.h"
#include "app/app_object.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/quit.h"
#include "app/shell.h"
#include "app/system_events.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "utility/fileutils.h"
#include "workspace/palette_export.h"
#include "app_fixture.h"

namespace app_test {

// What a document shows, layers and lighting included, row after row.
inline std::vector<uint32_t> CompositeOf(Zantiq::Orvella::Picture::canvas* c) {
    std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
    for (int y = 0; y < c->height; ++y)
        EXPECT_TRUE(Registered<Zantiq::Orvella::Picture::ILayersModel>::get().pb_get_composited(
            c, y, 0, c->width, out.data() + size_t(y) * c->width));
    return out;
}

// Every pixel of a picture's colour plane, row by row.
inline std::vector<uint32_t> PicturePixels(Zantiq::Orvella::Picture::picture* c) {
    std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
    for (int y = 0; y < c->height; ++y)
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(c->pixel_db.get(), y, 0, c->width, out.data() + size_t(y) * c->width));
    return out;
}

// A saved PNG's pixels as RGB bytes, row by row; false when it cannot be read.
struct SavedRgb {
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
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    int lightness(int x, int y) const {
        const uint8_t* p = at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// Keeps the text (or key) of every message the program shows, answering the
// first button.
struct RecordingAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(::w_to_utf8(text));
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        texts.push_back(key);
        return 1;
    }
    std::vector<std::string> texts;
};

// The folders the program finds once and keeps (the alert log's, the
// temporary folder and the custom palettes' working folder below it), looked
// for again in the user folders of the moment: when a test's folders are set
// and again once they go, so that no later use writes into a removed folder.
struct ForgottenFolders {
    ForgottenFolders() { forget(); }
    ~ForgottenFolders() { forget(); }
    ForgottenFolders(const ForgottenFolders&) = delete;
    ForgottenFolders& operator=(const ForgottenFolders&) = delete;
    static void forget() {
        ResetAlertLogPathName();
        Zantiq::Orvella::Utility::ForgetTempFolderPath();
        Zantiq::Orvella::Workspace::CustomPalUtilities::setTempPath(std::string());
    }
};

// The folder made private to the user, as a session's runtime folder is, so
// that the program keeps its temporary files there; its path.
inline std::string PrivateFolder(const std::string& folder) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

// The scratch user folders (data, configuration, runtime, cache) a started
// program keeps its files in (its temporary files in the runtime folder), and
// the shipped resources it reads.
struct ProgramFolders {
    orvella_test::ScratchFolder scratch{"orvella-program-"};
    orvella_test::ScopedEnv dataHome{"XDG_DATA_HOME", scratch.folder("data")};
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", scratch.folder("config")};
    orvella_test::ScopedEnv runtimeHome{"XDG_RUNTIME_DIR", PrivateFolder(scratch.folder("runtime"))};
    orvella_test::ScopedEnv cacheHome{"XDG_CACHE_HOME", scratch.folder("cache")};
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    // A started program opens no welcome screen of its own, and shows no
    // web pages (the web views' tests have a program of their own).
    orvella_test::ScopedEnv noWelcome{"ORVELLA_NO_WELCOME", "1"};
    orvella_test::ScopedEnv noWebViews{"ORVELLA_NO_WEB_VIEWS", "1"};
    ForgottenFolders forgotten;
};

// A start of the program that the tests of one suite share: its folders,
// and between two tests the launched shell (none before the first launch,
// nor after a test that did not leave the program running as it found it).
struct SharedStart {
    std::shared_ptr<ProgramFolders> folders = std::make_shared<ProgramFolders>();
    std::unique_ptr<Zantiq::Orvella::App::Shell> shell;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpProcess();
        SetUpTest();
    }
    void TearDown() override {
        TearDownTest();
        TearDownProcess();
    }
    // What a start of the program finds: the string table, the edition's
    // features, the product environment and the application services.
    static void SetUpProcess() {
        // The string table is made on first use from the resources folder of
        // that moment: the program reads the shipped one, whatever an earlier
        // test of the process left.
        Zantiq::Orvella::Platform::String::Table::finalize();
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        Zantiq::Orvella::App::setFeaturesEnabled(names);
        Zantiq::Orvella::App::setPlatformEnviroment(Zantiq::Orvella::App::ProductEnvironment());
        Zantiq::Orvella::App::InstallAppServices();
    }
    static void TearDownProcess() {
        Zantiq::Orvella::App::setPlatformEnviroment({});
        Zantiq::Orvella::App::Feature::Finalize();
        Zantiq::Orvella::Platform::String::Table::finalize();
    }
    // What each test starts from: its reporter, and the quit and event state.
    void SetUpTest() {
        Registered<Zantiq::Orvella::App::IShellReporter>::set(&reporter);
        Zantiq::Orvella::App::ResetAppleEventState();
        gShowWelcome = true;
        can_quit = false;
        were_done = false;
        Zantiq::Orvella::App::ClearPreferenceReports();
    }
    void TearDownTest() {
        Registered<Zantiq::Orvella::App::IShellReporter>::set(nullptr);
        Zantiq::Orvella::App::ResetAppleEventState();
        Zantiq::Orvella::App::ClearPreferenceReports();
        can_quit = false;
        were_done = false;
    }

    // The start the running suite shares (DocumentProgramTest), if any.
    inline static std::unique_ptr<SharedStart> sharedStart;
    // The shared start's folders, else the test's own.
    std::shared_ptr<ProgramFolders> folders =
        sharedStart && sharedStart->folders ? sharedStart->folders : std::make_shared<ProgramFolders>();
    orvella_test::ScratchFolder& scratch = folders->scratch;
    RecordingReporter reporter;
};

// A program test with a shell made (not yet launched) and the program's
// messages recorded.
class ShellProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        shell = std::make_unique<Zantiq::Orvella::App::Shell>([] {});
    }
    void TearDown() override {
        shell.reset();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ProgramTest::TearDown();
    }
    RecordingAlerts alerts;
    std::unique_ptr<Zantiq::Orvella::App::Shell> shell;
};

// The started program with its new document in front, and script lines played
// through its socket request. The tests of a suite share one start: each
// finds the program as the test before left it, with its documents closed
// unasked and a new document in front (the first test, and the one after a
// test that failed or ended the program, starts it anew). A suite whose
// tests need a start each derives from OwnStartProgramTest.
class DocumentProgramTest : public ShellProgramTest {
public:
    static void SetUpTestSuite() { sharedStart = std::make_unique<SharedStart>(); }
    static void TearDownTestSuite() {
        if (sharedStart && sharedStart->shell) {
            sharedStart->shell.reset();
            TearDownProcess();
        }
        sharedStart.reset();
    }

protected:
    void SetUp() override {
        if (sharedStart && sharedStart->shell) {
            SetUpTest();
            Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
            shell = std::move(sharedStart->shell);
            ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(), nullptr);
        } else {
            ShellProgramTest::SetUp();
            ASSERT_TRUE(shell->launch({}));
        }
        doc = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        // The program is kept for the next test only as a start leaves it:
        // running, with nothing playing, no quit under way and, once its
        // documents are closed, none open.
        const bool keep = sharedStart && shell && !HasFailure() && !can_quit && !were_done &&
                          !Zantiq::Orvella::App::WindowScriptBusy() &&
                          Zantiq::Orvella::App::CloseEveryDocumentUnasked();
        if (!keep) {
            ShellProgramTest::TearDown();
            return;
        }
        sharedStart->shell = std::move(shell);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        TearDownTest();
    }
    // Plays `lines` after the script header from a file called `name`; the answer.
    std::string Play(const std::string& name, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    std::string Play(const std::string& lines) { return Play("lines.txt", lines); }
    // Every pixel of a picture's colour plane, row by row.
    static std::vector<uint32_t> Read(Zantiq::Orvella::Picture::picture* c) { return PicturePixels(c); }
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
};

// A document program test that starts the program for each of its tests, for
// suites whose tests change what only a new start makes afresh.
class OwnStartProgramTest : public DocumentProgramTest {
public:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

} // namespace app_test
