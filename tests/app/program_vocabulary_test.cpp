// The started program's whole script vocabulary against its recorded list:
// every handler row (name, subsystem, keywords, token, requirements, flags,
// parameter number) and every simple parameter, wherever the row is
// declared. Recorded sessions hold these numbers and keywords, so a row may
// move between libraries but never change.
// ORVELLA_UPDATE_GOLDEN=1 writes tests/data/app/program_vocabulary.tsv anew.
#include "color/color_area.h"
#include "program_fixture.h"
#include "script/builtin_vocabulary.h"
#include "script/handler_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace app_test {
namespace {

// The started program's rows and simple parameters, one line each, sorted,
// so that the order of registration (which only the keyword a row shares
// with another decides) plays no part: the rows by name (a brush setting's
// face by its keyword), the simple parameters after them by number.
std::string ProgramVocabularyLines() {
    std::string text = "# name\tsubsystem\tkeyword\talternate\tkeyword2\talternate2\ttoken\trequirements\t"
                       "token_flags\tparameter\tlong_value\tbuiltin\n";
    for (const auto& [name, line] : script_test::BuiltHandlerLines()) text += line + "\n";
    text += "# simple parameter\tnumber\tkeyword\tkind\tminimum\tmaximum\n";
    size_t n = 0;
    const builtin_simple_param_entry* params = builtin_simple_params(&n);
    std::map<int, std::string> byNumber;
    for (size_t i = 0; i < n; ++i) {
        std::ostringstream line;
        line << "simple\t" << params[i].number << "\t" << params[i].keyword << "\t" << params[i].kind << "\t"
             << params[i].minimum << "\t" << params[i].maximum;
        byNumber[params[i].number] = line.str();
    }
    for (const auto& [number, line] : byNumber) text += line + "\n";
    return text;
}

class ProgramVocabulary : public ShellProgramTest {};

TEST_F(ProgramVocabulary, EveryRowAndSimpleParameterIsTheRecordedOne) {
    Zantiq::Orvella::Color::RegisterColorArea();
    ASSERT_TRUE(shell->launch({}));
    const std::string path = orvella_test::test_data_path("app/program_vocabulary.tsv");
    const std::string made = ProgramVocabularyLines();
    if (const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << made;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::set<std::string> recorded, built;
    for (std::string line; std::getline(in, line);) recorded.insert(line);
    std::istringstream madeLines(made);
    for (std::string line; std::getline(madeLines, line);) built.insert(line);
    // Each line missing on one side, so that a difference names its row.
    for (const std::string& line : recorded)
        EXPECT_TRUE(built.count(line)) << "recorded, not in the program: " << line;
    for (const std::string& line : built)
        EXPECT_TRUE(recorded.count(line)) << "in the program, not recorded: " << line;
    EXPECT_GT(built.size(), 500u);
}

} // namespace
} // namespace app_test
