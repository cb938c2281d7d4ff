// Correct Colours in the started program: the effect is registered, and a
// played "correct_colors" line reads whole; until the transfer tables'
// module applies its tables it stops the script with a clear alert, leaving
// the document and its undo steps as they were, also when a table's last
// line carries pairs past the table.
#include "effects/effects_manager.h"
#include "effects/tonal/color_correction_effect.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_color_correction_test {

using Pixels = std::vector<uint32_t>;

std::string InvertingCorrectColors(int extra_pairs_on_red) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "correct_colors\n";
    for (int table = 0; table < 4; ++table)
        for (int at = 0; at < 256; at += 32) {
            text += "  hex_data  ";
            for (int i = at; i < at + 32; ++i) {
                const int v = table == 3 ? i : 255 - i;
                text += kDigits[v >> 4];
                text += kDigits[v & 15];
            }
            if (table == 0 && at == 224)
                for (int k = 0; k < extra_pairs_on_red; ++k) text += "AB";
            text += "\n";
        }
    return text;
}

class ProgramColorCorrection : public app_test::DocumentProgramTest {};

TEST_F(ProgramColorCorrection, APlayedLineWaitsForTheTablesModuleAndChangesNothing) {
    namespace Fx = Zantiq::Orvella::Effects;
    auto* manager = Fx::EffectsManager::getInstance();
    EXPECT_NE(manager->findEffect(Fx::kColorCorrectionName), nullptr) << "registered by the started program";
    const Pixels before = Read(doc);
    const int steps = countqueue(&doc->undo_queue);
    for (const int extra : {0, 3}) {
        SCOPED_TRACE(extra);
        alerts.texts.clear();
        EXPECT_NE(Play("cc.txt", InvertingCorrectColors(extra)), "");
        ASSERT_FALSE(alerts.texts.empty()) << "a clear alert";
        EXPECT_NE(alerts.texts.front().find("correct_colors"), std::string::npos) << alerts.texts.front();
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(countqueue(&doc->undo_queue), steps);
        EXPECT_FALSE(manager->runOpen());
    }
}

} // namespace program_color_correction_test
