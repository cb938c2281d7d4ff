// An alert presenter that keeps what it was asked to show (message texts and
// string-table keys) and answers every message with `answer`, keyed ones
// with 1; and the shipped string table, for tests that tell alerts by their
// texts.
#pragma once

#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "support/test_support.h"

#include <string>
#include <vector>

namespace orvella_test {

class RecordingAlertPresenter : public Zantiq::Orvella::Resources::IAlertPresenter {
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
    // The text of the alert with that "Str#" key, as `shown` keeps it.
    static std::string textOf(const char* key) {
        const std::wstring text =
            Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", utf8_to_w(key));
        return std::string(text.begin(), text.end());
    }

    std::vector<std::string> shown;
    signed char answer = 1;
};

// A recording presenter that is the program's alert presenter while it
// lives (so a test that stops half-way leaves none behind).
class InstalledAlertPresenter : public RecordingAlertPresenter {
public:
    InstalledAlertPresenter() : mBefore(Zantiq::Orvella::Resources::AlertPresenterSlot::set(this)) {}
    ~InstalledAlertPresenter() { Zantiq::Orvella::Resources::AlertPresenterSlot::set(mBefore); }
    InstalledAlertPresenter(const InstalledAlertPresenter&) = delete;
    InstalledAlertPresenter& operator=(const InstalledAlertPresenter&) = delete;

private:
    Zantiq::Orvella::Resources::IAlertPresenter* mBefore;
};

// While it lives, the string table is the shipped one, read afresh; the
// next use after it reads the table again.
class ShippedStrings {
public:
    ShippedStrings() { Zantiq::Orvella::Platform::String::Table::finalize(); }
    ~ShippedStrings() { Zantiq::Orvella::Platform::String::Table::finalize(); }
    ShippedStrings(const ShippedStrings&) = delete;
    ShippedStrings& operator=(const ShippedStrings&) = delete;

private:
    ScopedEnv mResources{"ORVELLA_RESOURCES", resources_dir()};
};

} // namespace orvella_test
