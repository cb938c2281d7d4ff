// The remote connection's access code: made at random on first use and kept
// in a file only the user may read, never in the preferences.
#pragma once

#include <string>

namespace Zantiq::Orvella::Remote {

// Characters of a made code (no look-alikes such as 0/O or 1/l).
constexpr size_t kAccessCodeLength = 10;
// Longest code read from the file or a request.
constexpr size_t kMaxAccessCode = 64;

// The code file under the user's configuration folder.
std::string access_code_path();
// Makes the folder and each missing folder above it, readable by the user
// alone; false, with the reason, when one cannot be made.
bool make_private_folder(const std::string& folder, std::string& error);
// The code kept at path, made (random, mode 0600) when the file is missing.
// Empty, with error set, when the file cannot be read or written, is not
// the user's alone, or holds no valid code.
std::string load_or_make_access_code(const std::string& path, std::string& error);
// The shortest code the user may choose.
constexpr size_t kMinChosenAccessCode = 6;
// Keeps a code the user chose (kMinChosenAccessCode to kMaxAccessCode
// printable characters, no spaces); false, with error set and the kept code
// unchanged, otherwise.
bool set_access_code(const std::string& path, const std::string& code, std::string& error);
// Replaces the kept code with a new random one; empty on failure.
std::string renew_access_code(const std::string& path, std::string& error);
// A random code from the system's generator; empty when it fails.
std::string random_access_code();
// Whether a and b are the same, in a time that depends only on their lengths
// (every byte of the longer one is looked at).
bool same_code(const std::string& a, const std::string& b);
// 16 random bytes as 32 lowercase hexadecimal digits; empty on failure.
std::string random_session_id();

} // namespace Zantiq::Orvella::Remote
