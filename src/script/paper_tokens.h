// The script lines of papers and flow maps ("texture", "flowmap", the paper
// settings and "grain_position") and the recorder of paper changes; the
// library-and-item token form the nozzle lines share.
#pragma once

#include "script/token_descriptor.h"

#include <functional>
#include <string>
#include <vector>

struct session_channel;
struct token_header;
struct playback_state;

namespace Zantiq::Orvella::Content {
class Paper;
template <class Traits> class TypedLibrary;
struct PaperLibraryTraits;
} // namespace Zantiq::Orvella::Content

// Attaches the handlers to the vocabulary and registers the recorder with
// the paper items; Detach undoes both.
void AttachPaperScripts();
void DetachPaperScripts();

// The opening state of a recording: the selected paper with its settings,
// then the installed flow map, into the channel (broadcast when it is null).
void RecordGrainState(session_channel* channel);
// The selected paper and its six settings; nothing without a selected paper.
void RecordPaperState(session_channel* channel);

// A "texture" token of the library (in its recorded form) and paper, into
// the current recording or the channel.
void rec_paper_change(const std::wstring& library, const std::wstring& paper);
void rec_paper_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& paper);

// The library and paper a script names, with the legacy names of the
// default libraries tried both ways and the legacy display names of built-in
// papers; both outputs null, and false, when no paper is found.
bool FindPaperResource(const std::wstring& library, const std::wstring& paper,
                       Zantiq::Orvella::Content::TypedLibrary<Zantiq::Orvella::Content::PaperLibraryTraits>*& outLibrary,
                       Zantiq::Orvella::Content::Paper*& outPaper);

// The pieces of the library-and-item tokens ("texture", "nozzle_change").
namespace Zantiq::Orvella::Script::ScriptContent {

// A padded length-prefixed string's size in the stream (L + 1 rounded up
// to even, L at most 255).
std::size_t PaddedSize(const std::string& text);
// The line "KEYWORD "library" "item"" of such a token: two quoted names of
// at most 255 bytes, each a padded string in the token, which they fill
// exactly; the script list shows them under the two labels.
struct LibraryItemLine {
    std::string library, item;
};
Zantiq::Orvella::Script::TokenDescriptor<LibraryItemLine> LibraryItemDescriptor(short token, const char* keyword,
                                                                               short libraryLabel, short itemLabel,
                                                                               void (*recorded)(LibraryItemLine&));
// The names as the token keeps them: each as the program's own text keeps
// it, the library's by `recordedLibrary` when there is one.
void KeepRecordedNames(LibraryItemLine& line, std::wstring (*recordedLibrary)(const std::wstring&));
// Header, library string and item string.
void PutLibraryItem(session_channel* channel, short token, const std::wstring& library, const std::wstring& item);
// The two strings of such a token, which must fill it exactly.
bool ReadLibraryItem(session_channel* channel, const token_header* header, std::string& library, std::string& item);
// The play step of such a token after the lookup: `select` answers 1 when
// the item was found and selected, 0 when not found, -1 when its selection
// failed; a missing item asks the user (the missing-item dialog), going on
// records `recordCurrent`. Sets `aborted` on failure.
bool PlayLibraryItem(char** playback, const std::string& itemName, const std::function<int()>& select,
                     const std::function<void()>& recordCurrent);
bool PlayLibraryItem(const playback_state* playback, const std::string& itemName, const std::function<int()>& select,
                     const std::function<void()>& recordCurrent);
// The recorded form of a library name through the legacy pairs of the
// string list (A entries recorded for B keys); `ignoreCase` for papers.
std::wstring RecordedName(const std::wstring& key, short firstEntry, int pairs, bool ignoreCase);
// The names to open, in order, when no library has the key a script names:
// the A form of the first pair whose B form it is, then the B form of the
// first pair whose A form that working name is.
std::vector<std::wstring> LegacyCandidates(const std::wstring& name, short firstEntry, int pairs, bool ignoreCase);
// Whether the path names a folder.
bool FolderExists(const std::wstring& path);
// The library of that key: the open one, else the one whose folder is in
// the program's or the user's type folder; null, opening nothing, when
// neither has it (a script's name never makes an empty library).
template <class Library> Library* OpenExisting(const std::wstring& key) {
    if (Library* open = dynamic_cast<Library*>(Library::Collection().GetLibraryByKey(key))) return open;
    Library probe;
    if (!FolderExists(probe.GetDefaultReadPath() + key) && !FolderExists(probe.GetDefaultWritePath() + key))
        return nullptr;
    return Library::Open(key);
}
// The playback's scale (16.16) when it is scaled, else 0.
int ScaledPlayback(char** playback);
int ScaledPlayback(const playback_state* playback);
// Whether the playback's script predates keyed library items.
bool BeforeKeyedItems(const playback_state* playback);
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b);

} // namespace Zantiq::Orvella::Script::ScriptContent
