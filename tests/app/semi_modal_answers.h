// The framework's dialog as a semi-modal effect dialog shows it in the started
// program, answered by the test: it keeps the OK and Cancel responders for the
// test to press, and the host that loads it keeps the layouts asked for.
#pragma once

#include <string>
#include <vector>

#include "effects/semi_modal_dialog.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"

namespace app_test {

class SemiModalAnswer final : public Zantiq::Orvella::Framework::IDialog {
public:
    int run() override { return 0; }
    void release() override { delete this; }
    bool openSemiModal(Zantiq::Orvella::DataBinding::IEventResponder* okResponder,
                       Zantiq::Orvella::DataBinding::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    bool isReady() override { return true; }
    Zantiq::Orvella::DataBinding::IEventResponder* ok = nullptr;
    Zantiq::Orvella::DataBinding::IEventResponder* cancel = nullptr;
};

class SemiModalAnswers final : public Zantiq::Orvella::Effects::ISemiModalHost {
public:
    Zantiq::Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        last = new SemiModalAnswer;
        return last;
    }
    std::vector<std::wstring> asked;
    SemiModalAnswer* last = nullptr;
};

// Presses a button whose responder the dialog handed over.
inline void PressAnswer(Zantiq::Orvella::DataBinding::IEventResponder* button) {
    if (button == nullptr) return;
    Zantiq::Orvella::DataBinding::EventClick click;
    click.registerForEvent(button);
    click.fireEvent(nullptr);
}

} // namespace app_test
