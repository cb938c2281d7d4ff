#include "app/resize_script.h"

#include <cmath>
#include <cstdio>

#include "platform/core/registered.h"
#include "resample/resize_image.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

namespace {

constexpr uint16_t kResizeImageToken = 79;
// The header and one double (stored as a 12-byte extended real).
constexpr uint32_t kResizeImageTokenLength = 8 + 12;
constexpr double kLeastScale = 0.01;
constexpr double kMostScale = 100.0;

void PutScale(token_put_proc put, session_channel* c, double scale) {
    const token_header h{kResizeImageToken, 0, kResizeImageTokenLength};
    put(c, reinterpret_cast<const char*>(&h), 8, 6);
    put(c, reinterpret_cast<const char*>(&scale), 8, 5);
}

// The scale of a token; a damaged or out-of-range one is refused.
bool ReadScale(session_channel* c, token_header* h, double& scale) {
    if (h != nullptr && h->length < kResizeImageTokenLength) return false;
    if (session_get_bytes(c, reinterpret_cast<char*>(&scale), 8, 5) != 0) return false;
    return std::isfinite(scale) && scale >= kLeastScale && scale <= kMostScale;
}

class ScriptResizeRecording final : public resample::IResizeRecording {
public:
    void rec_resize_image(double scale) override {
        if (!script_sessions().broadcasting_suspended) PutScale(token_put_broadcast, nullptr, scale);
    }
};

} // namespace

bool proc_resize_image(short request, session_channel* c, token_header* h, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        double scale = 1.0;
        if (!kw_double(text, "scale", &scale, kLeastScale, kMostScale) || !assure_eol(text)) return false;
        PutScale(token_put_inner, c, scale);
        return true;
    }
    case kRequestWrite: {
        double scale = 0.0;
        if (!ReadScale(c, h, scale)) return false;
        char line[64];
        std::snprintf(line, sizeof line, "resize_image scale %8.5f\n", scale);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        double scale = 0.0;
        if (!ReadScale(c, h, scale)) return false;
        // A resize that runs records itself again for a running recording.
        resize_the_image(scale);
        return true;
    }
    case kRequestList: {
        add_sl_double(231, get_session_offset(c), kLeastScale, kMostScale);
        double scale = 0.0;
        return ReadScale(c, h, scale);
    }
    default:
        return true;
    }
}

namespace Zantiq::Orvella::App {

void InstallResizeImageScript() {
    static ScriptResizeRecording recording;
    Registered<resample::IResizeRecording>::set(&recording);
    attach_script_handler("proc_resize_image", &proc_resize_image);
}

} // namespace Zantiq::Orvella::App
