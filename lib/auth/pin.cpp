/*
 * Keeps one PIN record per user in a text table and decides whether a PIN may be tried and is
 * right. A PIN first becomes an HMAC under a key held on the device, and that digest is then
 * hashed like a password. Entry points load the table into a shared buffer, find the user's line
 * and read it into a shared record; changes rebuild the whole table and swap a new file into
 * place. Loading must therefore come before finding or putting, and reading a record before asking
 * for the PIN time. The static buffers allow one operation at a time.
 */
#include "lib/auth/pin.h"

#include "lib/auth/accounts.h"
#include "lib/auth/bytes.h"
#include "lib/auth/hmac.h"
#include "lib/base/replace.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

// Index of this file
// - rules, clock and back-off
// - device key and digest
// - the table and its safe replacement
// - entry points

namespace {

constexpr const char* PIN_FILE = "/etc/pin";
constexpr const char* PIN_NEW = "/etc/pin.new";
constexpr const char* PIN_OLD = "/etc/pin.old";
constexpr const char* KEY_DIR = "/device";
constexpr const char* KEY_FILE = "/device/pinkey";
constexpr const char* KEY_NEW = "/device/pinkey.new";
// The start of every digest's message: the system's name and a version.
constexpr char PIN_TAG[PIN_TAG_BYTES + 1] = "ivra.pin.1";
// The name, the stored hash, three numbers of up to 20 digits each, four colons and the line feed.
constexpr u64 PIN_RECORD_LINE_MAX = ACCOUNT_NAME_MAX + PIN_STORED_MAX + 3 * 20 + 5;

// The loaded table; g_table_len bounds every walk over it, so a length of 0 makes it empty
// whatever bytes it holds.
char g_table[PIN_TABLE_CAP];
u64 g_table_len;
// An update is built here, because the lines it copies still lie in g_table.
char g_new[PIN_TABLE_CAP];
// The record read last. pin_now takes its lower bound from it, so it must belong to the user in
// question.
PinRecord g_rec;
SideWriter g_writer;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading digits of a field, held at the largest value instead of wrapping.
u64 span_decimal(const char* p, u64 n) { return text_decimal_prefix(p, n, nullptr); }

// Field n of the line at p (n bytes long); false when it has fewer fields.
bool span_field(const char* p, u64 len, u64 n, u64* start, u64* flen) {
  // Skips n colons. In "a:" field 1 exists and is empty, while field 2 does not exist.
  u64 pos = 0;
  for (u64 f = 0; f < n; f++) {
    while (pos < len && p[pos] != ':') pos++;
    if (pos >= len) return false;
    pos++;
  }
  u64 end = pos;
  while (end < len && p[end] != ':') end++;
  *start = pos;
  *flen = end - pos;
  return true;
}

// Walks the lines of the loaded table: the start and length of the next one.
bool table_next_line(u64* pos, u64* start, u64* len) {
  u64 p = *pos;
  // A line feed at the very end starts no further line, so a table that ends in one yields no
  // empty last line.
  if (p >= g_table_len) return false;
  u64 e = p;
  while (e < g_table_len && g_table[e] != '\n') e++;
  *start = p;
  *len = e - p;
  *pos = e < g_table_len ? e + 1 : e;
  return true;
}

bool line_is_users(const char* line, u64 len, const char* user, u64 user_len) {
  u64 s, n;
  // The result can be ignored: field 0 exists in every line, even an empty one. Comparing lengths
  // first keeps "bob" from matching "bobby".
  span_field(line, len, 0, &s, &n);
  if (n != user_len) return false;
  for (u64 i = 0; i < n; i++)
    if (line[i] != user[i]) return false;
  return true;
}

bool stored_field_ok(const char* stored) {
  u64 n = 0;
  // A colon or line break would shift the fields or add a line. Reaching PIN_STORED_MAX with
  // another byte still to come means the text is too long for PinRecord.
  for (; stored[n]; n++)
    if (stored[n] == ':' || stored[n] == '\n' || stored[n] == '\r' || n == PIN_STORED_MAX) return false;
  return n > 0;
}

u64 pin_line_format(char* out, const char* user, const char* stored, u64 failures, u64 locked_until,
                    u64 last_time) {
  u64 pos = text_append(out, 0, user);
  pos = text_append(out, pos, ":");
  pos = text_append(out, pos, stored);
  pos = text_append(out, pos, ":");
  pos = text_append_decimal(out, pos, failures);
  pos = text_append(out, pos, ":");
  pos = text_append_decimal(out, pos, locked_until);
  pos = text_append(out, pos, ":");
  pos = text_append_decimal(out, pos, last_time);
  return text_append(out, pos, "\n");
}

// Days from 1970-01-01 to a date of the Gregorian calendar.
i64 days_from_civil(i64 y, i64 m, i64 d) {
  // Years are counted from March, so that a leap day falls at the end of its year. 2000-03-01
  // gives era 5 with yoe, doy and doe 0, and 5 * 146097 - 719468 = 11017 days.
  y -= m <= 2;
  i64 era = (y >= 0 ? y : y - 399) / 400;
  i64 yoe = y - era * 400;
  i64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

// ---- rules, clock and back-off ----------------------------------------------

bool pin_rules_ok(const char* pin) {
  if (!pin) return false;
  u64 n = 0;
  while (is_digit(pin[n])) n++;
  if (pin[n] != 0 || n < PIN_LEN_MIN || n > PIN_LEN_MAX) return false;
  // Each flag survives only if every step agrees, so 1111, 1234 and 4321 are refused as whole
  // runs, while 1243 with steps 1, 2 and -1 is none of them.
  bool same = true, rising = true, falling = true;
  for (u64 i = 1; i < n; i++) {
    int step = pin[i] - pin[i - 1];
    same = same && step == 0;
    rising = rising && step == 1;
    falling = falling && step == -1;
  }
  return !same && !rising && !falling;
}

u64 clock_now() {
  i64 f[6];
  for (u64 i = 0; i < 6; i++) f[i] = sys_call(KSYS_CLOCK, CLOCK_YEAR + i);
  i64 y = f[0], mo = f[1], d = f[2], h = f[3], mi = f[4], s = f[5];
  // With years from 1971 on every valid time is above 0, so 0 can stand for a clock that gave no
  // usable time.
  if (y < 1971 || mo < 1 || mo > 12 || d < 1 || d > 31) return 0;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return 0;
  return (u64)(days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
}

u64 pin_now() {
  // Time never falls behind the record's last attempt: with last_time 1000 and a clock that was
  // set back to 400, or that yields 0, the result is 1000.
  u64 now = clock_now();
  return now > g_rec.last_time ? now : g_rec.last_time;
}

u64 pin_delay(u64 failures) {
  // The fifth failure costs 60 seconds, the sixth 120, the seventh 240, as long as the block limit
  // is not reached. From that limit on no delay is needed, since pin_status reports the user as
  // blocked.
  if (failures < 5 || failures >= PIN_FAILURES_BLOCK) return 0;
  return 60ull << (failures - 5);
}

// ---- device key and digest ------------------------------------------------

bool pin_device_key(u8 out[PIN_KEY_BYTES], bool create) {
  // Twice the key's size, so that a file somewhat too long shows up as a wrong count instead of
  // being cut to a valid one.
  char held[2 * PIN_KEY_BYTES];
  i64 n = file_read_all(KEY_FILE, held, sizeof held);
  if (n == (i64)PIN_KEY_BYTES) {
    for (u64 i = 0; i < PIN_KEY_BYTES; i++) out[i] = (u8)held[i];
    bytes_wipe(held, sizeof held);
    return true;
  }
  bytes_wipe(held, sizeof held);
  // Only a missing key is made: replacing a damaged one would strand every
  // PIN set with it.
  if (n != FILE_READ_MISSING || !create) return false;
  u8 key[PIN_KEY_BYTES];
  if (sys_call(SYS_GETRANDOM, (u64)key, sizeof key, 0) != (i64)sizeof key) return false;
  // The result is not looked at: the directory may exist already, and if it is absent the open
  // below fails.
  sys_call(SYS_MKDIR, (u64)KEY_DIR, 0);
  SideWriter* w = &g_writer;
  bool ok = side_writer_open(w, KEY_NEW, 0600, 0, 0);
  if (ok) {
    side_writer_put(w, key, sizeof key);
    ok = side_writer_close(w);
    // The writer's buffer is static and would otherwise keep the key's bytes.
    bytes_wipe(w->buf, sizeof w->buf);
    if (ok) ok = swap_commit(KEY_FILE, KEY_NEW, nullptr);
    if (!ok) sys_call(SYS_UNLINK, (u64)KEY_NEW);
  }
  if (ok) {
    // The key is handed out only once its file is in place, so no digest is made with a key that
    // was not stored.
    sys_call(SYS_SYNC);
    for (u64 i = 0; i < PIN_KEY_BYTES; i++) out[i] = key[i];
  }
  bytes_wipe(key, sizeof key);
  return ok;
}

bool pin_digest(const char* user, const char* pin, char out[PIN_DIGEST_HEX + 1], bool create) {
  if (!account_name_ok(user) || !pin) return false;
  u64 ulen = str_len(user), plen = str_len(pin);
  if (ulen > PIN_DIGEST_USER_MAX || plen > PIN_DIGEST_PIN_MAX) return false;
  // The whole message has to fit into one HMAC block: the tag, the user, a colon and the PIN.
  if (PIN_TAG_BYTES + ulen + 1 + plen > HMAC_MESSAGE_MAX) return false;
  u8 key[PIN_KEY_BYTES];
  if (!pin_device_key(key, create)) return false;
  u8 message[HMAC_MESSAGE_MAX];
  u64 m = 0;
  for (u64 i = 0; i < PIN_TAG_BYTES; i++) message[m++] = (u8)PIN_TAG[i];
  for (u64 i = 0; i < ulen; i++) message[m++] = (u8)user[i];
  // account_name_ok refuses a colon in the name, so the first one after the tag ends the user, and
  // two different pairs of user and PIN cannot form the same message.
  message[m++] = ':';
  for (u64 i = 0; i < plen; i++) message[m++] = (u8)pin[i];
  u8 mac[SHA256_DIGEST];
  bool ok = hmac_sha256(key, sizeof key, message, m, mac);
  if (ok) hex_encode(mac, sizeof mac, out);
  bytes_wipe(key, sizeof key);
  bytes_wipe(message, sizeof message);
  bytes_wipe(mac, sizeof mac);
  return ok;
}

// ---- the table and its safe replacement -------------------------------------

bool pin_table_load() {
  // The length stays 0 until all checks have passed, so after a failed load the table counts as
  // empty.
  g_table_len = 0;
  g_table[0] = 0;
  i64 n = file_read_all(PIN_FILE, g_table, PIN_TABLE_CAP);
  // With no /etc/pin, a copy under the aside name is what an interrupted
  // replacement left: it is the table.
  if (n == FILE_READ_MISSING) n = file_read_all(PIN_OLD, g_table, PIN_TABLE_CAP);
  // Neither file exists: no PIN has been set yet, which is an empty table and no error.
  if (n == FILE_READ_MISSING) {
    g_table[0] = 0;
    return true;
  }
  // file_read_all cuts a long file without saying so, and saving a cut table would drop the
  // remaining users. Anything too near the capacity is refused instead.
  if (n < 0 || (u64)n + PIN_TABLE_SLACK >= PIN_TABLE_CAP) return false;
  // A NUL inside would hide the lines after it from every update.
  if (str_len(g_table) != (u64)n) return false;
  g_table_len = (u64)n;
  return true;
}

i64 pin_table_find(const char* user) {
  u64 user_len = str_len(user);
  u64 pos = 0, start, len;
  for (i64 i = 0; table_next_line(&pos, &start, &len); i++)
    if (line_is_users(g_table + start, len, user, user_len)) return i;
  return -1;
}

bool pin_record_read(i64 index) {
  u64 pos = 0, start = 0, len = 0;
  for (i64 i = 0; i <= index; i++)
    if (!table_next_line(&pos, &start, &len)) return false;
  const char* line = g_table + start;
  u64 s, n;
  // Absent fields read as an empty text and zeros, so nothing of the previously read record
  // remains.
  g_rec.stored[0] = 0;
  if (span_field(line, len, 1, &s, &n)) {
    u64 k = n < PIN_STORED_MAX ? n : PIN_STORED_MAX;
    for (u64 i = 0; i < k; i++) g_rec.stored[i] = line[s + i];
    g_rec.stored[k] = 0;
  }
  u64* numbers[3] = {&g_rec.failures, &g_rec.locked_until, &g_rec.last_time};
  for (u64 f = 0; f < 3; f++)
    *numbers[f] = span_field(line, len, 2 + f, &s, &n) ? span_decimal(line + s, n) : 0;
  // Any other start is no PasswordHash; pin_status then reports that the user has no PIN.
  return g_rec.stored[0] == '$';
}

const PinRecord* pin_record() { return &g_rec; }

// Replaces the user's first line and drops any further ones; a null stored text drops them all.
// Other lines are copied in order, and a last line without a line feed gains one. Works on the
// table as loaded, so pin_table_load must have succeeded before.
bool pin_table_put(const char* user, const char* stored, u64 failures, u64 locked_until, u64 last_time) {
  if (!account_name_ok(user) || (stored && !stored_field_ok(stored))) return false;
  char record[PIN_RECORD_LINE_MAX + 1];
  u64 record_len = stored ? pin_line_format(record, user, stored, failures, locked_until, last_time) : 0;
  u64 user_len = str_len(user);
  u64 out = 0, pos = 0, start, len;
  bool placed = false;
  // Each added line must fit, and leave the room of a full line after it.
  auto fits = [&](u64 n) { return out + PIN_LINE_ROOM < PIN_TABLE_CAP && out + n < PIN_TABLE_CAP; };
  while (table_next_line(&pos, &start, &len)) {
    const char* line = g_table + start;
    if (!line_is_users(line, len, user, user_len)) {
      if (!fits(len + 1)) return false;
      for (u64 i = 0; i < len; i++) g_new[out++] = line[i];
      g_new[out++] = '\n';
    } else if (stored && !placed) {
      if (!fits(record_len)) return false;
      for (u64 i = 0; i < record_len; i++) g_new[out++] = record[i];
      placed = true;
    }
  }
  if (stored && !placed) {
    if (!fits(record_len)) return false;
    for (u64 i = 0; i < record_len; i++) g_new[out++] = record[i];
  }
  // Until here a refusal leaves g_table as it was. From here on it holds the new state, which lets
  // pin_verify put twice after a single load.
  for (u64 i = 0; i < out; i++) g_table[i] = g_new[i];
  g_table[out] = 0;
  g_table_len = out;
  return pin_table_save(out);
}

bool pin_table_save(u64 length) {
  if (length >= PIN_TABLE_CAP) return false;
  SideWriter* w = &g_writer;
  // The new table is written beside the old one and swapped in only after a successful close, so a
  // failed write leaves the current file untouched.
  if (!side_writer_open(w, PIN_NEW, 0600, 0, 0)) return false;
  side_writer_put(w, g_table, length);
  if (!side_writer_close(w)) {
    sys_call(SYS_UNLINK, (u64)PIN_NEW);
    return false;
  }
  if (!swap_commit(PIN_FILE, PIN_NEW, PIN_OLD)) return false;
  sys_call(SYS_SYNC);
  return true;
}

// ---- entry points -----------------------------------------------------------

PinResult pin_status(const char* user, u64* failures, u64* seconds_left) {
  if (!account_name_ok(user) || !pin_table_load()) return PIN_ERROR;
  i64 i = pin_table_find(user);
  // Finding and reading fill g_rec, which the checks below and pin_now rely on. failures is set
  // from here on, even for a blocked user; seconds_left is set only for PIN_LOCKED.
  if (i < 0 || !pin_record_read(i)) return PIN_NONE;
  if (failures) *failures = g_rec.failures;
  if (g_rec.failures >= PIN_FAILURES_BLOCK) return PIN_BLOCKED;
  u64 now = pin_now();
  // The lock ends at locked_until itself: with 1060 stored, time 1059 leaves 1 second and 1060
  // lets the user try.
  if (now >= g_rec.locked_until) return PIN_OK;
  if (seconds_left) *seconds_left = g_rec.locked_until - now;
  return PIN_LOCKED;
}

PinResult pin_verify(const char* user, const char* pin, u64* seconds_left) {
  PinResult r = pin_status(user, nullptr, seconds_left);
  if (r != PIN_OK) return r;
  // pin_status returned PIN_OK, so g_rec is this user's record and its count lies below the block
  // limit.
  u64 n = g_rec.failures + 1;
  u64 now = pin_now();
  char stored[PIN_STORED_MAX + 1];
  str_copy_bounded(stored, g_rec.stored, sizeof stored);
  // The attempt is counted and saved before the PIN is looked at, so it stays
  // counted whatever happens after.
  if (!pin_table_put(user, stored, n, now + pin_delay(n), now)) return PIN_ERROR;
  char digest[PIN_DIGEST_HEX + 1];
  // The key is not created here: a new one could not match any stored hash. A null PIN is tried as
  // an empty one, and the attempt has been counted by then.
  if (!pin_digest(user, pin ? pin : "", digest, false)) return PIN_ERROR;
  bool right = password_verify(stored, digest);
  bytes_wipe(digest, sizeof digest);
  if (!right) return PIN_WRONG;
  // Success clears the count and the lock. If that cannot be saved the answer is PIN_ERROR,
  // although the PIN was right.
  return pin_table_put(user, stored, 0, 0, now) ? PIN_OK : PIN_ERROR;
}

PinResult pin_set(const char* user, const char* pin) {
  if (!pin_rules_ok(pin)) return PIN_RULES;
  if (!account_name_ok(user) || !pin_table_load()) return PIN_ERROR;
  char digest[PIN_DIGEST_HEX + 1];
  if (!pin_digest(user, pin, digest, true)) return PIN_ERROR;
  char hash[PASSWORD_HASH_CAP];
  bool ok = password_hash(digest, hash);
  bytes_wipe(digest, sizeof digest);
  if (!ok) return PIN_ERROR;
  // Uses the plain clock, since no record of this user is read here and g_rec may be another's.
  return pin_table_put(user, hash, 0, 0, clock_now()) ? PIN_OK : PIN_ERROR;
}

bool pin_remove(const char* user) {
  if (!account_name_ok(user) || !pin_table_load()) return false;
  // Nothing to remove counts as success and writes no file.
  if (pin_table_find(user) < 0) return true;
  return pin_table_put(user, nullptr, 0, 0, 0);
}

PinResult pin_change(const char* user, const char* old_pin, const char* new_pin) {
  // Checked before the old PIN, so that an unfit new one does not cost an attempt.
  if (!pin_rules_ok(new_pin)) return PIN_RULES;
  PinResult s = pin_status(user, nullptr, nullptr);
  if (s == PIN_ERROR) return PIN_ERROR;
  if (s != PIN_NONE) {
    // A wrong, locked or blocked result goes back to the caller as it is, and the old PIN stays in
    // force.
    PinResult r = pin_verify(user, old_pin, nullptr);
    if (r != PIN_OK) return r;
  }
  return pin_set(user, new_pin);
}

PinResult pin_remove_verified(const char* user, const char* pin) {
  PinResult s = pin_status(user, nullptr, nullptr);
  if (s == PIN_ERROR) return PIN_ERROR;
  // Without a PIN there is nothing to verify, and the wanted state is already reached.
  if (s == PIN_NONE) return PIN_OK;
  PinResult r = pin_verify(user, pin, nullptr);
  if (r != PIN_OK) return r;
  return pin_remove(user) ? PIN_OK : PIN_ERROR;
}
