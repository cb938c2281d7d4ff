// An alert presenter that keeps what it was asked to show (message texts and
// string-table keys) and answers every message with `answer`, keyed ones
// with 1.
#pragma once

#include "resources/alerts.h"

#include <string>
#include <vector>

namespace orvella_test {

class RecordingAlertPresenter : public Zantiq::Orvella::Framework::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        shown.emplace_back(text.begin(), text.end());
        return answer;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        shown.push_back(key);
        return 1;
    }
    std::vector<std::string> shown;
    signed char answer = 1;
};

} // namespace orvella_test
