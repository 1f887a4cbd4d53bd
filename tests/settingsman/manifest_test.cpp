// The settings-manifest parser: the grammar's main paths, and every error
// leaving the tables exactly as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/settingsman/manifest.h"
#include "lib/settingsman/manifest_tables.h"

namespace {

// Feeds manifest texts to the parser and reads the results back through getters over one shared
// set of tables. The fixture loads BUILTIN before each test, which empties the tables first, so
// app 0, page 0 and records 0 to 15 belong to it and later texts append from record 16. A load
// returns the number of records it added, or MANIFEST_FAILED with the reason in
// manifest_last_error(). Rejected texts are checked by comparing snapshot() before and after.
// Adding or moving a statement in BUILTIN therefore shifts counts and indexes throughout the
// tests.
const char BUILTIN[] =
    "# The accounts page of the Settings application, described in the same manifest\n"
    "# format that installed apps ship in /apps/<app>.prog/SETTINGS. The left column\n"
    "# holds the sign-in fields and actions, the right column the accounts already\n"
    "# known with their status lines. Field keys are bound to the page's own controls\n"
    "# and value buffers by their names; labels and notes are message keys of the catalogue, looked up in the "
    "user's language whenever the page is laid out.\n"
    "manifest 1\n"
    "app settings\n"
    "\n"
    "page accounts konto.ui.heading person accounts\n"
    "column left\n"
    "label konto.ui.heading\n"
    "field provider choice konto.ui.provider\n"
    "field target text konto.ui.target\n"
    "field certname text konto.ui.certname\n"
    "field login text konto.ui.login\n"
    "field mfa text konto.ui.mfa\n"
    "note konto.ui.optional 2\n"
    "field add action konto.ui.add\n"
    "field device action konto.ui.devlogin\n"
    "field book action konto.ui.book\n"
    "column right\n"
    "field accounts list konto.ui.accounts\n"
    "field signout action konto.ui.signout\n"
    "field status status\n"
    "field bookline status\n"
    "field password secret konto.ui.password\n"
    "field tenant text konto.ui.tenant\n";

// Appends a text whatever app it declares, while load_app() also passes the name that the text has
// to declare. Both hand over the length, so a NUL byte inside a text reaches the parser instead of
// ending it.
u64 parse(const std::string& text) { return manifest_parse(text.data(), text.size()); }
u64 load_app(const std::string& text, const char* app) { return manifest_load_app(text.data(), text.size(), app); }
u64 load_builtin() { return manifest_load_builtin(BUILTIN, sizeof BUILTIN - 1); }

// Getters answer null for a part that a record lacks and for an index out of range. Building a
// std::string from null is undefined, so null gets a visible word of its own.
std::string s(const char* p) { return p ? p : "(null)"; }

// Everything the getters show, and the pool's fill.
std::string snapshot() {
  std::string out;
  // This loop and the two below run one index past the count, which makes the out-of-range answers
  // part of the comparison. With one app loaded it reads indexes 0 and 1, and the second gives
  // "app (null)".
  for (u64 a = 0; a < manifest_app_count() + 1; a++) out += "app " + s(manifest_app_name(a)) + "\n";
  for (u64 p = 0; p < manifest_page_count() + 1; p++)
    out += "page " + s(manifest_page_id(p)) + " " + s(manifest_page_title(p)) + " " + s(manifest_page_group(p)) + " " +
           std::to_string(manifest_page_first_record(p)) + " " + std::to_string(manifest_page_record_count(p)) + " " +
           std::to_string(manifest_page_app(p)) + "\n";
  for (u64 r = 0; r < manifest_record_count() + 1; r++)
    out += "rec " + std::to_string(manifest_record_kind(r)) + " " + std::to_string(manifest_field_type(r)) + " " +
           std::to_string(manifest_record_column(r)) + " " + s(manifest_record_key(r)) + " " +
           s(manifest_record_label(r)) + " " + s(manifest_field_extra(r)) + " " + s(manifest_field_read(r)) + " " +
           s(manifest_field_write(r)) + " " + std::to_string(manifest_note_level(r)) + "\n";
  // Strings left behind by a rejected text would be reachable through no getter; only the fill
  // level gives them away.
  out += "pool " + std::to_string(manifest_tables.pool_length) + "\n";
  return out;
}

// Leaves a page open, so a body can begin directly with a column, label, note or field. That page
// has the id "main" and counts towards the page limits, so a body that declares "page main" again
// repeats an id.
std::string app_text(const std::string& app, const std::string& body) {
  return "manifest 1\napp " + app + "\npage main " + app + ".title gear apps\n" + body;
}

// Every test starts from the built-in manifest alone, whatever an earlier test loaded. The fatal
// assertion in SetUp() keeps a test body from running when that load did not give its 16 records.
class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(load_builtin(), 16u); }
};

TEST_F(ManifestTest, BuiltInManifest) {
  // The length without the closing NUL that sizeof counts. Any edit of the text changes it, even
  // one inside its comment lines.
  EXPECT_EQ(sizeof BUILTIN - 1, 1080u);
  EXPECT_EQ(manifest_app_count(), 1u);
  EXPECT_STREQ(manifest_app_name(0), "settings");
  ASSERT_EQ(manifest_page_count(), 1u);
  EXPECT_EQ(manifest_page_find("accounts"), 0u);
  EXPECT_STREQ(manifest_page_title(0), "konto.ui.heading");
  EXPECT_STREQ(manifest_page_group(0), "accounts");
  EXPECT_EQ(manifest_page_app(0), 0u);
  EXPECT_EQ(manifest_page_first_record(0), 0u);
  EXPECT_EQ(manifest_page_record_count(0), 16u);
  int labels = 0, notes = 0, fields = 0;
  for (u64 r = 0; r < 16; r++) {
    labels += manifest_record_kind(r) == MANIFEST_LABEL;
    notes += manifest_record_kind(r) == MANIFEST_NOTE;
    fields += manifest_record_kind(r) == MANIFEST_FIELD;
    // Ten records, 0 to 9, come before "column right" in the text, so the column changes from 0 to
    // 1 at record 10.
    EXPECT_EQ(manifest_record_column(r), r < 10 ? 0u : 1u) << r;
  }
  EXPECT_EQ(labels, 1);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(fields, 14);
  EXPECT_STREQ(manifest_record_label(0), "konto.ui.heading");
  // A label has neither key nor field type. Asking for them is allowed and gives null and 0.
  EXPECT_EQ(manifest_record_key(0), nullptr);
  EXPECT_EQ(manifest_field_type(0), 0u);
  // The heading label is record 0 and the fields provider to mfa are 1 to 5, which makes the note
  // record 6.
  EXPECT_EQ(manifest_record_kind(6), (u64)MANIFEST_NOTE);
  EXPECT_EQ(manifest_note_level(6), 2u);
  EXPECT_STREQ(manifest_record_key(1), "provider");
  EXPECT_EQ(manifest_field_type(1), (u64)MANIFEST_CHOICE);
  EXPECT_STREQ(manifest_record_key(12), "status");
  EXPECT_EQ(manifest_record_label(12), nullptr);
  EXPECT_EQ(manifest_field_type(12), (u64)MANIFEST_STATUS);
  EXPECT_EQ(manifest_field_type(14), (u64)MANIFEST_SECRET);
  EXPECT_EQ(manifest_field_read(1), nullptr);
  EXPECT_EQ(manifest_last_error(), 0u);
}

// Six records are expected: unit, refresh, the note and the label on the first page, then unit and
// warnings on the second. The icon statement and the field of an unknown type are passed over
// without an error, and read and write fill in the field before them instead of adding records.
// The new records are thus 16 to 21.
TEST_F(ManifestTest, AppManifestWithPagesBindingsAndSkippedStatements) {
  std::string text =
      "# Weather\r\n"
      "manifest 1\n"
      "# a comment between the header and the app line\n"
      "app weather\n"
      "icon sunny   # an unknown statement is skipped\n"
      "page forecast weather.title sun apps\n"
      "column right\n"
      "field unit choice weather.unit metric#imperial\n"
      "read weather.get_unit\n"
      "\n"
      "# comment lines between a field and its bindings do not count\n"
      "write weather.set_unit\n"
      "field refresh\taction\tweather.refresh\r\n"
      "field radar hologram weather.radar\n"
      "note weather.note\n"
      "label weather.label\n"
      "page alerts weather.alerts bell system\n"
      "field unit bool\n"
      "field warnings bool weather.warn";  // no final newline
  ASSERT_EQ(load_app(text, "weather"), 6u) << manifest_last_error();
  ASSERT_EQ(manifest_app_count(), 2u);
  EXPECT_STREQ(manifest_app_name(1), "weather");
  ASSERT_EQ(manifest_page_count(), 3u);
  EXPECT_EQ(manifest_page_find("forecast"), 1u);
  EXPECT_EQ(manifest_page_find("alerts"), 2u);
  EXPECT_EQ(manifest_page_find("accounts"), 0u);
  // The start of an existing id must not match; the lookup compares whole ids.
  EXPECT_EQ(manifest_page_find("fore"), MANIFEST_NONE);
  EXPECT_EQ(manifest_page_app(1), 1u);
  EXPECT_STREQ(manifest_page_group(2), "system");
  // Each page owns one unbroken run of records: this one holds 16 to 19, so the next page begins
  // at 16 + 4 = 20.
  EXPECT_EQ(manifest_page_first_record(1), 16u);
  EXPECT_EQ(manifest_page_record_count(1), 4u);
  EXPECT_EQ(manifest_page_first_record(2), 20u);
  EXPECT_EQ(manifest_page_record_count(2), 2u);

  u64 unit = 16;
  EXPECT_STREQ(manifest_record_key(unit), "unit");
  EXPECT_EQ(manifest_record_column(unit), 1u);
  EXPECT_STREQ(manifest_record_label(unit), "weather.unit");
  EXPECT_STREQ(manifest_field_extra(unit), "metric#imperial");  // a "#" inside a token is a byte
  EXPECT_STREQ(manifest_field_read(unit), "weather.get_unit");
  EXPECT_STREQ(manifest_field_write(unit), "weather.set_unit");
  EXPECT_EQ(manifest_field_type(17), (u64)MANIFEST_ACTION);  // tabs and a carriage return separate too
  EXPECT_STREQ(manifest_record_label(17), "weather.refresh");
  EXPECT_EQ(manifest_record_kind(18), (u64)MANIFEST_NOTE);  // the "hologram" field left no record
  // The note statement names no level, and 1 is what it gets by default.
  EXPECT_EQ(manifest_note_level(18), 1u);
  EXPECT_STREQ(manifest_record_label(19), "weather.label");
  EXPECT_EQ(manifest_record_column(20), 0u);              // a new page starts on the left
  EXPECT_STREQ(manifest_record_key(20), "unit");          // the same key on another page
  EXPECT_EQ(manifest_field_extra(20), nullptr);
  EXPECT_STREQ(manifest_record_key(21), "warnings");

  // Out of range.
  EXPECT_EQ(manifest_page_title(3), nullptr);
  EXPECT_EQ(manifest_page_app(3), MANIFEST_NONE);
  EXPECT_EQ(manifest_page_record_count(99), 0u);
  // Records 0 to 21 are in use, so 22 is the first index past the end.
  EXPECT_EQ(manifest_record_kind(22), 0u);
  EXPECT_EQ(manifest_record_key(1000), nullptr);
  // The largest u64 catches a range check that adds to the index first: ~0 + 1 wraps round to 0
  // and would pass as in range.
  EXPECT_EQ(manifest_note_level(~(u64)0), 0u);
  EXPECT_EQ(manifest_app_name(2), nullptr);

  // Loading the built-in manifest again starts from empty tables.
  ASSERT_EQ(load_builtin(), 16u);
  EXPECT_EQ(manifest_page_count(), 1u);
  EXPECT_EQ(manifest_app_count(), 1u);
}

// The line of two spaces counts as empty too. An app without pages is accepted, and its result of
// 0 records is a success, distinct from MANIFEST_FAILED.
TEST_F(ManifestTest, HeaderCommentsAndEmptyLinesDoNotCountAsStatements) {
  EXPECT_EQ(load_app("\n# c\n  \nmanifest 1\n# c\n\napp two\n", "two"), 0u);
  EXPECT_EQ(manifest_app_count(), 2u);
}

// One text that must be rejected, with the exact code expected. A null expected_app sends the text
// through parse(); a name sends it through load_app(), which is needed to provoke a mismatch
// between the expected and the declared app.
struct ErrorCase {
  const char* name;
  std::string text;
  u64 code;
  const char* expected_app = nullptr;
};

std::vector<ErrorCase> error_cases() {
  std::string nine_pages, eighty_one, long_strings;
  // One page more than a single text may hold. The case using it writes its own header instead of
  // calling app_text(), whose page would make it ten.
  for (int i = 0; i < 9; i++) nine_pages += "page p" + std::to_string(i) + " t i g\n";
  // One record over the limit of 80 for a single text. The shared tables would still have room, as
  // 16 + 1 + 81 is well under 240, so it is the limit per text that rejects it.
  for (int i = 0; i < 81; i++) eighty_one += "label l\n";
  // 3072 string bytes per text: 76 labels of 41 bytes with their NULs pass it
  // (while staying below 80 records).
  for (int i = 0; i < 76; i++) long_strings += "label " + std::string(40, (char)('a' + i % 26)) + "\n";
  // Each text breaks one rule, and where two could apply the code shows which is checked first:
  // nine tokens on the very first line give 6, not the missing-header code 1. The NUL case passes
  // its length of 18 because a plain literal would end at the NUL and turn into the short app
  // line, which also gives 2. For the pool case, 76 * 41 = 3116 bytes exceed 3072; equal labels
  // are stored again each time, otherwise 26 different ones would need only 1066.
  return {
      {"nothing but the header", "manifest 1\n# only comments\n", 1},
      {"empty text", "", 1},
      {"a statement first", "app x\n", 1},
      {"wrong version", "manifest 2\napp x\n", 1},
      {"header with more", "manifest 1 2\napp x\n", 1},
      {"header again", "manifest 1\napp x\nmanifest 1\n", 1},
      {"app line short", "manifest 1\napp\n", 2},
      {"app line long", "manifest 1\napp x y\n", 2},
      {"statement before app", "manifest 1\npage a b c d\napp x\n", 2},
      {"second app", "manifest 1\napp x\napp y\n", 2},
      {"NUL inside the keyword", std::string("manifest 1\napp\0 x\n", 18), 2},
      {"page of four", app_text("x", "page a b c\n"), 3},
      {"page of six", app_text("x", "page a b c d e\n"), 3},
      {"page id again", app_text("x", "page main t i g\n"), 4},
      {"column before page", "manifest 1\napp x\ncolumn left\n", 5},
      {"label before page", "manifest 1\napp x\nlabel a\n", 5},
      {"note before page", "manifest 1\napp x\nnote a\n", 5},
      {"field before page", "manifest 1\napp x\nfield a bool\n", 5},
      {"read before page", "manifest 1\napp x\nread a\n", 5},
      {"write before page", "manifest 1\napp x\nwrite a\n", 5},
      {"nine tokens", app_text("x", "whatever 1 2 3 4 5 6 7 8\n"), 6},
      {"nine tokens first", "a b c d e f g h i\n", 6},
      {"label of three", app_text("x", "label a b\n"), 6},
      {"note level 0", app_text("x", "note a 0\n"), 6},
      {"note level 10", app_text("x", "note a 10\n"), 6},
      {"note of four", app_text("x", "note a 1 2\n"), 6},
      {"field of two", app_text("x", "field a\n"), 6},
      {"field of six", app_text("x", "field a bool l e f\n"), 6},
      {"action without label", app_text("x", "field go action\n"), 6},
      {"read after label", app_text("x", "label a\nread r\n"), 6},
      {"read after a skipped field", app_text("x", "field a blob\nread r\n"), 6},
      {"read after a skipped statement", app_text("x", "field a bool\nicon i\nread r\n"), 6},
      {"second read", app_text("x", "field a bool\nread r\nwrite w\nread s\n"), 6},
      {"second write", app_text("x", "field a bool\nwrite w\nwrite v\n"), 6},
      {"read of three", app_text("x", "field a bool\nread r s\n"), 6},
      {"app name of 25", "manifest 1\napp " + std::string(25, 'a') + "\n", 7},
      {"app name capital", "manifest 1\napp Weather\n", 7},
      {"group capital", app_text("x", "page b t i Apps\n"), 7},
      {"id of 41", app_text("x", "page " + std::string(41, 'b') + " t i g\n"), 7},
      {"label foreign byte", app_text("x", "label k\xc3\xa9y\n"), 7},
      {"field key", app_text("x", "field a! bool\n"), 7},
      {"field label", app_text("x", "field a bool L\n"), 7},
      {"binding", app_text("x", "field a bool\nread get/a\n"), 7},
      {"nine pages in a text", "manifest 1\napp x\n" + nine_pages, 8},
      {"81 records in a text", app_text("x", eighty_one), 8},
      {"string pool of a text", app_text("x", long_strings), 9},
      {"column middle", app_text("x", "column middle\n"), 10},
      {"column of three", app_text("x", "column left right\n"), 10},
      {"field key again", app_text("x", "field a bool\nlabel b\nfield a text\n"), 11},
      {"app loaded already", "manifest 1\napp settings\n", 12},
      {"another app than expected", "manifest 1\napp weather\n", 13, "clock"},
  };
}

// All cases run on the same tables and are compared with one snapshot taken at the start, so a
// change left by one case also shows in those after it.
TEST_F(ManifestTest, EveryErrorLeavesTheTablesAsTheyWere) {
  // A second app is loaded first, so that a rollback has something to keep.
  ASSERT_EQ(load_app(app_text("clock", "field zone choice clock.zone\nread clock.get\n"), "clock"), 1u);
  const std::string before = snapshot();
  for (const ErrorCase& c : error_cases()) {
    SCOPED_TRACE(c.name);
    // The error code is left out of snapshot(), since it is the one thing a rejected text has to
    // change.
    u64 r = c.expected_app ? load_app(c.text, c.expected_app) : parse(c.text);
    EXPECT_EQ(r, MANIFEST_FAILED);
    EXPECT_EQ(manifest_last_error(), c.code);
    EXPECT_EQ(snapshot(), before);
  }
}

// Each part fills one table exactly, then adds a text that needs one entry more while the other
// tables still have room. Reloading the built-in manifest empties the tables between the parts.
TEST_F(ManifestTest, TableCapacitiesAcrossTexts) {
  // Eight apps in all.
  for (int i = 1; i < 8; i++) {
    std::string name = "app" + std::to_string(i);
    ASSERT_EQ(load_app("manifest 1\napp " + name + "\n", name.c_str()), 0u);
  }
  std::string before = snapshot();
  // The text has no page, so the only thing it needs is a ninth app entry.
  EXPECT_EQ(parse("manifest 1\napp ninth\n"), MANIFEST_FAILED);
  EXPECT_EQ(manifest_last_error(), (u64)MANIFEST_ERR_FULL);
  EXPECT_EQ(snapshot(), before);

  // 24 pages in all: the built-in one and 23 more over three texts.
  ASSERT_EQ(load_builtin(), 16u);
  for (int t = 0; t < 3; t++) {
    std::string text = "manifest 1\napp a" + std::to_string(t) + "\n";
    // The three texts add 8 + 8 + 7 = 23 pages. They reuse the ids p0 to p6, which is allowed
    // because a page id has to be unique only within its own text.
    for (int p = 0; p < (t < 2 ? 8 : 7); p++) text += "page p" + std::to_string(p) + " t i g\n";
    ASSERT_NE(parse(text), MANIFEST_FAILED) << manifest_last_error();
  }
  EXPECT_EQ(manifest_page_count(), 24u);
  before = snapshot();
  // This would be app 5 of 8 but page 25 of 24, so the page table is what stops it.
  EXPECT_EQ(parse("manifest 1\napp more\npage p t i g\n"), MANIFEST_FAILED);
  EXPECT_EQ(manifest_last_error(), (u64)MANIFEST_ERR_FULL);
  EXPECT_EQ(snapshot(), before);

  // 240 records in all: 16 built in, then 80, 80 and 64 more.
  ASSERT_EQ(load_builtin(), 16u);
  for (int t = 0; t < 3; t++) {
    std::string text = "manifest 1\napp r" + std::to_string(t) + "\npage p t i g\n";
    for (int i = 0; i < (t < 2 ? 80 : 64); i++) text += "label l\n";
    ASSERT_NE(parse(text), MANIFEST_FAILED) << manifest_last_error();
  }
  EXPECT_EQ(manifest_record_count(), 240u);
  before = snapshot();
  // App 5 and page 5 would still fit; the single label would be record 241.
  EXPECT_EQ(parse("manifest 1\napp more\npage p t i g\nlabel l\n"), MANIFEST_FAILED);
  EXPECT_EQ(manifest_last_error(), (u64)MANIFEST_ERR_FULL);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ManifestTest, StringPoolOfAllTexts) {
  // Texts of just under 3072 string bytes each until the 8192 bytes run out.
  int loaded = 0;
  for (int t = 0; t < 6; t++) {
    std::string text = "manifest 1\napp s" + std::to_string(t) + "\npage p t i g\n";
    for (int i = 0; i < 60; i++) text += "label " + std::string(40, 'x') + "\n";  // 41 bytes each
    std::string before = snapshot();
    // 60 labels are 2460 bytes: three texts of them fit beside the built-in
    // one, a fourth would carry the pool past 8192 bytes.
    u64 r = parse(text);
    // The fourth text would also pass 240 records, as 196 are in use, but the pool gives out
    // first. Three texts take at least 7380 bytes, which leaves at most 812, room for 19 labels,
    // while record 241 would only come with label 45.
    if (r == MANIFEST_FAILED) {
      EXPECT_EQ(manifest_last_error(), (u64)MANIFEST_ERR_POOL);
      EXPECT_EQ(snapshot(), before);
      break;
    }
    loaded++;
  }
  EXPECT_EQ(loaded, 3);
  EXPECT_LE(manifest_tables.pool_length, MANIFEST_POOL_CAP);
}

// Each attempt stores at least 50 * 41 = 2050 bytes before its last line fails, so without a
// rollback the pool of 8192 would be full by the fourth of the twenty attempts.
TEST_F(ManifestTest, FailedTextsGiveTheirStringsBack) {
  // Texts that fail at their end after interning many strings never fill the pool.
  std::string failing = app_text("big", "");
  // Fifty labels stay below the 80 records and 3072 string bytes allowed for one text, so the
  // parser gets as far as the bad column line.
  for (int i = 0; i < 50; i++) failing += "label " + std::string(40, 'y') + "\n";
  failing += "column nowhere\n";
  u64 pool = manifest_tables.pool_length;
  for (int i = 0; i < 20; i++) EXPECT_EQ(parse(failing), MANIFEST_FAILED);
  EXPECT_EQ(manifest_tables.pool_length, pool);
  // A text that fits is still accepted after all the failures.
  EXPECT_EQ(load_app(app_text("small", "label a\n"), "small"), 1u);
}

}  // namespace
