// Correct Colours declared: the effect "ColorCorrection", its line
// "correct_colors" (token 220), the keyword alone followed by the four
// tables' "hex_data" lines, eight of 32 bytes a table, played by applying the
// tables with undo and recording them again; and Effects > Tonal Control >
// Correct Colors opening its dialog beside the document (its controls are its
// own).
#include <cstring>
#include <string>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/color_correction_dialog.h"
#include "effects/tonal/color_correction_effect.h"
#include "resources/common_routines.h"
#include "script/script_in.h"
#include "script/script_parsers.h"

namespace Zantiq::Orvella::Effects {

namespace {

using L = CorrectColorsLine;

constexpr std::size_t kCorrectionHexPerLine = 32;
constexpr uint16_t kTableBytes = uint16_t(Imaging::kCurveLevels);

std::string L::*const kTables[] = {&L::red, &L::green, &L::blue, &L::alpha};

// The tables' "hex_data" lines after the keyword's: exactly 256 bytes a
// table. Pairs past the 256th on a table's last line are ignored, never
// stored; a bad pair fails with the bad-pair code, a missing line fails.
bool ParseCorrectionTables(L& line) {
    for (std::string L::*table : kTables) {
        // Read into the line's own table: a line that fails is dropped whole.
        std::string& bytes = line.*table;
        bytes.clear();
        // Bounded by the table: extra pairs on its last line never reach the next.
        if (!parse_hex_lines(bytes, kTableBytes) || bytes.size() != kTableBytes) return false;
    }
    return true;
}

std::string CorrectionTablesText(const L& line) {
    std::string text;
    for (std::string L::*table : kTables) text += Script::HexDataLines(line.*table, kCorrectionHexPerLine);
    return text;
}

Script::TokenDescriptor<L> CorrectColorsForm() {
    Script::TokenDescriptor<L> d{kColorCorrectionToken, "correct_colors", {}};
    // A token is its header and the four whole tables.
    d.length_check = Script::LengthCheck::kAllExact;
    d.parse_lines = &ParseCorrectionTables;
    d.lines_text = &CorrectionTablesText;
    return d;
}

DeclaredParameter<L> Table(std::string L::*member) {
    return DeclaredParameter<L>(Script::TableField(member, kTableBytes));
}

Imaging::CorrectionTables TablesOf(const L& line) {
    Imaging::CorrectionTables t;
    for (size_t k = 0; k < t.table.size(); ++k) {
        const std::string& bytes = line.*kTables[k];
        std::memcpy(t.table[k].data(), bytes.data(), std::min(bytes.size(), t.table[k].size()));
    }
    return t;
}

L LineOf(const Imaging::CorrectionTables& t) {
    L line;
    for (size_t k = 0; k < t.table.size(); ++k)
        line.*kTables[k] = std::string(reinterpret_cast<const char*>(t.table[k].data()), t.table[k].size());
    return line;
}

// Played, the tables are applied with undo and recorded again; a cancel stops
// the script, and so does a missing tables' module, saying so.
bool CorrectColorsRun(const L& line) {
    if (rec_color_correction(TablesOf(line))) return true;
    if (!CorrectionTransfer::isRegistered()) {
        tell_command_unavailable("correct_colors");
        aborted = true;
    }
    return false;
}

const EffectDeclaration<L> kCorrectColors{{
    .name = kColorCorrectionName,
    .handler = "proc_color_correction",
    .line = CorrectColorsForm(),
    .parameters = {Table(&L::red), Table(&L::green), Table(&L::blue), Table(&L::alpha)},
    .menu = DialogMenuEntry<ColorCorrectionDialog>("MenuEffects|Tonal_Control", "MenuTonalControl|Correct_Colors",
                                                   "Correct Colours", "ColorCorrectionDialog", kColorCorrectionLayout,
                                                   EffectDialogForm::semiModal, true)
                .placed("MenuTonalControl|BrightnessContrast",
                        {78, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Correct Colors"}),
    .make = &MakeEffect<ColorCorrectionEffect>,
    .runsRecorded = &CorrectColorsRun,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<CorrectColorsLine>;
template <> const EffectDeclaration<CorrectColorsLine>& declaration<CorrectColorsLine>() { return kCorrectColors; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kCorrectColorsRow{&declared<CorrectColorsLine>};

void put_correct_colors_token(session_channel* channel, const Imaging::CorrectionTables& tables) {
    Script::PutToken(kCorrectColors.line, channel, LineOf(tables));
}

} // namespace Zantiq::Orvella::Effects
