// Woodcut through the effects framework, under the name "Woodcut": the
// effect's rectangle becomes a woodcut print, a black cut found from the
// luminance's edges by repeated soften-and-threshold passes, multiplied over
// a softened colour layer whose every pixel takes the fill colour of its
// nearest reference colour. The played "woodcut" line (surface/woodcut_script.cpp)
// runs it. Its declaration (surface/woodcut_declaration.cpp) makes its range
// check, its registration and its menu item, which opens the Woodcut dialog.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/scripted_effect_run.h"
#include "effects/woodcut_depth_arguments.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Script {
template <class Record> struct TokenDescriptor;
} // namespace Zantiq::Orvella::Script

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kWoodcutName = "Woodcut";
// The token number, also the operation code of the run's undo entry.
inline constexpr short kWoodcutToken = 303;

// The woodcut's values before its colours, as its token holds them.
struct WoodcutHead {
    float black_edge = 0.0f;
    float erosion_edge = 0.0f;
    float heaviness = 0.0f;
    float color_edge = 0.0f;
    int16_t erosion_time = 0;
    int16_t n_colors = 0;
    // Where the colours come from (0 to 2; 2 the tables as they stand).
    int16_t color_source = 2;
    int16_t output_black = 0; // any value but 0: on
    int16_t output_color = 0;
};

// A whole "woodcut" line: its head, then the first n_colors colours of each table.
struct WoodcutValues : WoodcutHead {
    uint32_t match_colors[kWoodcutColourTableSize] = {};
    uint32_t fill_colors[kWoodcutColourTableSize] = {};
};

// The head of a "woodcut" token in its stream order, and the head's text in
// the line's order (the same fields); the colours follow on lines of their own.
const Script::TokenDescriptor<WoodcutHead>& woodcut_head();
const Script::TokenDescriptor<WoodcutHead>& woodcut_text_head();
// Writes a woodcut token of the head and its n_colors match and fill
// colours into `channel`, or into every running recording when it is null.
void put_woodcut_token(session_channel* channel, const WoodcutHead& head, const uint32_t* match,
                       const uint32_t* fill);
// Writes the values' token into every running recording, its count held to
// the tables.
void rec_woodcut(const WoodcutValues& a);

// The door of the played "woodcut" line: the effect registers it as it is
// attached (attach_woodcut_effect).
class IWoodcutScript {
public:
    virtual ~IWoodcutScript() = default;
    virtual ScriptedEffectRun play(const WoodcutValues&) { return ScriptedEffectRun::unavailable; }
};
using WoodcutScript = Registered<IWoodcutScript>;

// The script handler of the "woodcut" line.
bool proc_woodcut(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The colour sources of a record's colour options text.
enum WoodcutColourSource : int16_t {
    kWoodcutCurrentColourSet = 0, // the current colour set, up to 256 colours
    kWoodcutComputedColours = 1,  // a median-cut set of the picture
    kWoodcutTablesAsTheyStand = 2, // any other value: the record's tables
};

// The colour options text as a number: its leading decimal integer, 0 when
// there is none.
int16_t woodcut_colour_source(const std::wstring& text);

// Every value and both tables of `from` into `to`.
void copy_woodcut_values(const WoodcutArguments& from, WoodcutArguments& to);

template <> const EffectDeclaration<WoodcutArguments>& declaration<WoodcutArguments>();
extern template class EffectDeclaration<WoodcutArguments>;

// Takes what `woodcut_arguments_valid` takes.
class WoodcutEffect : public DeclaredEffectKind<WoodcutArguments> {
public:
    // Refuses another record or values out of range. Fills the tables from
    // the colour source (colour output only), builds the layers over `rect`
    // and writes them through the selection when `maskBySelection`; the
    // record's colour count becomes the number of colours used. False (the
    // manager puts the target back) when the working databases cannot be
    // had, a row cannot be read or written, or the user stops.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "woodcut" with the tables as they stand (colour source 2), so
    // a replay gives the same colours; false for a refused record.
    bool record(IEffectArguments* args) override;

    // The reference and fill tables of the record's colour source over
    // `rect` of its target; the number of colours of the run.
    int calculateColourSet(WoodcutArguments& a, const Rect& rect);
    // Starts a colour pass of `colours` reference colours: the cache empty.
    void beginColourPass(int colours);
    // Replaces each pixel's colour by the fill colour of its nearest
    // reference colour (ties to the lower index), its mask byte kept. With no
    // reference colour the pixels keep their colours.
    void separateScanline(uint32_t* pixels, int count, const uint32_t* match, const uint32_t* fill);
    // The number of reference colours of the last colour pass begun.
    int colourPassCount() const { return mColourCount; }

private:
    bool woodcutRect(WoodcutArguments& a, const Rect& rect, bool obeySelection);

    struct CacheEntry {
        uint32_t key = 0;
        uint32_t colour = 0;
        uint32_t hits = 0;
    };
    static constexpr int kCacheSize = 4;

    int mColourCount = 0;
    int mErosionPasses = 0;
    int mCacheUsed = 0;
    CacheEntry mCache[kCacheSize];
};

// The effect registered with its script line's door.
void attach_woodcut_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
