// The open kinds and the file state that record-file opens use.
#include <gtest/gtest.h>

#include "fileio/file_state.hpp"
#include "platform/dos_peer.hpp"
#include "support/fake_machine.hpp"

namespace vosk {
namespace {

using testing::FakeMachine;
using testing::TempDir;
using testing::WriteBytes;

TEST(ShareMode, TableOnDos3AndDos2) {
  struct Row {
    ShareMode kind;
    uint8_t dos2, dos3;
  } rows[] = {
      {ShareMode::ReadDenyWrite, 0x00, 0x20},  {ShareMode::WriteExclusive, 0x01, 0x11},
      {ShareMode::ReadWriteCompat, 0x02, 0x02}, {ShareMode::ReadDenyNone, 0x00, 0x40},
      {ShareMode::WriteDenyNone, 0x01, 0x41},
  };
  FakeMachine m;
  for (const auto& r : rows) {
    for (int version : {7, 3, 2}) {
      FileState fs(m);
      fs.DosMajorVersion = version;
      fs.DefaultOpenMode = 0x99;
      SetShareMode(fs, r.kind);
      EXPECT_EQ(fs.DefaultOpenMode, version < 3 ? r.dos2 : r.dos3) << int(r.kind) << " on DOS " << version;
    }
  }
}

TEST(ShareMode, KindOutOfRangeLeavesTheModeAlone) {
  FakeMachine m;
  FileState fs(m);
  EXPECT_EQ(fs.DefaultOpenMode, 2);  // resting value at start
  SetShareMode(fs, ShareMode::WriteExclusive);
  for (int kind : {5, 255, -1}) {
    SetShareMode(fs, kind);
    EXPECT_EQ(fs.DefaultOpenMode, 0x11) << kind;
  }
}

TEST(ShareMode, RecordOpensUseTheDefaultModeAndKeepTheLastError) {
  TempDir dir;
  WriteBytes(dir / "PLANETS.DAT", "p");
  FakeMachine m;
  FileState fs(m);
  dos::File f;

  SetShareMode(fs, ShareMode::ReadDenyNone);
  EXPECT_EQ(OpenRecordFile(fs, dir / "MISSING.DAT", f), 2);
  EXPECT_EQ(fs.LastDosError, 2);
  ASSERT_EQ(OpenRecordFile(fs, dir / "PLANETS.DAT", f), 0);
  EXPECT_EQ(fs.LastDosError, 0);  // an open clears it
  EXPECT_EQ(f.Mode(), 0x40);
  EXPECT_EQ(fs.DefaultOpenMode, 0x40);  // not reset by the open

  SetShareMode(fs, ShareMode::WriteExclusive);
  dos::File w;
  EXPECT_EQ(OpenRecordFile(fs, dir / "PLANETS.DAT", w), 5);  // the reader is still open
  EXPECT_EQ(fs.LastDosError, 5);

  EXPECT_EQ(CreateRecordFile(fs, dir / "NODIR/X.DAT", w), 3);
  EXPECT_EQ(fs.LastDosError, 3);
  ASSERT_EQ(CreateRecordFile(fs, dir / "NEW.DAT", w), 0);
  EXPECT_EQ(fs.LastDosError, 3);  // a create does not clear it
  EXPECT_EQ(w.Mode(), 0x02);      // whatever kind was chosen
}

}  // namespace
}  // namespace vosk
