// "correct_colors": the keyword line declared with the descriptors, followed
// by the four tables' "hex_data" lines; playback applies the tables with undo
// and records them again.
#include "effects/tonal/color_correction_script.h"

#include <cstring>
#include <string>

#include "effects/tonal/color_correction_effect.h"
#include "resources/common_routines.h"
#include "script/script_in.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Turns the correction command between its script text and its recorded token, both holding the
// four tables in the same order. Parsing reads the keyword line and each table, and stores a token
// only when all are complete. Writing, replaying and listing start by reading the stored token
// back. A replay then hands the tables to rec_color_correction, so the session runs the change
// again.
constexpr std::size_t kCorrectionHexPerLine = 32;

const Script::TokenDescriptor<Script::NoValues>& CorrectColorsLine() {
    static const auto line = Script::BareLine(kColorCorrectionToken, "correct_colors");
    return line;
}

// The four tables of a stored token; false when the token is not whole.
bool ReadCorrectionTables(session_channel* channel, const token_header* header, Imaging::CorrectionTables& t) {
    // The length must match exactly: 8 + 4 * 256 = 1032. A shorter or longer token is refused
    // before a byte of it is read.
    if (!channel || !header || header->length != kCorrectColorsTokenLength) return false;
    for (auto& table : t.table)
        if (session_get_bytes(channel, reinterpret_cast<char*>(table.data()), short(table.size()), 0) != 0)
            return false;
    return true;
}

bool ParseCorrectColors(session_channel* channel, char** text) {
    Script::NoValues none;
    if (!Script::ParseLine(CorrectColorsLine(), text, none)) return false;
    Imaging::CorrectionTables t;
    for (int which = 0; which < 4; ++which)
        if (!parse_correction_curve(t, which)) return false;
    // A null channel means the text is only checked. The test is needed because
    // put_correct_colors_token takes null as every running recording.
    if (channel) put_correct_colors_token(channel, t);
    return true;
}

void WriteCorrectColors(const Imaging::CorrectionTables& t) {
    script_output((std::string(CorrectColorsLine().keyword) + "\n").c_str());
    for (const auto& table : t.table)
        output_hex_lines(std::string(reinterpret_cast<const char*>(table.data()), table.size()), kCorrectionHexPerLine);
}

} // namespace

void put_correct_colors_token(session_channel* channel, const Imaging::CorrectionTables& tables) {
    // The length announced here already counts the tables, so all 1024 bytes must follow at once
    // and in table order.
    Script::PutToken(CorrectColorsLine(), channel, Script::NoValues{}, kCorrectColorsTokenLength);
    for (const auto& table : tables.table) token_put_to(channel, table.data(), short(table.size()), 0);
}

bool parse_correction_curve(Imaging::CorrectionTables& tables, int which) {
    if (which < 0 || which >= int(tables.table.size())) return false;
    std::string bytes;
    auto& table = tables.table[size_t(which)];
    // Bounded by the table: extra pairs on its last line never reach the next.
    if (!parse_hex_lines(bytes, table.size()) || bytes.size() != table.size()) return false;
    // Copied only once the whole table has been read, so a failed read leaves the old levels in
    // place.
    std::memcpy(table.data(), bytes.data(), table.size());
    return true;
}

bool proc_color_correction(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) return ParseCorrectColors(channel, text);
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    Imaging::CorrectionTables t;
    if (!ReadCorrectionTables(channel, header, t)) return false;
    if (request == kRequestWrite) WriteCorrectColors(t);
    // Writing and listing end here; for a listing, success only says that the token could be read
    // whole.
    if (request != kRequestReplay) return true;
    if (rec_color_correction(t)) return true;
    // With no transfer registered the user is told and the script is aborted. Any other failed
    // replay just returns false.
    if (!CorrectionTransfer::isRegistered()) {
        tell_command_unavailable("correct_colors");
        aborted = true;
    }
    return false;
}

void attach_color_correction_script() { attach_script_handler("proc_color_correction", proc_color_correction); }

} // namespace Zantiq::Orvella::Effects
