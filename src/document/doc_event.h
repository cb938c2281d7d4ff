// The pointer event that every tool, dialog and the script player take: the
// document window, the position in window and picture coordinates, the
// classic modifier bits and a tick time stamp; the point pair it carries; and
// the key record of the key path.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/events.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {

class DocWindow;
class EditArea;

// Classic modifier bits and the mask of the four that handlers compare.
constexpr uint32_t kModCommand = 0x0100;
constexpr uint32_t kModShift = 0x0200;
constexpr uint32_t kModOption = 0x0800;
constexpr uint32_t kModControl = 0x1000;
constexpr uint32_t kModifierMask = 0x1b00;

// An integer point, horizontal first.
struct DocPoint {
    int32_t h = 0;
    int32_t v = 0;
    // Writes (h << 16, v << 16) into out[0], out[1]; returns out[0].
    int convert2fixed(int* out) const;
    Point toPoint() const { return Point{int16_t(v), int16_t(h)}; }
    static DocPoint from(Point p) { return DocPoint{p.h, p.v}; }
};

class DocEvent {
public:
    // A null window means the current edit area's window, or none.
    explicit DocEvent(DocWindow* window = nullptr);
    explicit DocEvent(EditArea* area);
    DocEvent(DocWindow* window, DocPoint point, bool isLocal, unsigned int modifiers);
    DocEvent(EditArea* area, DocPoint point, bool isLocal, unsigned int modifiers);

    // Cuts the point to 16 bits, makes it window-local when it is global, and
    // sets both positions from it.
    void SetFromWindowPoint(DocPoint point, bool isLocal);
    // Resets modifiers, playback flag and time stamp and sets the window; the
    // points are kept.
    void Initialize(DocWindow* window);
    // A null classic event at the window point, made global unless keepLocal.
    void Export(EventRecord& record, bool keepLocal) const;
    bool IsValid() const;
    // Null for an event without a window.
    EditArea* GetArea() const;
    Picture::canvas* GetCanvas() const;
    void* GetWindow() const;
    DocWindow* getWindow() const { return window; }

    DocWindow* window = nullptr;
    DocPoint picturePoint;
    DocPoint windowPoint;
    uint32_t modifiers = 0;
    uint32_t when = 0;
    bool fromPlayback = false;
};

struct KeyEvent {
    uint32_t modifiers = 0;
    // Byte 0 the character code, byte 1 the virtual key code.
    uint32_t message = 0;
    bool autoRepeat = false;
    bool shortcutFound = false;
    char character() const { return char(message & 0xff); }
    uint8_t keyCode() const { return uint8_t((message >> 8) & 0xff); }
};

} // namespace Zantiq::Orvella::Document
