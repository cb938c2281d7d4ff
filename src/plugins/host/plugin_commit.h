// Committing layers that are not plain pixels into image layers: the commit
// question, the commit of one layer or of the selected ones with its undo and
// script line ("commit_to_floater"), a plug-in layer turned into an image
// layer of its own pixels or of its base picture, and Revert To Original
// ("revert_to_original").
#pragma once

#include "picture/picture_forward.h"

#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCommitToFloaterScriptLine{"proc_commit_to_floater", 56, "commit_to_floater", -1, nullptr, -1, 284, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRevertToOriginalScriptLine{"proc_revert_to_original", 56, "revert_to_original", -1, nullptr, -1, 292, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Plugins::Host {

// Asks whether to commit (the layout "Commit") and commits on OK; true when
// the layer was committed. With the don't-show setting on it commits at
// once. Null: the selected layers, the question naming the current layer.
bool commit_to_floater_dialog(Picture::cruiser* layer);
// The question alone for a caller keeping its own don't-show flag (read and,
// on OK, set); a non-empty `instruction` names the layer in the question.
bool query_commit_floater(Picture::cruiser* layer, bool& dont_show, const std::wstring& instruction);
// Commits one layer, or with none every selected layer; an ordinary image
// layer only with `commit_image_layer`. True when something was committed.
bool commit_to_floater(Picture::cruiser* layer, bool commit_image_layer);
// Commits the selected layers inside a group, into its open groups.
bool commit_floater_group(Picture::cruiser_group* group);

// Replaces a plug-in layer by an image layer made from its own pixels, or
// from its base picture; false when that is missing or cannot be copied.
bool pf_to_floater(Picture::cruiser_plugin* layer, bool from_layer_itself);
// "Revert To Original" for the current layer: a plug-in layer gives back the
// layer it was built on, in one undo step. Nothing for any other layer.
void pf_revert_to_original();

bool proc_commit_to_floater(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_revert_to_original(short request, session_channel* channel, token_header* header, char** text, bool);

// The don't-show setting of the commit question (kept with the preferences).
bool commit_question_skipped();
void set_commit_question_skipped(bool skipped);

// Plug-in layers commit through pf_to_floater; the question asked before
// other operations commit; the two script lines and the menu item. Once per
// run.
void register_plugin_commit();

} // namespace Zantiq::Orvella::Plugins::Host
