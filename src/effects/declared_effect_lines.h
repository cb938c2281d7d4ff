// The declared effects' script lines enter the vocabulary as every
// library's lines do: the build gathers the maker below with the rows the
// headers declare, and the vocabulary asks it for the lines' rows, made from
// the declarations (effect_declaration.h), as its table is made, checking
// them with every other row (script/script_line_row.h).
#pragma once

#include <string>
#include <vector>

#include "script/script_line_row.h"

namespace Zantiq::Orvella::Effects {

// Each declared effect's line's row, in the list's order, under its
// handler's name (an effect without a line has none). A declaration not made
// yet, which would give no row, is a fault.
void make_declared_effect_lines(std::vector<ScriptLineRow>& rows, std::vector<std::string>& faults);

} // namespace Zantiq::Orvella::Effects

inline constexpr ScriptLineMaker kDeclaredEffectScriptLines{&Zantiq::Orvella::Effects::make_declared_effect_lines};
