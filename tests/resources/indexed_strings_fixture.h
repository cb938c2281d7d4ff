// Test fixture over the program's shipped string tables: the resources
// folder and language are pinned, the string table and the substitution
// service start fresh for each test, and test-only "Str#" entries can be
// added on top.
#pragma once

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/substitution.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace orvella_test {

inline TKvoStringUTF8 utf8(const std::string& text) {
    TKvoStringUTF8 s;
    s.FromUTF8(text.c_str());
    return s;
}

inline std::string dataPath(const std::string& name) {
    return orvella_test::test_data_path("indexed_strings/") + name;
}

// A length-prefixed string from plain bytes (at most 255).
inline std::string pstr(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}
inline const unsigned char* bytes(const std::string& p) {
    return reinterpret_cast<const unsigned char*>(p.data());
}
inline std::string fromPstr(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class IndexedStrings : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Adds the test-only entries to the process-wide table.
    static void loadTestEntries() {
        ASSERT_TRUE(Zantiq::Orvella::Platform::String::Table::instance()->load(
            utf8(dataPath("extra_entries.xml")), false, false));
    }

    static void reset() {
        CStringSubstitution::shutdown();
        Zantiq::Orvella::Platform::String::Table::finalize();
    }

    ScopedEnv mResources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    ScopedEnv mLanguage{"LANG", "en_US.UTF-8"};
};

} // namespace orvella_test
