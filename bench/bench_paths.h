// The source tree's resources folder, for benchmarks that load the shipped
// resources. The build writes it into a generated file, so that no compile
// command names the source folder.
#pragma once

const char* bench_resources_dir();
