// Clipboard text pasted into a text: the first byte picks the selection it
// replaces, the rest are the clipboard's bytes. Bytes that are not UTF-8 are
// refused; a paste keeps the selection within the text, never holds more
// than a text layer can, and leaves the text before the selection as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/scan_converter.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

// Every glyph one box, so that any code has an outline.
class PasteBoxFont final : public TKvoFont {
public:
    PasteBoxFont() { SetSize(10.0f); }
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc,
                        KvoOutlineCubicToProc, KvoOutlineCloseProc closePath, unsigned short,
                        TKvoCharacterMetrics& metrics, void* data) override {
        moveTo({0, 0}, false, data);
        lineTo({4, 0}, data);
        lineTo({4, 6}, data);
        closePath(data);
        metrics.advanceWidth = 5.0f;
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TKvoStringUTF8 pasted;
    if (!Text::text_from_clipboard_bytes(
            std::string(reinterpret_cast<const char*>(data + 1), size - 1), pasted))
        return 0;
    static PasteBoxFont face;
    static ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
    ShapeKernel::DTCurveTransformation curve;
    Text::CTextPlacement placement(nullptr, &font, CPixel(0u), curve);
    TKvoStringUTF8 start;
    start.FromUTF8("ab\rcd");
    placement.PasteInner(start);
    const uint32_t first = data[0] % 6, last = first + (data[0] >> 4) % 6;
    placement.SetSelection(first, last);
    uint32_t s = 0, e = 0;
    placement.GetSelection(s, e);
    placement.PasteInner(pasted);
    const size_t n = placement.characters.size();
    if (n > Text::CText::kMaxTextUnits || placement.selectionStart > placement.selectionEnd ||
        placement.selectionEnd > n)
        std::abort();
    TKvoStringUTF8 now;
    placement.GetText(now);
    for (uint32_t i = 0; i < s; ++i)
        if (now.GetChar(i) != start.GetChar(i)) std::abort();
    return 0;
}
