// Reading a list of wide strings back from the child elements of one element.
#include "databinding/xml_values.h"

#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::DataBinding {

std::vector<WString> GetChildTexts(const Platform::XML::NodeChildren& children,
                                   const std::string& tag) {
    std::vector<WString> items;
    for (const Platform::XML::Node* child : children)
        if (child->name == tag) items.emplace_back(utf8_to_w(child->value));
    return items;
}

} // namespace Zantiq::Orvella::DataBinding
