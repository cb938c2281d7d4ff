// The program's borderless, see-through windows that show a branding picture
// from the localised resources ("Splash Screen/Default/"), with a layout file
// beside it that places a few lines of branding text. The splash screen
// derives from it; the window itself is put on screen by the registered
// IBrandedWindowScreen (headless: the pixels are drawn, no window shows).
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/linux/lnx_quartz.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Platform::XML {
class Document;
class Node;
} // namespace Zantiq::Orvella::Platform::XML

namespace Zantiq::Orvella::App {

// One line of branding text: where it goes (window coordinates), its size in
// points, its colour (alpha, red, green, blue from the high byte down), the
// text and the font face.
struct TextItem {
    Rect frame{};
    float size = 14.0f;
    uint32_t colour = 0;
    std::wstring text;
    std::string face;
};

// Puts branded windows on screen: borderless, transparent, in the middle of
// the screen above other windows. The default is a program without a screen,
// which shows nothing.
class IBrandedWindowScreen {
public:
    virtual ~IBrandedWindowScreen() = default;
    // A window of that size; `activate` brings it to the front with the
    // keyboard focus. Answers its id, 0 when no window could be made.
    virtual uintptr_t openWindow(int /*width*/, int /*height*/, bool /*activate*/) { return 0; }
    // New contents: premultiplied RGBA bytes, width × 4 per row, top row
    // first, shown with the opacity (0 to 1).
    virtual void showPixels(uintptr_t /*window*/, const unsigned char* /*rgba*/, int /*width*/, int /*height*/,
                            double /*opacity*/) {}
    // Takes the window off the screen and releases it.
    virtual void closeWindow(uintptr_t /*window*/) {}
};
using BrandedWindowScreen = Registered<IBrandedWindowScreen>;

// The window of one branded window: its pixels (a bitmap context of the
// window's size) and, on screen, the window that shows them.
class BrandedWindowGlue {
public:
    BrandedWindowGlue() = default;
    ~BrandedWindowGlue();
    BrandedWindowGlue(const BrandedWindowGlue&) = delete;
    BrandedWindowGlue& operator=(const BrandedWindowGlue&) = delete;

    // Makes the window of the frame's size, shown in front when `show`.
    void CreateAndShowWindow(const Rect& frame, bool show);
    // The window's drawing context; null before the window exists.
    CGContextRef context() const { return mContext; }
    // Hands the drawn pixels to the screen with the opacity.
    void flush(double opacity);
    // Takes the window off the screen.
    void orderOut();
    uintptr_t windowId() const { return mWindow; }
    double opacity() const { return mOpacity; }
    bool exists() const { return mContext != nullptr; }

private:
    CGContextRef mContext = nullptr;
    uintptr_t mWindow = 0;
    double mOpacity = 0.0;
};

class CBrandedWindow {
public:
    // The names a derived window supplies through GetString.
    enum file_name_id { kLayoutFile = 0, kPictureFile = 1, kSubFolder = 2 };

    CBrandedWindow();
    virtual ~CBrandedWindow();
    CBrandedWindow(const CBrandedWindow&) = delete;
    CBrandedWindow& operator=(const CBrandedWindow&) = delete;

    // Reads the layout and the picture, and the version into text item 2.
    virtual void Init(bool flag);
    // Makes the window at the picture's size; false without a picture.
    virtual bool DoDialog(bool show) = 0;
    // Replaces the non-empty messages (items 0 and 1) and draws again.
    virtual void SetInfo(const std::wstring& major, const std::wstring& minor);
    // Draws picture and texts and shows them with alpha / 255; false
    // without a picture or a window.
    virtual bool DrawWindow(unsigned char alpha);
    // The branding folder (ending in "/"); false when there is none.
    virtual bool GetPath(std::string& folder);
    virtual void LoadImages();
    virtual void DisposeImages();
    // Fills the four items from the layout file; false (items unchanged)
    // when the folder or the file is missing or the file does not read.
    virtual bool LoadLayout(file_name_id id, TextItem* items);
    // One element's "font", "color" and "layout" children into the item.
    virtual void LoadXmlNode(TextItem* item, Platform::XML::Node* node);
    // Draws the text items; the base draws none.
    virtual void DisplayText(CGContextRef /*context*/, TextItem* /*items*/, int /*count*/) {}
    virtual void GetString(file_name_id id, std::string& name) = 0;
    // context points to a variable holding the address of the first item.
    virtual void ProcessXML(Platform::XML::Document& document, void* context);
    // The picture's file name as it is (no resolution suffix); false when
    // the name is empty.
    virtual bool PathAppendDPISuffex(const std::string& name, std::string& out);
    virtual void DrawWindowBackground(CGContextRef context);

    // The on-screen window's id; 0 before the window exists or headless.
    uintptr_t GetCocoaWindowId() const { return mGlue->windowId(); }

    const TextItem& textItem(int index) const { return mItems[index]; }
    CGImageRef picture() const { return mPicture; }
    // The window's pixels as last drawn; null before the window exists.
    CGContextRef windowContext() const { return mGlue->context(); }
    // The opacity the window was last shown with.
    double windowOpacity() const { return mGlue->opacity(); }

protected:
    // The folder below the branding folder that holds this window's files
    // (the sub-folder name and "/" appended); false when it does not exist.
    bool FilesFolder(std::string& folder);

    TextItem mItems[4];
    CGImageRef mPicture = nullptr;
    std::unique_ptr<BrandedWindowGlue> mGlue;
};

// "<folder>/" when the path names an existing folder (a "/" appended when
// missing); false otherwise.
bool BrandingFolderExists(std::string& folder);

} // namespace Zantiq::Orvella::App
