// Typing joined to its script lines: what the text tool types is recorded as
// the typing lines, and a replayed typing line types into the current text.
#pragma once

namespace Zantiq::Orvella::Text {

// Registers the recorder of the text tool's edits and the typing the edit
// lines replay through.
void install_text_typing_lines();

} // namespace Zantiq::Orvella::Text
