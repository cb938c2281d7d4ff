// Runs a fuzz target over files without libFuzzer, so the targets build with
// any compiler and their seed corpora run as ordinary tests under the
// sanitizers. Arguments are files or folders (every regular file in them, in
// name order). Exits non-zero when an argument cannot be read; a fault in the
// reader under test stops the program through the sanitizers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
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
                if (!RunFile(path)) return 1;
                ++files;
            }
        } else {
            if (!RunFile(arg)) return 1;
            ++files;
        }
    }
    std::printf("%d inputs ran\n", files);
    return files > 0 ? 0 : 1;
}
