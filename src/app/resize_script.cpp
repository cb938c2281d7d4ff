// The "resize_image" script line, declared once, and the recorder through which
// a resize of the image records it.
#include "app/resize_script.h"
#include "app/shell_parts.h"

#include "platform/core/registered.h"
#include "resample/resize_image.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"

namespace Resample = Zantiq::Orvella::Resample;

namespace {

constexpr short kResizeImageToken = kResizeImageScriptLine.token;
constexpr double kLeastScale = 0.01;
constexpr double kMostScale = 100.0;

struct ResizeLine {
    double scale = 1.0;
};

// A damaged or out-of-range scale is refused.
const Zantiq::Orvella::Script::TokenDescriptor<ResizeLine> kResizeLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenDescriptor<ResizeLine> d{
        kResizeImageToken,
        "resize_image",
        {{"scale", &ResizeLine::scale, {kLeastScale, kMostScale}, {kLeastScale, kMostScale}, "%8.5f",
          Script::DoubleValue(231, kLeastScale, kMostScale)}}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_checked = true;
    return d;
}();

// A resize that runs records itself again for a running recording.
bool PlayResize(const ResizeLine& l) {
    resize_the_image(l.scale);
    return true;
}

class ScriptResizeRecording final : public Resample::IResizeRecording {
public:
    void rec_resize_image(double scale) override {
        Zantiq::Orvella::Script::PutToken(kResizeLine, nullptr, ResizeLine{scale});
    }
};

} // namespace

bool proc_resize_image(short request, session_channel* c, token_header* h, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kResizeLine, PlayResize, request, c, h, text);
}

namespace Zantiq::Orvella::App {

void InstallResizeImageScript() {
    Registered<Resample::IResizeRecording>::set(&TheShellParts().held<ScriptResizeRecording>());
    attach_script_handler("proc_resize_image", &proc_resize_image);
}

} // namespace Zantiq::Orvella::App
