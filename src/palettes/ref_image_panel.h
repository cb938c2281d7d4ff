// The reference image panel: one picture file shown beside the documents,
// read through the program's file readers, flattened and kept at most 1600
// pixels a side, rendered at the panel's own zoom and centre into an image
// exactly the panel's size; and its three tools (the dropper that picks the
// main colour from the panel, the grabber that pans it, the magnifier that
// zooms it), with the space bar, Command and Option standing in another
// tool. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/canvas_transforms.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::Palettes {

// The panel's tools; the buttons send the codes 2 (dropper), 3 (grabber)
// and 4 (magnifier), zoom out is reached only through the keys.
enum RefImageActiveTool : uint8_t {
    kRefToolNone = 0,
    kRefToolDropper = 1,
    kRefToolGrabber = 2,
    kRefToolZoomIn = 3,
    kRefToolZoomOut = 4,
};

inline constexpr int32_t kRefImageOne = 1 << 16;    // 1.0 in 16.16
inline constexpr int kRefImageMaxSide = 1600;
inline constexpr int32_t kRefImageMaxScale = 4 << 16;  // 4.0
inline constexpr int32_t kRefImageMinScale = 1 << 11;  // 1/32
inline constexpr short kRefImageToolCategory = 487;    // "Current ReferenceImage Tool"

// What the panel asks of the areas above it: the dropper's colour made the
// main colour, and a message shown to the person (a picture that could not
// be opened). Headless no colour is taken and the message goes to the
// command host's report.
class IRefImageShell {
public:
    virtual ~IRefImageShell() = default;
    virtual void pickMainColour(uint32_t /*rgb*/) {}
    virtual void tell(const std::wstring& message);
};
using RefImageShell = Registered<IRefImageShell>;

class RefImageSettings {
public:
    RefImageSettings();
    ~RefImageSettings();
    RefImageSettings(const RefImageSettings&) = delete;
    RefImageSettings& operator=(const RefImageSettings&) = delete;

    // Asks for a picture file and makes it the reference picture; true when
    // one was loaded. A cancelled or failed open keeps what was shown.
    bool Open();
    // The same for a known file; on failure `why` says what went wrong.
    bool OpenFile(const std::string& path, std::string& why);
    void Clear();
    void Resize(int32_t width, int32_t height);
    void Redraw();
    void UpdateTransform();
    void ZoomToFit();
    void CenterImage();
    Utility::Fixed2DVector ImageToDoc(Utility::Fixed2DVector panelPoint) const;
    Utility::Fixed2DVector DocToImage(Utility::Fixed2DVector picturePoint) const;
    Utility::Fixed2DVector GetCurrentImageSize() const;
    Utility::Fixed2DVector GetCurrentDocumentSize() const;

    // The tools.
    static RefImageActiveTool UIToolToTool(int16_t button);
    static int16_t ToolToUITool(RefImageActiveTool tool);
    RefImageActiveTool DetermineActiveReplacementTool() const;
    void BeginTool(RefImageActiveTool tool, Utility::Fixed2DVector p);
    void DragTool(Utility::Fixed2DVector p);
    void SwitchTool(RefImageActiveTool tool, Utility::Fixed2DVector p);
    void EndTool(Utility::Fixed2DVector p);
    void CancelTool();
    static void UpdateCursor(RefImageActiveTool tool);
    // The colour (0x00RRGGBB) of the panel image one pixel right and below
    // the point; black outside the image.
    uint32_t SampleImageWinPt(Utility::Fixed2DVector p) const;

    // The six events of the panel.
    void onDragStart(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onDragContinue(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onDragEnd(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onZoomDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onPanDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void OnModifierKeyChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    int32_t scale = 1 << 16;
    Utility::Fixed2DVector viewCenter{0, 0};
    Picture::CanvasTransforms transforms;
    Picture::canvas* refPicture = nullptr;
    Platform::ImageBuffer panelImage;

private:
    void onRectChanged(const DataBinding::IDataSource*);
    void dropperPick(Utility::Fixed2DVector p);
    void releasePanelImage();
    bool ownsDrag() const;

    DataBinding::EventHandler<RefImageSettings> mouseDownHandler, dragHandler, mouseUpHandler,
        zoomDoubleClickHandler, panDoubleClickHandler, modifiersChangedHandler;
    DataBinding::ReflectBinding<RefImageSettings> mRectBinding;
};

// The panel's data sources.
DataBinding::DataSource<Platform::ImageBuffer*>& RefImageSource();          // "ref-image"
DataBinding::DataSource<Platform::Rect>& RefImageRectSource();              // "ref-image-rect"
DataBinding::DataSource<std::wstring>& RefImageTitleSource();              // "ref-image-title"
DataBinding::DataSource<int>& RefImageCursorSource();                      // "ref-image-cursor"
DataBinding::DataSource<bool>& RefImageTextVisibleSource();                // "ref-image-text-visible"
DataBinding::DataSource<bool>& RefImageImageVisibleSource();               // "ref-image-image-visible"

// The one panel, or null before RefImage_Init and after RefImage_Finalize.
RefImageSettings* RefImagePanel();
// The module-level drag state shared by all panels.
struct RefImageDragState {
    RefImageActiveTool selected = kRefToolNone;
    RefImageActiveTool active = kRefToolNone;
    RefImageActiveTool replacement = kRefToolNone;
    RefImageSettings* owner = nullptr;
    Utility::Fixed2DVector clickOrigin{0, 0};
};
RefImageDragState& RefImageDrag();

// Makes the panel and its sources, puts the default title in and attaches
// the panel's commands (Open, Clear, Set ReferenceImage Tool).
void RefImage_Init();
// Back to the empty state, then the panel goes.
void RefImage_Finalize();
// Panel 0 only; other indices are ignored.
void RefImage_Open(int panel);
bool RefImage_OpenFile(int panel, const std::string& path, std::string& why);
void RefImage_Clear(int panel);
void RefImage_SetTool(int16_t button);
const std::wstring& getDefaultTitle();

} // namespace Zantiq::Orvella::Palettes
