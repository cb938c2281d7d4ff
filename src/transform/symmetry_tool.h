// The symmetry tool: the common base of the mirror painting and kaleidoscope
// tools, which edits the current document's symmetry settings on the canvas
// (the centre handle moves the planes, a plane line turns them all) and owns
// the named data sources their property bars bind to.
#pragma once

#include <cstdint>
#include <memory>

#include "databinding/colour_selectors.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Transform {

inline constexpr short kMirrorPaintingToolNumber = 35;
inline constexpr short kKaleidoscopeToolNumber = 36;

// The symmetry tools' sources, alive for the whole run and keeping the last
// values written into them; the next tool brings them in line with the
// then current document.
class SymmetryToolSources {
public:
    // Made on first use, so that the plane colour is the palettes' colour
    // selector once they have registered theirs.
    static SymmetryToolSources& instance();
    SymmetryToolSources();
    SymmetryToolSources(const SymmetryToolSources&) = delete;
    SymmetryToolSources& operator=(const SymmetryToolSources&) = delete;

    // Lets the plane colour follow the colour set (once).
    void initializeColour();

    // Whether there is a document whose symmetry the controls would change.
    DataBinding::DataSource<bool> enableSymmetricalPainting;
    DataBinding::DataSource<bool> symmetricalPainting;
    DataBinding::DataSource<float> planeAngleOffset; // radians
    DataBinding::DataSource<bool> planesVisibility;
    // "selected-symmetry-plane-color-id" and "selected-symmetry-plane-color".
    std::unique_ptr<DataBinding::IColourSelector> selectedColour;
    // The mirror painting tool's two planes and the kaleidoscope's segments.
    DataBinding::DataSource<bool> verticalPlane;
    DataBinding::DataSource<bool> horizontalPlane;
    DataBinding::DataSource<float> segmentNumber;

private:
    bool mColourInitialized = false;
};

class CSymmetryTool : public Tools::CTool {
public:
    enum DragMode : uint8_t { kIdle = 0, kMovingCentre = 1, kRotatingPlanes = 2 };
    static constexpr int kCentreCursor = 216;
    static constexpr int kPlaneCursor = 217;

    CSymmetryTool();
    ~CSymmetryTool() override;

    void OnMouseDown(const Tools::DocEvent& event) override;
    void OnMouseMove(const Tools::DocEvent& event) override;
    void OnMouseUp(const Tools::DocEvent& event) override;
    void OnTrackCursor(const Tools::DocEvent& event) override;
    // Re-reads the document's settings into the controls.
    void ResetTool() override { InitData(); }

    // Symmetrical painting on for the current document and the controls in
    // line with it; without a document the controls show the defaults.
    virtual void InitData();
    // The document's settings back to their defaults (the mode kept).
    virtual void ResetData();

    // Hit tests at a window point, matching the overlay's drawing; OverPlane
    // keeps the index of the plane hit.
    bool OverCenter(Document::DocPoint window) const;
    bool OverPlane(Document::DocPoint window);
    // The centre to the pointer (held to the picture), the planes turned so
    // that the dragged one passes through the pointer.
    void UpdateCenter(Document::DocPoint window);
    void UpdateAngle(Document::DocPoint window);

    uint8_t DragState() const { return mDragMode; }
    int32_t PlaneIndex() const { return mPlaneIndex; }

    // The current edit area's document settings; null without one.
    static Picture::CSymmetryData* CurrentRecord();
    // The current edit area's document redrawn; nothing without one.
    static void InvalidateView();

protected:
    void OnResetData(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void OnSymmetricalPaintingToggle(const DataBinding::IDataSource* source);
    void OnPlaneAngleOffsetSlider(const DataBinding::IDataSource* source);
    void OnPlanesVisibilityToggle(const DataBinding::IDataSource* source);
    void OnPlaneColorDropDown(const DataBinding::IDataSource* source);

    SymmetryToolSources& mSources;

private:
    // The record's centre in window coordinates.
    bool CentreInWindow(double& wx, double& wy) const;
    // A window point in document coordinates.
    static bool ToDocument(Document::DocPoint window, double& x, double& y);

    // The selector builds the next tool before the last one goes, and a
    // named responder or source that goes takes its name from the registry
    // whichever holds it: going last, this files the newest tool's again.
    class NameKeeper {
    public:
        explicit NameKeeper(CSymmetryTool* tool);
        ~NameKeeper();
        NameKeeper(const NameKeeper&) = delete;
        NameKeeper& operator=(const NameKeeper&) = delete;

    private:
        CSymmetryTool* mTool;
    };
    NameKeeper mNameKeeper;
    DataBinding::EventHandler<CSymmetryTool> mResetHandler;
    DataBinding::ReflectBinding<CSymmetryTool> mPaintingBinding;
    DataBinding::ReflectBinding<CSymmetryTool> mOffsetBinding;
    DataBinding::ReflectBinding<CSymmetryTool> mVisibilityBinding;
    DataBinding::DataSource<bool> mShowCurrentColour;
    uint8_t mDragMode = kIdle;
    int32_t mPlaneIndex = 0;
};

// Makes the current symmetry tool agree with the current document's mode:
// the mirror painting tool gives way to the kaleidoscope tool for a document
// in kaleidoscope mode and back, otherwise the tool re-reads the settings.
// Other tools are left alone.
void UpdateSymmetryTool();

} // namespace Zantiq::Orvella::Transform
