// The source tree's resources folder, for benchmarks that load the shipped
// resources. The build writes it into a generated file, so that no compile
// command names the source folder.
#pragma once

#include <string>

const char* bench_resources_dir();

// A scratch folder of the user's own (/tmp/PREFIX-XXXXXX) holding the XDG data,
// config, cache and runtime folders, which the environment then names, with
// ORVELLA_RESOURCES naming the source tree's resources: a benchmark's program
// starts as a new user's would and writes nowhere else. Empty when the folder
// cannot be made.
std::string bench_user_folders(const char* prefix);
