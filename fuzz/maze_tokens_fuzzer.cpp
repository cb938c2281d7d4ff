// Fuzz target: the Maze effect's script line "maze" (token 260) and its maze
// builder. The input is read as script text (read into a session, written
// back and read again) and as a session of binary tokens, each written as
// text and played back (without a document nothing changes); its first
// bytes also give a small maze (posts, seed, pattern, solution) to build.
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/maze_effect.h"
#include "imaging/maze.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <cstring>

namespace {

script_handler maze_token_handler(uint16_t token) {
    return token == Zantiq::Orvella::Effects::kMazeToken ? script_vocabulary().to_table[token].handler : nullptr;
}

void build_fuzzed_maze(const uint8_t* data, size_t size) {
    namespace Im = Zantiq::Orvella::Imaging;
    if (size < 8) return;
    Im::MazeSpec spec;
    // Up to 65 posts either way keeps each input quick.
    spec.postRows = data[0] % 64 + 2;
    spec.postColumns = data[1] % 64 + 2;
    spec.patterned = (data[2] & 1) != 0;
    spec.solve = (data[2] & 2) != 0;
    spec.pattern = data[3] % Im::kMazePatterns;
    std::memcpy(&spec.seed, data + 4, sizeof spec.seed);
    Im::Maze maze;
    if (maze.build(spec) == Im::MazeBuild::built) (void)maze.solution_positions();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_maze", Zantiq::Orvella::Effects::proc_maze);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, maze_token_handler);
    build_fuzzed_maze(data, size);
    return 0;
}
