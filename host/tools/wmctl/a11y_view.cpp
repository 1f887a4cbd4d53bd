// The driving tool's view of the accessibility tree: reading the server's
// node lines, the text and JSON views, and the search by name.
//
// Index of this file:
//   Reading the answer
//   Names of roles and states
//   The text and JSON views
//   Search and click point
#include "host/tools/wmctl/a11y_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/base/utf8.h"

namespace {

constexpr unsigned NAME_MAX_BYTES = 32768;      // a whole name: the field or the name table
constexpr unsigned DESCRIPTION_MAX_BYTES = 32;  // the node's description field
constexpr unsigned ROLE_PROTECTED = 6;

const char* const ROLE_NAMES[A11Y_VIEW_ROLES] = {
    nullptr,  "window", "label",    "button",    "checkbox",  "textfield", "password", "list",  "table",
    "tab",    "menubar", "dropdown", "separator", "scrollbar", "menu",      "dialog",   "slider",
};

// ===========================================================================
// Reading the answer

bool number(const std::string& token, uint64_t max, uint64_t* out) {
  if (token.empty() || token.size() > 20) return false;
  for (char c : token)
    if (c < '0' || c > '9') return false;
  errno = 0;
  unsigned long long v = strtoull(token.c_str(), nullptr, 10);
  if (errno != 0 || v > max) return false;
  *out = v;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text field in hex, "-" for empty; at most max bytes, no NUL inside.
bool hex_text(const std::string& token, size_t max, std::string* out) {
  out->clear();
  if (token == "-") return true;
  if (token.empty() || token.size() % 2 != 0 || token.size() / 2 > max) return false;
  for (size_t i = 0; i < token.size(); i += 2) {
    int hi = hex_digit(token[i]), lo = hex_digit(token[i + 1]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out->push_back((char)(hi * 16 + lo));
  }
  return true;
}

bool parse_line(const std::string& line, A11yViewNode* n) {
  std::vector<std::string> tok;
  size_t at = 0;
  while (at <= line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    tok.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (tok.size() != 12) return false;
  uint64_t v[10];
  const uint64_t max[10] = {UINT64_MAX, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, UINT64_MAX};
  for (int i = 0; i < 10; i++)
    if (!number(tok[i], max[i], &v[i])) return false;
  *n = A11yViewNode{};
  n->handle = v[0];
  n->id = (unsigned)v[1];
  n->role = (unsigned)v[2];
  n->states = (unsigned)v[3];
  n->window = (unsigned)v[4];
  n->x = (unsigned)v[5];
  n->y = (unsigned)v[6];
  n->w = (unsigned)v[7];
  n->h = (unsigned)v[8];
  n->value = v[9];
  if (!hex_text(tok[10], NAME_MAX_BYTES - 1, &n->name) ||
      !hex_text(tok[11], DESCRIPTION_MAX_BYTES - 1, &n->description))
    return false;
  // Whatever came, a protected node keeps no value or description: only the
  // name of its label.
  if (n->is_protected()) {
    n->value = 0;
    n->description.clear();
  }
  return true;
}

// A node of no area (one scrolled out of its view is left as a line at the
// view's edge) holds nothing and is held by nothing: otherwise a run of them
// at one point would nest each below the one before.
bool holds(const A11yViewNode& outer, const A11yViewNode& inner) {
  if (outer.w == 0 || outer.h == 0 || inner.w == 0 || inner.h == 0) return false;
  return inner.x >= outer.x && inner.y >= outer.y && (uint64_t)inner.x + inner.w <= (uint64_t)outer.x + outer.w &&
         (uint64_t)inner.y + inner.h <= (uint64_t)outer.y + outer.h;
}

// Depth by containment: below its window node (depth 0), a node is one
// deeper than the last node before it that holds it.
void set_depths(std::vector<A11yViewNode>& nodes) {
  std::vector<const A11yViewNode*> stack;  // nodes that may still hold the next, outermost first
  for (A11yViewNode& n : nodes) {
    if (n.is_window()) {
      n.depth = 0;
      stack.clear();
      continue;
    }
    if (!stack.empty() && (stack.back()->window != n.window || stack.back()->handle != n.handle)) stack.clear();
    while (!stack.empty() && !holds(*stack.back(), n)) stack.pop_back();
    n.depth = 1 + (unsigned)stack.size();
    stack.push_back(&n);
  }
}

// ===========================================================================
// The text and JSON views

// Text: quotes and backslashes escaped, control bytes and bytes that are not
// UTF-8 as \xNN.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    Utf8Decoded d = utf8_decode(s.data(), s.size(), i);
    size_t len = (size_t)utf8_len(d);
    uint32_t cp = utf8_cp(d);
    bool bad = cp == UTF8_REPLACEMENT && !(len == 3 && s.compare(i, 3, "\xEF\xBF\xBD") == 0);
    if (bad || cp < 0x20 || cp == 0x7F) {
      for (size_t k = 0; k < len; k++) {
        char b[8];
        snprintf(b, sizeof b, "\\x%02x", (unsigned char)s[i + k]);
        out += b;
      }
    } else if (cp == '"' || cp == '\\') {
      out += '\\';
      out += (char)cp;
    } else {
      out.append(s, i, len);
    }
    i += len;
  }
  return out + "\"";
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    Utf8Decoded d = utf8_decode(s.data(), s.size(), i);
    size_t len = (size_t)utf8_len(d);
    uint32_t cp = utf8_cp(d);
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += (char)cp;
    } else if (cp < 0x20) {
      char b[8];
      snprintf(b, sizeof b, "\\u%04x", cp);
      out += b;
    } else if (cp == UTF8_REPLACEMENT) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s, i, len);
    }
    i += len;
  }
  return out + "\"";
}

// ===========================================================================
// Search

// Lower case of the capitals of the scripts a settings text is written in.
uint32_t fold(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  // Latin Extended-A pairs capitals and small letters, the capital first,
  // except between U+0138 and U+0148 and from U+0179 on, where the capital
  // is odd.
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  return c;
}

std::vector<uint32_t> folded(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    Utf8Decoded d = utf8_decode(s.data(), s.size(), i);
    out.push_back(fold(utf8_cp(d)));
    i += (size_t)utf8_len(d);
  }
  return out;
}

}  // namespace

bool A11yViewNode::is_protected() const { return role == ROLE_PROTECTED || (states & A11Y_VIEW_PROTECTED); }

bool A11yViewNode::is_window() const { return role == 1 || role == 14 || role == 15; }

bool a11y_view_parse(const std::string& answer, std::vector<A11yViewNode>* out) {
  out->clear();
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = answer.find('\n', at);
    if (end == std::string::npos) end = answer.size();
    std::string line = answer.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    A11yViewNode n;
    if (!parse_line(line, &n)) {
      out->clear();
      return false;
    }
    out->push_back(n);
  }
  set_depths(*out);
  return true;
}

// ===========================================================================
// Names of roles and states

std::string a11y_view_role_name(unsigned role) {
  if (role > 0 && role < A11Y_VIEW_ROLES) return ROLE_NAMES[role];
  return "role" + std::to_string(role);
}

bool a11y_view_role_parse(const std::string& text, unsigned* role) {
  for (unsigned r = 1; r < A11Y_VIEW_ROLES; r++)
    if (text == ROLE_NAMES[r]) return *role = r, true;
  uint64_t v;
  if (number(text, 0xFF, &v) && v > 0) return *role = (unsigned)v, true;
  if (text.rfind("role", 0) == 0 && number(text.substr(4), 0xFF, &v) && v > 0) return *role = (unsigned)v, true;
  return false;
}

std::vector<std::string> a11y_view_state_names(unsigned states) {
  static const struct {
    unsigned bit;
    const char* name;
  } names[] = {{A11Y_VIEW_FOCUSABLE, "focusable"}, {A11Y_VIEW_FOCUSED, "focused"}, {A11Y_VIEW_SELECTED, "selected"},
               {A11Y_VIEW_HIDDEN, "hidden"},       {A11Y_VIEW_CHECKED, "checked"}, {A11Y_VIEW_PROTECTED, "protected"}};
  std::vector<std::string> out;
  if (!(states & A11Y_VIEW_ENABLED)) out.push_back("disabled");
  unsigned known = A11Y_VIEW_ENABLED;
  for (const auto& n : names) {
    known |= n.bit;
    if (states & n.bit) out.push_back(n.name);
  }
  for (unsigned bit = 1; bit < 0x100; bit <<= 1)
    if ((states & bit) && !(known & bit)) {
      char b[8];
      snprintf(b, sizeof b, "0x%02x", bit);
      out.push_back(b);
    }
  return out;
}

std::string a11y_view_line(const A11yViewNode& n) {
  std::string s = std::to_string(n.id) + " " + a11y_view_role_name(n.role) + " [";
  std::vector<std::string> states = a11y_view_state_names(n.states);
  for (size_t i = 0; i < states.size(); i++) s += (i ? " " : "") + states[i];
  s += "] " + std::to_string(n.x) + "," + std::to_string(n.y) + " " + std::to_string(n.w) + "x" + std::to_string(n.h);
  if (n.is_protected()) return s + (n.name.empty() ? "" : " " + quoted(n.name));
  s += " value=" + std::to_string(n.value) + " " + quoted(n.name);
  if (!n.description.empty()) s += " description=" + quoted(n.description);
  if (n.is_window()) s += " handle=" + std::to_string(n.handle);
  return s;
}

std::string a11y_view_text(const std::vector<A11yViewNode>& nodes) {
  std::string out;
  for (const A11yViewNode& n : nodes) out += std::string(2 * n.depth, ' ') + a11y_view_line(n) + "\n";
  return out;
}

std::string a11y_view_json(const std::vector<A11yViewNode>& nodes) {
  std::string out = "[";
  for (size_t i = 0; i < nodes.size(); i++) {
    const A11yViewNode& n = nodes[i];
    out += i ? ",\n " : "\n ";
    out += "{\"depth\": " + std::to_string(n.depth) + ", \"id\": " + std::to_string(n.id) +
           ", \"role\": " + json_string(a11y_view_role_name(n.role)) + ", \"role_code\": " + std::to_string(n.role) +
           ", \"states\": [";
    std::vector<std::string> states = a11y_view_state_names(n.states);
    for (size_t k = 0; k < states.size(); k++) out += (k ? ", " : "") + json_string(states[k]);
    out += "], \"x\": " + std::to_string(n.x) + ", \"y\": " + std::to_string(n.y) + ", \"w\": " + std::to_string(n.w) +
           ", \"h\": " + std::to_string(n.h);
    if (!n.is_protected())
      out += ", \"value\": " + std::to_string(n.value) + ", \"name\": " + json_string(n.name) +
             ", \"description\": " + json_string(n.description);
    else
      out += ", \"name\": " + json_string(n.name);
    out += ", \"window\": " + std::to_string(n.handle) + "}";
  }
  return out + (nodes.empty() ? "]\n" : "\n]\n");
}

// ===========================================================================
// Search and click point

bool a11y_view_name_has(const std::string& name, const std::string& text) {
  std::vector<uint32_t> hay = folded(name), needle = folded(text);
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); i++)
    if (std::equal(needle.begin(), needle.end(), hay.begin() + (long)i)) return true;
  return false;
}

std::vector<const A11yViewNode*> a11y_view_find(const std::vector<A11yViewNode>& nodes, const std::string& text,
                                                unsigned role) {
  std::vector<const A11yViewNode*> out;
  for (const A11yViewNode& n : nodes)
    if ((role == 0 || n.role == role) && a11y_view_name_has(n.name, text)) out.push_back(&n);
  // A control whose name is its value (a drop-down's choice, a field's text)
  // or that shows no text carries what it is in its description.
  if (out.empty())
    for (const A11yViewNode& n : nodes)
      if ((role == 0 || n.role == role) && !n.is_protected() && a11y_view_name_has(n.description, text))
        out.push_back(&n);
  return out;
}

bool a11y_view_click_point(const std::vector<A11yViewNode>& nodes, const A11yViewNode& n, unsigned* x, unsigned* y) {
  uint64_t x0 = n.x, y0 = n.y, x1 = (uint64_t)n.x + n.w, y1 = (uint64_t)n.y + n.h;
  for (const A11yViewNode& win : nodes)
    if (win.is_window() && win.window == n.window && win.handle == n.handle) {
      if (x1 > win.w) x1 = win.w;
      if (y1 > win.h) y1 = win.h;
      break;
    }
  if (x1 <= x0 || y1 <= y0) return false;
  *x = (unsigned)((x0 + x1) / 2);
  *y = (unsigned)((y0 + y1) / 2);
  return true;
}
