// Values of the XML model in their preference text forms: an element's text
// read as a value or replaced by a value's text, a list of wide strings kept
// as child elements, and the form in which a persistent data source of each
// value type is stored in its "datasource" element.
#pragma once

#include "platform/data_binding_types.h"
#include "platform/qzv_pref.h"
#include "platform/string_conversions.h"
#include "platform/xml_document.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// The element's text (UTF-8) read as a T; QzvPref::Detail::BadConversion for
// a text that is not a T.
template <class T> T GetNodeValue(const Utility::XML::Node& node) {
    return QzvPref::FromString<T>(utf8_to_w(node.value));
}

// Replaces the element's text by the value's text in UTF-8; attributes and
// children stay.
template <class T> void SetNodeValue(Utility::XML::Node& node, const T& value) {
    node.value = w_to_utf8(QzvPref::ToString<T>(value));
}

// The text of every child with that tag, in document order, as wide strings.
std::vector<WString> GetAllValues(const Utility::XML::NodeChildren& children,
                                  const std::string& tag);
// Deletes every child, then appends one child with that tag per item, whose
// text is the item in UTF-8.
void SetAllValues(Utility::XML::NodeChildren& children, const std::string& tag,
                  const std::vector<WString>& items);

// How a persistent data source keeps its value in its element: the value's
// text, except for lists of strings, which are "listElement" children.
template <class T> struct StoredForm {
    static T load(const Utility::XML::Node& node) { return GetNodeValue<T>(node); }
    static void store(Utility::XML::Node& node, const T& value) { SetNodeValue<T>(node, value); }
};

template <> struct StoredForm<std::vector<WString>> {
    static std::vector<WString> load(const Utility::XML::Node& node) {
        return GetAllValues(node.children, "listElement");
    }
    static void store(Utility::XML::Node& node, const std::vector<WString>& items) {
        SetAllValues(node.children, "listElement", items);
    }
};

} // namespace Zantiq::Orvella::DataBinding
