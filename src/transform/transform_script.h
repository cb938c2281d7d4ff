// The "transform" script line (token 346): the frame of a committed
// transform, recorded when it is committed and applied again, as one undo
// step, to what the open transform holds when a script plays it.
#pragma once

#include <cstdint>

#include "script/builtin_vocabulary.h"
#include "transform/transform_handles.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTransformScriptLine{"proc_transform", 51, "transform", -1, nullptr, -1, 346, 0x0001, 2, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Transform {

class TransformSession;

inline constexpr short kTransformToken = kTransformScriptLine.token;
// What a line or a token may give for any coordinate, in document pixels.
inline constexpr double kTransformCoordinateLimit = 128000.0;

// The values of a "transform" token in its order: the frame's centre, whether
// the user placed it, and the four corners.
struct TransformLine {
    double centreX = 0;
    double centreY = 0;
    int16_t option = 0;
    double p0x = 0, p0y = 0, p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0;
};

// The transform a played token or a selection dialog is applied to. The
// headless default opens a transform of the current document's selected
// layers (or its selection) each time, as the transform tool does when it
// becomes current, and closes it after its commit; the transform tool
// registers one that gives the transform it holds open while it is current.
class ITransformPlayback {
public:
    virtual ~ITransformPlayback() = default;
    // The open transform to apply a frame to; null: nothing is applied.
    virtual TransformSession* OpenTransform();
    // After the commit (or its failure or cancel) of a transform
    // OpenTransform gave.
    virtual void Applied(TransformSession& session);
    // Whether the selection dialogs commit the transform when confirmed (and
    // cancel it otherwise), rather than leave it open for its tool.
    virtual bool DialogsCommit() { return true; }
};

// The line's values of a frame as it stands.
TransformLine TransformLineOf(const CHandles& handles);
// Puts the line's frame on the open transform and commits it: the centre is
// the line's, placed, with the option and the corners' average otherwise.
// False when nothing was committed.
bool ApplyTransformLine(TransformSession& session, const TransformLine& line);
// Records the frame into every running recording.
void RecordTransform(const CHandles& handles);

bool proc_transform(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void AttachTransformScript();

} // namespace Zantiq::Orvella::Transform
