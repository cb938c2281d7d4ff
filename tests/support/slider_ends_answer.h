// What the registered dialog layout source answers for a slider's data
// source, held against a case: whether it answers, and the ends, steps and
// decimals it gives.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "commands/dialog_layout_source.h"

namespace orvella_test {

struct SliderEndsCase {
    const char* source;
    bool answered;
    Zantiq::Orvella::Commands::SliderEnds ends;
};

inline void expect_slider_ends(const SliderEndsCase& c) {
    SCOPED_TRACE(c.source);
    const std::optional<Zantiq::Orvella::Commands::SliderEnds> ends =
        Zantiq::Orvella::Commands::DialogLayoutSource::get().sliderEnds(c.source);
    ASSERT_EQ(ends.has_value(), c.answered);
    if (!ends) return;
    EXPECT_EQ(ends->least, c.ends.least);
    EXPECT_EQ(ends->most, c.ends.most);
    EXPECT_EQ(ends->scale, c.ends.scale);
    EXPECT_EQ(ends->decimals, c.ends.decimals);
}

} // namespace orvella_test
