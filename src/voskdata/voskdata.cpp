#include "voskdata/voskdata.hpp"

#include <filesystem>

#include "console/error_log.hpp"
#include "fileio/file_state.hpp"
#include "platform/program_end.hpp"
#include "voskdata/check.hpp"
#include "voskdata/export.hpp"
#include "voskdata/report.hpp"

namespace vosk::voskdata {

namespace {

constexpr const char* kUsage =
    "usage: voskdata export [--templates] GAMEDIR OUTDIR\n"
    "       voskdata import [--templates] SRCDIR GAMEDIR\n"
    "       voskdata check GAMEDIR\n"
    "       voskdata report GAMEDIR [-o FILE]\n"
    "       voskdata --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "  export  writes the game's files in GAMEDIR as text sources in OUTDIR: every\n"
    "          field of every record, and the bytes no field holds, so that import\n"
    "          gives the same files back.  Files a running game holds are waited for.\n"
    "  import  writes the game's files in GAMEDIR (made when missing) from the sources\n"
    "          in SRCDIR.  Any fault in the sources, or a file a game still holds after\n"
    "          10 seconds, stops it before anything is written; the files are changed\n"
    "          in place, all of them or none.\n"
    "  check   reports, one line each, what the game or voskset would trip over in\n"
    "          GAMEDIR; exit code 0 when it finds nothing, 1 when it does.  It never\n"
    "          writes.\n"
    "  --templates  the planets and NPCs are PLANETS.ORG and ENEMIES.ORG, the\n"
    "          templates of a new game, instead of PLANETS.DAT and ENEMIES.DAT.\n"
    "\n"
    "Exit codes: 0 done, 1 check found something, 2 usage error or failure.\n"
    "See voskdata(1) for the source format.\n";

// The warnings met so far, each once.
void Warn(std::ostream& err, std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) err << "voskdata: warning: " << w << "\n";
  warnings.clear();
}

int Usage(std::ostream& err, const std::string& why) {
  err << "voskdata: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int RunVoskdata(const std::vector<std::string>& args, Machine& machine, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command given");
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
  std::string output = "report.html";
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--templates" && command != "check" && command != "report")
      templates = true;
    else if ((args[i] == "-o" || args[i] == "--output") && command == "report") {
      if (++i == args.size()) return Usage(err, args[i - 1] + " needs a file name");
      output = args[i];
    }
    else if (args[i].size() > 1 && args[i][0] == '-')
      return Usage(err, "unknown option " + args[i]);
    else
      operands.push_back(args[i]);
  }
  const size_t wanted = command == "check" || command == "report" ? 1 : 2;
  if (command != "export" && command != "import" && command != "check" && command != "report")
    return Usage(err, "unknown command " + command);
  if (operands.size() != wanted)
    return Usage(err, command + (wanted == 1 ? " takes one directory" : " takes two directories"));

  FileState files(machine);
  std::vector<std::string> warnings;
  try {
    RollBackUnfinishedChanges(files, operands[command == "import" ? 1 : 0]);
    if (command == "export") {
      const size_t count = ExportGame(files, operands[0], operands[1], templates, warnings);
      Warn(err, warnings);
      out << "exported " << operands[0] << " to " << operands[1] << ": " << count << " files\n";
      return 0;
    }
    if (command == "import") {
      const std::vector<std::string> written = ImportGame(files, operands[0], operands[1], templates, warnings);
      Warn(err, warnings);
      out << "imported " << operands[0] << " into " << operands[1] << ":";
      for (const std::string& w : written) out << " " << w;
      out << (written.empty() ? " nothing differed\n" : "\n");
      return 0;
    }
    if (command == "report") {
      out << WriteReport(files, operands[0], output) << "\n";
      return 0;
    }
    const std::vector<std::string> findings = CheckGameDir(files, operands[0]);
    for (const std::string& f : findings) out << f << "\n";
    return findings.empty() ? 0 : 1;
  } catch (const SourceError& e) {
    Warn(err, warnings);
    err << "voskdata: " << e.what() << "\nnothing was written\n";
  } catch (const DataError& e) {
    Warn(err, warnings);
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
