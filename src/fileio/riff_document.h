// Whole documents in the native format: write_RIFF writes a document (its
// canvas block, its settings and one block per layer) to a stream, open_RIFF
// reads one back into a new document. Both serve saving and opening and the
// in-memory copies of a document.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::FileIO {

struct RiffWriteOptions {
    bool with_resources = true; // the document's settings records
    bool raw = false;           // scan lines stored uncoded
    bool with_preview = false;  // a JPEG preview of the whole picture, when one can be made
};

// Writes the document from the stream's current position (which must be
// its start for a file). False, with the reason, when the document holds
// something the format can't carry here, or the stream failed.
bool write_RIFF(std::ostream& stream, Picture::canvas* document, const RiffWriteOptions& options, std::string& error);

struct RiffReadOptions {
    bool with_resources = true;
    bool strip_mask = false; // clear the mask byte of every canvas pixel read
    // Layer groups are kept; without them a group's block is left out and
    // every layer stands at the top level (said once in the warnings).
    bool layer_groups = true;
    // Special layers (shapes, text, plug-in, watercolour and liquid-ink
    // layers) are not expected: meeting one is said once in the warnings;
    // the layers are kept.
    bool no_special_layers = false;
};

struct RiffReadResult {
    Picture::canvas* document = nullptr; // owned by the caller; null on failure
    bool has_selection = false; // a canvas pixel carried a mask byte
    bool raw = false;           // the file stored its lines uncoded
    std::string error;          // why the file was refused
    std::vector<std::string> warnings; // what was kept with a loss
};

// Reads a native document from a stream of `length` bytes (from offset 0).
// The stream is outside input: a damaged or hostile file is refused with
// the reason and nothing is kept of it.
RiffReadResult open_RIFF(std::istream& stream, long length, const TKvoStringUTF8& path,
                         const RiffReadOptions& options);

// Disposes of a document with every layer in it (no longer the current
// document when it was).
void dispose_document(Picture::canvas* document);

// Whether the first bytes of a file are a native document's header.
bool looks_like_RIFF(const unsigned char* head, size_t size);

} // namespace Zantiq::Orvella::FileIO
