// A text file under the test data that a test makes from what the program
// holds (a table's rows and their counts): ORVELLA_UPDATE_GOLDEN=1 writes it
// anew, else it is compared line by line and the first line that differs is
// named.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvella_test {

// Whether the run writes the golden files instead of comparing them.
inline bool UpdatingGoldenFiles() {
    const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN");
    return update != nullptr && std::strcmp(update, "1") == 0;
}

// Compares `made` with the file `relative` below the test data, or writes it
// there when updating (true: written, the caller skips the rest).
inline bool CompareGoldenText(const std::string& relative, const std::string& made) {
    const std::string path = test_data_path(relative);
    if (UpdatingGoldenFiles()) {
        std::ofstream(path, std::ios::binary) << made;
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << path << " is missing (ORVELLA_UPDATE_GOLDEN=1 writes it)";
        return false;
    }
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream want(recorded), got(made);
    std::string wanted, line;
    for (int number = 1; want || got; ++number) {
        wanted.clear();
        line.clear();
        std::getline(want, wanted);
        std::getline(got, line);
        if (line != wanted) {
            ADD_FAILURE() << path << ":" << number << " holds \"" << wanted << "\", made \"" << line
                          << "\" (ORVELLA_UPDATE_GOLDEN=1 writes the file anew)";
            return false;
        }
    }
    return false;
}

} // namespace orvella_test
