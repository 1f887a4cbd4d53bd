// The settings-manifest parser.
//
// Index of this file
//   Parse state and helpers   tokens, identifiers, the string pool
//   Statements                app, page, column, label, note, field, read/write
//   Loading                   manifest_parse and its entry points
#include "lib/settingsman/manifest.h"

#include "lib/base/text.h"
#include "lib/settingsman/manifest_tables.h"

// Parses line-based settings manifests into shared, append-only tables of apps, pages, records and
// pooled strings. The loaders end in manifest_parse, which splits each line into tokens and hands
// them to interpret; that enforces the order header, app, then pages with their contents, and
// picks the statement function. Statements append to the tables and report trouble through fail,
// which stops the parse after the current line. Any error cuts the tables back to their sizes
// before the text, so a text is loaded whole or not at all. Parse state and tables are globals, so
// only one parse can run at a time.
ManifestTables manifest_tables;

namespace {

// ---------------------------------------------------------------------------
// Parse state and helpers

struct Token {
  // Points into the text being parsed and is not NUL-terminated; whatever must outlive the parse
  // is copied by intern.
  const char* p;
  u64 n;
};

// Reset at the start of every text.
struct ParseState {
  u64 stage;          // 0 nothing yet, 1 after "manifest 1", 2 after "app"
  u8 column;          // of the following records
  bool after_field;   // the previous interpreted line was a field, read or write line
  u32 app_name;       // the app of this text
  ManifestError error;  // the first error, MANIFEST_OK none
  u64 error_line;
  u64 skipped;        // statements skipped without error
  const char* expected_app;  // set by manifest_load_app
  // Table sizes when the text began, for the rollback.
  u64 records_at_start, pages_at_start, pool_at_start, apps_at_start;
};

ParseState g_state;
ManifestTables& T = manifest_tables;

// The token equals the word (a token may hold NUL bytes; the word ends at
// its first).
bool token_is(Token t, const char* word) { return text_bytes_equal(t.p, t.n, word); }

bool ident_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Rejects the empty token as well as one longer than max. Uppercase letters are not identifier
// bytes, so "Wifi" fails where "wifi" passes.
bool is_ident(Token t, u64 max) {
  if (t.n == 0 || t.n > max) return false;
  for (u64 i = 0; i < t.n; i++)
    if (!ident_byte(t.p[i])) return false;
  return true;
}

// Copies the token and a NUL to the pool; 0 when it would carry the bytes of
// this text past MANIFEST_POOL_PER_TEXT or the pool past its capacity.
u32 intern(Token t) {
  // Pool bytes this text has used so far, including strings whose statement later turns out to be
  // wrong.
  u64 added = T.pool_length - g_state.pool_at_start;
  if (added + t.n + 1 > MANIFEST_POOL_PER_TEXT || T.pool_length + t.n + 1 > MANIFEST_POOL_CAP) return 0;
  u64 at = T.pool_length;
  for (u64 i = 0; i < t.n; i++) T.pool[at + i] = t.p[i];
  T.pool[at + t.n] = 0;
  T.pool_length = at + t.n + 1;
  // The handle is the offset plus one, which keeps 0 free for "no string". In an empty pool "ui"
  // takes bytes 0 to 2 and gets handle 1; the next string starts at 3 and gets handle 4. Equal
  // strings are not merged, so compare handles with string_equal, not with ==.
  return (u32)(at + 1);
}

bool string_equal(u32 a, u32 b) {
  const char* x = manifest_string(a);
  const char* y = manifest_string(b);
  // A missing string equals only another missing string.
  if (!x || !y) return x == y;
  u64 i = 0;
  for (; x[i] && x[i] == y[i]; i++) {
  }
  // The loop stops at the first difference or at the end of x, so this last comparison also
  // catches a prefix: "ab" against "abc" compares NUL with 'c' and is false.
  return x[i] == y[i];
}

void fail(ManifestError code) {
  // The first error is kept, since a later one may only be its consequence. Returning void lets
  // the statements write "return fail(...)".
  if (g_state.error == 0) g_state.error = code;
}

// Counts only pages of this text. Without that, a record placed before the text's first page would
// land on the last page of a text loaded earlier.
bool has_page() { return T.page_count > g_state.pages_at_start; }

// Valid only once has_page() holds; with no pages the index would wrap around.
ManifestPage& current_page() { return T.pages[T.page_count - 1]; }

// Splits the line at blanks, tabs and carriage returns; a token that begins
// with "#" ends it. Returns the token count, at most MANIFEST_TOKENS_MAX + 1
// (one more than allowed tells "too many").
u64 tokenize(const char* p, u64 n, Token* out) {
  u64 count = 0;
  u64 i = 0;
  while (i < n) {
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r')) i++;
    // Only a "#" at the start of a token opens a comment: "label a#b # x" gives the two tokens
    // "label" and "a#b".
    if (i >= n || p[i] == '#') break;
    u64 start = i;
    while (i < n && p[i] != ' ' && p[i] != '\t' && p[i] != '\r') i++;
    if (count == MANIFEST_TOKENS_MAX + 1) break;
    out[count++] = Token{p + start, i - start};
  }
  return count;
}

// Adds a record to the current page; false after an error.
bool add_record(u8 kind, u8 type, u32 key, u32 label, u32 extra, u8 level) {
  // Two limits apply: one text's share, and the table shared by all loaded texts.
  if (T.record_count - g_state.records_at_start >= MANIFEST_RECORDS_PER_TEXT ||
      T.record_count >= MANIFEST_RECORDS_MAX) {
    fail(MANIFEST_ERR_FULL);
    return false;
  }
  ManifestRecord& r = T.records[T.record_count++];
  r = ManifestRecord{kind, type, g_state.column, level, key, label, extra, 0, 0};
  current_page().record_count++;
  // The only place a field line sets the flag, so a field line that failed or was skipped leaves
  // it false, as interpret cleared it.
  if (kind == MANIFEST_FIELD) g_state.after_field = true;
  return true;
}

// ---------------------------------------------------------------------------
// Statements

void statement_app(const Token* t, u64 n) {
  if (n != 2) return fail(MANIFEST_ERR_APP_LINE);
  if (!is_ident(t[1], MANIFEST_APP_NAME_MAX)) return fail(MANIFEST_ERR_IDENT);
  // Interned before the checks below because string_equal works on handles. If one of them fails,
  // the rollback in manifest_parse takes the bytes back.
  u32 name = intern(t[1]);
  if (!name) return fail(MANIFEST_ERR_POOL);
  if (g_state.expected_app) {
    const char* want = g_state.expected_app;
    if (!token_is(t[1], want)) return fail(MANIFEST_ERR_APP_NAME);
  }
  // Looks through the apps of all loaded texts, not just this one.
  for (u64 a = 0; a < T.app_count; a++)
    if (string_equal(T.apps[a].name, name)) return fail(MANIFEST_ERR_APP_LOADED);
  if (T.app_count >= MANIFEST_APPS_MAX) return fail(MANIFEST_ERR_FULL);
  // Stores the index the app's first page will get; its pages follow from there.
  T.apps[T.app_count++] = ManifestApp{name, (u32)T.page_count};
  g_state.app_name = name;
  g_state.stage = 2;
}

void statement_page(const Token* t, u64 n) {
  if (n != 5) return fail(MANIFEST_ERR_PAGE_LINE);
  for (u64 i = 1; i < 5; i++)
    if (!is_ident(t[i], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
  if (T.page_count - g_state.pages_at_start >= MANIFEST_PAGES_PER_TEXT || T.page_count >= MANIFEST_PAGES_MAX)
    return fail(MANIFEST_ERR_FULL);
  u32 s[4];
  for (u64 i = 0; i < 4; i++) {
    s[i] = intern(t[i + 1]);
    if (!s[i]) return fail(MANIFEST_ERR_POOL);
  }
  // Page ids must be unique within one text only; another app may use the same id.
  for (u64 p = g_state.pages_at_start; p < T.page_count; p++)
    if (string_equal(T.pages[p].id, s[0])) return fail(MANIFEST_ERR_PAGE_ID);
  // The page's records start at the current end of the record table and stay contiguous, because
  // records are only ever added to the newest page. The app index is the last entry, which
  // interpret guarantees is this text's app.
  T.pages[T.page_count++] = ManifestPage{s[0], s[1], s[2], s[3], (u32)T.record_count, 0, (u32)(T.app_count - 1)};
  // Each page starts in the left column, whatever the page before it ended with.
  g_state.column = 0;
}

void statement_column(const Token* t, u64 n) {
  if (!has_page()) return fail(MANIFEST_ERR_NO_PAGE);
  if (n != 2) return fail(MANIFEST_ERR_COLUMN);
  if (token_is(t[1], "left")) {
    g_state.column = 0;
  } else if (token_is(t[1], "right")) {
    g_state.column = 1;
  } else {
    fail(MANIFEST_ERR_COLUMN);
  }
}

void statement_label(const Token* t, u64 n) {
  if (!has_page()) return fail(MANIFEST_ERR_NO_PAGE);
  if (n != 2) return fail(MANIFEST_ERR_SYNTAX);
  if (!is_ident(t[1], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
  u32 key = intern(t[1]);
  if (!key) return fail(MANIFEST_ERR_POOL);
  add_record(MANIFEST_LABEL, 0, 0, key, 0, 0);
}

void statement_note(const Token* t, u64 n) {
  if (!has_page()) return fail(MANIFEST_ERR_NO_PAGE);
  if (n != 2 && n != 3) return fail(MANIFEST_ERR_SYNTAX);
  if (!is_ident(t[1], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
  u8 level = 1;
  if (n == 3) {
    // One digit from 1 to 9: "3" gives level 3, while "0" and "12" are syntax errors. Without this
    // token the level is 1.
    if (t[2].n != 1 || t[2].p[0] < '1' || t[2].p[0] > '9') return fail(MANIFEST_ERR_SYNTAX);
    level = (u8)(t[2].p[0] - '0');
  }
  u32 key = intern(t[1]);
  if (!key) return fail(MANIFEST_ERR_POOL);
  add_record(MANIFEST_NOTE, 0, 0, key, 0, level);
}

u8 field_type_of(Token t) {
  constexpr const char* TYPES[] = {"bool", "choice", "text", "secret", "action", "status", "list"};
  // The result is the position plus one, so "bool" is 1, "action" is 5, and 0 is left for unknown.
  // statement_field compares it with MANIFEST_ACTION, so the order of TYPES must agree with the
  // type constants; a new type also needs the loop bound raised.
  for (u64 i = 0; i < 7; i++)
    if (token_is(t, TYPES[i])) return (u8)(i + 1);
  return 0;
}

void statement_field(const Token* t, u64 n) {
  if (!has_page()) return fail(MANIFEST_ERR_NO_PAGE);
  if (n < 3 || n > 5) return fail(MANIFEST_ERR_SYNTAX);
  if (!is_ident(t[1], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
  u8 type = field_type_of(t[2]);
  if (type == 0) {
    g_state.skipped++;  // an unknown type: no record, and no field for a binding to follow
    return;
  }
  u32 label = 0, extra = 0;
  if (n >= 4) {
    if (!is_ident(t[3], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
    label = intern(t[3]);
    if (!label) return fail(MANIFEST_ERR_POOL);
  }
  if (n == 5) {
    extra = intern(t[4]);  // stored as written
    if (!extra) return fail(MANIFEST_ERR_POOL);
  }
  // An action must have a label; for the other types it is optional.
  if (type == MANIFEST_ACTION && !label) return fail(MANIFEST_ERR_SYNTAX);
  u32 key = intern(t[1]);
  if (!key) return fail(MANIFEST_ERR_POOL);
  const ManifestPage& page = current_page();
  // The current page is the last one, so its records run to the end of the table. Only field keys
  // must differ, across both columns; a label or note may share a field's key.
  for (u64 r = page.first_record; r < T.record_count; r++)
    if (T.records[r].kind == MANIFEST_FIELD && string_equal(T.records[r].key, key))
      return fail(MANIFEST_ERR_FIELD_KEY);
  add_record(MANIFEST_FIELD, type, key, label, extra, 0);
}

void statement_binding(const Token* t, u64 n, bool after_field, bool is_read) {
  if (!has_page()) return fail(MANIFEST_ERR_NO_PAGE);
  if (n != 2 || !after_field) return fail(MANIFEST_ERR_SYNTAX);
  if (!is_ident(t[1], MANIFEST_IDENT_MAX)) return fail(MANIFEST_ERR_IDENT);
  // after_field means no other statement came since the field, so the last record is that field.
  ManifestRecord& r = T.records[T.record_count - 1];
  u32& slot = is_read ? r.read : r.write;
  // A field takes at most one read and one write line, in either order.
  if (slot) return fail(MANIFEST_ERR_SYNTAX);
  slot = intern(t[1]);
  if (!slot) return fail(MANIFEST_ERR_POOL);
  // Set again so that a second binding can follow the first.
  g_state.after_field = true;
}

void interpret(const Token* t, u64 n) {
  // Saved and cleared first, so any statement between a field and its binding breaks the link.
  // Blank and comment lines never get here and do not break it.
  bool after_field = g_state.after_field;
  g_state.after_field = false;
  if (n > MANIFEST_TOKENS_MAX) return fail(MANIFEST_ERR_SYNTAX);
  if (token_is(t[0], "manifest")) {
    if (g_state.stage != 0 || n != 2 || !token_is(t[1], "1")) return fail(MANIFEST_ERR_HEADER);
    g_state.stage = 1;
    return;
  }
  if (g_state.stage == 0) return fail(MANIFEST_ERR_HEADER);
  bool app = token_is(t[0], "app");
  if (g_state.stage == 1) {
    if (!app) return fail(MANIFEST_ERR_APP_LINE);
    return statement_app(t, n);
  }
  if (app) return fail(MANIFEST_ERR_APP_LINE);
  if (token_is(t[0], "page")) return statement_page(t, n);
  if (token_is(t[0], "column")) return statement_column(t, n);
  if (token_is(t[0], "label")) return statement_label(t, n);
  if (token_is(t[0], "note")) return statement_note(t, n);
  if (token_is(t[0], "field")) return statement_field(t, n);
  if (token_is(t[0], "read")) return statement_binding(t, n, after_field, true);
  if (token_is(t[0], "write")) return statement_binding(t, n, after_field, false);
  // Unknown statements are tolerated, but only after the app line; before it they are errors.
  g_state.skipped++;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

const char* manifest_string(u32 handle) {
  if (handle == 0 || handle > T.pool_length) return nullptr;
  return T.pool + handle - 1;
}

void manifest_reset() {
  // Only the lengths are cleared, so string handles and record indexes obtained earlier must not
  // be used afterwards.
  T.pool_length = 0;
  T.app_count = 0;
  T.page_count = 0;
  T.record_count = 0;
  T.last_error = MANIFEST_OK;
  g_state = ParseState{};
}

u64 manifest_parse(const char* text, u64 length) {
  // Carried over the reset below, because manifest_load_app sets it before calling.
  const char* expected = g_state.expected_app;
  g_state = ParseState{};
  g_state.expected_app = expected;
  g_state.records_at_start = T.record_count;
  g_state.pages_at_start = T.page_count;
  g_state.pool_at_start = T.pool_length;
  g_state.apps_at_start = T.app_count;
  Token tokens[MANIFEST_TOKENS_MAX + 1];
  u64 line = 0;
  u64 pos = 0;
  while (pos < length && g_state.error == 0) {
    u64 end = pos;
    while (end < length && text[end] != '\n') end++;
    line++;
    u64 n = tokenize(text + pos, end - pos, tokens);
    if (n > 0) {
      interpret(tokens, n);
      if (g_state.error) g_state.error_line = line;
    }
    // Steps over the newline. A last line without one is still parsed, and pos then ends at length
    // + 1, which stops the loop.
    pos = end + 1;
  }
  // Catches a text that ends before its app line, including an empty one, whose error line is 0.
  if (g_state.error == 0 && g_state.stage < 2) {
    g_state.error = MANIFEST_ERR_HEADER;
    g_state.error_line = line;
  }
  T.last_error = g_state.error;
  if (g_state.error) {
    // Restoring the counts is enough, since a text changes nothing below its starting sizes: with
    // 40 records before and 3 added, the count goes from 43 back to 40.
    T.record_count = g_state.records_at_start;
    T.page_count = g_state.pages_at_start;
    T.pool_length = g_state.pool_at_start;
    T.app_count = g_state.apps_at_start;
    return MANIFEST_FAILED;
  }
  return T.record_count - g_state.records_at_start;
}

u64 manifest_load_builtin(const char* text, u64 length) {
  // Drops everything loaded before, whereas manifest_load_app adds to it.
  manifest_reset();
  return manifest_parse(text, length);
}

u64 manifest_load_app(const char* text, u64 length, const char* app) {
  g_state.expected_app = app;
  u64 r = manifest_parse(text, length);
  // Cleared so that a later direct manifest_parse accepts any app name and keeps no pointer to the
  // caller's string.
  g_state.expected_app = nullptr;
  return r;
}

ManifestError manifest_last_error() { return T.last_error; }
