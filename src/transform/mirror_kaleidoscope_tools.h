// The toolbox's two symmetry painting tools: the mirror painting tool (tool
// 35) puts the current document into mirror mode and switches its vertical
// and horizontal planes, the kaleidoscope tool (tool 36) puts it into
// kaleidoscope mode and chooses the number of segments; with the Symmetry
// menu's items that switch the modes and show or hide the planes.
#pragma once

#include "transform/symmetry_tool.h"

namespace Zantiq::Orvella::Transform {

class CMirrorPaintingTool : public CSymmetryTool {
public:
    CMirrorPaintingTool();
    ~CMirrorPaintingTool() override = default;

    void InitData() override;
    void ResetData() override;

private:
    void OnVerticalPlaneButton(const DataBinding::IDataSource* source);
    void OnHorizontalPlaneButton(const DataBinding::IDataSource* source);

    DataBinding::ReflectBinding<CMirrorPaintingTool> mVerticalBinding;
    DataBinding::ReflectBinding<CMirrorPaintingTool> mHorizontalBinding;
};

class CKaleidoscopeTool : public CSymmetryTool {
public:
    CKaleidoscopeTool();
    ~CKaleidoscopeTool() override = default;

    void InitData() override;
    void ResetData() override;

    // The whole number of segments a slider value gives: truncated toward
    // zero and held to the plane table (0 to 12); a value that is no number
    // keeps `current`.
    static int32_t SegmentsOf(float value, int32_t current);

private:
    void OnSegmentNumberSlider(const DataBinding::IDataSource* source);

    DataBinding::ReflectBinding<CKaleidoscopeTool> mSegmentBinding;
};

// The two tools' classes for tools 35 and 36, the toolbox items, the
// Symmetry menu's items and the match of the tool to the document shown.
void RegisterSymmetryTools();

} // namespace Zantiq::Orvella::Transform
