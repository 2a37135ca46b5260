// The shared text driver: lines, the end-of-file mark, appending, buffering,
// the resting open mode and the errors it keeps.
#include "fileio/shared_text.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos_peer.hpp"
#include "support/fake_machine.hpp"

namespace vosk {
namespace {

using testing::FakeMachine;
using testing::Peer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Each test gets its own temporary directory, fake machine and file state.
struct SharedTextTest : ::testing::Test {
  TempDir dir;
  FakeMachine machine;
  FileState fs{machine};

  // With the default maxLength, a 300-character line comes back as its first 255 characters.
  std::vector<std::string> ReadAll(const std::string& path, size_t maxLength = kMaxTextLine) {
    SharedText t;
    AssignShared(t, path);
    EXPECT_EQ(OpenRead(fs, t), 0);
    std::vector<std::string> lines;
    while (!Eof(t)) lines.push_back(ReadLine(t, maxLength));
    EXPECT_EQ(Close(fs, t), 0);
    return lines;
  }

  // Appends `text` to a file holding `before`, returns the file afterwards.
  std::string AppendTo(const std::string& before, const std::string& text) {
    // The text is written after opening with Append and is flushed by Close. The return value is
    // the whole file afterwards.
    std::string path = dir / "LOG.TXT";
    WriteBytes(path, before);
    SharedText t;
    AssignShared(t, path);
    EXPECT_EQ(Append(fs, t), 0);
    WriteText(t, text);
    EXPECT_EQ(Close(fs, t), 0);
    return ReadBytes(path);
  }
};

using Lines = std::vector<std::string>;

// WriteLine ends each line with CR LF, and WriteText adds no line end, so "half " and "line" join
// into one line.
TEST_F(SharedTextTest, WritesCrLfLinesAndReadsThemBack) {
  std::string path = dir / "IGM1.DAT";
  SharedText t;
  AssignShared(t, path);
  ASSERT_EQ(Create(fs, t), 0);
  WriteLine(t, "Name|PATH\\X.EXE|1");
  WriteText(t, "half ");
  WriteLine(t, "line");
  WriteLine(t, "");
  EXPECT_EQ(Close(fs, t), 0);
  EXPECT_EQ(ReadBytes(path), "Name|PATH\\X.EXE|1\r\nhalf line\r\n\r\n");
  EXPECT_EQ(ReadAll(path), (Lines{"Name|PATH\\X.EXE|1", "half line", ""}));
}

// Each of CR LF, LF and a bare CR ends a line, and LF followed by CR counts as two line ends. A
// Ctrl-Z (0x1A) ends the text and nothing after it is read. With 127 x's, the CR is the last byte
// of a 128-byte fill and the LF is the first byte of the next, yet they still form one line end.
// The part of a line beyond 255 characters is dropped rather than returned as another line.
TEST_F(SharedTextTest, LineEndsAndTheEndMark) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},  // an unfinished last line still counts
      {"a\n\rb", {"a", "", "b"}},      // LF then CR: two line ends
      {"a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
      {"\x1A" "hidden\r\n", {}},
      {std::string(127, 'x') + "\r\n" + "y", {std::string(127, 'x'), "y"}},  // CR LF across a refill
      {std::string(300, 'z') + "\r\n", {std::string(300, 'z').substr(0, 255)}},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "T.TXT", c.bytes);
    EXPECT_EQ(ReadAll(dir / "T.TXT"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

// Passing std::string::npos as the limit disables the cut.
TEST_F(SharedTextTest, LongLinesAreCutOrKeptWhole) {
  std::string longLine(300, 'q');
  WriteBytes(dir / "T.TXT", longLine + "\r\nnext\r\n");
  EXPECT_EQ(ReadAll(dir / "T.TXT"), (Lines{longLine.substr(0, 255), "next"}));
  EXPECT_EQ(ReadAll(dir / "T.TXT", std::string::npos), (Lines{longLine, "next"}));
}

// Reaching the Ctrl-Z sets Eof and SawEndMark. Further reads return empty lines.
TEST_F(SharedTextTest, ReadingAfterTheEndGivesEmptyLines) {
  WriteBytes(dir / "T.TXT", "only\x1Arest");
  SharedText t;
  AssignShared(t, dir / "T.TXT");
  ASSERT_EQ(OpenRead(fs, t), 0);
  EXPECT_EQ(ReadLine(t), "only");
  EXPECT_TRUE(Eof(t));
  EXPECT_TRUE(t.SawEndMark);
  EXPECT_EQ(ReadLine(t), "");
  EXPECT_EQ(Close(fs, t), 0);
}

// Append looks for a Ctrl-Z only in the file's last 128-byte block. In "text\x1Agarbage" the mark
// is at offset 4, so "AB" overwrites it and the "g", and the file stays 12 bytes long. In the
// 203-byte file the last block starts at 128, so the mark at offset 2 is treated as text. In the
// 131-byte file the mark is at offset 128, the start of the last block, so writing begins there.
TEST_F(SharedTextTest, AppendWritesAtTheEndOfTheText) {
  // An empty file: from offset 0.
  EXPECT_EQ(AppendTo("", "new"), "new");
  // No Ctrl-Z in the last block: at the end.
  EXPECT_EQ(AppendTo("line\r\n", "new"), "line\r\nnew");
  // Ctrl-Z mid-block with bytes after it: over them, without shortening.
  EXPECT_EQ(AppendTo("text\x1A" "garbage", "AB"), "textABarbage");
  EXPECT_EQ(AppendTo("text\x1A" "ga", "ABCDE"), "textABCDE");
  // Only the last 128-byte block is searched.
  std::string early = "ab\x1A" + std::string(200, '.');
  EXPECT_EQ(AppendTo(early, "X"), early + "X");
  // The Ctrl-Z that opens the last block.
  std::string block = std::string(128, '.') + "\x1A" "zz";
  EXPECT_EQ(AppendTo(block, "X"), std::string(128, '.') + "Xzz");
}

// A missing file is created instead of failing.
TEST_F(SharedTextTest, AppendToAMissingFileCreatesIt) {
  std::string path = dir / "NEW.LOG";
  SharedText t;
  AssignShared(t, path);
  EXPECT_EQ(Append(fs, t), 0);
  WriteLine(t, "first");
  EXPECT_EQ(Close(fs, t), 0);
  EXPECT_EQ(ReadBytes(path), "first\r\n");
}

// 17 MiB + 5 is 17825797, which is above 2^24 = 16777216. The end mark sits there, "NEW!" covers
// the mark and "old", and the size ends at markAt + 4.
TEST_F(SharedTextTest, AppendKeepsPositionsPastSixteenMegabytes) {
  std::string path = dir / "BIG.LOG";
  const off_t markAt = (off_t{17} << 20) + 5;  // beyond 24 bits
  WriteBytes(path, "");
  ASSERT_EQ(truncate(path.c_str(), markAt), 0);
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "\x1A" "old";
  }
  SharedText t;
  AssignShared(t, path);
  ASSERT_EQ(Append(fs, t), 0);
  WriteText(t, "NEW!");
  ASSERT_EQ(Close(fs, t), 0);
  std::ifstream in(path, std::ios::binary);
  in.seekg(markAt);
  char tail[5] = {};
  in.read(tail, 4);
  EXPECT_EQ(std::string(tail), "NEW!");
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(markAt + 4));
}

// Output is held in a 128-byte buffer. 127 bytes stay unwritten, the 128th sends the whole buffer
// to the file, and "tail" waits until Close.
TEST_F(SharedTextTest, OutputReachesTheFileOnlyInWholeBuffers) {
  std::string path = dir / "OUT.TXT";
  SharedText t;
  AssignShared(t, path);
  ASSERT_EQ(Create(fs, t), 0);
  WriteText(t, std::string(127, 'a'));
  EXPECT_EQ(ReadBytes(path).size(), 0u);
  WriteText(t, "b");
  EXPECT_EQ(ReadBytes(path).size(), 128u);
  WriteText(t, "tail");
  EXPECT_EQ(ReadBytes(path).size(), 128u);
  EXPECT_EQ(Close(fs, t), 0);
  EXPECT_EQ(ReadBytes(path), std::string(127, 'a') + "btail");
}

// Whatever kind SetShareMode chose, every open and every close leaves DefaultOpenMode at 2,
// whether the open succeeds or fails. A failed open leaves the text Closed and stores its code in
// LastDosError: 2 for a missing file, 3 for a missing directory.
TEST_F(SharedTextTest, OpenModeRestsAtTwoAfterEveryOpenAndClose) {
  WriteBytes(dir / "THERE.TXT", "x\r\n");
  struct Step {
    const char* what;
    std::string path;
    int (*open)(FileState&, SharedText&);
    int rc;
  } steps[] = {
      {"read", dir / "THERE.TXT", OpenRead, 0},
      {"read missing", dir / "MISSING.TXT", OpenRead, 2},
      {"read missing dir", dir / "NODIR/X.TXT", OpenRead, 3},
      {"create", dir / "NEW.TXT", Create, 0},
      {"create missing dir", dir / "NODIR/X.TXT", Create, 3},
      {"append", dir / "THERE.TXT", Append, 0},
      {"append new", dir / "NEW2.TXT", Append, 0},
      {"append missing dir", dir / "NODIR/X.TXT", Append, 3},
  };
  for (const auto& s : steps) {
    SharedText t;
    AssignShared(t, s.path);
    SetShareMode(fs, ShareMode::WriteExclusive);
    EXPECT_EQ(s.open(fs, t), s.rc) << s.what;
    EXPECT_EQ(fs.DefaultOpenMode, 2) << s.what << " open";
    EXPECT_EQ(t.State == TextState::Closed, s.rc != 0) << s.what;
    if (s.rc != 0) {
      EXPECT_EQ(fs.LastDosError, s.rc) << s.what;
    }
    SetShareMode(fs, ShareMode::ReadDenyWrite);
    Close(fs, t);
    EXPECT_EQ(fs.DefaultOpenMode, 2) << s.what << " close";
  }
}

// A holder opened with 0x11 blocks the read with 5, while a holder opened with 0x40 (deny none)
// lets it through.
TEST_F(SharedTextTest, ReadingSharesWithOtherReadersButNotWithAnExclusiveWriter) {
  std::string path = dir / "SCORE.ASC";
  WriteBytes(path, "x\r\n");
  {
    Peer writer(path, 0x11);
    ASSERT_EQ(writer.Result(), 0);
    SharedText t;
    AssignShared(t, path);
    EXPECT_EQ(OpenRead(fs, t), 5);
    EXPECT_EQ(fs.LastDosError, 5);
  }
  Peer reader(path, 0x40);
  ASSERT_EQ(reader.Result(), 0);
  SharedText t;
  AssignShared(t, path);
  EXPECT_EQ(OpenRead(fs, t), 0);
  EXPECT_EQ(ReadLine(t), "x");
  Close(fs, t);
}

// IoError records 103 for a transfer on a text that is not open, 104 for a read on one opened for
// output, and 105 for a write on one opened for input. Close returns a pending error, as the 104
// here shows.
TEST_F(SharedTextTest, FailedTransfersAreKeptForTheCaller) {
  SharedText t;
  AssignShared(t, dir / "X.TXT");
  EXPECT_EQ(ReadLine(t), "");
  EXPECT_EQ(t.IoError, 103);  // not open

  ASSERT_EQ(Create(fs, t), 0);
  EXPECT_EQ(t.IoError, 0);
  EXPECT_EQ(ReadLine(t), "");
  EXPECT_EQ(t.IoError, 104);  // not open for input
  EXPECT_EQ(Close(fs, t), 104);

  WriteBytes(dir / "X.TXT", "x");
  ASSERT_EQ(OpenRead(fs, t), 0);
  WriteLine(t, "no");
  EXPECT_EQ(t.IoError, 105);  // not open for output
  Close(fs, t);

  // The line sits in the buffer until Close, so the write to /dev/full fails only then and Close
  // reports 101.
  if (access("/dev/full", W_OK) == 0) {
    AssignShared(t, "/dev/full");
    ASSERT_EQ(Create(fs, t), 0);
    WriteLine(t, "the disk is full");
    EXPECT_EQ(Close(fs, t), 101);
  }
}

// Backslashes act as separators and the upper-case directory name resolves to the lower-case one
// on disk. A directory name longer than 64 characters does not stop the open.
TEST_F(SharedTextTest, PathsHaveNoLengthLimitAndDosNamesResolve) {
  std::string sub = "A_DIRECTORY_NAME_WELL_OVER_SIXTY_FOUR_CHARACTERS_LONG_FOR_THIS_TEST";
  std::filesystem::create_directory(dir / "a_directory_name_well_over_sixty_four_characters_long_for_this_test");
  std::string dosName = dir.Path() + "\\" + sub + "\\LOG.TXT";
  SharedText t;
  AssignShared(t, dosName);
  ASSERT_EQ(Append(fs, t), 0);
  WriteLine(t, "ok");
  ASSERT_EQ(Close(fs, t), 0);
  EXPECT_EQ(ReadBytes(dir / "a_directory_name_well_over_sixty_four_characters_long_for_this_test/LOG.TXT"),
            "ok\r\n");
  EXPECT_EQ(ReadAll(dosName), (Lines{"ok"}));
}

}  // namespace
}  // namespace vosk
