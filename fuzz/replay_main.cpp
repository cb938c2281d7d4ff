// Runs a fuzz target over files without libFuzzer, so the targets build with
// any compiler and their seed corpora run as ordinary tests under the
// sanitizers. The first argument names the target; the others are files or
// folders (every regular file in them, in name order). Exits non-zero when the
// target is unknown or an argument cannot be read; a fault in the reader under
// test stops the program through the sanitizers.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_targets.h"

namespace {

bool RunFile(const ReplayTarget& target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

const ReplayTarget* FindTarget(const char* name) {
    for (size_t i = 0; i < kReplayTargetCount; ++i)
        if (std::strcmp(kReplayTargets[i].name, name) == 0) return &kReplayTargets[i];
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const ReplayTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...; targets:\n", argv[0]);
        for (size_t i = 0; i < kReplayTargetCount; ++i) std::fprintf(stderr, "  %s\n", kReplayTargets[i].name);
        return 2;
    }
    int files = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(arg, error))
                if (entry.is_regular_file()) inside.push_back(entry.path());
            if (error) {
                std::fprintf(stderr, "cannot list %s\n", arg.c_str());
                return 1;
            }
            std::sort(inside.begin(), inside.end());
            for (const auto& path : inside) {
                if (!RunFile(*target, path)) return 1;
                ++files;
            }
        } else {
            if (!RunFile(*target, arg)) return 1;
            ++files;
        }
    }
    std::printf("%d inputs ran\n", files);
    return files > 0 ? 0 : 1;
}
