// The eraser: a substituted brush tool with a hard and a soft brush kept as
// brush files under two names. The program-wide eraser mode (a data source
// the property bar binds to) chooses between them; option alone at a press
// or while the pointer moves swaps to the other one for as long as it is
// held, and the brush tool then sees no modifiers.
#pragma once

#include "databinding/data_source.h"
#include "tools/substituted_brush_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kEraserToolNumber = 28;

class CEraserTool : public CSubstitutedBrushTool, public DataBinding::IDataListener {
public:
    CEraserTool();
    ~CEraserTool() override;

    void OnMouseDown(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void BeginTool(short previousTool) override;
    void EndTool(short nextTool) override;
    void ResetTool() override;
    void GetDefault(BrushDefinition& brush) override;
    void onSourceChanged(const DataBinding::IDataSource* source) override;

    // The eraser mode: true for the hard brush; starts false in every run.
    static DataBinding::DataSource<bool>& HardMode();
    static void SetMode(bool hard) { HardMode().setValue(hard, nullptr); }
    void InvertMode(bool inverted);
    bool inverted() const { return inverted_; }
    const std::wstring& chosenName() const;
    const std::wstring& hardName() const { return hardName_; }
    const std::wstring& softName() const { return softName_; }

private:
    // Option alone (the whole modifier word compared) swaps the brushes.
    static bool swapsBrush(uint32_t modifiers);
    DocEvent forBrushTool(const DocEvent& event);

    bool inverted_ = false;
    std::wstring hardName_;
    std::wstring softName_;
};

} // namespace Zantiq::Orvella::Tools
