// The script lines of nozzles ("nozzle_change", "nozzle_body",
// "check_out_nozzle", "nozzle_scale_slider", "load_nozzle" and the hose's
// check boxes "use_brush_grid" and "add_to_mask") and the recorder of
// nozzle choices.
#pragma once

#include <string>

#include "brush/engine/brush_forward.h"

struct session_channel;

namespace Zantiq::Orvella::Content {
class DBLibraryItem;
template <class Traits> class TypedLibrary;
struct NozzleLibraryTraits;
} // namespace Zantiq::Orvella::Content

// Attaches the handlers to the vocabulary and registers the recorder with
// the nozzle items; Detach undoes both.
void AttachNozzleScripts();
void DetachNozzleScripts();

// A "nozzle_change" token of the library (in its recorded form) and nozzle,
// into the current recording or the channel.
void rec_nozzle_change(const std::wstring& library, const std::wstring& nozzle);
void rec_nozzle_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& nozzle);
// A "load_nozzle" token of a nozzle file's name (without its folder) into
// the current recording.
void rec_nozzle_load(const std::string& fileName);
void rec_nozzle_load_direct(session_channel* channel, const std::string& fileName);
// The opening state of a recording: the nozzle file the hose loaded, or
// else the current nozzle library's selected nozzle, when there is one. The
// hose's sequences start again with it, as they do when its playback
// installs that nozzle, so that the played strokes take the items the
// recorded ones took. `engine` holds the hose.
void RecordNozzleState(Zantiq::Orvella::Brush::brush_engine& engine, session_channel* channel);

// The library and nozzle a script names, with the legacy name of the
// default library tried both ways and the legacy display names of built-in
// nozzles; both outputs null, and false, when no nozzle is found.
bool FindNozzleResource(const std::wstring& library, const std::wstring& nozzle,
                        Zantiq::Orvella::Content::TypedLibrary<Zantiq::Orvella::Content::NozzleLibraryTraits>*& outLibrary,
                        Zantiq::Orvella::Content::DBLibraryItem*& outNozzle);
