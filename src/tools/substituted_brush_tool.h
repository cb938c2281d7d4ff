// The base of the tools that paint with a brush of their own (eraser,
// rubber stamp, dodge, burn): a brush tool that owns one brush definition,
// loads it from the user's copy, the shipped default or a default built in
// code, hands it to the brush substitution so that strokes paint with it,
// and stores it back when the substitution ends. A brush is kept either
// under a number in the settings records (the user's copy "SBBC", the
// shipped default "SBBD") or as a brush file under a name below the user's
// and the shipped content folders.
#pragma once

#include <cstdint>
#include <string>

#include "brushdef/brush_definition.h"
#include "platform/core/registered.h"
#include "tools/brush_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr uint32_t kUserSubstitutedBrushRecord = 0x53424243;    // 'SBBC'
inline constexpr uint32_t kDefaultSubstitutedBrushRecord = 0x53424244; // 'SBBD'

// Where the brush files live and what is refreshed around a swap; supplied
// by the content library and the property bar. Headless: no folders (every
// tool starts with its built-in brush and stores nothing) and no bars.
class ISubstitutedBrushServices {
public:
    virtual ~ISubstitutedBrushServices() = default;
    // The folders' paths, ending with a separator; empty when unknown.
    virtual std::string UserContentFolder() { return {}; }
    virtual std::string DefaultContentFolder() { return {}; }
    // The property bar shows the brush now in the program-wide definition.
    virtual void UpdateBrushContextUI() {}
    // The opacity, grain and size controls show the main brush again.
    virtual void MainBrushControlsChanged() {}
    // Whether building the brush resets the clone control points (true at
    // start), and the points put back at the corners of the clone source.
    virtual void ResetClonePointsOnBrushBuild(bool /*reset*/) {}
    virtual void CloneSourcePointsToCorners() {}
};
using SubstitutedBrushServices = Registered<ISubstitutedBrushServices>;

enum class ContentChoice { Default, User };

class CSubstitutedBrushTool : public CBrushTool {
public:
    bool IsSubstitutedBrushTool() override { return true; }
    // The tool's built-in brush.
    virtual void GetDefault(BrushDefinition& brush) = 0;

    void SubstituteTo(short number);
    void SubstituteTo(const std::wstring& name);
    // Back to the shipped default (or the built-in one), stored as the user's copy.
    void Reset(short number);
    void Reset(const std::wstring& name);
    void Save(short number);
    void Save(const std::wstring& name);
    // Stores the brush under its number or name and ends the substitution.
    void StopSubstitute();
    // The file of a named brush in the chosen folder; true when it exists.
    static bool GenerateBrushXMLPath(const std::wstring& name, ContentChoice folder, std::string& path);
    // A string of the "Substituted Brushes" table.
    static std::wstring BrushString(const wchar_t* key);

    BrushDefinition& brush() { return brush_; }
    // Every field of a definition zero: where the built-in brushes start.
    static void ZeroBrush(BrushDefinition& brush);
    // A zeroed definition with what the built-in tool brushes start from: a
    // round, unsqueezed pen with the soft round oil profile, painting colour
    // at full depth, its bristles at the usual fraction and transition.
    static void RoundPen(BrushDefinition& brush);
    // How the built-in tool brushes answer the hand: RGB colour variability,
    // full resaturation, no other animator than pressure on the opacity,
    // and the mouse standing in for full pressure, wheel and speed.
    static void HandResponse(BrushDefinition& brush);
    short substitutionNumber() const { return number_; }
    const std::wstring& brushName() const { return name_; }

private:
    bool readRecord(uint32_t type, short number);
    bool readFile(const std::string& path, bool* opened);
    void hand_over();

    BrushDefinition brush_;
    short number_ = -1;
    std::wstring name_;
};

} // namespace Zantiq::Orvella::Tools
