// Correct Colours in the started program: the effect is registered, and a
// played "correct_colors" line applies its four tables to the document as
// one undo step, the same when a table's last line carries pairs past the
// table; Undo gives the document back.
#include "effects/effects_manager.h"
#include "effects/tonal/color_correction_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_color_correction_test {

using Pixels = std::vector<uint32_t>;

// Writes four tables of 256 entries, each as eight lines of 32 two-digit hex pairs. The first
// three map i to 255 - i and the fourth maps i to itself, so entry 18 (0x12) reads "ED" in the
// first three and "12" in the last.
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
            // The line starting at 224 holds entries 224 to 255 and so ends the table. Pairs added
            // here lie past entry 255, and would shift the next table if they were carried into
            // it.
            if (table == 0 && at == 224)
                for (int k = 0; k < extra_pairs_on_red; ++k) text += "AB";
            text += "\n";
        }
    return text;
}

class ProgramColorCorrection : public app_test::DocumentProgramTest {};

TEST_F(ProgramColorCorrection, APlayedLineAppliesItsTablesInOneUndoStep) {
    namespace Fx = Zantiq::Orvella::Effects;
    auto* manager = Fx::EffectsManager::getInstance();
    EXPECT_NE(manager->findEffect(Fx::kColorCorrectionName), nullptr) << "registered by the started program";
    Pixels row(size_t(doc->width));
    for (int y = 0; y < doc->height; ++y) {
        // The low byte runs from 0x30 to 0x6F, so the sum never carries into the next byte.
        for (int x = 0; x < doc->width; ++x) row[size_t(x)] = 0x00102030u + uint32_t((x + y) & 0x3F);
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    const Pixels before = Read(doc);
    Pixels inverted = before;
    // Flips the low 24 bits and keeps the top byte: 0x00102030 becomes 0x00EFDFCF.
    for (uint32_t& p : inverted) p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
    const int steps = countqueue(&doc->undo_queue);
    // Each pass ends with Undo, so both start from the same pixels and expect the same step count.
    for (const int extra : {0, 3}) {
        SCOPED_TRACE(extra);
        ASSERT_EQ(Play("cc.txt", InvertingCorrectColors(extra)), "");
        EXPECT_EQ(Read(doc), inverted) << "the colour tables inverted every pixel, the mask table kept it";
        EXPECT_EQ(countqueue(&doc->undo_queue), steps + 1);
        EXPECT_FALSE(manager->runOpen());
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
    }
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_color_correction_test
