// The curve control of the Correct Colours dialog: a 256 x 256 picture of the
// four curves, drawn from the dialog's line texts with the edited curve in
// its colour, shown through a named image source; and the release of the
// pointer over it, which the dialog hears as a drag to (-1000, -1000).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Effects {

// The 256 levels a curve's line text holds: decimal numbers 0 to 255
// separated by single commas, nothing else. False, leaving `levels` as it
// may have been partly written, for any other text.
bool correction_line_levels(const std::string& text, std::array<int16_t, 256>& levels);

class CorrectionCurveControl {
public:
    static constexpr int kSide = 256;
    // The pointer position the release is told as, in both coordinates.
    static constexpr int32_t kReleased = -1000;

    // `lines` are the red, green, blue and master line sources, `colour` the
    // edited curve's colour name; all belong to the dialog and outlive the
    // control. The image source is named `name`, the release event
    // `name`-up; `released` is called for it.
    CorrectionCurveControl(const std::string& name, std::array<DataBinding::DataSource<std::string>*, 4> lines,
                           DataBinding::DataSource<std::string>& colour, std::function<void()> released);
    ~CorrectionCurveControl();
    CorrectionCurveControl(const CorrectionCurveControl&) = delete;
    CorrectionCurveControl& operator=(const CorrectionCurveControl&) = delete;

    const Platform::ImageBuffer& image() const { return mImage; }

private:
    void onLineChanged(const DataBinding::IDataSource*);
    void onReleased(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void draw();

    std::array<DataBinding::DataSource<std::string>*, 4> mLines;
    DataBinding::DataSource<std::string>& mColour;
    std::function<void()> mReleased;
    Platform::ImageBuffer mImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mImageSource;
    std::array<DataBinding::ReflectBinding<CorrectionCurveControl>, 5> mListeners;
    DataBinding::EventHandler<CorrectionCurveControl> mUp;
};

} // namespace Zantiq::Orvella::Effects
