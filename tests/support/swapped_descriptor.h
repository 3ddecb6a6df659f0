// Puts a temporary file in place of one of the standard descriptors for the
// life of the object; contents() reads what was written to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

class swapped_descriptor {
  public:
    swapped_descriptor(int descriptor, const std::string& initial) : descriptor_(descriptor) {
        char name[] = "/tmp/swapped_descriptor_XXXXXX";
        int fd = mkstemp(name);
        path_ = name;
        EXPECT_EQ(write(fd, initial.data(), initial.size()), static_cast<ssize_t>(initial.size()));
        lseek(fd, 0, SEEK_SET);
        saved_ = dup(descriptor_);
        dup2(fd, descriptor_);
        close(fd);
    }
    ~swapped_descriptor() {
        restore();
        unlink(path_.c_str());
    }
    swapped_descriptor(const swapped_descriptor&) = delete;
    swapped_descriptor& operator=(const swapped_descriptor&) = delete;
    void restore() {
        if (saved_ < 0) return;
        dup2(saved_, descriptor_);
        close(saved_);
        saved_ = -1;
    }
    std::string contents() const {
        std::string text;
        FILE* file = std::fopen(path_.c_str(), "rb");
        for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
        std::fclose(file);
        return text;
    }

  private:
    int descriptor_;
    int saved_ = -1;
    std::string path_;
};
