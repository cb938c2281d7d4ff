// Typed values from XML text: every type with a text form read from the
// input (as the UTF-8 value of a node); refusals are the BadConversion
// exception, anything else is a fault. Values that read are written and read
// again.
#include "platform/prefvalues/qzv_pref.h"
#include "platform/xml/xml_document.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Zantiq::Orvella::Platform::XML::Node;

template <typename T> void readBack(const Node& node) {
    try {
        const T value = node.getValue<T>();
        Node copy("v");
        copy.setValue<T>(value);
        (void)copy.getValue<T>();
    } catch (const QzvPref::Detail::BadConversion&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace DB = Zantiq::Orvella::DataBinding;
    Node node("v");
    node.value = orvella_fuzz::Text(data, size);
    readBack<bool>(node);
    readBack<short>(node);
    readBack<int>(node);
    readBack<unsigned int>(node);
    readBack<unsigned long>(node);
    readBack<float>(node);
    readBack<double>(node);
    readBack<std::string>(node);
    readBack<std::wstring>(node);
    readBack<TKvoStringUTF8>(node);
    readBack<Zantiq::Orvella::Platform::Rect>(node);
    readBack<DB::BrushTrackingPoint>(node);
    readBack<DB::GoodPoint>(node);
    readBack<std::vector<DB::WString>>(node);
    readBack<std::map<TKvoStringUTF8, TKvoStringUTF8>>(node);
    return 0;
}
