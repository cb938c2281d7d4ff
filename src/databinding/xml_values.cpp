// Lists of wide strings kept as the child elements of one XML element.
#include "databinding/xml_values.h"

namespace Zantiq::Orvella::DataBinding {

std::vector<WString> GetAllValues(const Utility::XML::NodeChildren& children,
                                  const std::string& tag) {
    std::vector<WString> items;
    for (const Utility::XML::Node* child : children)
        if (child->name == tag) items.emplace_back(utf8_to_w(child->value));
    return items;
}

void SetAllValues(Utility::XML::NodeChildren& children, const std::string& tag,
                  const std::vector<WString>& items) {
    children.cleanup();
    for (const WString& item : items) {
        Utility::XML::Node* child = children.create(tag);
        child->value = w_to_utf8(item);
    }
}

} // namespace Zantiq::Orvella::DataBinding
