// Shared set-up of the command tests: the shipped resources folder (the item
// strings and the messages are read once per process, so every test points
// at the same folder), a host that records what the table asks, and a
// presenter that records the messages shown.
#pragma once

#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvella_test {

class RecordingHost : public Zantiq::Orvella::Commands::ICommandHost {
public:
    bool EditNullActive() override { return editNull; }
    bool AcceptStateChange(uint32_t commandId) override {
        // The question is recorded before the answer is given, so a refused change is listed too.
        stateQuestions.push_back(commandId);
        return acceptState;
    }
    void EventReceived() override { ++events; }
    bool ItemAlias(const std::string& key, std::string& alias) override {
        const auto it = aliases.find(key);
        // An unknown key returns false and leaves the caller's alias as it was.
        if (it == aliases.end()) return false;
        alias = it->second;
        return true;
    }
    uint32_t ItemShortcut(const std::string& key) override {
        const auto it = shortcuts.find(key);
        // Uses find rather than operator[], which would insert an entry for each key asked; 0
        // stands for no shortcut.
        return it == shortcuts.end() ? 0 : it->second;
    }
    bool RunUnknownItem(const std::string& key, const std::string&) override {
        unknownItems.push_back(key);
        return knowsUnknownItems;
    }
    bool DynamicMenuCommand(const std::string& source, short index) override {
        dynamicCommands.push_back({source, index});
        return true;
    }
    void MenuUpdate() override { ++menuUpdates; }
    void Report(const std::string& line) override { reports.push_back(line); }
    Zantiq::Orvella::Brush::IChosenBrush* BrushToHand() override { return brush; }

    // The brush session the host offers the table's callers (null: none).
    Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr;
    bool editNull = false;
    bool acceptState = true;
    bool knowsUnknownItems = false;
    int events = 0;
    int menuUpdates = 0;
    std::vector<std::string> reports;
    std::vector<uint32_t> stateQuestions;
    std::map<std::string, std::string> aliases;
    std::map<std::string, uint32_t> shortcuts;
    std::vector<std::string> unknownItems;
    std::vector<std::pair<std::string, short>> dynamicCommands;
};

class MessagePresenter : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(text);
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        // Stores the key itself, widened character by character, which suits plain ASCII keys.
        // Keyed and plain messages share one list, so their relative order can be checked.
        shown.push_back(std::wstring(key.begin(), key.end()));
        return 1;
    }
    std::vector<std::wstring> shown;
};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        // A copy by value, so a test may change rows in place.
        saved.assign(rows, rows + count);
        Zantiq::Orvella::Commands::CommandHostSlot::set(&host);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
        SetNoAlerts(false);
        in_modal_menu_state = false;
        tearing_off_menu = false;
        tear_off_menu_guid.clear();
        MenuTearOffPick::set(nullptr);
    }
    void TearDown() override {
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        // Copies into the existing rows, so the table must still hold at least as many as SetUp
        // saved.
        std::copy(saved.begin(), saved.end(), rows);
        // The slots were given the addresses of members, so they are cleared here, before the
        // fixture object is destroyed.
        Zantiq::Orvella::Commands::CommandHostSlot::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        in_modal_menu_state = false;
        tearing_off_menu = false;
        MenuTearOffPick::set(nullptr);
    }

    orvella_test::ShippedStrings resources; // the shipped texts, read afresh
    ScopedEnv lang{"LANG", "en_US.UTF-8"};
    RecordingHost host;
    MessagePresenter presenter;
    std::vector<UIITEM_DATA> saved;
};

} // namespace orvella_test
