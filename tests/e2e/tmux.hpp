// End-to-end harness: runs a program in a real terminal (a detached tmux
// session of exactly 80 x 25), types keys and reads the screen.
//
//   TEST(Menu, QuitsOnQ) {
//     VOSK_REQUIRE_TMUX();
//     using vosk::e2e::Tmux;
//     Tmux t({vosk::e2e::BinaryPath("voskset")}, Tmux::Options().InDir(dir));
//     ASSERT_TRUE(t.WaitForText("Quit"));
//     t.SendKeys({"Down", "Down"});
//     t.SendText("q");
//     ASSERT_EQ(t.WaitExit(), 0);
//     EXPECT_EQ(t.Row(3), "...");
//   }
//
// Each Tmux object runs its own tmux server on a private socket (tmux -L), so
// tests never touch the user's sessions or each other's; the destructor kills
// it.  The program runs under /bin/sh in the pane; after it ends the pane
// keeps its last screen, cursor included, so the screen a program leaves
// behind can be read too.
//
// Keys: SendText types text literally (UTF-8; each character is one key
// press).  SendKeys takes tmux key names: Up Down Left Right Home End PPage
// (Page Up) NPage (Page Down) IC (Insert) DC (Delete) F1..F12 Escape Enter
// BSpace Tab Space, and C-x for Ctrl+x.  tmux sends them as an xterm does
// (arrows as ESC [ A in normal cursor mode).  A program that reads a lone
// Escape waits its ESCDELAY (25 ms) before taking it as the Escape key; keys
// sent right after it in one call may merge into a sequence, so send Escape in
// a call of its own or wait for the screen to change first.
//
// Screen: Screen() gives the 25 rows as UTF-8 text with trailing blanks cut
// (CP437 glyphs appear as their Unicode characters: the check mark is "√",
// box lines "═"); Row(y) one row, 1-based; ScreenText() all rows joined with
// '\n'.  ScreenWithAttributes() is tmux's capture with SGR sequences (-e),
// for checking colours.
//
// Waiting: every WaitFor... polls every 50 ms and gives up after a timeout
// (10 s by default); it returns a gtest AssertionResult whose failure message
// shows the screen, so ASSERT_TRUE(t.WaitForText("...")) explains itself.
// Never sleep a fixed time before reading the screen: wait for what you
// expect to see.
//
// Exit: ExitCode() is empty while the program runs, then its exit status, or
// 128 + the signal that killed it.  WaitExit() waits for it.  Pid() is the
// program's process id while it runs, and Signal() sends it a signal.  The
// program's process group is orphaned (its shell leads the pane's session),
// so the kernel ignores SIGTSTP there; test stops from an interactive shell.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace vosk::e2e {

using namespace std::chrono_literals;

// Where the build put a program (voskset, scrnpack, the tools).
inline std::string BinaryPath(std::string_view name) {
  return std::string(VOSK_BINARY_DIR) + "/" + std::string(name);
}

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal; -1 when it could not start
  std::string out;  // standard output
};

// Runs a program (looked up in PATH) with its arguments, no shell, and
// collects its standard output.  Standard error goes to /dev/null.
inline CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) r.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (rc != 0) return r;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// Quotes one word for sh.
inline std::string ShellQuote(std::string_view word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

inline bool TmuxAvailable() { return RunCommand({"tmux", "-V"}).status == 0; }

#define VOSK_REQUIRE_TMUX() \
  if (!::vosk::e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

class Tmux {
 public:
  // Set with the chained setters: Tmux::Options().InDir(dir).WithEnv("A=1").
  struct Options {
    int cols = 80, rows = 25;
    std::string term = "xterm-256color";  // TERM inside the pane
    std::string workDir;                  // empty: the current directory
    // "NAME=value" for the program.  The programs choose their character
    // set from the locale, and the pane speaks UTF-8 (tmux -u): a UTF-8
    // locale is set whatever the test's own environment says; a later
    // WithEnv("LC_ALL=...") overrides it.
    std::vector<std::string> env = {"LC_ALL=C.UTF-8"};

    Options& InDir(std::string dir) {
      workDir = std::move(dir);
      return *this;
    }
    Options& WithEnv(std::string nameValue) {
      env.push_back(std::move(nameValue));
      return *this;
    }
    Options& Size(int c, int r) {
      cols = c;
      rows = r;
      return *this;
    }
    Options& Term(std::string t) {
      term = std::move(t);
      return *this;
    }
  };

  // Starts argv (argv[0] a path or a name in PATH) in a new session.
  explicit Tmux(std::vector<std::string> argv) : Tmux(std::move(argv), Options{}) {}
  Tmux(std::vector<std::string> argv, Options options) {
    static std::atomic<int> counter{0};
    socket_ = "vosk-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
    char dir[] = "/tmp/vosk-e2e-XXXXXX";
    if (!mkdtemp(dir)) {
      ADD_FAILURE() << "cannot make a temporary directory for tmux";
      return;
    }
    dir_ = dir;
    std::string settings = "set -g default-shell /bin/sh\n"
                           "set -g default-terminal " + options.term + "\n"
                           "set -g escape-time 0\n"
                           "set -g status off\n";
    if (!WriteFile(dir_ + "/tmux.conf", settings)) ADD_FAILURE() << "cannot write tmux.conf";

    // The shell waits for the program, notes its exit status and then stays,
    // so the pane keeps the program's last screen and its terminal state.
    // (A pane whose process ends at once can lose its last output, and tmux
    // does not always learn the exit status.)
    std::string exitFile = ShellQuote(dir_ + "/exit");
    std::string command;
    for (const std::string& a : argv) command += ShellQuote(a) + " ";
    command += "; echo $? > " + exitFile + ".new; mv " + exitFile + ".new " + exitFile +
               "; exec sleep 2147483647";
    std::vector<std::string> args = {"tmux", "-u", "-L", socket_, "-f", dir_ + "/tmux.conf",
                                     "new-session", "-d", "-s", "e2e",
                                     "-x", std::to_string(options.cols),
                                     "-y", std::to_string(options.rows)};
    if (!options.workDir.empty()) {
      args.push_back("-c");
      args.push_back(options.workDir);
    }
    for (const std::string& e : options.env) {
      args.push_back("-e");
      args.push_back(e);
    }
    args.push_back(command);
    CommandResult r = RunCommand(args);
    started_ = r.status == 0;
    if (!started_) ADD_FAILURE() << "tmux did not start: " << command;
  }

  ~Tmux() {
    if (started_) Tmux::Run({"kill-server"});
    if (!dir_.empty()) {
      for (const char* f : {"/tmux.conf", "/exit", "/exit.new"}) unlink((dir_ + f).c_str());
      rmdir(dir_.c_str());
    }
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool Started() const { return started_; }

  // Types text literally.
  void SendText(std::string_view text) { Run({"send-keys", "-t", "e2e", "-l", std::string(text)}); }
  // Presses named keys in order (see the key names above).
  void SendKeys(std::initializer_list<std::string_view> names) {
    std::vector<std::string> args = {"send-keys", "-t", "e2e"};
    for (std::string_view n : names) args.emplace_back(n);
    Run(args);
  }
  void SendKey(std::string_view name) { SendKeys({name}); }

  // The visible rows, UTF-8, trailing blanks cut; always `rows` entries.
  std::vector<std::string> Screen() {
    std::string text = Run({"capture-pane", "-p", "-t", "e2e"}).out;
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      std::string row = text.substr(start, nl - start);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      start = nl + 1;
    }
    rows.resize(static_cast<size_t>(PaneRows()));
    return rows;
  }
  std::string ScreenText() {
    std::string s;
    for (const std::string& row : Screen()) s += row + "\n";
    return s;
  }
  // Row y (1-based).
  std::string Row(int y) {
    std::vector<std::string> rows = Screen();
    return y >= 1 && y <= int(rows.size()) ? rows[size_t(y - 1)] : std::string();
  }
  // The capture with SGR colour sequences, rows separated by '\n'.
  std::string ScreenWithAttributes() { return Run({"capture-pane", "-p", "-e", "-t", "e2e"}).out; }

  struct Cursor {
    int x = 0, y = 0;  // 1-based
    bool visible = false;
  };
  Cursor CursorState() {
    std::string s = Format("#{cursor_x} #{cursor_y} #{cursor_flag}");
    Cursor c;
    int v = 0;
    if (std::sscanf(s.c_str(), "%d %d %d", &c.x, &c.y, &v) == 3) {
      ++c.x;
      ++c.y;
      c.visible = v != 0;
    }
    return c;
  }

  // Waits until pred(ScreenText()) holds.
  ::testing::AssertionResult WaitFor(const std::function<bool(const std::string&)>& pred,
                                     std::chrono::milliseconds timeout = 10s,
                                     std::string_view what = "the expected screen") {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::string screen = ScreenText();
      if (pred(screen)) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() >= deadline)
        return ::testing::AssertionFailure() << "timed out waiting for " << what
                                             << "; the screen shows:\n"
                                             << Framed(screen);
      std::this_thread::sleep_for(50ms);
    }
  }
  ::testing::AssertionResult WaitForText(std::string_view text,
                                         std::chrono::milliseconds timeout = 10s) {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout, "\"" + std::string(text) + "\"");
  }
  ::testing::AssertionResult WaitForRow(int y, std::string_view row,
                                        std::chrono::milliseconds timeout = 10s) {
    return WaitFor(
        [&](const std::string&) { return Row(y) == row; }, timeout,
        "row " + std::to_string(y) + " to read \"" + std::string(row) + "\"");
  }

  // The program's exit status (128 + signal if a signal ended it), or empty
  // while it runs.
  std::optional<int> ExitCode() {
    FILE* f = std::fopen((dir_ + "/exit").c_str(), "r");
    if (!f) return std::nullopt;
    int code = -1;
    int n = std::fscanf(f, "%d", &code);
    std::fclose(f);
    if (n != 1) return std::nullopt;
    return code;
  }
  bool Running() { return !ExitCode().has_value(); }
  // Waits for the program to end; empty on timeout.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto code = ExitCode()) return code;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(50ms);
    }
  }

  // The program's process id while it runs (0 otherwise), and a signal to it.
  int Pid() {
    int shell = std::atoi(Format("#{pane_pid}").c_str());
    return shell > 0 ? ChildOf(shell) : 0;
  }
  void Signal(int signo) {
    if (int pid = Pid(); pid > 0) kill(pid, signo);
  }
  // The pane's size as tmux sees it, and a change of it (the program gets
  // SIGWINCH).
  int PaneRows() { return std::atoi(Format("#{pane_height}").c_str()); }
  void Resize(int cols, int rows) {
    Run({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  // The screen with a frame around it, for failure messages.
  std::string Describe() { return Framed(ScreenText()); }

  // Any other tmux command on this server.
  CommandResult Run(std::vector<std::string> args) {
    std::vector<std::string> full = {"tmux", "-u", "-L", socket_};
    full.insert(full.end(), args.begin(), args.end());
    return RunCommand(full);
  }

 private:
  std::string Format(const std::string& format) {
    std::string s = Run({"display-message", "-p", "-t", "e2e", format}).out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  static bool WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
  }
  // A child process of pid (the shell's one child is the program), from /proc.
  static int ChildOf(int pid) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    int found = 0;
    while (dirent* e = readdir(proc)) {
      int candidate = std::atoi(e->d_name);
      if (candidate <= 0) continue;
      FILE* f = std::fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r");
      if (!f) continue;
      char buf[512];
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = '\0';
      // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
      const char* close = std::strrchr(buf, ')');
      char state = 0;
      int ppid = 0;
      if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) {
        found = candidate;
        break;
      }
    }
    closedir(proc);
    return found;
  }
  static std::string Framed(const std::string& screen) {
    std::string s = "+--------------------------------------------------------------------------------+\n";
    size_t start = 0;
    while (start < screen.size()) {
      size_t nl = screen.find('\n', start);
      if (nl == std::string::npos) nl = screen.size();
      s.append("|").append(screen, start, nl - start).append("\n");
      start = nl + 1;
    }
    return s + "+--------------------------------------------------------------------------------+\n";
  }

  std::string socket_;
  std::string dir_;  // tmux.conf and the exit status
  bool started_ = false;
};

// voskset's first run in a directory without GAME.DAT: the settings are
// made, the MORE pause after them is answered, and the main menu stands with
// its mark on the first line.
inline ::testing::AssertionResult PastFirstRunToMenu(Tmux& t) {
  if (auto r = t.WaitForText("[MORE]"); !r) return r;
  t.SendText(" ");
  return t.WaitForRow(5, "\u221A (G)ame Options");
}

}  // namespace vosk::e2e
