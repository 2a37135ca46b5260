/*
 * Runs one voskdata command from its argument list. Help and version are answered first; then
 * options and operands are parsed and counted, and the command's work runs inside a single try
 * block. Each command first rolls back unfinished changes in the game directory. Each exception
 * the handlers catch is printed to err and gives exit code 2.
 */
#include "voskdata/voskdata.hpp"

#include <filesystem>

#include "console/error_log.hpp"
#include "fileio/file_state.hpp"
#include "platform/program_end.hpp"
#include "voskdata/check.hpp"
#include "voskdata/export.hpp"

namespace vosk::voskdata {

namespace {

constexpr const char* kUsage =
    "usage: voskdata export [--templates] GAMEDIR OUTDIR\n"
    "       voskdata import [--templates] SRCDIR GAMEDIR\n"
    "       voskdata check GAMEDIR\n"
    "       voskdata --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "  export  writes the game's files in GAMEDIR as text sources in OUTDIR: every\n"
    "          field of every record, and the bytes no field holds, so that import\n"
    "          gives the same files back.  Files a running game holds are waited for.\n"
    "  import  writes the game's files in GAMEDIR (made when missing) from the sources\n"
    "          in SRCDIR.  Any fault in the sources, or a file a game still holds after\n"
    "          10 seconds, stops it before anything is written; each file is replaced\n"
    "          whole.\n"
    "  check   reports, one line each, what the game or voskset would trip over in\n"
    "          GAMEDIR; exit code 0 when it finds nothing, 1 when it does.  It never\n"
    "          writes.\n"
    "  --templates  the planets and NPCs are PLANETS.ORG and ENEMIES.ORG, the\n"
    "          templates of a new game, instead of PLANETS.DAT and ENEMIES.DAT.\n"
    "\n"
    "Exit codes: 0 done, 1 check found something, 2 usage error or failure.\n"
    "See voskdata(1) for the source format.\n";

// Every usage fault prints its reason and then the usage text.
int Usage(std::ostream& err, const std::string& why) {
  err << "voskdata: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int RunVoskdata(const std::vector<std::string>& args, Machine& machine, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command given");
  // Help and version are recognised only as the first argument.
  if (args[0] == "--help" || args[0] == "-h") {
    out << kUsage << kHelp;
    return 0;
  }
  if (args[0] == "--version") {
    out << kVersion << "\n";
    return 0;
  }
  const std::string command = args[0];
  bool templates = false;
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i) {
    // For check, --templates falls through to the next test and is reported as an unknown option.
    // A lone "-" has size 1, so it is kept as an operand.
    if (args[i] == "--templates" && command != "check")
      templates = true;
    else if (args[i].size() > 1 && args[i][0] == '-')
      return Usage(err, "unknown option " + args[i]);
    else
      operands.push_back(args[i]);
  }
  const size_t wanted = command == "check" ? 1 : 2;
  // The command is checked after the option loop, so an unknown option is reported before an
  // unknown command.
  if (command != "export" && command != "import" && command != "check")
    return Usage(err, "unknown command " + command);
  if (operands.size() != wanted) return Usage(err, command + " takes " + std::to_string(wanted) + " directories");

  FileState files(machine);
  std::vector<std::string> warnings;
  try {
    // The game directory is the second operand for import and the first for the other commands.
    // Its rollback happens before anything is read or written.
    RollBackUnfinishedChanges(files, operands[command == "import" ? 1 : 0]);
    if (command == "export") {
      const GameFiles g = ReadGameDir(files, operands[0], templates, warnings);
      // Warnings are printed before the sources are saved, so they appear even when the save
      // throws.
      for (const std::string& w : warnings) err << "voskdata: warning: " << w << "\n";
      const SourceFiles sources = RenderSources(g);
      SaveSources(operands[1], sources);
      out << "exported " << operands[0] << " to " << operands[1] << ": " << sources.size() << " files\n";
      return 0;
    }
    if (command == "import") {
      const SourceFiles sources = LoadSources(operands[0]);
      const GameFiles g = ParseSources(sources, templates, warnings);
      for (const std::string& w : warnings) err << "voskdata: warning: " << w << "\n";
      const std::vector<std::string> written = WriteGameDir(files, operands[1], g);
      out << "imported " << operands[0] << " into " << operands[1] << ":";
      for (const std::string& w : written) out << " " << w;
      out << "\n";
      return 0;
    }
    const std::vector<std::string> findings = CheckGameDir(files, operands[0]);
    for (const std::string& f : findings) out << f << "\n";
    // Each finding goes to out on its own line, and any finding makes the exit code 1.
    return findings.empty() ? 0 : 1;
  } catch (const SourceError& e) {
    err << "voskdata: " << e.what() << "\nnothing was written\n";
  } catch (const DataError& e) {
    err << "voskdata: " << e.what() << "\n";
  } catch (const std::filesystem::filesystem_error& e) {
    err << "voskdata: " << e.what() << "\n";
  } catch (const std::logic_error& e) {
    err << "voskdata: cannot export exactly: " << e.what() << "; nothing was written\n";
  } catch (const RunError& e) {
    err << "voskdata: run-time error " << e.number << "\n";
  }
  return 2;
}

}  // namespace vosk::voskdata
