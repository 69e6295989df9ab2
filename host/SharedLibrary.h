// A dynamic library opened by path: immediate binding and local symbols, so two plugins (or a
// plugin and the test program) never resolve against each other.
#pragma once

#include <string>

namespace host {

class SharedLibrary {
public:
    // Throws HostError naming the path and the loader's reason when the file cannot be loaded.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Address of an exported symbol, or null when the library has none of that name.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace host
