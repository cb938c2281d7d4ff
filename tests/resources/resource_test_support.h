// A private temporary folder for tests that write files; removed afterwards.
#pragma once

#include <string>

#include "support/test_support.h"

// The shared scratch folder, with paths and files named relative to it.
class TempFolder : public orvella_test::ScratchFolder {
public:
    TempFolder() : ScratchFolder("orvella_resources_") {}
    std::string file(const std::string& name) const { return *this / name; }
    std::string read(const std::string& name) const { return ScratchFolder::read(file(name)); }
};
