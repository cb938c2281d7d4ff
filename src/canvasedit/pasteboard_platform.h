// The system clipboard as the clipboard code sees it: whether another
// application changed it, the program's own offers (rendered only when an
// application asks), the bytes of a flavour another application put there,
// and plain text both ways. The program registers the desktop's clipboard at
// start-up; headless there is none: nothing is offered or read, and it never
// changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::CanvasEdit {

// The kinds of data exchanged with other applications.
enum class PasteboardFlavour : uint8_t { png, tiff, jpeg, bmp, text };

class IPasteboardPlatform {
public:
    virtual ~IPasteboardPlatform() = default;
    // True once for each change another application made since the last call
    // (the program's own offers and writes do not count).
    virtual bool changed_by_others() { return false; }
    // Replaces the clipboard's content by the program's offer of these
    // flavours; `render` makes a flavour's bytes when an application asks
    // (empty when it cannot). Returns false when nothing could be offered.
    using Renderer = std::function<std::vector<uint8_t>(PasteboardFlavour)>;
    virtual bool offer(const std::vector<PasteboardFlavour>& /*flavours*/, Renderer /*render*/) { return false; }
    // Renders every outstanding offer now, so that the data outlives the
    // program (called at quit).
    virtual void settle_offers() {}
    // Whether the clipboard holds the program's own offer.
    virtual bool holds_own_offer() { return false; }
    // The bytes of the first item holding this flavour; false when none.
    virtual bool read(PasteboardFlavour, std::vector<uint8_t>& /*bytes*/) { return false; }
    // Text (UTF-8) on the clipboard, and text put there.
    virtual bool read_text(std::string& /*text*/) { return false; }
    virtual void write_text(const std::string& /*text*/) {}
};
using PasteboardPlatform = Registered<IPasteboardPlatform>;

} // namespace Zantiq::Orvella::CanvasEdit
