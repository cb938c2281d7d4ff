// The stroke driver's screen answers as a test gives them: a redraw, a clock
// and a cancel, each empty one answering as the driver's default does.
#pragma once

#include <cstdint>
#include <functional>

#include "script/stroke_driver.h"

namespace orvella_test {

struct StrokeDisplayAnswers {
    std::function<void(Zantiq::Orvella::Picture::canvas*, const Rect&)> redraw;
    std::function<uint32_t()> ticks;
    std::function<bool()> cancelled;
};

// Registers a display with these answers (all empty: the default again).
inline void SetStrokeDisplay(const StrokeDisplayAnswers& answers) {
    struct Display : IStrokeDisplay {
        StrokeDisplayAnswers given;
        void redraw(Zantiq::Orvella::Picture::canvas* document, const Rect& area) override {
            given.redraw ? given.redraw(document, area) : IStrokeDisplay::redraw(document, area);
        }
        uint32_t ticks() override { return given.ticks ? given.ticks() : IStrokeDisplay::ticks(); }
        bool cancelled() override { return given.cancelled ? given.cancelled() : IStrokeDisplay::cancelled(); }
    };
    static Display display;
    display.given = answers;
    const bool any = answers.redraw || answers.ticks || answers.cancelled;
    StrokeDisplay::set(any ? &display : nullptr);
}

} // namespace orvella_test
