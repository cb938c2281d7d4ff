// Match Palette as an effect of the framework, under the name "MatchPalette"
// (undo code 342): the target inside the effect rectangle takes on the
// brightness and colour statistics of another open picture, by five weights.
// A run records the line "match_palette" (token 361) with the weights and
// the source's statistics as the run measured them, which a played line
// matches to without the source. Its declaration
// (tonal/match_palette_declaration.cpp) makes the line, its recorder, its
// registration and its menu item.
#pragma once

#include "effects/effect_declaration.h"
#include "imaging/colour_match.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kMatchPaletteName = "MatchPalette";
inline constexpr short kMatchPaletteUndoCode = 342;
inline constexpr short kMatchPaletteToken = 361;

// The values of a "match_palette" line: the five weights, and the source's
// statistics (its luminance and chroma means and deviations), measured by
// each run from the record's source, or, when there is none, the ones
// matched to (a played line's).
struct MatchPaletteValues {
    float color = 0.0f;              // 0 to 1: weight of the chroma means and spreads
    float colorVariance = 0.0f;      // -1 to 1: change of the chroma spreads
    float brightness = 0.0f;         // 0 to 1: weight of the luminance mean and spread
    float brightnessVariance = 0.0f; // -1 to 1: change of the luminance spread
    float amount = 1.0f;             // 0 to 1: overall strength
    double yMean = 0, cbMean = 0, crMean = 0, yDeviation = 0, cbDeviation = 0, crDeviation = 0;

    Imaging::YCbCrStatistics reference() const {
        return {{yMean, cbMean, crMean}, {yDeviation, cbDeviation, crDeviation}};
    }
    void setReference(const Imaging::YCbCrStatistics& s) {
        yMean = s.mean[0], cbMean = s.mean[1], crMean = s.mean[2];
        yDeviation = s.deviation[0], cbDeviation = s.deviation[1], crDeviation = s.deviation[2];
    }
};

struct MatchPaletteArguments : TypedEffectArguments<MatchPaletteArguments>, MatchPaletteValues {
    using DeclaredLine = MatchPaletteValues;
    Picture::picture* source = nullptr; // whose colours are matched; not owned
    // Whether the statistics are known: measured from the source, or played.
    bool referenceKnown = false;
};

// A source or known finite statistics, and every weight in its range (ends
// included; not a number fails).
bool match_palette_arguments_valid(const MatchPaletteArguments& a);

// The statistics of the whole of `reference`; false without a picture or
// when a row cannot be read (after alert 11 when the rows cannot be had).
bool measure_match_reference(Picture::picture* reference, Imaging::YCbCrStatistics& out);

// Moves `area` of the target `args` describes towards the statistics of the
// whole of `reference`: luma weight lumaAmount x amount, chroma weight
// chromaAmount x amount, spreads times 1 + variance x amount. The result is
// blended through the selection when `maskResult`. False, the target
// unchanged, without a reference, target or area, or (after alert 11) when
// the working rows cannot be had.
bool colour_match_to_picture(Picture::picture* reference, IEffectArguments& args, const Rect& area, bool maskResult,
                             double lumaAmount, double lumaVariance, double chromaAmount, double chromaVariance,
                             double amount);

// The same move towards given statistics: each mean and deviation moved
// towards the reference's by the luma or chroma weight, then each deviation
// times its factor. False, the target unchanged, without a target or area, or
// (after alert 11) when the working rows cannot be had.
bool colour_match_to_statistics(const Imaging::YCbCrStatistics& reference, IEffectArguments& args, const Rect& area,
                                bool maskResult, double lumaWeight, double lumaFactor, double chromaWeight,
                                double chromaFactor);

template <> const EffectDeclaration<MatchPaletteArguments>& declaration<MatchPaletteArguments>();
extern template class EffectDeclaration<MatchPaletteArguments>;

// Writes the "match_palette" token of a run into every running recording.
inline void rec_match_palette(const MatchPaletteArguments& args) { declaration<MatchPaletteArguments>().record(args); }

// Takes a record that match_palette_arguments_valid holds valid.
class MatchPaletteEffect : public DeclaredEffectKind<MatchPaletteArguments> {
public:
    // False, nothing changed, without a source or known statistics or for a
    // weight out of range.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The "match_palette" line of the last run's weights and statistics,
    // once they are known.
    bool record(IEffectArguments* args) override {
        const auto* a = MatchPaletteArguments::of(args);
        if (a == nullptr || !a->referenceKnown) return false;
        rec_match_palette(*a);
        return true;
    }
};

} // namespace Zantiq::Orvella::Effects
