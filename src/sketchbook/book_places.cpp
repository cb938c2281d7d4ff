/*
 * Locates the user's documents folder and Trash from the environment and a helper program, and
 * stores copies of data in the Trash. A trashed item is a pair, a record under info and the
 * content under files, both with the same base name. The record is created first to claim the
 * name, and it is removed again if the content cannot follow. Nothing here throws on a file system
 * error; a failure shows as an empty string, a fallback path or false.
 */
#include "sketchbook/book_places.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

extern char** environ;

namespace {

// What a program prints, run without a shell; "" when it cannot be run or
// fails.
std::string placesProgramOutput(const char* program, const char* argument) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child prints into the pipe and its error messages are discarded, so a failing helper
    // leaves nothing on the user's terminal.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading, or read would never report
    // the end of the output.
    close(fds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[512];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Output beyond the limit is still read but dropped, so the child cannot block on a
            // full pipe. The test comes before the append, so the result can reach 4095 + 512 =
            // 4607 bytes.
            if (out.size() < 4096) out.append(buffer, size_t(n));
        }
    }
    close(fds[0]);
    if (spawned != 0) return {};
    int status = 0;
    // Waiting also reaps the child, which would otherwise stay as a zombie. An interrupted wait is
    // repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// An empty HOME counts as unset; both give /tmp.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}

// A path as a .trashinfo record writes it: every byte outside the unreserved
// set and "/" percent-encoded.
std::string trashEncodedPath(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that those above 127 index the hex table correctly: a
    // space becomes %20, and the UTF-8 pair C3 A9 becomes %C3%A9.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A single write may take only part of the data, so the loop advances by what was accepted and
// repeats interrupted calls.
bool writeAllTo(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

namespace Zantiq::Orvella::Sketchbook {

std::string DocumentsFolder() {
    // The answer is kept for the life of the process, so a later change of HOME or of the user's
    // settings is not noticed.
    static const std::string folder = [] {
        std::string answer = placesProgramOutput("xdg-user-dir", "DOCUMENTS");
        // xdg-user-dir answers the home folder itself when no documents
        // folder is set: that is not one.
        if (answer.empty() || answer[0] != '/' || answer == homeFolder()) answer = homeFolder() + "/Documents";
        if (answer.back() != '/') answer += '/';
        return answer;
    }();
    return folder;
}

std::string TrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as if it were not set.
    const std::string base = data && data[0] == '/' ? std::string(data) : homeFolder() + "/.local/share";
    return base + "/Trash";
}

bool PutIntoTrash(const std::string& name, const std::string& originalPath, const std::string& bytes) {
    const std::string trash = TrashFolder();
    // Errors from creating the folders are not examined, because a missing folder makes the open
    // below fail and the function return false.
    std::error_code ec;
    std::filesystem::create_directories(trash + "/files", ec);
    std::filesystem::create_directories(trash + "/info", ec);
    chmod(trash.c_str(), 0700);
    std::string stem = name, ending;
    // The number goes before the ending: "page.3.png" is tried next as "page.3 2.png". A leading
    // dot starts no ending, so ".notes" becomes ".notes 2".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        ending = name.substr(dot);
    }
    char when[32] = {0};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record =
        "[Trash Info]\nPath=" + trashEncodedPath(originalPath) + "\nDeletionDate=" + when + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string file = attempt == 1 ? name : stem + " " + std::to_string(attempt) + ending;
        const std::string info = trash + "/info/" + file + ".trashinfo";
        // The record is made exclusively: it reserves the name.
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool recorded = writeAllTo(fd, record.data(), record.size());
        close(fd);
        const std::string target = trash + "/files/" + file;
        const int out = recorded ? open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600) : -1;
        // A content file may exist without a record. The name is then taken after all: the record
        // just made is removed and the next number is tried.
        const bool nameTaken = recorded && out < 0 && errno == EEXIST;
        bool written = out >= 0 && writeAllTo(out, bytes.data(), bytes.size());
        // Close can report a delayed write error, so its result counts as part of the write.
        if (out >= 0 && close(out) != 0) written = false;
        if (written) return true;
        // Only a content file created by this attempt is deleted; when the open failed, the file
        // there belongs to another item.
        if (out >= 0) unlink(target.c_str());
        unlink(info.c_str());
        if (nameTaken) continue;
        return false;
    }
    return false;
}

} // namespace Zantiq::Orvella::Sketchbook
