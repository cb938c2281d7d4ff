// A private temporary folder for tests that write files; removed afterwards.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/lnx_file_ops.h"

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/orvella_resources_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        mPath = made ? made : "";
    }
    ~TempFolder() {
        if (!mPath.empty()) Zantiq::Orvella::Platform::Linux::DeleteTree(mPath);
    }
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void folder(const std::string& name) const { ::mkdir(file(name).c_str(), 0700); }

private:
    std::string mPath;
};
