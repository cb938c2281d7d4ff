// How a persistent data source keeps its value in its "datasource" element:
// the value's preference text, except for lists of strings, which are kept as
// one "listElement" child per item.
#pragma once

#include "platform/binding/data_binding_types.h"
#include "platform/xml/xml_document.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// The text of every child with that tag, in document order, as wide strings;
// children of other tags are skipped.
std::vector<WString> GetChildTexts(const Platform::XML::NodeChildren& children,
                                   const std::string& tag);

template <class T> struct StoredForm {
    // QzvPref::Detail::BadConversion for a text that is not a T.
    static T load(const Platform::XML::Node& node) { return node.getValue<T>(); }
    static void store(Platform::XML::Node& node, const T& value) { node.setValue<T>(value); }
};

template <> struct StoredForm<std::vector<WString>> {
    static std::vector<WString> load(const Platform::XML::Node& node) {
        return GetChildTexts(node.children, "listElement");
    }
    // Replaces every child of the element; its own text stays.
    static void store(Platform::XML::Node& node, const std::vector<WString>& items) {
        node.children.setAll<WString>("listElement", items);
    }
};

} // namespace Zantiq::Orvella::DataBinding
