// The script lines of pattern capture and the clone pattern: "capture_pattern",
// "define_pattern", "toggle_pattern", "pattern_options" and
// "check_out_pattern", their tokens, and
// the recorders the capture and the pattern settings call. Playing a line
// asks the host that the program registers (the capture needs the document,
// the selection and the pattern library, which live above the scripts).
#pragma once

#include "platform/core/registered.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <string>

struct session_channel;

namespace Zantiq::Orvella::Script {

// What the pattern lines do when played. The headless default can do none
// of it: every call fails.
class IPatternScriptHost {
public:
    virtual ~IPatternScriptHost() = default;
    // Captures the selection (or the whole document) into the current
    // pattern library under the name, with wrap type 1..3 and the shift
    // fraction 0..1, without asking; false when nothing was captured.
    virtual bool capturePattern(short /*wrapType*/, float /*shift*/, const std::wstring& /*name*/) { return false; }
    // The document becomes the wrapping clone pattern; keep leaves the
    // clone source a frame stack is applying.
    virtual bool definePattern(bool /*keep*/) { return false; }
    virtual bool togglePattern() { return false; }
    // Opens the selected pattern as a new document, the clone source.
    virtual bool checkOutPattern() { return false; }
    // The current pattern's wrap type (0..2, wrap type - 1) and its offset
    // as a 16.16 fraction of its width or height.
    virtual bool patternOptions(short /*type*/, int32_t /*offset*/) { return false; }
    // Sets the pattern scale (16.16) and installs the selected pattern at it.
    virtual bool patternScale(int32_t /*scale*/) { return false; }
};
using PatternScriptHost = Registered<IPatternScriptHost>;

// The handler of a pattern token number (128, 129, 253, 289, 302); null
// for another number.
script_handler PatternTokenHandler(uint16_t token);

// Attaches the five handlers to the vocabulary; Detach takes them off.
void AttachPatternScripts();
void DetachPatternScripts();

// Attaches "pattern_change", "pattern_body" and "pattern_scale_slider";
// Detach takes them off.
void AttachPatternLibraryScripts();
void DetachPatternLibraryScripts();
// Records a "pattern_change" of the library (in its recorded form) and
// pattern into the running recordings.
void rec_pattern_change(const std::wstring& library, const std::wstring& pattern);
// The same into one channel (every recording when it is null).
void rec_pattern_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& pattern);
// Records the current pattern library and its selected pattern as a
// "pattern_change" into the channel (every recording when it is null);
// nothing without a selected pattern.
void RecordPatternState(session_channel* channel);

// Records a capture (wrap type 1..3, shift fraction, name) into the running
// recordings.
void rec_capture_pattern(short wrapType, float shift, const std::wstring& name);
// Records "pattern_options" for a pattern of wrap type 1..3 and a 16.16
// offset, into the channel (every recording when it is null).
void rec_pattern_options_direct(session_channel* channel, short wrapType, int32_t offset);

} // namespace Zantiq::Orvella::Script
