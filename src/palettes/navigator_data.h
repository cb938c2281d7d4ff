// The navigator panel: a small image of the active document with a red frame
// over the part its window shows, the document's size and resolution, the
// cursor and extent readouts, the zoom and rotation controls, and presses and
// drags in the image that scroll the view. Everything runs on the main thread.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"

struct CMDParams;
struct CMDUpdateParams;

namespace Zantiq::Orvella::Palettes {

// The one navigator. Its sources and events are registered under their names
// from the first Instance() on; the document window, the tools and the canvas
// operations call it whenever the view, the cursor or the document changes.
class NavigatorData {
public:
    static NavigatorData* Instance();

    // Binds the handlers to the sources (the bare image and the open state
    // at once) and the panel's change callback; only the first call binds.
    void Initialize();
    // Publishes no image any more (the listeners told once), then deletes the
    // navigator: its sources leave the registry with it, and the next
    // Instance() makes a new one for the next start of the program in this
    // process.
    static void Finalize();

    // The readouts: callers store mCursorPoint (whole document pixels) or
    // mExtentRect first.
    void UpdateXY();
    void UpdateWH();
    // Document-open state and the width, height and resolution texts.
    void UpdateDimensions();
    // A new image soon, then the dimensions (another document, another tool,
    // another workspace).
    void UpdateNavigatorData();
    void updateZoom();
    void updateZoom(int sliderValue);
    void updateRotation();
    void updateRotation(int fixedRadians);
    // The view moved: the frame is drawn again when it shows.
    void onNavigatorFramePositionChanged();

    // The frame over the image and the pointer in it.
    void doRefreshPreviewFrame();
    // Top-left, top-right, bottom-left, bottom-right as (v = y, h = x).
    std::array<Point, 4> getFrameCorners(bool& ok) const;
    void getFrameCenter(int& x, int& y, bool& ok) const;
    bool didHitFrame(int x, int y) const;
    void applyDelta(int& dx, int& dy);
    void moveFrameCenterTo(int x, int y);
    void continueDrag(int x, int y);

    // Event handlers.
    void onResetZoom(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onResetRotation(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDragStart(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onDragContinue(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onDragEnd(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);

    // Source handlers.
    void onStuffChanged(const DataBinding::IDataSource* source);
    void onZoomChanged(const DataBinding::IDataSource* source);
    void onRotateChanged(const DataBinding::IDataSource* source);
    void onBareNavigatorChanged(const DataBinding::IDataSource* source);
    void onNavigatorFrameVisibleChanged(const DataBinding::IDataSource* source);
    void onNavigatorViewVisibleChanged(const DataBinding::IDataSource* source);
    void onDocumentOpenChanged(const DataBinding::IDataSource* source);

    // The panel was opened, shown or collapsed: a fresh image when it is
    // open and neither of the other two flags is set.
    static void onNavigatorPanelChanged(std::string& panel, bool first, bool second, bool third);

    DataBinding::DataSource<std::wstring>& widthText() { return mWidth; }
    DataBinding::DataSource<std::wstring>& heightText() { return mHeight; }
    DataBinding::DataSource<std::wstring>& resolutionText() { return mResolution; }
    DataBinding::DataSource<std::wstring>& xText() { return mX; }
    DataBinding::DataSource<std::wstring>& yText() { return mY; }
    DataBinding::DataSource<std::wstring>& wText() { return mW; }
    DataBinding::DataSource<std::wstring>& hText() { return mH; }
    DataBinding::DataSource<int>& zoom() { return mZoom; }
    DataBinding::DataSource<int>& rotation() { return mRotate; }
    DataBinding::DataSource<bool>& frameVisible() { return mFrameVisible; }
    DataBinding::DataSource<bool>& viewVisible() { return mViewVisible; }
    DataBinding::DataSource<bool>& infoVisible() { return mInfoVisible; }
    DataBinding::DataSource<bool>& documentOpened() { return mDocumentOpened; }
    DataBinding::DataSource<Platform::ImageBuffer*>& preview() { return mPreview; }
    const Platform::ImageBuffer& previewImage() const { return mPreviewImage; }
    const Platform::ImageBuffer& bareImage() const { return mBareImage; }
    bool dragging() const { return mDragging; }
    int dragX() const { return mDragX; }
    int dragY() const { return mDragY; }

    Point mCursorPoint{0, 0};
    Rect mExtentRect{0, 0, 0, 0};

    NavigatorData(const NavigatorData&) = delete;
    NavigatorData& operator=(const NavigatorData&) = delete;

private:
    NavigatorData();
    ~NavigatorData() = default;

    // Moves the view by the already clamped navigator movement. The part of
    // a window pixel it could not move by is carried to the next movement of
    // the same drag, so that the frame keeps up with the pointer.
    void scrollBy(int dx, int dy, unsigned long wn, unsigned long hn);
    // Clamps a wanted movement against the frame's corners; false (both 0)
    // when they cannot be computed.
    bool clampDelta(int& dx, int& dy) const;

    DataBinding::EventHandler<NavigatorData> mResetZoomEvent;
    DataBinding::EventHandler<NavigatorData> mResetRotationEvent;
    DataBinding::EventHandler<NavigatorData> mMouseDownEvent;
    DataBinding::EventHandler<NavigatorData> mDragEvent;
    DataBinding::EventHandler<NavigatorData> mMouseUpEvent;
    DataBinding::DataSource<std::wstring> mWidth, mHeight, mResolution, mX, mY, mW, mH;
    DataBinding::DataSource<int> mZoom, mRotate;
    DataBinding::DataSource<bool> mFrameVisible, mViewVisible, mInfoVisible;
    Platform::ImageBuffer mPreviewImage;
    Platform::ImageBuffer mBareImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
    DataBinding::DataSource<bool> mDocumentOpened;
    DataBinding::VirtualReflectManyBindings mTextBinding;
    DataBinding::ReflectBinding<NavigatorData> mZoomBinding, mRotateBinding, mBareBinding, mFrameVisibleBinding,
        mViewVisibleBinding, mDocumentOpenedBinding;
    bool mDragging = false;
    int mDragX = 0;
    int mDragY = 0;
    int64_t mCarryX = 0, mCarryY = 0; // 16.16 window movement owed to the drag
    bool mInitialized = false;
};

// The frame's line drawing: a three-pixel-wide line of the colour word from
// a to b (h the column, v the row), pixels outside the picture skipped.
// `Steep` draws lines that run more down than across; each answers false for
// a line it leaves to the other.
template <int Width, bool Steep>
bool FastLine(Platform::PixelBuffer& buffer, Point a, Point b, unsigned colour);

// The panel as the framework presents it: the change callback of a panel
// name (the navigator registers its own), and the third query of a panel
// (collapsed), which disables the panel's menu toggles. Headless: no
// callback is kept and nothing is collapsed.
class IPanelLink {
public:
    virtual ~IPanelLink() = default;
    using ChangeCallback = void (*)(std::string& panel, bool, bool, bool);
    virtual void setChangeCallback(const std::string& /*panel*/, ChangeCallback) {}
    virtual bool isCollapsed(const std::string& /*panel*/) { return false; }
};
using PanelLink = Registered<IPanelLink>;

inline constexpr const char* kNavigatorPanel = "Panel|Navigator";

// The panel's menu commands.
void CMDToggleNavigatorInfo(const CMDParams&);
void CMDToggleNavigatorView(const CMDParams&);
void CMDToggleNavigatorFrame(const CMDParams&);
bool CMDToggleNavigatorInfoUpdate(CMDUpdateParams& params);
bool CMDToggleNavigatorViewUpdate(CMDUpdateParams& params);
bool CMDToggleNavigatorFrameUpdate(CMDUpdateParams& params);

// Makes the navigator, attaches its commands and registers what the document
// window, the tools, undo and the canvas operations call it through (each in
// front of what was registered before, again when something was registered
// in front of it since), then binds it.
void InitializeNavigator();

} // namespace Zantiq::Orvella::Palettes
