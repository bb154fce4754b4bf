// A directory of its own for each test, for tests of programs and files
// that write beside them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// dir is made empty before each test and removed after it. Its name holds
// the process and the test, since ctest runs tests side by side.
class scratchdirtest : public ::testing::Test {
  protected:
    explicit scratchdirtest(const char *name) : prefix(name) {}

    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

  private:
    std::string prefix;
};
