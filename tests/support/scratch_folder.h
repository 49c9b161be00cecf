#pragma once
// A folder of a test's own for the files it writes: made empty before each test, removed after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder : public ::testing::Test {
 protected:
  // `name` tells the folder apart from other suites' that may run at once.
  explicit ScratchFolder(const std::string& name)
      : Dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {}

  void SetUp() override {
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  // Writes `text` to the file `name` in the folder; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = Dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  const std::filesystem::path Dir;
};
