// Window benchmarks measure in a child process of their own (a fresh program
// whose window starts as the user's does): the parent starts this program
// again with only that benchmark and a variable set, and reads the figures
// the child prints as "name value" lines ("error TEXT" for a failure).
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench_child {

// Runs this program again with `variable` set and only the benchmarks
// `filter` (a --benchmark_filter pattern) names, and reads its figures.
inline std::map<std::string, double> MeasureInChild(const char* variable, const std::string& filter,
                                                    std::string& error) {
    std::map<std::string, double> figures;
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        error = "cannot find this program";
        return figures;
    }
    path[length] = '\0';
    // The child runs this very program through /proc/self/exe, which holds
    // even when the file its path names was rebuilt (replaced) during the run.
    static char self[] = "/proc/self/exe";
    int output[2];
    if (::pipe(output) != 0) {
        error = "no pipe";
        return figures;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.push_back(std::string(variable) + "=1");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argument = "--benchmark_filter=" + filter;
    char* argv[] = {path, argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        error = "the measuring program did not start";
        return figures;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::istringstream lines(text);
    std::string line;
    const std::regex figure(R"(^([a-z_]+) (-?[0-9.]+)$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (line.rfind("error ", 0) == 0) error = line.substr(6);
        if (std::regex_match(line, match, figure)) figures[match[1]] = std::stod(match[2]);
    }
    if (figures.empty() && error.empty()) error = "the measuring program gave no figures";
    // A child that crashed (at its end too) is no clean measurement.
    if (error.empty() && WIFSIGNALED(status))
        error = "the measuring program ended by signal " + std::to_string(WTERMSIG(status));
    return figures;
}

// What a measuring child ends once it has printed its figures, before the
// process's own end (the program it started, set by the program's holder).
inline std::function<void()>& ChildEnd() {
    static std::function<void()> end;
    return end;
}

// The body of such a benchmark: in the child, `measure` prints the figures;
// in the parent, the child's figures become the benchmark's counters.
template <class Measure>
void RunMeasuredInChild(benchmark::State& state, const char* variable, const std::string& filter, Measure measure) {
    if (std::getenv(variable) != nullptr) {
        for (auto _ : state) {
        }
        measure();
        std::fflush(stdout);
        if (std::function<void()> end = std::exchange(ChildEnd(), nullptr)) end();
        return;
    }
    std::map<std::string, double> figures;
    std::string error;
    for (auto _ : state) figures = MeasureInChild(variable, filter, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const auto& [name, value] : figures) state.counters[name] = value;
}

} // namespace bench_child
