// A script line's field with its range written once: a line gives it and a
// stored token holds it in one range (unless told otherwise), and the script
// list's control, where it has ends, lists over that range.
#pragma once

#include <type_traits>

#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

template <class Record> struct LineField {
    Script::TokenField<Record> field;

    // A field a line may give and a stored token hold in `range`.
    LineField(const char* name, typename Script::TokenField<Record>::Member member, Script::FieldRange range,
              const char* format)
        : field(name, member, range, range, format) {}

    // A stored token holds values in `range`, not the line's.
    LineField stored(Script::FieldRange range) const {
        LineField f = *this;
        f.field.stored = range;
        return f;
    }
    // The script list's control `list`, which has no ends of its own (a
    // check box, radio buttons) or lists other ends than the line's.
    LineField listedAs(Script::FieldListing list) const {
        LineField f = *this;
        f.field.list = list;
        return f;
    }
    // The script list's number field (Script::ShortValue, FloatValue,
    // FixedValue) over the range the line gives.
    template <class T> LineField listedAs(Script::FieldListing (*form)(short, T, T), short label) const {
        return listedAs(form(label, T(field.text.least), T(field.text.most)));
    }
    // The script list's whole-number slider (Script::SliderShort) over the
    // range the line gives, with its digits.
    template <class T>
    LineField listedAs(Script::FieldListing (*form)(short, T, T, short), short label, short digits) const {
        return listedAs(form(label, T(field.text.least), T(field.text.most), digits));
    }
    // The script list's slider (Script::SliderFloat, SliderDouble) over the
    // range the line gives, with its step and digits.
    template <class T, class Step>
    LineField listedAs(Script::FieldListing (*form)(short, T, T, Step, short), short label,
                       std::type_identity_t<Step> step, short digits) const {
        return listedAs(form(label, T(field.text.least), T(field.text.most), step, digits));
    }

    operator Script::TokenField<Record>() const { return field; }
};

} // namespace Zantiq::Orvella::Effects
