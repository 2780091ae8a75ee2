#pragma once
// A folder of small text files made at run time for tests; removed with its
// contents when the object goes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvel::test {

class FileTree {
  public:
    FileTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvel-tree-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern + "/";
    }
    ~FileTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    // The folder, ending with "/".
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + relative; }

    // Writes a file (creating its folders) and returns its path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string folder(const std::string& relative) const {
        std::filesystem::create_directories(path(relative));
        return path(relative) + "/";
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    std::string root_;
};

} // namespace orvel::test
