// A stand-in for the program's declared sliders, which the effects and the
// shell register and these tests do not link.
#pragma once

#include <optional>
#include <string>

#include "commands/dialog_layout_source.h"

namespace ui_test {

namespace Commands = Zantiq::Orvella::Commands;

// Declared sliders, registered while it lives in place of the program's:
// "declared-amount" shows 0 to 2.5 in hundredths with 2 decimals,
// "declared-offset" -1 to 1 in tenths with 1, "declared-slope" (a slider in
// degrees) -89 to 89 whole degrees; `every` answers any other source as
// "declared-amount".
class DeclaredEnds final : public Commands::IDialogLayoutSource {
public:
    explicit DeclaredEnds(bool every = false)
        : mEvery(every), mBefore(Commands::DialogLayoutSource::set(this)) {}
    ~DeclaredEnds() override { (void)Commands::DialogLayoutSource::set(mBefore); }
    DeclaredEnds(const DeclaredEnds&) = delete;
    DeclaredEnds& operator=(const DeclaredEnds&) = delete;

    std::optional<Commands::SliderEnds> sliderEnds(const std::string& source) const override {
        if (source == "declared-offset") return Commands::SliderEnds{-1, 1, 10, 1};
        if (source == "declared-slope") return Commands::SliderEnds{-89, 89, 1, 0};
        if (source == "declared-amount" || mEvery) return Commands::SliderEnds{0, 2.5, 100, 2};
        return std::nullopt;
    }

private:
    bool mEvery;
    Commands::IDialogLayoutSource* mBefore;
};

} // namespace ui_test
