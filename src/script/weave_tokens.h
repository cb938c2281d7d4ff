// The script lines of weaves: the choice of a weave ("weaving"), the whole
// draft of the current weaving ("weaving_draft"), the older "weave_body", the
// fibre settings and the colour exchange, and the recorders of the weave
// editor and of weave choices.
#pragma once

#include <string>

struct session_channel;

namespace Zantiq::Orvella::Content {
class Weave;
template <class Traits> class TypedLibrary;
struct WeaveLibraryTraits;
} // namespace Zantiq::Orvella::Content

// Attaches the handlers to the vocabulary and registers the recorders with
// the weave item and the weave editor; Detach undoes both.
void AttachWeaveScripts();
void DetachWeaveScripts();

// The "weaving" line of the current weave library's selected weave into the
// channel (broadcast when it is null): the opening state of a recording.
void RecordWeaveState(session_channel* channel);

// Records the choice of a weave (the library key aliased for recording) into
// the running recording, or into one channel.
void rec_weaving_change(const std::wstring& library, const std::wstring& weave);
void rec_weaving_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& weave);

// The weave under the weave key in the library a recorded library key names
// (the current library, a library of that key, or one its legacy alias
// names); false, both outputs null, when either is missing.
bool FindWeaveResource(const std::wstring& library, const std::wstring& weave,
                       Zantiq::Orvella::Content::TypedLibrary<Zantiq::Orvella::Content::WeaveLibraryTraits>*& libraryOut,
                       Zantiq::Orvella::Content::Weave*& weaveOut);
