// The vocabulary's handler rows as the recorded tables hold them: one line a
// row, its fields apart by tabs, and a recorded table read by the row names.
#pragma once

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "script/builtin_vocabulary.h"
#include "support/test_support.h"

namespace script_test {

inline std::string HandlerLine(const builtin_handler_entry& e) {
    auto text = [](const char* t) { return std::string(t ? t : "-"); };
    return text(e.name) + "\t" + std::to_string(e.subsystem) + "\t" + text(e.keyword) + "\t" +
           std::to_string(int(e.alternate)) + "\t" + text(e.keyword2) + "\t" + std::to_string(int(e.alternate2)) +
           "\t" + std::to_string(e.token) + "\t" + std::to_string(e.requirements) + "\t" +
           std::to_string(e.token_flags) + "\t" + std::to_string(e.parameter) + "\t" +
           (e.long_value ? "1" : "0") + "\t" + (e.builtin ? "1" : "0");
}

// The table's rows in registration order as the handler list holds them,
// under a line naming the fields.
inline std::string HandlerList() {
    std::string list = "# name\tsubsystem\tkeyword\talternate\tkeyword2\talternate2\ttoken\trequirements\t"
                       "token_flags\tparameter\tlong_value\tbuiltin\n";
    size_t n = 0;
    const builtin_handler_entry* rows = builtin_handlers(&n);
    for (size_t i = 0; i < n; ++i) list += HandlerLine(rows[i]) + "\n";
    return list;
}

// The rows of a recorded table (below the test data) by their names; a row
// whose keyword is one of `faceKeywords` has no name of its own and is found
// as "-" and its keyword, its line starting with "-".
inline std::map<std::string, std::string> RecordedHandlerLines(const std::string& relative,
                                                               const std::set<std::string>& faceKeywords = {}) {
    std::map<std::string, std::string> recorded;
    std::ifstream in(orvella_test::test_data_path(relative));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t name_end = line.find('\t');
        const size_t keyword_at = line.find('\t', name_end + 1) + 1;
        const std::string keyword = line.substr(keyword_at, line.find('\t', keyword_at) - keyword_at);
        if (faceKeywords.count(keyword)) recorded["-" + keyword] = "-" + line.substr(name_end);
        else recorded[line.substr(0, name_end)] = line;
    }
    return recorded;
}

// The built table's rows by the same names.
inline std::map<std::string, std::string> BuiltHandlerLines(std::set<std::string>* twice = nullptr) {
    std::map<std::string, std::string> built;
    size_t n = 0;
    const builtin_handler_entry* rows = builtin_handlers(&n);
    for (size_t i = 0; i < n; ++i) {
        const builtin_handler_entry& e = rows[i];
        const std::string key = e.name ? std::string(e.name) : "-" + std::string(e.keyword ? e.keyword : "");
        if (!built.emplace(key, HandlerLine(e)).second && twice) twice->insert(key);
    }
    return built;
}

} // namespace script_test
