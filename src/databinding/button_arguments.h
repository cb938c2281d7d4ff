// The arguments of a button click that carries a text (a page name, a brush
// variant key, a size), and the click of a responder found by name, as a
// list or drawer of the window sends it.
#pragma once

#include "databinding/events.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

class ButtonArguments : public DataBinding::IEventArguments {
public:
    explicit ButtonArguments(std::wstring text) : mText(std::move(text)) {}
    const std::wstring& getText() const { return mText; }

private:
    std::wstring mText;
};

// Sends a click with the text to the responder registered under name; false
// when none is.
inline bool ClickNamedResponder(const std::string& name, const std::wstring& text) {
    DataBinding::EventResponderRegistry* registry = DataBinding::EventResponderRegistry::instance();
    if (registry->find(name) == nullptr) return false;
    DataBinding::EventClick click;
    if (!registry->bind(name, &click)) return false;
    const ButtonArguments arguments(text);
    click.fireEvent(nullptr, &arguments);
    return true;
}

} // namespace Zantiq::Orvella::DataBinding
