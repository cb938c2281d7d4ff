// The "set_clone_source" script line (see the header).
#include "autopaint/clone_source_line.h"

#include "autopaint/clone_points.h"
#include "brush/engine/engine_context.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "platform/strings/string_conversions.h"
#include "script/playback.h"
#include "script/token_descriptor.h"
#include "script/builtin_vocabulary.h"
#include "wet/impasto_commands.h"

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

constexpr short kSetCloneSourceToken = kSetCloneSourceScriptLine.token;
// The script list's label of the name (string list 24).
constexpr short kCloneSourceNameLabel = 38;
// The playback mode of a script applied to each frame of a movie.
constexpr short kMovieFramesPlayback = 3;

struct CloneSourceName {
    std::string name;
};

// The token carries one text field of 0 to 255 bytes, so an empty name is within the range.
Script::TokenDescriptor<CloneSourceName> CloneSourceDescriptor() {
    const Script::FieldRange lengths{0, double(kCloneSourceNameBytes)};
    Script::TokenField<CloneSourceName> name{"", &CloneSourceName::name, lengths, lengths};
    name.list = Script::PascalString(kCloneSourceNameLabel);
    Script::TokenDescriptor<CloneSourceName> d{kSetCloneSourceToken, "set_clone_source", {name}};
    d.length_check = Script::LengthCheck::kAtLeast;
    return d;
}
const auto kCloneSourceLine = CloneSourceDescriptor();

bool PlayCloneSource(const CloneSourceName& line, const playback_state* state) {
    // Both conditions must hold for the line to be passed over, and a null playback state goes
    // straight to the search. The result is true here as well, so the line counts as played.
    if (state != nullptr && state->mode == kMovieFramesPlayback && clone_session().clone_movie) return true;
    for (Picture::canvas* document : CloneSourceDocuments::get().documents()) {
        if (document == nullptr) continue;
        const char* own = document->file_name.GetUTF8();
        // Names are compared byte for byte, so case matters. The search ends at the first match,
        // so when two open documents share a name the one listed earlier becomes the source.
        if (own == nullptr || line.name != own) continue;
        // The new source is stored before the calls that follow, so that whatever they read from
        // it is already the new document. The source points are then placed at the corners.
        Picture::clone_source = document;
        Registered<Picture::IMediaState>::get().clone_source_changed();
        Wet::impasto_new_clone();
        set_clone_src_cp_to_corners();
        clone_session().clone_movie = false;
        break;
    }
    // A name that no open document has gives the same result as a match.
    return true;
}

} // namespace

std::vector<Picture::canvas*> ICloneSourceDocuments::documents() { return Document::open_documents(); }

void rec_set_clone_source(const std::string& name) {
    // A name of 254 ASCII bytes followed by a two-byte character keeps 254 bytes, since 256 would
    // not fit.
    const CloneSourceName line{name.substr(0, Utf8PrefixLength(name, kCloneSourceNameBytes))};
    Script::PutToken(kCloneSourceLine, nullptr, line);
}

// HandleTokenWith is used because PlayCloneSource needs the playback state to recognise a script
// applied to movie frames.
bool proc_set_clone_source(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kCloneSourceLine, &PlayCloneSource, request, channel, header, text);
}

} // namespace Zantiq::Orvella::AutoPaint
