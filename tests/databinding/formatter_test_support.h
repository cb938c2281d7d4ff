// Test stand-ins for the formatter tests: application services whose string
// table holds the unit texts, and a user number format whose decimal
// separator a test chooses.
#pragma once

#include "databinding/data_formatter_locale.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Zantiq::Orvella::DataBinding::Testing {

// Answers the monitor and memory questions with constants and hands out a
// string table of its own.
class FormatterServices final : public Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 768, 1024}; }
    void adjustRectForScrollBars(Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    Platform::String::Table* stringTable() override { return &table; }

    Platform::String::Table table;
};

// A user number format with a chosen decimal separator.
class FixedNumberFormat final : public IUserNumberFormat {
public:
    std::wstring decimalSeparator() override { return separator; }
    std::wstring separator = L".";
};

// Installs both stand-ins for the test; the string table's "General" section
// holds the unit texts the formatters look up.
class FormatterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char file[] = "/tmp/orvella-formatter-XXXXXX";
        const int fd = ::mkstemp(file);
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::ofstream(file, std::ios::binary) << R"(<?xml version="1.0" encoding="utf-8"?>
<strings>
  <category key="General">
    <string key="Pixels" value="pixels" />
    <string key="Short Form of Pixels" value="px" />
    <string key="DPI" value="dpi" />
    <string key="Percent" value="%" />
    <string key="Degrees" value="&#xB0;" />
    <string key="Degree Word" value=" deg" />
  </category>
</strings>)";
        const bool loaded = services.table.load(TKvoStringUTF8(std::string(file)), false, false);
        std::remove(file);
        ASSERT_TRUE(loaded);
        Framework::AppServicesSlot::set(&services);
        UserNumberFormatSlot::set(&numberFormat);
    }
    void TearDown() override {
        UserNumberFormatSlot::set(nullptr);
        Framework::AppServicesSlot::set(nullptr);
    }

    FormatterServices services;
    FixedNumberFormat numberFormat;
};

} // namespace Zantiq::Orvella::DataBinding::Testing
