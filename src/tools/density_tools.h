// Dodge and burn: substituted brush tools with one soft brush each, whose
// method lowers (dodge) or raises (burn) the density of the image. The
// brush is a file under a name from the string table, or, when that name
// is empty, a settings record under a fixed number.
#pragma once

#include "tools/substituted_brush_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kDodgeToolNumber = 21;
inline constexpr short kBurnToolNumber = 22;

class CDensityTool : public CSubstitutedBrushTool {
public:
    void BeginTool(short previousTool) override;
    void EndTool(short nextTool) override;
    const std::wstring& name() const { return name_; }

protected:
    CDensityTool(const wchar_t* fileKey, short number);
    // The tool's brush by name, or by number when it has no name.
    void substitute();
    void reset();
    // The fields the two built-in brushes share.
    static void DefaultsBothShare(BrushDefinition& brush);

private:
    std::wstring name_;
    short number_;
};

class CBurnTool : public CDensityTool {
public:
    CBurnTool() : CDensityTool(L"BurnXMLName", 6) {}
    void ResetTool() override;
    void GetDefault(BrushDefinition& brush) override;
};

class CDodgeTool : public CDensityTool {
public:
    CDodgeTool() : CDensityTool(L"DodgeXMLName", 5) {}
    // Reloads without storing the brush in use first.
    void ResetTool() override;
    void GetDefault(BrushDefinition& brush) override;
};

} // namespace Zantiq::Orvella::Tools
