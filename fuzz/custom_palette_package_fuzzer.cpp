// A custom palette package (".box") from outside: any bytes imported as a
// package file. It is imported or refused with a reason; nothing is written
// outside the scratch folder, the working folder is gone afterwards, and
// palettes are added exactly when the import succeeds.
#include "workspace/custom_palettes.h"
#include "workspace/palette_export.h"
#include "workspace/palette_import.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "custom palette package: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    namespace Workspace = Zantiq::Orvella::Workspace;
    static const std::string root = orvella_fuzz::ScratchFolder() + "/custom-palette-package";
    const std::string package = root + "/Fuzz.box";
    const std::string working = root + "/work/";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root, error);
    Workspace::CustomPalUtilities::setTempPath(working);
    std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Workspace::CustomPalettes& model = Workspace::CustomPalettes::instance();
    model.DeleteAllPalettes();
    std::wstring problem;
    const bool imported = Workspace::CustomPalImport(0).importFile(package, problem);
    if (imported != problem.empty()) Fail("the result and the reason disagree");
    if (imported == model.palettes().empty()) Fail("palettes added without an import, or none with one");
    if (fs::exists(working, error)) Fail("the working folder is left");
    for (const auto& entry : fs::directory_iterator(root, error))
        if (entry.path() != fs::path(package)) Fail("written outside the working folder");
    model.DeleteAllPalettes();
    return 0;
}
