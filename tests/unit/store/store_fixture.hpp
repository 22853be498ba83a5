// A fresh temporary logfiles root per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Gives each test its own empty directory under the system temp path, named from the process id,
// the suite and the test, and removes it before and after the test.
class StoreRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("mv_store_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // root is the same path as a string; touch and TearDown use root_.
    root = root_.string();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Creates a file (and its folders) below the root.
  void touch(const std::string& rel, const std::string& content = "x") {
    auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream writes and closes within this statement, so the file is complete when
    // touch returns.
    std::ofstream(p) << content;
  }
  std::string root;
  std::filesystem::path root_;
};
