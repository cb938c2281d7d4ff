// The program itself, headless: a script's colour lines decide the colour of
// the strokes that follow them.
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The path is worked out from the running test binary, two levels up and then into src: a test at
// /b/tests/t gives /b/src/orvella. The program must therefore be built in that place relative to
// the tests.
std::string ProgramPath() {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "src" / "orvella").string();
}

struct ProgramRun {
    int status = -1;
    std::string err;
};

// The command goes through the shell, so the single quotes keep a path with spaces in one piece.
// The time limit turns a hung program into a non-zero exit status instead of a stuck test.
// Standard error goes to a file in the scratch folder, which can be read once the command has
// ended.
ProgramRun RunProgram(const std::string& arguments, const orvella_test::ScratchFolder& scratch) {
    const std::string err = scratch / "stderr.txt";
    const std::string command =
        "timeout 120 '" + ProgramPath() + "' " + arguments + " > /dev/null 2> '" + err + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so the code has to be extracted. A
    // shell that did not exit normally gives -1, which no exit code can equal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, orvella_test::ScratchFolder::read(err)};
}

struct Rgb {
    int r, g, b;
};

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int& width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it:
    // three bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    // A row stride of 0 means rows packed without padding, which the pixel arithmetic in the test
    // relies on.
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

std::string Stroke(int y) {
    return "stroke_start\n"
           "pnt x 10.0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n"
           "pnt x 40.0 y " + std::to_string(y) + ".0 time 101 prs 1.0\n"
           "pnt x 70.0 y " + std::to_string(y) + ".0 time 102 prs 1.0\nstroke_end\n";
}

class ColorProgram : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // settings below point into it and outlives them.
    orvella_test::ScratchFolder scratch{"orvella-color-program-"};
    orvella_test::ScopedEnv dataHome{"XDG_DATA_HOME", scratch.folder("data")};
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", scratch.folder("config")};
    orvella_test::ScopedEnv runtimeHome{"XDG_RUNTIME_DIR", scratch.folder("runtime")};
    orvella_test::ScopedEnv cacheHome{"XDG_CACHE_HOME", scratch.folder("cache")};
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    orvella_test::ScopedEnv noDisplay{"DISPLAY", nullptr};
    orvella_test::ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
    orvella_test::ScopedEnv noPlatform{"QT_QPA_PLATFORM", nullptr};
    // In a build with AddressSanitizer, a leak found at exit would change the exit status that the
    // tests check.
    orvella_test::ScopedEnv quietLeaks{"ASAN_OPTIONS", "detect_leaks=0"};
};

} // namespace

// Each stroke takes the colour the script set before it; the middle of a
// stroke is painted in that colour.
TEST_F(ColorProgram, StrokesTakeTheScriptsColours) {
    // The background colour is set last before the second stroke, so that stroke coming out blue,
    // not green, shows that strokes use the main colour.
    const std::string script = scratch.write(
        "colours.txt", "is_orvella_3\nscript_version_number version 1\n"
                       "color red 200 green 30 blue 40\n" + Stroke(20) +
                       "color red 0 green 0 blue 255\nbackground_color red 0 green 255 blue 0\n" + Stroke(60));
    const std::string picture = scratch / "colours.png";
    const ProgramRun run = RunProgram("--play '" + script + "' --save '" + picture + "'", scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> rgb;
    int width = 0;
    ASSERT_TRUE(ReadPng(picture, rgb, width));
    auto at = [&](int x, int y) {
        // Pixel (x, y) starts at byte (y * width + x) * 3; with a width of 100, (20, 60) starts at
        // byte 18060. Nothing checks the range, so the points must lie inside the picture.
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    for (int x : {20, 40, 60}) {
        SCOPED_TRACE(x);
        const Rgb first = at(x, 20), second = at(x, 60);
        EXPECT_NEAR(first.r, 200, 2);
        EXPECT_NEAR(first.g, 30, 2);
        EXPECT_NEAR(first.b, 40, 2);
        EXPECT_NEAR(second.r, 0, 2);
        EXPECT_NEAR(second.g, 0, 2);
        EXPECT_NEAR(second.b, 255, 2);
    }
    // This point lies 40 pixels below the second stroke. A channel holds at most 255, so the sum
    // reaches 765 only when all three are full.
    const Rgb paper = at(40, 100);
    EXPECT_EQ(paper.r + paper.g + paper.b, 3 * 255) << "unpainted paper stays white";
}

// A damaged colour line is refused with the line named; nothing is painted
// and no picture is written in place of the one asked for.
TEST_F(ColorProgram, DamagedColourLineIsRefused) {
    // 300 is above the largest channel value, 255. The stroke after it is well formed, so the
    // colour line is the reason for the refusal.
    const std::string script = scratch.write(
        "bad.txt", "is_orvella_3\nscript_version_number version 1\ncolor red 300 green 0 blue 0\n" + Stroke(20));
    const std::string picture = scratch / "bad.png";
    const ProgramRun run = RunProgram("--play '" + script + "' --save '" + picture + "'", scratch);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("bad.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(picture));
}
