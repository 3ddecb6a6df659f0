// A fixture with a directory of its own and one file path in it, for tests
// that check the bytes a stream wrote or read.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

#include "runtime/stream.h"

class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skewadj-test-XXXXXX";
        directory = mkdtemp(pattern);
        path = directory + "/skewadj.inf";
    }
    void TearDown() override {
        close_file_streams(nullptr);
        std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void write_bytes(const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read_bytes() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string directory;
    std::string path;
};
