// The navigator's places in the interfaces of the areas below it: the
// document window's view changes, undo and canvas size changes, the tools'
// change and pointer, the rectangle readouts and the shape point readouts.
// Each is registered in front of the implementation registered before, which
// keeps every call the navigator does not take.
#include "palettes/change_flag.h"
#include "palettes/navigator_data.h"
#include "palettes/info_panel_values.h"

#include "commands/command_table.h"
#include "commands/control_groups.h"
#include "document/document_host.h"
#include "picture/undo_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "shapes/point_selection.h"
#include "tools/tool.h"
#include "tools/tool_numbers.h"

namespace Zantiq::Orvella::Palettes {
namespace {

using Document::EditArea;
using Document::IDocumentHost;

// Holds the implementation registered before this one (or that interface's
// own default when there was none) and registers itself in front of it.
template <class Interface>
class Forwarder : public Interface {
public:
    // Whether this is the implementation registered now.
    bool inFront() const { return Registered<Interface>::isRegistered() && &Registered<Interface>::get() == this; }
    // Takes the implementation this one was registered in front of.
    void follow(Interface* before) { mNext = before == this ? mNext : before; }

protected:
    Interface& next() { return mNext ? *mNext : mDefault; }

private:
    Interface* mNext = nullptr;
    Interface mDefault;
};

NavigatorData& Navigator() { return *NavigatorData::Instance(); }

class NavigatorDocumentHost final : public Forwarder<IDocumentHost> {
public:
    void onNavigatorFramePositionChanged() override {
        next().onNavigatorFramePositionChanged();
        Navigator().onNavigatorFramePositionChanged();
    }
    void updateNavigatorZoom() override {
        next().updateNavigatorZoom();
        Navigator().updateZoom();
    }
    void updateNavigatorRotation(int angle) override {
        next().updateNavigatorRotation(angle);
        Navigator().updateRotation(angle);
    }
    void currentDocumentChanged(Picture::canvas* c) override {
        next().currentDocumentChanged(c);
        Navigator().UpdateNavigatorData();
    }

    void invalidateMarquee(Picture::canvas* c) override { next().invalidateMarquee(c); }
    bool hasFloatingSelection(Picture::canvas* c) override { return next().hasFloatingSelection(c); }
    bool gridTracingVisible(Picture::canvas* c) override { return next().gridTracingVisible(c); }
    int currentToolNumber() override { return next().currentToolNumber(); }
    bool perspectiveGuidesVisible(Picture::canvas* c) override { return next().perspectiveGuidesVisible(c); }
    bool autoPaintingPlaying() override { return next().autoPaintingPlaying(); }
    bool layerMaskDisplayed(Picture::canvas* c) override { return next().layerMaskDisplayed(c); }
    void menusChanged() override { next().menusChanged(); }
    void dispatcherValue(int item, int value) override { next().dispatcherValue(item, value); }
    void eraseGhost(EditArea* area) override { next().eraseGhost(area); }
    bool acceptStateChange(int code) override { return next().acceptStateChange(code); }
    void toolResetAction() override { next().toolResetAction(); }
    void recordDocumentSwitch(const std::string& name) override { next().recordDocumentSwitch(name); }
    int askSaveChanges(const std::wstring& name) override { return next().askSaveChanges(name); }
    bool saveDocument(Picture::canvas* c) override { return next().saveDocument(c); }
    Rect maxEditWindowRect() override { return next().maxEditWindowRect(); }
    void stopAlert(int number) override { next().stopAlert(number); }
    void applyUnderpainting() override { next().applyUnderpainting(); }
    void saveCurrentFrame(Picture::canvas* c) override { next().saveCurrentFrame(c); }
    void endFrameAccess(Picture::canvas* c) override { next().endFrameAccess(c); }
    void addToRecentDocuments(Picture::canvas* c) override { next().addToRecentDocuments(c); }
    void storeFrameInRecentDocuments(const std::string& path, const std::string& frame) override {
        next().storeFrameInRecentDocuments(path, frame);
    }
    void disablePointToPointCloning() override { next().disablePointToPointCloning(); }
    void noDocumentLeft() override { next().noDocumentLeft(); }
    void recordClose(bool wasNotCurrent, const std::string& name) override { next().recordClose(wasNotCurrent, name); }
    void documentDisposed(Picture::canvas* c) override { next().documentDisposed(c); }
    uint32_t doubleClickTime() override { return next().doubleClickTime(); }
    void showRulerOptionsDialog(Picture::canvas* c) override { next().showRulerOptionsDialog(c); }
    bool featureEnabled(const char* name) override { return next().featureEnabled(name); }
    bool brushTracking() override { return next().brushTracking(); }
    void hideBrushGhost(EditArea* area) override { next().hideBrushGhost(area); }
    void showToolContextMenu(EditArea* area, const Document::DocEvent& event, int tool) override {
        next().showToolContextMenu(area, event, tool);
    }
    int paintCursorIndex() override { return next().paintCursorIndex(); }
    void setPaintCursorIndex(int index) override { next().setPaintCursorIndex(index); }
    bool ghostInsteadOfCursor() override { return next().ghostInsteadOfCursor(); }
};

// Undo and redo of size changes and view moves, and canvas size and crop.
class NavigatorUndoServices final : public Picture::ForwardingUndoServices {
public:
    // As a Forwarder's: in front, and following the services registered before.
    bool inFront() const {
        return Registered<Picture::IUndoServices>::isRegistered() &&
               &Registered<Picture::IUndoServices>::get() == this;
    }
    void follow(Picture::IUndoServices* previous) { before = previous == this ? before : previous; }

    void navigator_update_dimensions() override {
        next().navigator_update_dimensions();
        Navigator().UpdateDimensions();
    }
    void navigator_frame_moved() override {
        next().navigator_frame_moved();
        Navigator().onNavigatorFramePositionChanged();
    }
    // The thumbnails, which the navigator's image is one of, follow the
    // canvas's pixels.
    void thumbnails_dirty(Picture::canvas* c) override {
        CanvasThumbnailDirty(c);
        next().thumbnails_dirty(c);
    }
};

// The rectangle of a layer, path or selection while it is drawn or moved.
class NavigatorRectReadout final : public Forwarder<Commands::IControlGroupNeighbours> {
public:
    void SetNavigatorRect(const Rect& rect) override {
        next().SetNavigatorRect(rect);
        Navigator().mExtentRect = rect;
        Navigator().UpdateWH();
    }
    short clone_max() override { return next().clone_max(); }
    void SetClonesourceColorMode(bool on) override { next().SetClonesourceColorMode(on); }
    void InfoPal_SetSelRect(const Rect& rect) override {
        next().InfoPal_SetSelRect(rect);
        Palettes::InfoPal_SetSelRect(rect);
    }
};

// A control point being edited, and the pen's digitised point.
class NavigatorPointReadout final : public Forwarder<Shapes::IShapePointReadout> {
public:
    void selected_point(int16_t h, int16_t v) override {
        next().selected_point(h, v);
        show(h, v);
    }
    void digitised_point(int16_t h, int16_t v) override {
        next().digitised_point(h, v);
        show(h, v);
    }

private:
    static void show(int16_t h, int16_t v) {
        Navigator().mCursorPoint = Point{v, h};
        Navigator().UpdateXY();
    }
};

// A change of tool brings the texts in line; the pointer over the document
// is the cursor readout.
class NavigatorToolChange final : public Forwarder<Tools::IToolChangeServices> {
public:
    void ToolChanged(short n) override {
        next().ToolChanged(n);
        Navigator().UpdateNavigatorData();
    }
    void ShowCurrentTool(short index) override { next().ShowCurrentTool(index); }
    void DropNestedLayer(short tool) override { next().DropNestedLayer(tool); }
    void PrepareTool(short n) override { next().PrepareTool(n); }
    void ToolSwitching(short oldTool, short newTool) override { next().ToolSwitching(oldTool, newTool); }
    bool CurrentBrushUsesGrain() override { return next().CurrentBrushUsesGrain(); }
    void StrokeStyleChanged(bool segmented) override { next().StrokeStyleChanged(segmented); }
    void PointerSubtoolChosen() override { next().PointerSubtoolChosen(); }
    void SelectionDoubleClick() override { next().SelectionDoubleClick(); }
    void BucketOptions() override { next().BucketOptions(); }
    void ResetRotateDocument() override { next().ResetRotateDocument(); }
};

class NavigatorPointer final : public Forwarder<Tools::IToolEnvironment> {
public:
    void PointerPictureMoved(int16_t h, int16_t v) override {
        next().PointerPictureMoved(h, v);
        InfoPal_SetMousePt(Point{v, h});
        Navigator().mCursorPoint = Point{v, h};
        Navigator().UpdateXY();
    }
    bool IsSpaceDown() override { return next().IsSpaceDown(); }
    bool IsHKeyDown() override { return next().IsHKeyDown(); }
    bool FeatureEnabled(const char* name) override { return next().FeatureEnabled(name); }
    uint32_t CurrentModifiers() override { return next().CurrentModifiers(); }
    void SetCursor(int number) override { next().SetCursor(number); }
    uint32_t DoubleClickTicks() override { return next().DoubleClickTicks(); }
    bool ShowBrushGhost() override { return next().ShowBrushGhost(); }
};

// The links of the program, made once and kept to the end of the process.
struct NavigatorLinks {
    NavigatorDocumentHost host;
    NavigatorUndoServices undo;
    NavigatorRectReadout rects;
    NavigatorPointReadout points;
    NavigatorToolChange tools;
    NavigatorPointer pointer;
};

} // namespace

void InitializeNavigator() {
    ORVELLA_ASSERT_MAIN_THREAD();
    NavigatorData* navigator = NavigatorData::Instance();
    static NavigatorLinks* const links = new NavigatorLinks;
    // Again after someone else registered in front: in front once more.
    if (!links->host.inFront()) links->host.follow(Document::DocumentHost::set(&links->host));
    if (!links->undo.inFront()) links->undo.follow(Registered<Picture::IUndoServices>::set(&links->undo));
    if (!links->rects.inFront())
        links->rects.follow(Registered<Commands::IControlGroupNeighbours>::set(&links->rects));
    if (!links->points.inFront()) links->points.follow(Shapes::ShapePointReadout::set(&links->points));
    if (!links->tools.inFront()) links->tools.follow(Tools::ToolChangeServices::set(&links->tools));
    if (!links->pointer.inFront()) links->pointer.follow(Tools::ToolEnvironment::set(&links->pointer));
    attach_command("NavPalChk|Navigator_Info", &CMDToggleNavigatorInfo, &CMDToggleNavigatorInfoUpdate);
    attach_command("NavPalChk|Navigator_View", &CMDToggleNavigatorView, &CMDToggleNavigatorViewUpdate);
    attach_command("NavPalChk|Navigator_Frame", &CMDToggleNavigatorFrame, &CMDToggleNavigatorFrameUpdate);
    navigator->Initialize();
}

} // namespace Zantiq::Orvella::Palettes
