// Fuzz target: an auto-painting style file and a smart-strokes style file.
// The input is parsed as XML and read both ways, as the style folders'
// readers read each file; what they keep must hold ended texts, names of at
// most 255 characters and at most 20 passes.
#include "autopaint/ap_style_files.h"
#include "platform/xml/xml_document.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Zantiq::Orvella::AutoPaint;

namespace {

bool styleTextEnded(const char (&field)[kTextFieldBytes]) { return std::memchr(field, 0, kTextFieldBytes) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zantiq::Orvella::Platform::XML::Document doc;
    if (!doc.loadFromMemory(std::string(reinterpret_cast<const char*>(data), size)) || doc.root == nullptr) return 0;
    AutoPaintingStyle w = AutoPaintingInitStyle();
    ReadStyleElements(*doc.root, w, true);
    if (w.name.size() > kMaxStyleWideText || w.paper.size() > kMaxStyleWideText) std::abort();
    if (!styleTextEnded(w.brushCategory) || !styleTextEnded(w.brushVariant)) std::abort();
    // The style reads back from the custom style text it would be written as.
    Zantiq::Orvella::Platform::XML::Document written;
    if (!written.loadFromMemory(CustomStyleText(w)) || written.root == nullptr) std::abort();
    AutoPaintingStyle back = w;
    ReadStyleElements(*written.root, back, false);
    if (back.paper != w.paper || TextField(back.brushCategory) != TextField(w.brushCategory)) std::abort();
    const SmartStrokesStyle passes = ReadSmartStrokesElements(*doc.root);
    if (passes.passCount < 0 || passes.passCount > kMaxSmartStrokePasses) std::abort();
    for (int pass = 0; pass < passes.passCount; ++pass)
        if (!styleTextEnded(passes.brushCategory[pass]) || !styleTextEnded(passes.brushVariant[pass])) std::abort();
    return 0;
}
