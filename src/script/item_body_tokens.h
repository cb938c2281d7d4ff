// Tokens that carry a content item's own bytes beside its library and item
// names ("nozzle_body", "pattern_body", "gradation_body", "path_body"): one
// line declared for reading, writing as text, playing and listing them;
// each kind gives its keyword, token number, the stream form of its bytes
// and what playing it does.
#pragma once

#include "script/session_channel.h"

#include <string>

namespace Zantiq::Orvella::Script::ScriptContent {

struct ItemBodyKind {
    const char* keyword; // the text keyword, "nozzle_body"
    short token;
    // The stream form of the bytes: 3 reverses whole groups of four, 0 keeps
    // them as they are.
    short byteKind;
    // The library name a parsed line records (its recorded form).
    std::wstring (*recordedLibraryName)(const std::wstring& library);
    // What playing the token does once its bytes were read past; its answer
    // is not the token's (a missing item is no error).
    void (*replay)(const std::wstring& library, const std::wstring& item);
    // The script editor's labels of the library and item names (string list 24).
    short libraryLabel;
    short itemLabel;
    // When given, the bytes a line or token must hold: a parsed line whose
    // bytes it refuses is out of range, and playing reads the bytes and
    // answers this check instead of calling `replay`.
    bool (*accepts)(const std::string& bytes) = nullptr;
    // A token whose sizes disagree is refused without an alert.
    bool quietWhenDamaged = false;
};

// The token procedure of the kind for every request.
bool ItemBodyProc(const ItemBodyKind& kind, short request, session_channel* channel,
                  token_header* header, char** text);

} // namespace Zantiq::Orvella::Script::ScriptContent
