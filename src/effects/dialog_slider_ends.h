// The ends the effect dialogs' sliders show: a layout file's slider over a
// slider family row's source that writes no ends of its own takes those the
// row states (its checked range, or the ends the effect takes), with the
// row's steps and decimals; one over a source a dialog makes itself takes
// those the dialog lists beside it (the range it holds the source to). A
// library above the effects answers its own dialogs' sliders through the
// same lookups.
#pragma once

#include <optional>
#include <string>

#include "commands/dialog_layout_source.h"
#include "databinding/shown_slider.h"

namespace Zantiq::Orvella::Effects {

// What the slider of data source `source` shows; none where no row or list
// of that source states it.
std::optional<Commands::SliderEnds> dialog_slider_ends(const std::string& source);

// A dialog's list of shown slider ends among the lists dialog_slider_ends
// asks, in the order of their numbers (the first that states a source's ends
// gives them): its number and what the list shows for a source. The dialog's
// own file declares it on one line that opens
// `extern const SliderEndsRow k...{<order>,`; the build gathers the rows
// (cmake/OrvellaEffectRows.cmake).
struct SliderEndsRow {
    int order;
    std::optional<Commands::SliderEnds> (*ends)(const std::string& source);
};

// The ends `least` to `most` with the steps and decimals `shown` gives.
inline Commands::SliderEnds shown_ends(float least, float most,
                                       const DataBinding::SliderShown& shown) {
    return {double(least), double(most), shown.scale, shown.decimals};
}

// What `row` shows, where it is the row of `source` and states it.
template <class Row>
std::optional<Commands::SliderEnds> shown_by(const Row& row, const std::string& source) {
    if (row.shows() && source == row.name)
        return shown_ends(row.shownLeast(), row.shownMost(), row.shown);
    return std::nullopt;
}

// What the row of `source` in `rows` shows, where one states it.
template <class Rows>
std::optional<Commands::SliderEnds> shown_in(const Rows& rows, const std::string& source) {
    for (const auto& row : rows)
        if (std::optional<Commands::SliderEnds> ends = shown_by(row, source)) return ends;
    return std::nullopt;
}

// What a dialog's one listed slider shows, where it is the slider of `source`.
inline std::optional<Commands::SliderEnds> shown_in(const DataBinding::ShownSlider& slider,
                                                    const std::string& source) {
    return shown_by(slider, source);
}

// The first of the tables (rows, lists of sliders, one slider) with a row of
// `source` that states what it shows.
template <class... Tables>
std::optional<Commands::SliderEnds> shown_in_any(const std::string& source,
                                                 const Tables&... tables) {
    std::optional<Commands::SliderEnds> found;
    ((found = found ? found : shown_in(tables, source)), ...);
    return found;
}

} // namespace Zantiq::Orvella::Effects
