// Shared set-up of the user-interface tests: one QApplication on Qt's
// offscreen platform for the whole program, the shipped resources folder,
// the command table's rows saved and put back around each test, and a
// framework made fresh per test with its reports collected.
#pragma once

#include "commands/command_table.h"
#include "support/test_support.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvella_test {

inline std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}
// The framework's report lines go to Reports().
struct CollectingReport : Zantiq::Orvella::UI::IFrameworkReport {
    void Report(const std::string& line) override { Reports().push_back(line); }
};
inline CollectingReport& CollectReport() {
    static CollectingReport report;
    return report;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        savedRows.assign(rows, rows + count);
        Reports().clear();
        Zantiq::Orvella::UI::FrameworkReport::set(&CollectReport());
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    }
    void TearDown() override {
        Zantiq::Orvella::UI::EndUserExperience();
        Zantiq::Orvella::UI::SetLayoutFolder({});
        Zantiq::Orvella::UI::FrameworkReport::set(nullptr);
        size_t count = 0;
        UIITEM_DATA* rows = command_table_rows(&count);
        std::copy(savedRows.begin(), savedRows.end(), rows);
    }

    // A framework over the shipped layouts (or the folder given), with its
    // menu bar built and its palettes prepared in start-up's order.
    Zantiq::Orvella::UI::QtUserExperience& start(const std::string& folder = {}) {
        Zantiq::Orvella::UI::SetLayoutFolder(folder);
        Zantiq::Orvella::UI::CreateUserExperience(nullptr);
        auto* framework = Zantiq::Orvella::UI::CurrentFramework();
        EXPECT_NE(framework, nullptr);
        framework->menuBar("MainOrvellaMenuBar");
        framework->hold(true);
        framework->prepare();
        framework->hold(false);
        return *framework;
    }

    static std::string shippedLayouts() {
        return orvella_test::resource_path("en.lproj/Framework/Layouts");
    }

    std::vector<UIITEM_DATA> savedRows;
};

} // namespace orvella_test
