#include "config/write_back.hpp"

#include "console/screen_writer.hpp"
#include "platform/program_end.hpp"

namespace vosk {

std::string DosNameIn(const Game& game, std::string_view path) {
  if (!game.programDir.empty() && path.substr(0, game.programDir.size()) == game.programDir)
    path.remove_prefix(game.programDir.size());
  return std::string(path);
}

std::string WriteFailureText(const Game& game, const WriteTransaction& tx) {
  std::string text = "  `bERROR`9: `%";
  text.append(DosNameIn(game, tx.FailedFile()));
  text.append(" `9could not be written: `!");
  text.append(tx.FailedReason());
  text.append("`9.");
  return text;
}

void CommitOrEnd(Console& con, Game& game, WriteTransaction& tx) {
  const int rc = tx.Commit();
  if (rc == dos::kOk) return;
  ColorWriteLn(con, WriteFailureText(game, tx));
  throw RunError{rc};
}

std::vector<FieldSpan> MergeSpans(const std::vector<ByteSpan>& units) {
  std::vector<FieldSpan> spans;
  spans.reserve(units.size());
  for (const ByteSpan& u : units) spans.push_back({u.offset, u.size});
  return spans;
}

}  // namespace vosk
