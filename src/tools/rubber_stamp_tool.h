// The rubber stamp: a substituted brush tool whose cloning brush stays
// switched in for as long as it is the current tool (the per-stroke swaps
// are frozen meanwhile), with a hard and a soft brush kept as settings
// records under numbers 1 and 2, chosen by the program-wide rubber-stamp
// mode. While its brush is in, building the brush leaves the clone control
// points alone.
#pragma once

#include "databinding/data_source.h"
#include "tools/substituted_brush_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kRubberStampToolNumber = 27;

class CRubberStampTool : public CSubstitutedBrushTool, public DataBinding::IDataListener {
public:
    CRubberStampTool();
    ~CRubberStampTool() override;

    void BeginTool(short previousTool) override;
    void EndTool(short nextTool) override;
    void ResetTool() override;
    void GetDefault(BrushDefinition& brush) override;
    void onSourceChanged(const DataBinding::IDataSource* source) override;

    // The rubber-stamp mode: true for the hard brush (number 1).
    static DataBinding::DataSource<bool>& HardMode();
    static void SetMode(bool hard);
    static short ModeNumber() { return HardMode().getValue() ? 1 : 2; }

private:
    // Lets go of the brush in use (stored under its number) and takes the
    // mode's brush in again, reset to its default first when asked; the
    // change takes effect in the brush in use at once.
    void reload(bool reset);
    void takeIn();
};

} // namespace Zantiq::Orvella::Tools
