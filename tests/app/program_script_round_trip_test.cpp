// Every script a user may hold reads and writes as it always did: each script
// under tests/data, each token seed of the fuzz corpus and a made token of
// every kind the started program's vocabulary knows is read, written as text,
// listed and read back, and the hash of each result is compared with
// tests/data/script/round_trip_hashes.tsv. ORVELLA_UPDATE_GOLDEN=1 writes
// that file from the program instead.
#include "program_fixture.h"

#include "platform/strings/string_conversions.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace program_script_round_trip_test {
namespace {

namespace fs = std::filesystem;

std::string Hash(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Records a result's hash under `key`; a key given several results keeps the
// hash of the chain.
void Put(std::map<std::string, std::string>& out, const std::string& key, const std::string& hash) {
    auto [at, fresh] = out.emplace(key, hash);
    if (!fresh) at->second = Hash(at->second + hash);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Script text read into a memory session: its bytes (empty when nothing
// could be recorded) and whether every line was taken.
std::string TextToSession(const std::string& text, bool* ok) {
    session_channel* c = token_start(1, 2);
    if (!c) return {};
    bool read = false;
    if (std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb")) {
        read = text_stream_to_session(c, in, long(text.size()));
        std::fclose(in);
    }
    token_end(c);
    std::string bytes;
    if (c->buffer && *c->buffer) bytes.assign(*c->buffer, size_t(channel_bytes_written(c)));
    session_dispose(c);
    if (ok) *ok = read;
    return bytes;
}

// A session written as text, with the writer's result in front.
std::string SessionToText(const std::string& bytes) {
    char* text = nullptr;
    size_t length = 0;
    ScriptWriteResult result = kWriteNoSession;
    if (std::FILE* out = open_memstream(&text, &length)) {
        result = session_to_text_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, false);
        std::fclose(out);
    }
    std::string s = std::to_string(int(result)) + "\n" + (text ? std::string(text, length) : std::string());
    std::free(text);
    return s;
}

// The script list's elements of every token of the session, one line each,
// with the handler's answer.
std::string SessionToList(const std::string& bytes) {
    std::ostringstream out;
    script_list_builder& list = script_list();
    list.sl_elt_proc = [&out](const script_list_element& e, short, short) {
        out << ::w_to_utf8(static_cast<std::wstring>(e.label)) << '|' << e.value_offset << '|' << e.value_size
            << '|' << e.element_kind << '|' << e.short_min << '|' << e.short_max << '|' << e.long_min << '|'
            << e.long_max << '|' << e.real_min << '|' << e.real_max << '\n';
    };
    session_channel* c = session_init(1, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const script_vocabulary_tables& tables = script_vocabulary();
    for (int step = 0; c && step < 4096; ++step) {
        const int32_t offset = get_session_offset(c);
        token_header h;
        if (session_get_header(c, &h) != 0) break;
        bool answered = true;
        if (h.token == 5 || h.token == 6 || h.token == 349) {
            const short p = decode_parameter_number(h.flags);
            if (IsSimpleParam(p))
                answered = GetSimpleParam(p)->ListGenerate(c, &h);
            else if (p >= 0 && p < kParameterTableSize && tables.pn_table[p].handler)
                answered = tables.pn_table[p].handler(kRequestList, c, &h, nullptr, false);
        } else if (h.token < kTokenTableSize && tables.to_table[h.token].handler) {
            answered = tables.to_table[h.token].handler(kRequestList, c, &h, nullptr, false);
        }
        out << "token " << h.token << ' ' << answered << '\n';
        if (!session_address(c, offset + int32_t(h.length))) break;
    }
    if (c) session_dispose(c);
    list.sl_elt_proc = nullptr;
    return out.str();
}

// The round trip of a session's bytes: its text, its list, and the bytes
// that text reads back into.
void SessionRoundTrip(const std::string& name, const std::string& bytes, std::map<std::string, std::string>& out) {
    Put(out, name + "\tbytes", Hash(bytes));
    const std::string text = SessionToText(bytes);
    Put(out, name + "\ttext", Hash(text));
    Put(out, name + "\tlist", Hash(SessionToList(bytes)));
    bool ok = false;
    const std::string again = TextToSession(text.substr(text.find('\n') + 1), &ok);
    Put(out, name + "\treread", Hash(std::to_string(ok) + again));
}

// Script text read into a session, and that session's round trip.
void TextRoundTrip(const std::string& name, const std::string& text, std::map<std::string, std::string>& out) {
    bool ok = false;
    const std::string bytes = TextToSession(text, &ok);
    Put(out, name + "\tread", Hash(std::to_string(ok)));
    SessionRoundTrip(name, bytes, out);
}

void PutBig(std::string& s, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s.push_back(char((value >> (8 * i)) & 0xFF));
}

// Token payloads: zeros of several lengths, small 16-bit counts, and bytes of
// a fixed pseudo-random sequence.
std::vector<std::string> Payloads() {
    std::vector<std::string> payloads;
    for (size_t n : {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 64}) payloads.emplace_back(n, '\0');
    std::string counts;
    for (uint32_t i = 0; i < 24; ++i) PutBig(counts, i % 3, 2);
    payloads.push_back(counts);
    uint32_t seed = 12345;
    std::string noise;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.push_back(char((seed >> 16) & 0x7F));
    }
    payloads.push_back(noise);
    return payloads;
}

std::string Token(uint16_t token, uint16_t flags, const std::string& payload) {
    std::string s;
    PutBig(s, token, 2);
    PutBig(s, flags, 2);
    PutBig(s, uint32_t(payload.size() + 8), 4);
    return s + payload;
}

class ProgramScriptRoundTrip : public app_test::DocumentProgramTest {};

TEST_F(ProgramScriptRoundTrip, EveryScriptAndTokenKindReadsAndWritesAsRecorded) {
    std::map<std::string, std::string> hashes;
    const fs::path data = orvella_test::test_data_path("");
    for (const auto& entry : fs::recursive_directory_iterator(data / "script")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), data).generic_string();
        const std::string bytes = ReadFile(entry.path());
        if (entry.path().extension() == ".txt")
            TextRoundTrip(relative, bytes, hashes);
        else if (entry.path().extension() == ".bin")
            SessionRoundTrip(relative, bytes, hashes);
    }
    TextRoundTrip("wet/watercolour_wash.txt", ReadFile(data / "wet/watercolour_wash.txt"), hashes);
    // The seeds of the script fuzz targets, as text and as tokens.
    const fs::path corpus = fs::path(orvella_test::resources_dir()).parent_path() / "fuzz" / "corpus";
    for (const char* target : {"bucket_tokens", "canvas_tokens", "colour_range", "effect_arguments", "fill_tokens",
                               "frisket_selection", "gradient_tokens", "impasto_tokens", "path_selection_text",
                               "pattern_tokens", "pen_tokens", "shape_attr_tokens", "shape_tokens", "wand_tokens",
                               "weave_tokens"}) {
        if (!fs::is_directory(corpus / target)) continue;
        for (const auto& entry : fs::directory_iterator(corpus / target)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = std::string("seed/") + target + "/" + entry.path().filename().string();
            const std::string bytes = ReadFile(entry.path());
            TextRoundTrip(name + "\tas-text", bytes, hashes);
            SessionRoundTrip(name + "\tas-tokens", bytes, hashes);
        }
    }
    // A made token of every kind the vocabulary has a handler for, and of
    // every parameter change, each alone in a session.
    const script_vocabulary_tables& tables = script_vocabulary();
    const std::vector<std::string> payloads = Payloads();
    for (int t = 1; t < kTokenTableSize; ++t) {
        if (t == 5 || t == 6 || t == 349 || !tables.to_table[t].handler) continue;
        for (size_t i = 0; i < payloads.size(); ++i)
            for (uint16_t flags : {0, 1})
                SessionRoundTrip("token/" + std::to_string(t), Token(uint16_t(t), flags, payloads[i]), hashes);
    }
    for (int p = 0; p < kParameterTableSize; ++p) {
        if (!tables.pn_table[p].handler && !IsSimpleParam(p)) continue;
        for (uint16_t token : {5, 6})
            for (size_t i = 0; i < 4; ++i)
                SessionRoundTrip("parameter/" + std::to_string(p),
                                 Token(token, encode_parameter_number(short(p)), payloads[i * 2 + 2]), hashes);
    }

    std::ostringstream table;
    table << "# what\tform\thash\n";
    for (const auto& [what, hash] : hashes) table << what << '\t' << hash << '\n';
    const fs::path golden = data / "script" / "round_trip_hashes.tsv";
    if (const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
        std::ofstream(golden, std::ios::binary) << table.str();
        return;
    }
    std::map<std::string, std::string> recorded;
    std::istringstream expected(ReadFile(golden));
    for (std::string line; std::getline(expected, line);) {
        const size_t cut = line.rfind('\t');
        if (line.empty() || line[0] == '#' || cut == std::string::npos) continue;
        recorded[line.substr(0, cut)] = line.substr(cut + 1);
    }
    ASSERT_FALSE(recorded.empty()) << golden;
    int differing = 0;
    for (const auto& [what, hash] : recorded) {
        const auto found = hashes.find(what);
        const std::string got = found == hashes.end() ? "(missing)" : found->second;
        if (got != hash && ++differing <= 20) ADD_FAILURE() << what << ": recorded " << hash << ", now " << got;
    }
    for (const auto& [what, hash] : hashes)
        if (!recorded.count(what) && ++differing <= 20) ADD_FAILURE() << what << ": not recorded, now " << hash;
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace program_script_round_trip_test
