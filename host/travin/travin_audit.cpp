// The audit log: one line per change the service decided on,
//   t=<hundredths> client=<name> verb=<verb> action=<what> decision=<d> result=<r> [count=<n>]
// A repeat of the last entry raises its count instead of adding a line.
// Past AUDIT_MAX lines the older half is dropped and the rotation count
// rises. A listing reads the file from its end backwards, so its cost does
// not grow with the log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/host.h"
#include "host/root_files.h"
#include "host/travin/travin.h"

namespace {

constexpr const char* AUDIT = "/var/travin/audit";
constexpr const char* STATE = "/var/travin/state";
constexpr size_t AUDIT_MAX = 200;
constexpr unsigned LIST_MAX = 200;

constexpr size_t FIELD_MAX = 64;

// A value as one printable word: blanks would split the line's fields, an
// "=" would start a field of its own, control bytes would reach the reader.
std::string word(const std::string& s) { return s.empty() ? "-" : travin_escape(s, FIELD_MAX); }

// A line as it is answered: control bytes and bytes past ASCII (a file
// written by an older service may hold them) as \xHH.
std::string printable(const std::string& line) {
  static const char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7f) {
      out += (char)c;
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) { return root_text_lines(text); }

constexpr size_t TAIL_BLOCK = 4096;

bool read_at(int fd, char* buf, size_t n, off_t at) {
  while (n > 0) {
    ssize_t got = pread(fd, buf, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buf += got;
    n -= (size_t)got;
    at += got;
  }
  return true;
}

// The last `count` lines of the log that are not empty, oldest first, read
// from the file's end backwards in blocks until they are found whole. At
// most TRAVIN_FILE_MAX bytes are looked at, as a whole read would: a line
// that begins further back is left out rather than cut.
std::vector<std::string> last_lines(unsigned count) {
  std::vector<std::string> out;
  int fd = host_open_in_root(AUDIT, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return out;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || count == 0) {
    close(fd);
    return out;
  }
  const off_t end = st.st_size;
  off_t pos = end;        // the first byte read so far
  off_t line_end = end;   // where the line being scanned ends
  off_t start = end;      // the first byte of the lines found
  unsigned found = 0;
  std::vector<std::string> blocks;  // newest first
  bool whole = false;
  while (!whole && pos > 0 && (size_t)(end - pos) < TRAVIN_FILE_MAX) {
    size_t n = pos < (off_t)TAIL_BLOCK ? (size_t)pos : TAIL_BLOCK;
    std::string block(n, '\0');
    if (!read_at(fd, block.data(), n, pos - (off_t)n)) break;
    pos -= (off_t)n;
    blocks.push_back(std::move(block));
    const std::string& b = blocks.back();
    for (size_t i = n; i-- > 0;) {
      if (b[i] != '\n') continue;
      off_t at = pos + (off_t)i;
      if (line_end > at + 1 && ++found == count) {
        start = at + 1;
        whole = true;
        break;
      }
      line_end = at;
    }
    if (!whole && pos == 0) start = 0;  // the file's first line is whole too
  }
  close(fd);
  if (!whole && pos > 0) start = line_end;  // the line cut at the block's start is left out
  std::string text;
  text.reserve((size_t)(end - start));
  // The blocks from the oldest, from `start` on.
  off_t at = pos;
  for (size_t k = blocks.size(); k-- > 0;) {
    const std::string& b = blocks[k];
    off_t from = start > at ? start - at : 0;
    if (from < (off_t)b.size()) text.append(b, (size_t)from, std::string::npos);
    at += (off_t)b.size();
  }
  out = lines_of(text);
  if (out.size() > count) out.erase(out.begin(), out.end() - count);
  return out;
}

}  // namespace

void travin_audit(const std::string& client, const std::string& verb, const std::string& action,
                  const std::string& decision, const std::string& result) {
  std::string body = "client=" + word(client) + " verb=" + word(verb) + " action=" + word(action) +
                     " decision=" + word(decision) + " result=" + word(result);
  std::vector<std::string> lines = lines_of(travin_read(AUDIT));
  std::string t = "t=" + std::to_string(travin_time_hundredths()) + " ";
  bool repeat = false;
  if (!lines.empty()) {
    std::string& last = lines.back();
    size_t at = last.find(" client=");
    size_t count_at = last.find(" count=");
    std::string last_body = at == std::string::npos ? "" : last.substr(at + 1, count_at == std::string::npos ? std::string::npos : count_at - at - 1);
    if (last_body == body) {
      long count = count_at == std::string::npos ? 1 : atol(last.c_str() + count_at + 7);
      last = t + body + " count=" + std::to_string(count + 1);
      repeat = true;
    }
  }
  if (!repeat) lines.push_back(t + body);
  if (lines.size() > AUDIT_MAX) {
    lines.erase(lines.begin(), lines.begin() + (long)(AUDIT_MAX / 2));
    std::string state = travin_read(STATE);
    long rotations = atol(travin_record_get(state, "rotations").c_str()) + 1;
    travin_record_put(&state, "rotations", std::to_string(rotations));
    travin_write(STATE, state);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  travin_write(AUDIT, text);
}

std::string travin_audit_list(unsigned count) {
  if (count > LIST_MAX) count = LIST_MAX;
  std::vector<std::string> lines = last_lines(count);
  std::string out = "ok\n";
  for (const std::string& line : lines) out += printable(line) + "\n";
  std::string rotations = travin_record_get(travin_read(STATE), "rotations");
  out += "rotations=" + printable(rotations.empty() ? std::string("0") : rotations) + "\n";
  return out;
}
