// A fresh, empty game directory for each test, made the current directory
// for the test's duration (the programs work in the current directory).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vosk::testing {

class TempGameDir {
 public:
  TempGameDir() {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "vosk-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  ~TempGameDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  const std::filesystem::path& Path() const { return dir_; }
  std::string Dir() const { return dir_.string() + "/"; }

  static void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::filesystem::path& p) { return std::filesystem::exists(p); }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// The whole records of a record file, in order; a partial record at the end
// is left out.  R is a record type with kSize and Image.
template <class R>
std::vector<R> WholeRecords(const std::filesystem::path& file) {
  const std::string bytes = TempGameDir::ReadFile(file);
  std::vector<R> out;
  for (size_t at = 0; at + R::kSize <= bytes.size(); at += R::kSize) {
    typename R::Image image;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), R::kSize, image.begin());
    out.emplace_back(image);
  }
  return out;
}

// A record file holding exactly `records`, in order.
template <class R>
void WriteWholeRecords(const std::filesystem::path& file, const std::vector<R>& records) {
  std::string bytes;
  for (const R& r : records) bytes.append(r.Bytes().begin(), r.Bytes().end());
  TempGameDir::WriteFile(file, bytes);
}

}  // namespace vosk::testing
