// The text-mode streams, checked on the bytes of real files.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A stream lends what it holds only as stream_get would return it, and
// nothing while a character is pushed back or output is pending; what is
// taken is got, and a write after it lands just past it.
TEST_F(StreamTest, LendsBufferedCharactersUpToTheFirstTranslated) {
    write_bytes("ab\r\ncd");
    stream* file = stream_open(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    const unsigned char* lent = nullptr;
    EXPECT_EQ(stream_lend(file, &lent), 0);  // nothing read yet
    EXPECT_EQ(stream_get(file), 'a');
    ASSERT_EQ(stream_lend(file, &lent), 1);  // "b", up to the CR
    EXPECT_EQ(lent[0], 'b');
    stream_take(file, 1);
    EXPECT_EQ(stream_lend(file, &lent), 0);  // the CR is stream_get's to drop
    EXPECT_EQ(stream_get(file), '\n');
    EXPECT_EQ(stream_unget(file, '\n'), '\n');
    EXPECT_EQ(stream_lend(file, &lent), 0);  // the character pushed back comes first
    EXPECT_EQ(stream_get(file), '\n');
    ASSERT_EQ(stream_lend(file, &lent), 2);
    stream_take(file, 1);
    EXPECT_EQ(stream_put(file, 'X'), 'X');
    EXPECT_EQ(stream_lend(file, &lent), 0);  // output pending
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), "ab\r\ncX");

    const unsigned char* standard = nullptr;
    EXPECT_EQ(stream_lend(std_in, &standard), 0);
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

// A file read as its bytes stand gives every byte, the ones text mode cuts,
// drops or ends at among them, lent or got; writing stays text mode.
TEST_F(StreamTest, RawInputGivesEveryByte) {
    const std::string bytes("a\r\nb\0\x1a\xff" "c\r\n", 11);
    write_bytes(bytes);
    stream* file = stream_open(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    const unsigned char* lent = nullptr;
    std::string got;
    stream_get(file);  // the first read fills the buffer
    got += 'a';
    int count = stream_lend(file, &lent);
    got.append(reinterpret_cast<const char*>(lent), static_cast<std::size_t>(count));
    stream_take(file, count);
    for (int ch = stream_get(file); ch >= 0; ch = stream_get(file)) got += static_cast<char>(ch);
    EXPECT_EQ(got, bytes);
    stream_put(file, '\n');
    ASSERT_EQ(stream_close(file), 0);
    EXPECT_EQ(read_bytes(), bytes + "\r\n");
}

// Read only as the bytes stand: a file no one may write opens, gives every
// byte, and takes none.
TEST_F(StreamTest, RawReadOnlyGivesEveryByteOfAFileNoOneMayWrite) {
    const std::string bytes("a\r\nb\0\x1a\xff" "c\r\n", 11);
    write_bytes(bytes);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(stream_open(path.c_str(), "r+b"), nullptr);
    stream* file = stream_open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string got;
    for (int ch = stream_get(file); ch >= 0; ch = stream_get(file)) got += static_cast<char>(ch);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(stream_put(file, 'x'), -1);
    ASSERT_EQ(stream_close(file), 0);
    EXPECT_EQ(read_bytes(), bytes);
}

// More files than shared buffers, written and read in turn a character at a
// time: each keeps its own bytes, whether buffered or not, and a buffer freed
// by a close serves the next open.
TEST_F(StreamTest, EveryStreamKeepsItsOwnBytesBeyondTheSharedBuffers) {
    constexpr int FILES = STREAM_MAX - 3;
    std::string text;
    for (int line = 0; line < 300; ++line) text += "line " + std::to_string(line) + "\n";
    for (int round = 0; round < 2; ++round) {
        std::string paths[FILES];
        stream* files[FILES];
        for (int index = 0; index < FILES; ++index) {
            paths[index] = path + "." + std::to_string(index);
            files[index] = stream_open(paths[index].c_str(), "w");
            ASSERT_NE(files[index], nullptr);
        }
        for (char ch : text) {
            for (int index = 0; index < FILES; ++index) stream_put(files[index], ch == '\n' ? ch : ch + index % 3);
        }
        for (stream* file : files) ASSERT_EQ(stream_close(file), 0);
        for (int index = 0; index < FILES; ++index) files[index] = stream_open(paths[index].c_str(), "r");
        std::string read_back[FILES];
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (int index = 0; index < FILES; ++index) read_back[index] += static_cast<char>(stream_get(files[index]));
        }
        for (int index = 0; index < FILES; ++index) {
            std::string expected = text;
            for (char& ch : expected) ch = ch == '\n' ? ch : static_cast<char>(ch + index % 3);
            EXPECT_EQ(read_back[index], expected) << "file " << index << ", round " << round;
            EXPECT_EQ(stream_get(files[index]), -1);
            ASSERT_EQ(stream_close(files[index]), 0);
            std::remove(paths[index].c_str());
        }
    }
}

// The standard streams settle their kind once in a process, so each case runs
// in a child whose standard output and error are the write end of one pipe.
// The child reports a wrong count of bytes waiting by its exit code; the
// parent returns everything that came down the pipe.
struct pipe_run {
    int exit_code;
    std::string bytes;
};

template <typename Body>
pipe_run run_on_pipe(Body body) {
    int ends[2];
    if (pipe(ends) != 0) return {-1, ""};
    pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 1);
        dup2(ends[1], 2);
        close(ends[1]);
        body(ends[0]);
    }
    close(ends[1]);
    // Read only once the child has ended, so that its count of bytes waiting
    // is not cut by this reader (the pipe holds all it writes).
    int status = 0;
    waitpid(child, &status, 0);
    std::string bytes;
    char chunk[256];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, bytes};
}

int waiting(int read_end) {
    int count = -1;
    ioctl(read_end, FIONREAD, &count);
    return count;
}

void put_text(stream* file, const char* text) {
    for (; *text != '\0'; ++text) stream_put(file, *text);
}

TEST(StandardStreamTest, ADeviceGetsEachLineWholeAtItsEnd) {
    pipe_run run = run_on_pipe([](int read_end) {
        put_text(std_err, "partial");
        if (waiting(read_end) != 0) _exit(10);
        put_text(std_err, " line\nnext");
        if (waiting(read_end) != 13) _exit(11);
        process_exit(0);  // the line not ended goes out at the end of the run
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.bytes, "partial line\nnext");
}

TEST(StandardStreamTest, LinesHeldForOneStreamKeepTheirOrderAgainstTheOther) {
    pipe_run run = run_on_pipe([](int) {
        put_text(std_err, "a");
        put_text(std_out, "b\n");
        put_text(std_err, "c");
        put_text(std_out, "d");
        put_text(std_err, "e\n");
        process_exit(0);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.bytes, "ab\ncde\n");
}

TEST(StandardStreamTest, AHeldLineGoesOutBeforeTheStandardInputIsRead) {
    pipe_run run = run_on_pipe([](int read_end) {
        int input[2];
        if (pipe(input) != 0 || write(input[1], "7", 1) != 1) _exit(12);
        close(input[1]);
        dup2(input[0], 0);
        put_text(std_out, "Year?:");
        if (stream_get(std_in) != '7') _exit(13);
        if (waiting(read_end) != 6) _exit(14);
        process_exit(0);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.bytes, "Year?:");
}

TEST(StandardStreamTest, ALineLongerThanTheBufferArrivesWhole) {
    std::string line(STREAM_FILE_BUFFER * 2 + 5, 'x');
    pipe_run run = run_on_pipe([&line](int) {
        put_text(std_err, (line + "\n").c_str());
        process_exit(0);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.bytes, line + "\n");
}

}  // namespace
