/*
 * Decides what happens to the path selections of a document that has just been read. Asking stores
 * the answer in one slot shared through the shell parts, and a reused answer is taken from that
 * same slot, so both end in the same switch.
 */
#include "app/open_paths_question.h"
#include "app/shell_parts.h"

#include "app/file_commands.h"
#include "masks/paths_to_shapes.h"

namespace Zantiq::Orvella::App {

namespace {
// The last answer to the question whether opened paths become shapes.
struct OpenedPathsReply {
    int16_t reply = kKeepPaths;
};
} // namespace

int16_t& ConvertPathsReply() {
    return TheShellParts().held<OpenedPathsReply>().reply;
}

bool SettleOpenedPaths(Picture::canvas* document, const std::string& path, PathsQuestion question) {
    if (question == PathsQuestion::Keep || !Masks::document_has_paths(document)) return true;
    if (question == PathsQuestion::Ask) {
        const std::size_t slash = path.find_last_of('/');
        const int answer = FilePanels::get().askConvertPaths(slash == std::string::npos ? path : path.substr(slash + 1));
        // An answer other than convert or cancel is stored as keep, so asking never leaves an
        // unknown value in the slot.
        ConvertPathsReply() = answer == kConvertPaths || answer == kCancelOpen ? int16_t(answer) : int16_t(kKeepPaths);
    }
    switch (ConvertPathsReply()) {
    case kCancelOpen: return false;
    case kConvertPaths: (void)Masks::convert_read_paths_to_shapes(document); return true;
    default: return true;
    }
}

} // namespace Zantiq::Orvella::App
