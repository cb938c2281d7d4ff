// The weave editor in the program: its palette's data sources (the draft
// texts and tie-up, the fibre type, the preview and the weave's size), the
// update categories and questions of the editor's operations, the fibre
// controls' functions and slider procedures, and the weaves panel's
// commands (Edit Weave, Save Weave and the colour exchange).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::App {

// Registers the editor's host and attaches its commands and controls; the
// palette's sources exist from then on.
void InstallWeaveEditor();

// The tie-up as the editor's text shows it: one group of shaft digits (0 or
// 1) per treadle, groups separated by spaces.
std::wstring TieupText(const uint8_t (&tieup)[32][32], int treadles, int shafts);
// Reads such a text into a whole tie-up block (everything not named is 0);
// false, with a message, for more than 32 groups or digits, or a character
// other than 0, 1 and blanks.
bool ParseTieupText(const std::wstring& text, std::array<uint8_t, 1024>& tieup, std::string& error);

} // namespace Zantiq::Orvella::App
