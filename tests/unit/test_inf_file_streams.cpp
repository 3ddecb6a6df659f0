// What the information file needs of the streams when things go wrong: a
// write that the system refuses is reported, a rewrite after a failed write
// still starts at its place, and a created file is removed by stream_discard.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "runtime/stream.h"

namespace {

class InfFileStreamTest : public TempFileTest {
protected:
    void SetUp() override {
        runtime_start();  /* a write over the size limit fails instead of ending the process */
        TempFileTest::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &saved);
        TempFileTest::TearDown();
    }
    void limit_file_size(rlim_t bytes) {
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void put_text(stream* file, const std::string& text) {
        for (char ch : text) stream_put(file, ch);
    }
    rlimit saved{};
};

TEST_F(InfFileStreamTest, WriteOverTheSizeLimitIsReportedBySyncAndAtTheEnd) {
    write_bytes("0\n");
    stream* file = stream_open(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    limit_file_size(4);
    put_text(file, "a line of more than four bytes\n");
    EXPECT_EQ(stream_sync(file), -1);
    // The failure sticks: a later write that fits does not hide it.
    setrlimit(RLIMIT_FSIZE, &saved);
    stream_seek(file, 0);
    put_text(file, "1\n");
    EXPECT_EQ(stream_sync(file), -1);
    const char* failed = nullptr;
    EXPECT_EQ(close_file_streams(&failed), -1);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(std::string(failed), path);
}

TEST_F(InfFileStreamTest, SyncOfAGoodWriteSucceeds) {
    stream* file = stream_open(path.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    put_text(file, "0\n");
    EXPECT_EQ(stream_sync(file), 0);
    EXPECT_EQ(read_bytes(), "0\r\n");
    EXPECT_EQ(close_file_streams(nullptr), 0);
}

// A seek whose pending output cannot be written still moves, so the rewrite
// lands at the start and not after the text it was to replace.
TEST_F(InfFileStreamTest, SeekAfterAFailedWriteStillMovesToTheStart) {
    write_bytes("old text\r\n");
    stream* file = stream_open(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(stream_get(file), 'o');
    limit_file_size(1);
    put_text(file, "XY");
    EXPECT_EQ(stream_seek(file, 0), -1);
    setrlimit(RLIMIT_FSIZE, &saved);
    put_text(file, "new");
    EXPECT_EQ(close_file_streams(nullptr), -1);
    EXPECT_EQ(read_bytes().substr(0, 3), "new");
}

TEST_F(InfFileStreamTest, CreationNeverTruncatesAndDiscardRemovesTheCreatedFile) {
    write_bytes("kept\r\n");
    EXPECT_EQ(stream_open(path.c_str(), "wx"), nullptr);
    EXPECT_EQ(read_bytes(), "kept\r\n");
    std::string created = directory + "/new.inf";
    stream* file = stream_open(created.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(stream_lock(file), 0);
    put_text(file, "unwritten\n");
    stream_discard(file);
    EXPECT_NE(access(created.c_str(), F_OK), 0);
    EXPECT_EQ(close_file_streams(nullptr), 0);
}

}  // namespace
