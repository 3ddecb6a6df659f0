// The text-mode streams, checked on the bytes of real files.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/stream.h"

namespace {

class StreamTest : public TempFileTest {};

TEST_F(StreamTest, NewlinesGoOutAsCrLf) {
    stream* file = stream_open(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (char ch : std::string("ab\nc\n")) EXPECT_EQ(stream_put(file, ch), static_cast<unsigned char>(ch));
    EXPECT_EQ(stream_put(file, 0xFF), 255);  // a byte of 255 is not a failure
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), std::string("ab\r\nc\r\n\xff"));
}

TEST_F(StreamTest, InputDropsCrAndNulKeepsSevenBitsAndStopsAtCtrlZ) {
    write_bytes(std::string("a\r\nb\0\xc3", 6) + "\x1a" + "after");
    stream* file = stream_open(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::string got;
    for (int ch; (ch = stream_get(file)) != -1;) got += static_cast<char>(ch);
    EXPECT_EQ(got, "a\nbC");
    EXPECT_TRUE(stream_eof(file));
    EXPECT_EQ(stream_get(file), -1);
}

TEST_F(StreamTest, OneCharacterPushBack) {
    write_bytes("xy");
    stream* file = stream_open(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(stream_get(file), 'x');
    EXPECT_EQ(stream_unget(file, 'x'), 'x');
    EXPECT_EQ(stream_unget(file, 'x'), -1);  // one character only
    EXPECT_EQ(stream_get(file), 'x');
    EXPECT_EQ(stream_get(file), 'y');
    EXPECT_EQ(stream_get(file), -1);
    EXPECT_EQ(stream_unget(file, -1), -1);   // nothing to push after the end
}

TEST_F(StreamTest, RewriteInPlaceKeepsWhatLiesBeyond) {
    write_bytes("0123456789");
    stream* file = stream_open(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(stream_get(file), '0');
    ASSERT_EQ(stream_seek(file, 0), 0);
    for (char ch : std::string("ab\n")) stream_put(file, ch);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), "ab\r\n456789");
}

TEST_F(StreamTest, ExclusiveCreationRefusesAnExistingFile) {
    write_bytes("keep");
    EXPECT_EQ(stream_open(path.c_str(), "wx"), nullptr);
    EXPECT_EQ(read_bytes(), "keep");
    std::string fresh = directory + "/fresh";
    EXPECT_NE(stream_open(fresh.c_str(), "wx"), nullptr);
}

TEST_F(StreamTest, OnlyRegularFilesOpen) {
    EXPECT_EQ(stream_open(directory.c_str(), "r"), nullptr);
    EXPECT_EQ(stream_open(directory.c_str(), "r+"), nullptr);
    EXPECT_EQ(stream_open("/dev/zero", "r+"), nullptr);
    std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(stream_open(fifo.c_str(), "r+"), nullptr);  // and does not wait for a writer
    EXPECT_EQ(stream_open(fifo.c_str(), "r"), nullptr);
}

TEST_F(StreamTest, AFileWithoutWriteBitsIsReadOnlyForEveryone) {
    write_bytes("x");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(stream_open(path.c_str(), "r+"), nullptr);
    EXPECT_NE(stream_open(path.c_str(), "r"), nullptr);
}

TEST_F(StreamTest, DiscardRemovesTheFile) {
    stream* file = stream_open(path.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    stream_put(file, 'x');
    stream_discard(file);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(StreamTest, AtMostTwentyStreamsCountingTheStandardOnes) {
    write_bytes("x");
    int opened = 0;
    while (stream_open(path.c_str(), "r") != nullptr && opened < 100) ++opened;
    EXPECT_EQ(opened, STREAM_MAX - 3);
}

}  // namespace
