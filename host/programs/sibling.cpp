/*
 * Gives the small programs their common start, output and file helpers. sibling_begin has to run
 * first: it sets the root in which the log, the failure files and the folder helpers resolve their
 * paths. It then takes standard input, appends the log line and only afterwards acts on a failure
 * word, so a run that is made to fail is still logged. Output goes straight to descriptor 1
 * without stdio buffering.
 */
#include "host/programs/sibling.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/root_files.h"

namespace {

constexpr size_t STDIN_MAX = 4096;
constexpr size_t LOG_ARG_MAX = 200;
constexpr const char* SECRET_OPTIONS[] = {"--code=", "--continue=", "--passwort="};

std::string logged_arg(const char* arg) {
  for (const char* opt : SECRET_OPTIONS)
    if (!strncmp(arg, opt, strlen(opt))) return std::string(opt) + "***";
  std::string a = arg;
  if (a.size() > LOG_ARG_MAX) a.resize(LOG_ARG_MAX);
  // Line breaks become spaces so that one run stays one line of the log.
  for (char& ch : a)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return a;
}

// The size is tested before each read, so the text can pass STDIN_MAX: at 4095 bytes another 512
// may still arrive. End of input and a read error both end the loop.
std::string read_stdin() {
  std::string text;
  char buf[512];
  ssize_t n;
  while (text.size() < STDIN_MAX && (n = read(0, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
  return text;
}

std::string failure_word(const char* name, const char* verb) {
  std::string text;
  // A first argument with a slash would name a path in another folder, so only the program-wide
  // file is tried for it.
  if (verb && strchr(verb, '/') == nullptr &&
      root_file_read(("/host/fail/" + std::string(name) + "." + verb).c_str(), &text, 256)) {
  } else if (!root_file_read(("/host/fail/" + std::string(name)).c_str(), &text, 256)) {
    return "";
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // A file that is empty or blank still asks for a failure; only the empty string returned above
  // means that there is none.
  return text.empty() ? "exit 1" : text;
}

}  // namespace

int sibling_begin(Sibling* s, int argc, char** argv, SiblingStdin reads) {
  if (!host_init_from_env()) {
    fprintf(stderr, "%s: IVRA_ROOT must name the root folder\n", s->name);
    return 2;
  }
  if (reads != SIBLING_NO_STDIN) s->stdin_text = read_stdin();
  std::string line = "run argv=";
  for (int i = 0; i < argc; i++) line += (i ? " [" : "[") + logged_arg(argv[i]) + "]";
  // A secret is logged as present only: its length would tell part of it.
  if (reads == SIBLING_SECRET_STDIN) line += " stdin=secret";
  else line += " stdin=" + std::to_string(s->stdin_text.size()) + " bytes";
  if (reads == SIBLING_STDIN && !s->stdin_text.empty()) {
    std::string shown = s->stdin_text.substr(0, LOG_ARG_MAX);
    for (char& ch : shown)
      if (ch == '\n') ch = ' ';
    line += " [" + shown + "]";
  }
  root_file_append(("/host/log/" + std::string(s->name) + ".log").c_str(), line + "\n");
  std::string word = failure_word(s->name, argc > 1 ? argv[1] : nullptr);
  if (word.empty()) return -1;
  // The mask keeps the status within 0 to 255, so it can't be mistaken for the -1 that means go
  // on: "exit 300" ends with 44.
  if (!strncmp(word.c_str(), "exit ", 5)) return atoi(word.c_str() + 5) & 255;
  if (word == "crash") {
    signal(SIGABRT, SIG_DFL);
    raise(SIGKILL);
  }
  if (word == "silent") return 0;
  if (word == "garbage") {
    sibling_out("\x01\x02 ??? 0000 garbage ===\n");
    return 0;
  }
  if (word == "hang") {
    for (;;) pause();
  }
  if (word == "flood") {
    // 63 letters and a line feed make 64 bytes and 1024 lines make 65536, so 32 blocks reach
    // SIBLING_FLOOD_BYTES exactly.
    const std::string line(63, 'x');
    std::string block;
    for (int i = 0; i < 1024; i++) block += line + "\n";
    for (size_t done = 0; done < SIBLING_FLOOD_BYTES; done += block.size()) sibling_out(block);
    return 0;
  }
  s->failure = word;
  return -1;
}

void sibling_out(const std::string& text) {
  size_t done = 0;
  // write may take only part of the text, so the loop resumes behind what was taken; on an error
  // the rest is dropped without word to the caller.
  while (done < text.size()) {
    ssize_t n = write(1, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += (size_t)n;
  }
}

bool sibling_list_dir(const char* path, std::string* names) {
  names->clear();
  int fd = host_open_in_root(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  // From here on the stream owns the descriptor and closedir closes it; only the failure path
  // closes it by hand.
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    *names += std::string(e->d_name) + "\n";
  }
  closedir(d);
  return true;
}

namespace {
bool remove_at(int dir, const char* name) {
  // A symbolic link or plain file fails to open here and goes to unlinkat, which removes the link
  // itself and leaves its target alone.
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return unlinkat(dir, name, 0) == 0;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return false;
  }
  bool ok = true;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    // The recursive call stands left of && so that the remaining entries are still removed after
    // one has failed.
    ok = remove_at(dirfd(d), e->d_name) && ok;
  }
  closedir(d);
  return unlinkat(dir, name, AT_REMOVEDIR) == 0 && ok;
}
}  // namespace

bool sibling_remove_tree(const char* path) {
  char last[256];
  int dir = host_open_parent(path, last, sizeof last);
  if (dir < 0) return false;
  bool ok = remove_at(dir, last);
  close(dir);
  return ok;
}

std::string sibling_random_hex(size_t bytes) {
  std::string out;
  for (size_t i = 0; i < bytes; i++) {
    unsigned char b = 0;
    if (getrandom(&b, 1, 0) != 1) b = (unsigned char)rand();
    char hex[3];
    snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

std::string sibling_random_digits(size_t count) {
  std::string out;
  while (out.size() < count) {
    unsigned char b = 0;
    if (getrandom(&b, 1, 0) != 1) b = (unsigned char)rand();
    // The values 0 to 249 hold each digit 25 times; 250 to 255 would give 0 to 5 an extra chance,
    // so they are drawn again.
    if (b < 250) out += (char)('0' + b % 10);  // no bias towards low digits
  }
  return out;
}
