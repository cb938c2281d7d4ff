// Every alert the program's code raises by list and index has its text in
// the shipped string table: the sources are read for the calls of the alert
// routines (and of the program's own wrappers around them), the numbers are
// taken from literals and named constants, and each key is looked up.
#include "indexed_strings_fixture.h"

#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace orvella_test;
using Zantiq::Orvella::Platform::String::Table;

// One routine that shows an alert: its name, and which of its arguments give
// the list and the index. A list argument of -1 means the fixed list
// `list`; `textArgument` is the argument that, when it is anything but an
// empty text, makes the alert show that text instead of a table entry.
struct AlertRoutine {
    const char* name;
    int argumentCount;
    int listArgument;
    int list;
    int indexArgument;
    int textArgument = -1;
};

const AlertRoutine kAlertRoutines[] = {
    // The alert routines themselves.
    {"stop_alert", 1, -1, 1, 0},
    {"stop_alert", 4, 0, 0, 1, 2},
    {"caution_alert", 4, 0, 0, 1, 2},
    {"note_alert", 4, 0, 0, 1, 2},
    {"error_scripting", 1, -1, 32, 0},
    // The program's wrappers that pass their alert number on.
    {"failWithAlert", 1, -1, 9876, 0},   // a failed start-up step
    {"refusePath", 2, -1, 1, 0},         // a script's refused file
    {"refuse", 1, -1, 1, 0},             // a refused press or feather
    {"refuse", 3, 1, 0, 2},              // the same with a list
    {"alert", 1, -1, 1, 0},              // the brush engine's pen set
};

std::string readFile(const std::filesystem::path& path) { return ScratchFolder::read(path.string()); }

// The arguments of the call whose "(" is at `open`, split at top-level
// commas; nothing when the parentheses do not close.
std::optional<std::vector<std::string>> callArguments(const std::string& text, size_t open) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            if (depth++ > 0) arguments.back() += c;
        } else if (c == ')') {
            if (--depth == 0) return arguments;
            arguments.back() += c;
        } else if (c == ',' && depth == 1) {
            arguments.emplace_back();
        } else if (depth > 0) {
            arguments.back() += c;
        }
    }
    return std::nullopt;
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The named constants "kName = number" of a source text (in definitions and
// enumerations), in order.
std::vector<std::pair<std::string, int>> namedConstants(const std::string& text) {
    std::vector<std::pair<std::string, int>> found;
    for (size_t at = text.find('k'); at != std::string::npos; at = text.find('k', at + 1)) {
        if (at > 0 && isWordCharacter(text[at - 1])) continue;
        size_t end = at;
        while (end < text.size() && isWordCharacter(text[end])) ++end;
        size_t i = end;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] != '=' || (i + 1 < text.size() && text[i + 1] == '=')) continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const size_t digits = i + (i < text.size() && text[i] == '-' ? 1 : 0);
        size_t j = digits;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j == digits || j - i > 9) continue;
        size_t k = j;
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
        if (k < text.size() && (text[k] == ';' || text[k] == ',' || text[k] == '}'))
            found.emplace_back(text.substr(at, end - at), std::stoi(text.substr(i, j - i)));
    }
    return found;
}

// Where each call of `name` opens its parentheses.
std::vector<size_t> callsOf(const std::string& text, const std::string& name) {
    std::vector<size_t> opens;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && isWordCharacter(text[at - 1])) continue;
        size_t i = at + name.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() && text[i] == '(') opens.push_back(i);
    }
    return opens;
}

bool isNumber(const std::string& s) {
    const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > first && std::all_of(s.begin() + long(first), s.end(),
                                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

class SourceScan {
public:
    explicit SourceScan(const std::filesystem::path& root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                mFiles[entry.path().lexically_relative(root).string()] = readFile(entry.path());
        }
        for (const auto& [file, text] : mFiles)
            for (const auto& [name, value] : namedConstants(text)) mConstants[name].push_back({file, value});
    }

    // The values an argument can have: a number, a named constant (its
    // definition in the same file, else every definition), either branch of
    // a condition; nothing for a variable.
    std::set<int> values(const std::string& argument, const std::string& file) const {
        const std::string a = trimmed(argument);
        if (isNumber(a)) return {std::stoi(a)};
        for (const char* cast : {"short(", "int16_t("})
            if (a.rfind(cast, 0) == 0 && a.back() == ')')
                return values(a.substr(std::strlen(cast), a.size() - std::strlen(cast) - 1), file);
        if (const size_t question = a.find('?'); question != std::string::npos) {
            const size_t colon = a.find(':', question);
            if (colon == std::string::npos) return {};
            std::set<int> both = values(a.substr(question + 1, colon - question - 1), file);
            for (int v : values(a.substr(colon + 1), file)) both.insert(v);
            return both;
        }
        const auto found = mConstants.find(a);
        if (found == mConstants.end()) return {};
        std::set<int> same, all;
        for (const auto& [where, value] : found->second) {
            all.insert(value);
            if (where == file) same.insert(value);
        }
        return same.empty() ? all : same;
    }

    // Every "list_index" key raised, with where it is raised.
    std::map<std::string, std::string> alertKeys() const {
        std::map<std::string, std::string> keys;
        for (const auto& [file, text] : mFiles) {
            for (const AlertRoutine& routine : kAlertRoutines) {
                for (const size_t open : callsOf(text, routine.name)) {
                    const auto arguments = callArguments(text, open);
                    if (!arguments || int(arguments->size()) != routine.argumentCount) continue;
                    if (routine.textArgument >= 0 &&
                        trimmed((*arguments)[size_t(routine.textArgument)]) != "TKvoStringUTF8()")
                        continue;
                    const std::set<int> lists = routine.listArgument < 0
                                                    ? std::set<int>{routine.list}
                                                    : values((*arguments)[size_t(routine.listArgument)], file);
                    const std::set<int> indices = values((*arguments)[size_t(routine.indexArgument)], file);
                    const int line = 1 + int(std::count(text.begin(), text.begin() + long(open), '\n'));
                    for (int list : lists)
                        for (int index : indices)
                            keys.emplace(std::to_string(list) + "_" + std::to_string(index),
                                         file + ":" + std::to_string(line));
                }
            }
        }
        return keys;
    }

private:
    std::map<std::string, std::string> mFiles;
    std::map<std::string, std::vector<std::pair<std::string, int>>> mConstants;
};

class AlertKeys : public IndexedStrings {};

TEST_F(AlertKeys, EveryAlertTheCodeRaisesHasItsText) {
    const SourceScan scan(std::filesystem::path(resources_dir()).parent_path() / "src");
    const std::map<std::string, std::string> keys = scan.alertKeys();
    // The scan finds the alerts of the painting tools, the brush engine and
    // the start-up, raised through the routines and their wrappers.
    for (const char* known : {"111_30", "111_219", "1_606", "1_24", "1_292", "9876_3", "32_27", "222_136"})
        EXPECT_TRUE(keys.count(known)) << known << " is raised in the code";
    for (const auto& [key, where] : keys)
        EXPECT_TRUE(Table::instance()->stringExists(L"Str#", utf8_to_w(key)))
            << "alert " << key << " (raised at " << where << ") has no text";
}

// The buttons of the keyed alerts are named by keys of the same table.
TEST_F(AlertKeys, TheButtonsOfKeyedAlertsHaveTheirCaptions) {
    for (const char* key : {"DontSave", "Save", "Cancel", "Build", "LoadNozzle"})
        EXPECT_TRUE(Table::instance()->stringExists(L"Str#", utf8_to_w(key))) << key;
}

} // namespace
