// The line "path_blur" (token 259): the bias and the byte count declared with
// the descriptors, then the camera path's bytes as "hex_data" continuation
// lines; playback runs the Camera Motion Blur effect along the stored path.
#include <algorithm>
#include <cstdint>
#include <string>

#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/line_fields.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;

// The values before the path's bytes.
struct CameraLine {
    double bias = 0.5;
    int32_t size = 0;
};

// The most path bytes a line may announce, and the bytes before them.
constexpr int32_t kMostCameraBytes = 100000000;
constexpr uint32_t kCameraTokenHead = 24;
// Bytes are written and read in pieces a short counts.
constexpr int32_t kCameraPiece = 32000;

const TokenDescriptor<CameraLine> kCameraLine = [] {
    TokenDescriptor<CameraLine> d{
        kCameraMotionBlurToken,
        "path_blur",
        {
            LineField<CameraLine>("bias", &CameraLine::bias, {0, 1}, "%8.5f")
                .listedAs(Script::SliderDouble, 134, 0.01, 0),
            LineField<CameraLine>("size", &CameraLine::size, {0, kMostCameraBytes}, "%d"),
        }};
    d.length_check = Script::LengthCheck::kAtLeast;
    return d;
}();

void PutCameraToken(session_channel* channel, double bias, const std::string& bytes) {
    const CameraLine line{bias, int32_t(bytes.size())};
    Script::PutToken(kCameraLine, channel, line, kCameraTokenHead + uint32_t(bytes.size()));
    for (size_t at = 0; at < bytes.size(); at += size_t(kCameraPiece)) {
        const size_t piece = std::min(bytes.size() - at, size_t(kCameraPiece));
        token_put_to(channel, bytes.data() + at, short(piece), 0);
    }
}

// The values and the bytes of a stored token; false when the token is not
// whole or its byte count disagrees with its length.
bool ReadCameraToken(session_channel* channel, const token_header* header, CameraLine& line, std::string& bytes) {
    if (channel == nullptr || header == nullptr || !Script::ReadToken(kCameraLine, channel, header, line))
        return false;
    if (line.size < 0 || header->length != kCameraTokenHead + uint32_t(line.size)) return false;
    // Read piece by piece, so a count larger than the data holds no memory.
    char piece[kCameraPiece];
    for (int32_t left = line.size; left > 0;) {
        const int32_t n = std::min(left, kCameraPiece);
        if (session_get_bytes(channel, piece, short(n), 0) != 0) return false;
        bytes.append(piece, size_t(n));
        left -= n;
    }
    return true;
}

bool ParseCameraLine(session_channel* channel, char** text) {
    CameraLine line;
    if (!Script::ParseLine(kCameraLine, text, line)) return false;
    std::string bytes;
    if (line.size > 0 && (!parse_hex_lines(bytes, size_t(line.size)) || bytes.size() != size_t(line.size)))
        return false;
    if (channel) PutCameraToken(channel, line.bias, bytes);
    return true;
}

bool PlayCameraToken(const CameraLine& line, const std::string& bytes) {
    CameraMotionBlurArguments args;
    args.bias = line.bias;
    args.path = Imaging::camera_path_from_bytes(bytes);
    // A token of no whole point leaves the picture alone.
    if (args.path.empty()) return true;
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kCameraMotionBlurName, &args, kCameraMotionBlurToken))
        put_camera_motion_blur_token(nullptr, args);
    return true;
}

bool NoCameraPlay(const CameraLine&) { return true; }

} // namespace

void put_camera_motion_blur_token(session_channel* channel, const CameraMotionBlurArguments& a) {
    PutCameraToken(channel, a.bias, Imaging::camera_path_bytes(a.path));
}

bool proc_path_blur(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    if (request == kRequestParse) return ParseCameraLine(channel, text);
    if (request != kRequestWrite && request != kRequestReplay)
        return Script::HandleToken(kCameraLine, NoCameraPlay, request, channel, header, text, alternate);
    CameraLine line;
    std::string bytes;
    if (!ReadCameraToken(channel, header, line, bytes)) return false;
    if (request == kRequestReplay) return PlayCameraToken(line, bytes);
    script_output(Script::TextLine(kCameraLine, line).c_str());
    if (!bytes.empty()) output_hex_lines(bytes);
    return true;
}

} // namespace Zantiq::Orvella::Effects
