// An effect dialog's float sliders read from one table: each row names its
// source (kept from one session to the next unless the family is made for
// one opening), the field of the dialog's record it feeds (a float or a
// double that takes the slider's float as it is, or any field through the
// row's conversion), its default and the range a kept value must lie in, or
// that every value is held to, and what its slider shows where the dialog's
// layout file leaves that to the row. The sources, their listeners, the check
// of kept values, the binding, the reset and the letting go are written here
// once for every dialog.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "databinding/typed_data_source.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

// What a value out of a checked range does: a kept one goes back to its
// default (a move is taken as it is), or every value, kept or moved, is held
// to the range and the slider shows the value used.
enum class SliderOutOfRange { kKeptResets, kHeld };

// The values a kept slider value may take, ends included (not a number
// fails); an unchecked range keeps any value, which the effect may refuse.
struct SliderRange {
    float least = 0.0f;
    float most = 0.0f;
    bool checked = true;
    SliderOutOfRange outOfRange = SliderOutOfRange::kKeptResets;

    // `value` held to the range; not a number gives the least.
    constexpr float held(float value) const {
        if (value > most) value = most;
        return value > least ? value : least;
    }
    constexpr bool holds() const { return checked && outOfRange == SliderOutOfRange::kHeld; }
};
inline constexpr SliderRange kAnyKeptValue{0.0f, 0.0f, false};
// A range every value of the slider is held to.
constexpr SliderRange slider_held_to(float least, float most) {
    return {least, most, true, SliderOutOfRange::kHeld};
}

// Whether the sources keep their values from one session to the next, or
// start at their defaults at every opening.
enum class SliderKeeping { kAcrossSessions, kThisOpening };

// A slider's float as a floating field holds it; a whole-number field names
// its own conversion (how it rounds and holds the value to its bits).
template <class Field> Field SliderValueAsIs(float value) {
    static_assert(std::is_floating_point_v<Field>, "a row of a whole-number field names its conversion");
    return Field(value);
}

// What a slider shows where its layout file leaves that to the code.
using DataBinding::ShownSlider;
using DataBinding::slider_shows_ends;
using DataBinding::slider_shows_range;
using DataBinding::SliderShown;

// The slider shows a range the effect takes, its ends as floats.
constexpr SliderShown slider_shows_taken(Script::FieldRange taken, int scale, int decimals) {
    return slider_shows_ends(float(taken.least), float(taken.most), scale, decimals);
}

// A kept value of `source` outside `slider`'s ends (or not a number) goes
// back to its default.
inline void reset_outside(DataBinding::ResettableDataSource<float>& source,
                          const ShownSlider& slider) {
    if (!slider.holds(source.getValue())) source.reset();
}

template <class Fields, class Field = float> struct FloatSliderRow {
    const char* name;
    Field Fields::*field;
    float initial;
    SliderRange range;
    SliderShown shown = {};
    // The slider's value as the field holds it, at every change and take.
    Field (*convert)(float) = &SliderValueAsIs<Field>;

    // Whether the row gives the ends its slider shows, and those ends.
    constexpr bool shows() const {
        return shown.scale > 0 && (shown.ownEnds || range.checked) && shownLeast() < shownMost();
    }
    constexpr float shownLeast() const { return shown.ownEnds ? shown.least : range.least; }
    constexpr float shownMost() const { return shown.ownEnds ? shown.most : range.most; }
};

template <class Fields, std::size_t N, class Field = float> class FloatSliderFamily {
public:
    using Rows = std::array<FloatSliderRow<Fields, Field>, N>;

    // The sources from their kept values (their defaults the rows' values).
    explicit FloatSliderFamily(const Rows& rows, SliderKeeping keeping = SliderKeeping::kAcrossSessions)
        : FloatSliderFamily(rows, keeping == SliderKeeping::kAcrossSessions, std::make_index_sequence<N>()) {}
    FloatSliderFamily(const FloatSliderFamily&) = delete;
    FloatSliderFamily& operator=(const FloatSliderFamily&) = delete;

    // A kept value out of its row's range goes back to its default, or is
    // held to the range.
    void hold() {
        for (std::size_t k = 0; k < N; ++k) {
            const SliderRange& r = mRows[k].range;
            const float v = mSources[k].getValue();
            if (!r.checked || (v >= r.least && v <= r.most)) continue;
            if (r.holds())
                mSources[k].setValue(r.held(v), nullptr);
            else
                mSources[k].reset();
        }
    }
    // Each source's value into its field.
    void take(Fields& fields) const {
        for (std::size_t k = 0; k < N; ++k) fields.*mRows[k].field = mRows[k].convert(used(k, mSources[k].getValue()));
    }
    // From now on a slider's change goes into its field of `fields`, then
    // `changed` runs (the dialog's preview); the values are taken now.
    void bind(Fields& fields, std::function<void()> changed) {
        mFields = &fields;
        mChanged = std::move(changed);
        for (std::size_t k = 0; k < N; ++k) mSources[k].registerForChangeNotifications(&mListeners[k], false);
        take(fields);
    }
    // Every source back to its default, in table order; each one that changes notifies.
    void reset() {
        for (auto& source : mSources) source.reset();
    }
    void disconnect() {
        for (std::size_t k = 0; k < N; ++k) mSources[k].unregisterForChangeNotifications(&mListeners[k]);
    }
    // The sources leave the registry, storing their values.
    void finalize() {
        for (auto& source : mSources) source.finalize();
    }

    DataBinding::ResettableDataSource<float>& source(std::size_t k) { return mSources[k]; }
    const DataBinding::ResettableDataSource<float>& source(std::size_t k) const { return mSources[k]; }

private:
    class Listener final : public DataBinding::IDataListener {
    public:
        void onSourceChanged(const DataBinding::IDataSource* source) override { family->changedAt(row, source); }
        FloatSliderFamily* family = nullptr;
        std::size_t row = 0;
    };

    template <std::size_t... K>
    FloatSliderFamily(const Rows& rows, bool persistent, std::index_sequence<K...>)
        : mRows(rows),
          mSources{DataBinding::ResettableDataSource<float>(rows[K].name, rows[K].initial, persistent)...} {
        for (std::size_t k = 0; k < N; ++k) {
            mListeners[k].family = this;
            mListeners[k].row = k;
        }
    }

    float used(std::size_t k, float value) const {
        return mRows[k].range.holds() ? mRows[k].range.held(value) : value;
    }

    void changedAt(std::size_t k, const DataBinding::IDataSource* source) {
        const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
        if (typed == nullptr || mFields == nullptr || mShowingHeld) return;
        const float value = typed->getValue();
        const float taken = used(k, value);
        mFields->*mRows[k].field = mRows[k].convert(taken);
        if (mRows[k].range.holds() && !(taken == value)) {
            // The slider shows the value used; that is no move of its own.
            mShowingHeld = true;
            mSources[k].setValue(taken, nullptr);
            mShowingHeld = false;
        }
        if (mChanged) mChanged();
    }

    const Rows mRows;
    // Declared before the listeners, so the listeners leave them first.
    std::array<DataBinding::ResettableDataSource<float>, N> mSources;
    std::array<Listener, N> mListeners;
    Fields* mFields = nullptr;
    std::function<void()> mChanged;
    bool mShowingHeld = false;
};

} // namespace Zantiq::Orvella::Effects
