// The floor for start-up: a C++ program that opens the terminal, writes one
// line and waits for a key, as voskset opens it, draws and waits.
#include <fcntl.h>
#include <unistd.h>

int main() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 1;
  static const char kLine[] = "A line from the trivial program.\r\n";
  if (write(fd, kLine, sizeof kLine - 1) < 0) return 1;
  char key;
  return read(fd, &key, 1) == 1 ? 0 : 1;
}
