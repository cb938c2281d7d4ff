// The platform environment: the process-wide table of product names and
// version strings, filled once by the entry point before anything reads it,
// and the entry point's own preparation of the process.
#pragma once

#include <map>
#include <set>
#include <string>

namespace Zantiq::Orvella::App {

// Replaces the whole environment with a copy of values.
void setPlatformEnviroment(const std::map<std::string, std::string>& values);
// The value stored under key (exact, case-sensitive), or an empty string.
const std::string& getEnvVariable(const std::string& key);
// The same value as wide characters (from UTF-8).
std::wstring getEnvVariableW(const std::string& key);

// This build's product names and versions, in the order the entry point
// stores them.
std::map<std::string, std::string> ProductEnvironment();

} // namespace Zantiq::Orvella::App

// Set when the application object is about to be made; listeners made after
// it are told the current value at once.
extern bool orvellaCoreEnviromentInitialized;

namespace Zantiq::Orvella::App {

// The entry point's first steps: the calling thread flushes denormals to
// zero (and reads denormal operands as zero), the platform environment and
// the edition's feature set are filled.
void PrepareProcess();

// Whether the calling thread computes with flush-to-zero and
// denormals-are-zero on.
bool DenormalsFlushed();

} // namespace Zantiq::Orvella::App
