// What the tests of the started program share: the three strokes script and
// where it paints, runs of the built executable (headless, with what it
// wrote), and the fixture of a program test that makes its own shell and
// records the alerts it shows.
#pragma once

#include "app/pref_records.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "prefs/settings_store.h"
#include "program_fixture.h"
#include "resources/alerts.h"
#include "shipped_variants.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app_test {
// The program's names are used unqualified here, and only here.
namespace program_run {
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

// The three strokes script most runs play.
inline const std::string kStrokes = orvella_test::test_data_path("script/strokes/three_strokes.txt");

// The strokes of that script, in document pixels.
inline const std::vector<std::vector<std::pair<int, int>>> kStrokePoints = {
    {{10, 12}, {30, 14}, {54, 20}}, {{20, 44}, {22, 60}, {26, 76}}, {{70, 70}, {84, 80}, {100, 100}}};

using Picture = SavedRgb;

// Whether every point of a stroke is painted dark.
inline bool StrokePainted(const Picture& picture, const std::vector<std::pair<int, int>>& points) {
    for (const auto& [x, y] : points)
        if (picture.lightness(x, y) > 128) return false;
    return true;
}
inline bool StrokeBlank(const Picture& picture, const std::vector<std::pair<int, int>>& points) {
    for (const auto& [x, y] : points)
        if (picture.lightness(x, y) < 250) return false;
    return true;
}

// The built program beside this test program's folder.
inline std::string ProgramPath() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "src" / "orvella").string();
}

// Runs the program with the arguments; its exit status.
inline int RunProgram(const std::string& arguments) {
    const std::string command = "'" + ProgramPath() + "' " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run of the program with what it wrote.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};
inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// A run that has not ended after two minutes is stopped (status 124); a
// program ended by a signal gives -1.
inline ProgramRun RunProgramOutput(const std::string& arguments, const std::string& folder,
                            const std::string& program = ProgramPath()) {
    const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
    const std::string command =
        "timeout 120 '" + program + "' " + arguments + " > '" + out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
}

// The program without a display, for the tests that run it.
struct Headless {
    orvella_test::ScopedEnv noDisplay{"DISPLAY", nullptr};
    orvella_test::ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
    orvella_test::ScopedEnv noPlatform{"QT_QPA_PLATFORM", nullptr};
    orvella_test::ScopedEnv quietLeaks{"ASAN_OPTIONS", "detect_leaks=0"};
};

// One stroke along the row y from x0 to x1, as a script text.
inline std::string OneStroke(int x0, int x1, int y) {
    return "is_orvella_3\nscript_version_number version 1\nstroke_start\n"
           "pnt x " + std::to_string(x0) + ".0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n"
           "pnt x " + std::to_string((x0 + x1) / 2) + ".0 y " + std::to_string(y) + ".0 time 101 prs 1.0\n"
           "pnt x " + std::to_string(x1) + ".0 y " + std::to_string(y) + ".0 time 102 prs 1.0\nstroke_end\n";
}

// A run loop on a virtual clock, the thread's current loop while it lives:
// the program's timers fire as the test moves the time on, never by waiting.
struct VirtualRunLoop {
    Platform::RunLoop loop{Platform::RunLoop::Clock::Virtual};
    Platform::RunLoop* previous = Platform::RunLoop::setCurrent(&loop);
    ~VirtualRunLoop() { Platform::RunLoop::setCurrent(previous); }
};

// Every variant the shipped brush library holds, as category and variant.
inline std::vector<std::pair<std::string, std::string>> ShippedVariants() {
    std::vector<std::pair<std::string, std::string>> found;
    for (const shipped_variants::Variant& v : shipped_variants::ShippedVariants())
        found.emplace_back(v.category, v.name);
    return found;
}

// A program test that makes its shell when it asks for one, with the alerts
// the program shows recorded.
class Program : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        shell.reset();
        Resources::AlertPresenterSlot::set(nullptr);
        Registered<IStartupSubsystems>::set(nullptr);
        ProgramTest::TearDown();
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

    // The picture a separate run of the program saves after playing the
    // script with that many OpenMP threads.
    Picture PlayOnThreads(const std::string& script, const char* threads, const std::string& name) {
        orvella_test::ScopedEnv count("OMP_NUM_THREADS", threads);
        const std::string picture = scratch.path() + "/" + name;
        const ProgramRun run = RunProgramOutput("--play '" + script + "' --save '" + picture + "'", scratch.path());
        EXPECT_EQ(run.status, 0) << run.err;
        Picture saved;
        EXPECT_TRUE(saved.read(picture)) << name;
        return saved;
    }

    RecordingAlerts alerts;
    std::unique_ptr<Shell> shell;
    int terminations = 0;
};

} // namespace program_run

using program_run::FileText;
using program_run::Headless;
using program_run::kStrokePoints;
using program_run::kStrokes;
using program_run::OneStroke;
using program_run::Picture;
using program_run::Program;
using program_run::ProgramPath;
using program_run::ProgramRun;
using program_run::RunProgram;
using program_run::RunProgramOutput;
using program_run::ShippedVariants;
using program_run::StrokeBlank;
using program_run::StrokePainted;
using program_run::VirtualRunLoop;

} // namespace app_test
