// Reading, writing, listing and playing the "transform" line, and recording
// the frame of each committed transform as one.
#include "transform/transform_script.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "transform/transform_session.h"

namespace Zantiq::Orvella::Transform {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

constexpr Script::FieldRange kTransformCoordinates{-kTransformCoordinateLimit, kTransformCoordinateLimit};

// A coordinate: a line's number is held to the limits, a stored one outside
// them (or not a number) refuses the token.
TokenField<TransformLine> CoordinateField(const char* name, double TransformLine::*member, short label,
                                          const char* group = nullptr) {
    TokenField<TransformLine> f{name, member, kTransformCoordinates, kTransformCoordinates, "%8.3f",
                                Script::DoubleValue(label, -kTransformCoordinateLimit, kTransformCoordinateLimit)};
    f.group = group;
    return f;
}

// Corner i's x and y members.
constexpr double TransformLine::*kCornerMembers[4][2] = {{&TransformLine::p0x, &TransformLine::p0y},
                                                       {&TransformLine::p1x, &TransformLine::p1y},
                                                       {&TransformLine::p2x, &TransformLine::p2y},
                                                       {&TransformLine::p3x, &TransformLine::p3y}};

const TokenDescriptor<TransformLine> kTransformLine = [] {
    TokenField<TransformLine> option = Script::FlagWord("option", &TransformLine::option);
    option.list = Script::ShortValue(299, 0, 1);
    TokenDescriptor<TransformLine> d{kTransformToken,
                                     "transform",
                                     {
                                         CoordinateField("x", &TransformLine::centreX, 322, "center"),
                                         CoordinateField("y", &TransformLine::centreY, 323, "center"),
                                         option,
                                     }};
    static const char* const kNames[4][2] = {{"p0x", "p0y"}, {"p1x", "p1y"}, {"p2x", "p2y"}, {"p3x", "p3y"}};
    for (int i = 0; i < 4; ++i) {
        d.fields.push_back(CoordinateField(kNames[i][0], kCornerMembers[i][0], short(74 + 2 * i)));
        d.fields.push_back(CoordinateField(kNames[i][1], kCornerMembers[i][1], short(75 + 2 * i)));
    }
    d.length_check = Script::LengthCheck::kAllExact;
    // Every value of the line is followed by a blank, the last one too.
    d.text_form = [](const TransformLine&) { return std::string(" "); };
    return d;
}();

double heldCoordinate(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, -kTransformCoordinateLimit, kTransformCoordinateLimit);
}

bool PlayTransformLine(const TransformLine& line) {
    ITransformPlayback& playback = Registered<ITransformPlayback>::get();
    TransformSession* session = playback.OpenTransform();
    // Nothing open to transform: the token does nothing and the playback
    // goes on.
    if (session == nullptr) return true;
    (void)ApplyTransformLine(*session, line);
    playback.Applied(*session);
    return true;
}

// The transform the headless default opens for one played token.
class DocumentTransform {
public:
    TransformSession* Open() {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c == nullptr) return nullptr;
        mSession = std::make_unique<TransformSession>();
        if (!mSession->Open(c, Document::EditArea::GetCurrent())) {
            mSession.reset();
            return nullptr;
        }
        return mSession.get();
    }
    void Close() { mSession.reset(); } // a session not committed is cancelled

private:
    std::unique_ptr<TransformSession> mSession;
};

DocumentTransform& documentTransform() {
    static DocumentTransform* const transform = new DocumentTransform;
    return *transform;
}

} // namespace

TransformSession* ITransformPlayback::OpenTransform() { return documentTransform().Open(); }

void ITransformPlayback::Applied(TransformSession& session) {
    (void)session;
    documentTransform().Close();
}

TransformLine TransformLineOf(const CHandles& handles) {
    TransformLine line;
    line.centreX = heldCoordinate(handles.centre.x);
    line.centreY = heldCoordinate(handles.centre.y);
    line.option = handles.centre.marked ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        line.*kCornerMembers[i][0] = heldCoordinate(handles.corners[i].x);
        line.*kCornerMembers[i][1] = heldCoordinate(handles.corners[i].y);
    }
    return line;
}

bool ApplyTransformLine(TransformSession& session, const TransformLine& line) {
    if (!session.IsOpen()) return false;
    // The corners keep their own flags; an unplaced centre is the corners'.
    CHandles frame = session.Handles();
    for (int i = 0; i < 4; ++i) {
        frame.corners[i].x = line.*kCornerMembers[i][0];
        frame.corners[i].y = line.*kCornerMembers[i][1];
    }
    if (line.option != 0) frame.centre = CHandles::CNode{line.centreX, line.centreY, true};
    else frame.ResetCenter();
    session.SetFrame(frame.corners, frame.centre);
    return session.Apply();
}

void RecordTransform(const CHandles& handles) { Script::PutToken(kTransformLine, nullptr, TransformLineOf(handles)); }

bool proc_transform(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kTransformLine, PlayTransformLine, request, channel, header, text, alternate);
}

void AttachTransformScript() { attach_script_handler("proc_transform", proc_transform); }

} // namespace Zantiq::Orvella::Transform
