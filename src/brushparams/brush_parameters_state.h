// What the brush parameters keep while the program runs: the current brush's
// pen picture, the audio expression service's record while it runs and the
// audio expression panel. The program's state is never destroyed, so a
// panel or service still standing when the process ends is left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::BrushParams {

class AudioExpressionUI;
class CallbackRegistry;
namespace AudioExpression {
struct ServiceRecord;
}

namespace PenPicture {

// Width x height density bytes row by row from the top (0 no paint, 255
// full); empty with width and height 0 when there is no picture.
struct PenPictureStore {
    std::vector<uint8_t> body;
    int16_t width = 0;
    int16_t height = 0;
};

} // namespace PenPicture

class BrushParametersState {
public:
    BrushParametersState();
    ~BrushParametersState();
    BrushParametersState(const BrushParametersState&) = delete;
    BrushParametersState& operator=(const BrushParametersState&) = delete;

    // The picture the current brush's captured dab stamps.
    PenPicture::PenPictureStore penPicture;
    // The running audio expression service, from its start to its end.
    std::unique_ptr<AudioExpression::ServiceRecord> audioService;
    // The event listeners join while no service runs; nothing fires it.
    std::unique_ptr<CallbackRegistry> audioEventWithoutService;
    // The panel AudioExpressionUI::instance() made, until destroy(). Declared
    // after the service, so that the panel, which ends the service, goes
    // first.
    std::unique_ptr<AudioExpressionUI> audioPanel;
    // The panel from the end of its construction to the start of its
    // destruction (what AudioExpressionUI::existing() answers).
    AudioExpressionUI* builtAudioPanel = nullptr;
};

// The program's brush parameters state.
BrushParametersState& BrushParametersOfProgram();

} // namespace Zantiq::Orvella::BrushParams
