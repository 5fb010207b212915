#pragma once

// A fresh directory under the system's temporary directory for one test,
// removed with everything in it when the test ends.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace QZTest {

class TempDir {
public:
  TempDir() {
    static std::atomic<unsigned> serial{0};
    const auto name = "qzchem-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    root = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path(const std::string& leaf) const { return (root / leaf).string(); }

  std::string write(const std::string& leaf, const std::string& bytes) const {
    const auto p = path(leaf);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::filesystem::path root;
};

// Bytes 0..255 repeated with a twist, so that windows and offsets are visible.
inline std::string patternBytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

}  // namespace QZTest
