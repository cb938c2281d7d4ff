// The question File > Open asks about the path selections of a native
// document it reads: keep them as paths, convert them to shapes, or cancel
// the open. The answer is kept for the run, recorded with the open line
// ("orvella5_open convert_paths N"), and a played open line applies its
// answer without asking.
//
// Keeping is the answer wherever nobody is asked (scripts' "open" lines,
// opens of other commands, revert): a document's paths are never dropped.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::App {

// How an open settles the paths of the document it reads.
enum class PathsQuestion {
    Keep,  // as they are, nobody asked
    Ask,   // ask the person (IFilePanels::askConvertPaths) and keep the answer
    Reuse, // apply the kept answer (a played open line's)
};

// The answers, as the open line records them.
enum : int16_t { kKeepPaths = 0, kConvertPaths = 1, kCancelOpen = 2 };

// The last answer (kKeepPaths until one is given or played).
int16_t& ConvertPathsReply();

// Settles the paths of `document`, read from `path` and not shown yet.
// False when the answer cancels the open (the caller disposes of the
// document); a document without paths is never asked about.
bool SettleOpenedPaths(Picture::canvas* document, const std::string& path, PathsQuestion question);

} // namespace Zantiq::Orvella::App
