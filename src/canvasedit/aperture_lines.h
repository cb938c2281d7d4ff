// The lines "sharpen", "soften" and "highpass", declared once over any record
// that keeps their values under their names (canvasedit's plain records, or
// the image-processing records the effects run with), and their recorders.
#pragma once

#include <cstdint>

#include "canvasedit/effect_recorders.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace aperture_detail {

// Labels of the script list's lines.
inline constexpr short kApertureLabel = 472, kApertureRadiusLabel = 183, kSharpenAmountLabel = 459;
inline constexpr short kHighlightLabel = 466, kShadowLabel = 467, kRedLabel = 473, kGreenLabel = 474,
                       kBlueLabel = 475;
// A line asks for at least these (less is held here); a stored token may hold
// down to 0.
inline constexpr double kLeastLineAmount = double(0.0999f), kMostAmount = 100.0;

template <class Record> Script::TokenField<Record> ApertureField() {
    return {"aperture_type", &Record::aperture_type, {1, 2}, {1, 2}, "%d",
            Script::SliderShort(kApertureLabel, 1, 2, 0)};
}

// "KEYWORD aperture_type A amount R": the aperture (1 or 2) and the radius.
template <class Record> Script::TokenDescriptor<Record> ApertureLine(short token, const char* keyword) {
    return {token,
            keyword,
            {ApertureField<Record>(),
             {"amount", &Record::amount, {kLeastLineAmount, kMostAmount}, {0.0, kMostAmount}, "%10.5f",
              Script::SliderFloat(kApertureRadiusLabel, 1.0, kMostAmount, 0.5, 3)}}};
}

template <class Record> Script::TokenDescriptor<Record> SharpenLine() {
    return {kSharpenToken,
            "sharpen",
            {ApertureField<Record>(),
             {"amount", &Record::amount, {kLeastLineAmount, kMostAmount}, {0.0, kMostAmount}, "%10.5f",
              Script::SliderFloat(kSharpenAmountLabel, double(0.0099f), kMostAmount, double(0.1f), 3)},
             {"highlight", &Record::highlight, {kLeastLineAmount, 1.0}, {0.0, 1.0}, "%10.5f",
              Script::SliderFloat(kHighlightLabel, double(0.0099f), 1.0, double(0.01f), 0)},
             {"shadow", &Record::shadow, {kLeastLineAmount, 1.0}, {0.0, 1.0}, "%10.5f",
              Script::SliderFloat(kShadowLabel, double(0.0099f), 1.0, double(0.01f), 0)},
             {"red", &Record::red, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kRedLabel)},
             {"green", &Record::green, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kGreenLabel)},
             {"blue", &Record::blue, {0, 1}, {INT16_MIN, INT16_MAX}, "%d", Script::CheckBox(kBlueLabel)}}};
}

// Each line's descriptor over one record type, made at start-up and const
// after it.
template <class Record> struct ApertureLines {
    static inline const Script::TokenDescriptor<Record> sharpen = SharpenLine<Record>();
    static inline const Script::TokenDescriptor<Record> soften = ApertureLine<Record>(kSoftenToken, "soften");
    static inline const Script::TokenDescriptor<Record> highpass = ApertureLine<Record>(kHighpassToken, "highpass");
};

} // namespace aperture_detail

template <class Record = SharpenArguments> const Script::TokenDescriptor<Record>& sharpen_line() {
    return aperture_detail::ApertureLines<Record>::sharpen;
}
template <class Record = ApertureArguments> const Script::TokenDescriptor<Record>& soften_line() {
    return aperture_detail::ApertureLines<Record>::soften;
}
template <class Record = ApertureArguments> const Script::TokenDescriptor<Record>& highpass_line() {
    return aperture_detail::ApertureLines<Record>::highpass;
}

template <class Record = SharpenArguments> void rec_sharpen(const Record& a) {
    Script::PutToken(sharpen_line<Record>(), nullptr, a);
}
template <class Record = SoftenArguments> void rec_soften(const Record& a) {
    Script::PutToken(soften_line<Record>(), nullptr, a);
}
template <class Record = HighpassArguments> void rec_highpass(const Record& a) {
    Script::PutToken(highpass_line<Record>(), nullptr, a);
}

} // namespace Zantiq::Orvella::CanvasEdit
