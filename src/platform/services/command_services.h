// The services through which the user-interface framework drives the program:
// commands and classic events, control updates, cursors, alerts and messages,
// and the layers panel's questions. Part of the application-services object
// (platform/services/app_services.h); the shell answers them, and until it
// does each keeps the headless answer given here: nothing runs, nothing is
// enabled, no layer is known.
#pragma once

#include "platform/image/image_forward.h"

#include <cstdint>
#include <string>

class TKvoStringUTF8;
namespace Zantiq::Orvella::Picture {
class cruiser;
} // namespace Zantiq::Orvella::Picture
struct EventRecord;

namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
class ILayerListItem;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::Framework {

class ICommandServices {
public:
    virtual ~ICommandServices() = default;
    virtual void setFocusToDocument() {}
    // The update category of a control name, -1 for none.
    virtual short NameToCategory(const char*) { return -1; }
    // The palette function dispatcher, for a length-prefixed and a
    // terminated name.
    virtual void function_dispatcher(const unsigned char*, DataBinding::IPaletteObject*, int, short) {}
    virtual void function_dispatcher(const char*, DataBinding::IPaletteObject*, int, short) {}
    virtual void update_table_manager(bool, short, DataBinding::IPaletteObject*) {}
    virtual void enable_disable_objects_in_updt_cat(bool, short, bool) {}
    virtual void tool_double_click(short) {}
    virtual void tool_double_click(const TKvoStringUTF8&) {}
    // Runs the item of a key with a context; false when nothing ran.
    virtual bool execute_command(const std::string&, const std::string&) { return false; }
    virtual bool is_command_enabled(const std::string&, const std::string&) { return false; }
    virtual bool is_command_checked(const std::string&, const std::string&) { return false; }
    virtual std::wstring get_command_caption(const std::string&, const std::string&) { return {}; }
    // Hands a classic event to the main dispatcher; its status.
    virtual int32_t dispatchEvent(EventRecord&) { return 0; }
    // A key-down of the character (its low 8 bits) with the modifiers; the
    // flag is neither read nor written.
    virtual int32_t dispatchEvent(int, unsigned short, bool&) { return 0; }
};

class ICursorServices {
public:
    virtual ~ICursorServices() = default;
    virtual void set_arrow_cursor() {}
    virtual void set_cursor(int) {}
};

class INotificationServices {
public:
    virtual ~INotificationServices() = default;
    // Shows the text in the framework's message box.
    virtual void MessageBoxShow(const std::wstring&) {}
    // Whether alerts go to the alert log instead of a window.
    virtual bool NoAlerts() { return true; }
    virtual void SetNoAlerts(bool) {}
    // A message of the framework's vocabulary ("show-modal", "close-modal").
    virtual void notify(const std::string&) {}
    // Appends "Alert: " and the text to the alert log.
    virtual void LogAlertMessage(const std::wstring&) {}
};

class ILayerServices {
public:
    virtual ~ILayerServices() = default;
    virtual int getCruiserType(Picture::cruiser*) { return 0; }
    // Thumbnails owned by the document's thumbnail cache, or null.
    virtual Platform::ImageBuffer* getCruiserPreview(Picture::cruiser*) { return nullptr; }
    virtual Platform::ImageBuffer* getLayerMaskPreview(Picture::cruiser*) { return nullptr; }
    virtual bool isLayerMaskFocused(Picture::cruiser*) { return false; }
    virtual bool isLayerMaskDisabled(Picture::cruiser*) { return true; }
    virtual bool isFloatingPicture(Picture::cruiser*) { return false; }
    // Moves the channel focus to the layer mask (true) or the image.
    virtual void setFocusedItem(Picture::cruiser*, bool) {}
    virtual void showLayerMaskOptions() {}
    virtual void verifyLayerItem(DataBinding::ILayerListItem*) {}
    // Whether the current tool lets the layer selection change without a
    // reset.
    virtual bool ToolWillAcceptLayerSelectionChange() { return true; }
    virtual bool DocumentWillAcceptLayerSelectionExtension(DataBinding::ILayerListItem*) {
        return false;
    }
};

// The bytes of an icon owned by its item: valid while the item lives and its
// icon is not replaced; nothing is copied.
struct MemoryBuffer {
    const unsigned char* data = nullptr;
    uint64_t size = 0;
};

// The library items the interface shows, known to it only by their item ids.
// Headless: there is no item, every request answers false.
class ILibraryServices {
public:
    virtual ~ILibraryServices() = default;
    virtual bool requestLibraryItemIcon(const std::wstring&, MemoryBuffer&) { return false; }
    virtual bool requestLibraryItemSecondaryIcon(const std::wstring&, MemoryBuffer&) { return false; }
    virtual bool requestLibraryNameFromLibraryItemId(const std::wstring&, std::wstring&) { return false; }
    virtual bool requestItemNameFromLibraryItemId(const std::wstring&, std::wstring&) { return false; }
    virtual bool libraryItemDoubleClick(const std::wstring&) { return false; }
    virtual void selectBrush(const std::wstring&) {}
    virtual bool moveLibraryItem(std::wstring, std::wstring) { return false; }
    virtual bool copyLibraryItem(std::wstring, std::wstring) { return false; }
    virtual bool brushVariantCanBeMovedToCategory(std::wstring, std::wstring) { return false; }
    virtual bool moveBrushVariant(std::wstring, std::wstring) { return false; }
    virtual bool copyBrushVariant(std::wstring, std::wstring) { return false; }
};

} // namespace Zantiq::Orvella::Framework
