// The started program with a stroke recorded by the Record Stroke command and
// played stroke lines: the suite of the recorded stroke's commands (Auto
// Playback, the saved strokes), shared by their test files.
#pragma once

#include "app/headless_documents.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "script/recorded_stroke.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace program_auto_playback_test {

using Pixels = std::vector<uint32_t>;

inline constexpr const char* kRecordStroke = "MenuBrushPalette|Record_Stroke";
inline constexpr const char* kAutoPlayback = "MenuBrushPalette|Auto_Playback";
inline constexpr const char* kUndo = "MenuEdit|Undo";

// A short diagonal stroke as script lines.
inline std::string StrokeLines(int x0, int y0) {
    std::ostringstream lines;
    lines << "stroke_start\n";
    for (int i = 0; i < 16; ++i)
        lines << "pnt x " << x0 + 2 * i << ".0 y " << y0 + i << ".0 time " << 100 + i << " prs 0.8\n";
    lines << "stroke_end\n";
    return lines.str();
}

class ProgramAutoPlayback : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        recorded_stroke().stroke_record = recorded_stroke().stroke_playback = false;
        DocumentProgramTest::TearDown();
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // Records a stroke with the menu command and a played stroke.
    void RecordStroke() {
        ASSERT_EQ(shell->handle({"command", kRecordStroke}), "");
        ASSERT_TRUE(recorded_stroke().stroke_record);
        ASSERT_EQ(Play("record.txt", StrokeLines(20, 20)), "");
        ASSERT_FALSE(recorded_stroke().stroke_record) << "the stroke ended the recording";
        ASSERT_GT(recorded_stroke().nstroke, 0);
    }
    static int Differing(const Pixels& a, const Pixels& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }
};

} // namespace program_auto_playback_test
