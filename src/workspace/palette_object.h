// The program's old model of one control on a palette: its rectangles,
// layout flags, short name and owned command, packed into a 76-byte record,
// moved, hit-tested and followed through a resize of its palette. The
// control-update tables reach it through its IPaletteObject face.
#pragma once

#include "databinding/quiet_palette_object.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::Commands {
class CCommand;
}

// A link of a doubly linked ring; alone, both links point at itself.
class TQueue {
public:
    TQueue() : next(this), prev(this) {}
    virtual ~TQueue() = default;
    virtual void Dummy() {}
    TQueue* next;
    TQueue* prev;
};

// The byte record of one palette object.
struct packed_palette_obj {
    static constexpr size_t kSize = 76;
    unsigned char bytes[kSize] = {};
    // Reverses the byte order of every number (not the name).
    void swap();
};

class palette_obj : public TQueue, public Zantiq::Orvella::DataBinding::QuietPaletteObject<> {
public:
    enum LayoutFlags : uint32_t {
        kMoveBottom = 0x0100,
        kKeepTop = 0x0200,
        kMoveRight = 0x0400,
        kKeepLeft = 0x0800,
    };

    palette_obj();
    // From fields; the rectangle may be null, the name is length-prefixed.
    palette_obj(short id, short type, uint32_t flags, const Rect* rect, const unsigned char* name);
    // Copies the fields but neither the fourth rectangle nor the command.
    palette_obj(const palette_obj& other);
    palette_obj& operator=(const palette_obj&) = delete;
    // Reads one big-endian record at the pointer and moves past it.
    explicit palette_obj(const char*& record);
    ~palette_obj() override;

    // One record from `size` bytes at `data`; null when fewer than a record.
    static std::unique_ptr<palette_obj> unpack(const char*& data, size_t& size);

    // Writes the record (big-endian in modes 1 and 2, the machine's order
    // otherwise) and moves past it, then what a subclass adds.
    void pack(char*& out, short mode);
    void translate(short dh, short dv);
    bool PtInside(Point point);
    palette_obj* FindObject(Point point) { return PtInside(point) ? this : nullptr; }
    void OnParentResize(short dh, short dv);

    virtual void packdeep(char*&, short) {}
    virtual long packsizedeep() { return 0; }
    virtual void translatedeep(short, short) {}
    virtual bool HasRORect() { return false; }
    virtual long GetCursor() { return -1; }

    // ---- IPaletteObject: a control without values, but for these ----
    short GetType() const override { return objectType; }
    void Update(bool update) override { Update(update, updateRect); }
    virtual short Update(bool, const Rect&) { return 0; }
    short GetShort() override { return -1; }
    void GetString(TKvoStringUTF8& text) override;

    // The owned command (the old one is deleted).
    void setCommand(Zantiq::Orvella::Commands::CCommand* owned);
    Zantiq::Orvella::Commands::CCommand* getCommand() const { return command; }

    short objectId = 0;
    short objectType = 0;
    uint32_t layoutFlags = 0;
    void* ownerPalette = nullptr;
    void* paletteState = nullptr;
    void* reserved = nullptr;
    short stateValue = 0;
    short reserved2 = 0;
    Rect frame{};
    Rect updateRect{};
    Rect roRect{};
    Rect extraRect{};
    unsigned char name[32] = {};

private:
    Zantiq::Orvella::Commands::CCommand* command = nullptr;
};
