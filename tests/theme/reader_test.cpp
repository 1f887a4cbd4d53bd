/*
 * Feeds short texts and files to the theme reader, then checks what was stored in
 * g_theme_settings, g_scheme_palette or g_shape_metrics and how many lines were recognised or
 * rejected. Texts go straight to theme_parse_lines, while files are written below a TempRoot and
 * read under their plain /etc paths. A line can count as recognised although its value is capped
 * or ignored, so the count alone doesn't tell what was stored. The later tests follow the kept
 * copy of theme.conf through failed reads and change checks. The state is global, so the Reader
 * fixture resets the settings and the reject count first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/theme/palette.h"
#include "lib/theme/shape.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"
#include "tests/theme/theme_fixture.h"

namespace {

// Parses theme.conf lines.
u64 conf(const std::string& text) { return theme_parse_lines(text.data(), text.size(), THEME_FILE_CONF); }

struct Reader : ::testing::Test {
  TempRoot root;
  void SetUp() override {
    // These values follow the declaration order of ThemeSettings, so a field added in the middle
    // shifts the ones after it.
    g_theme_settings = ThemeSettings{{}, {}, {}, THEME_MODE_AUTO, 420, 1140, 0, -1, 100, 100, 1, {}, 0, 0, 0, {}, 0};
    theme_rejected_lines_reset();
  }
};

TEST_F(Reader, CommentsBlanksAndRejectedLines) {
  // Of the eight lines, two are recognised and three rejected. The two "#" lines and the empty
  // line count as neither, while a line of one blank is rejected.
  u64 n = conf("# comment\n\n \n#mode=light\nmode = dark\nnonsense\nscheme=ocean   # my scheme\r\nmode=light\n");
  EXPECT_EQ(n, 2u);
  // " " (a blank line with a blank), "mode = dark" (key "mode "), "nonsense".
  EXPECT_EQ(theme_rejected_lines(), 3u);
  // The blanks, the trailing comment and the carriage return are all cut from the value.
  EXPECT_STREQ(g_theme_settings.scheme, "ocean");
  EXPECT_EQ(g_theme_settings.mode, THEME_MODE_LIGHT);
}

TEST_F(Reader, ThemeConfValues) {
  struct Case {
    const char* line;
    bool recognised;
  } cases[] = {
      {"accent=", true},         {"accent=#2563EB", true}, {"accent=2563E", false},  {"accent=2563EG", false},
      {"lift=500", true},        {"radius=99", true},      {"radius=-1", false},     {"taskbar_alpha=5", true},
      {"light_start=24:00", false}, {"light_start=7", false}, {"light_start=7:60", false},
      {"light_start=7::00", false}, {"light_start=07:30", true}, {"dark_start=:30", true},
      {"transparency=glass", true}, {"aa_old=x", false},  {"unknown=1", false},    {"Mode=dark", false},
      {"window_alpha=250", true},   {"blur=17", true},    {"shadow=maybe", true},
  };
  // The settings carry over from case to case and only the reject count starts afresh, so the
  // order of the table matters: radius=99 is capped to 24, and the rejected radius=-1 after it
  // leaves that 24 standing.
  for (auto& c : cases) {
    theme_rejected_lines_reset();
    std::string line = c.line;
    EXPECT_EQ(conf(line), c.recognised ? 1u : 0u) << c.line;
    EXPECT_EQ(theme_rejected_lines(), c.recognised ? 0u : 1u) << c.line;
  }
  const ThemeSettings& s = g_theme_settings;
  EXPECT_EQ(s.accent, 0u);  // the empty and the cut values clear it
  EXPECT_EQ(s.radius, 24);
  EXPECT_EQ(s.taskbar_alpha, 20u);
  EXPECT_EQ(s.window_alpha, 100u);
  // 07:30 is kept as minutes of the day, 7 * 60 + 30 = 450.
  EXPECT_EQ(s.light_start, 450u);
  EXPECT_EQ(s.dark_start, 30u);
  EXPECT_EQ(s.effect[EFFECT_LIFT], 0u);  // 500 is out of range: ignored
  // blur=17 is recognised but not stored. 16 is still accepted, and would be stored as 17.
  EXPECT_EQ(s.effect[EFFECT_BLUR], 0u);
  EXPECT_EQ(s.transparency, THEME_TRANSPARENCY_SUBTLE);
  EXPECT_EQ(s.shadow, 0u);
  // radius applies the overrides at once.
  EXPECT_EQ(g_shape_metrics.slot[METRIC_RADIUS_BUTTON], 24u);
  // taskbar_alpha stands after both radius lines in the table, so its capped 20 can't have come
  // here with the radius line.
  EXPECT_EQ(g_shape_metrics.slot[METRIC_TASKBAR_ALPHA], 20u);
}

TEST_F(Reader, AccentSpellings) {
  conf("accent=2563eb");
  EXPECT_EQ(g_theme_settings.accent, 0x2563EBu);
  conf("accent=2563EB");
  EXPECT_EQ(g_theme_settings.accent, 0x2563EBu);
  conf("accent=000000");
  // 0 is what an empty accent leaves, so black needs a value of its own to count as a chosen
  // colour.
  EXPECT_EQ(g_theme_settings.accent, THEME_ACCENT_BLACK);
  conf("accent=");
  EXPECT_EQ(g_theme_settings.accent, 0u);
}

TEST_F(Reader, EffectsAndSwitches) {
  EXPECT_EQ(conf("lift=120\ntilt=0\nswing=100\nblur=16\nblur_tint=58\nblur_noise=3\naa_old=2\nshadow=on\n"
                 "transparency=strong\n"),
            9u);
  const ThemeSettings& s = g_theme_settings;
  // Effects are stored as value + 1, which keeps 0 free for "not set": lift=120 becomes 121 and
  // tilt=0 becomes 1.
  EXPECT_EQ(s.effect[EFFECT_LIFT], 121u);
  EXPECT_EQ(s.effect[EFFECT_TILT], 1u);
  EXPECT_EQ(s.effect[EFFECT_SWING], 101u);
  EXPECT_EQ(s.effect[EFFECT_BLUR], 17u);
  EXPECT_EQ(s.effect[EFFECT_BLUR_TINT], 59u);
  EXPECT_EQ(s.effect[EFFECT_BLUR_NOISE], 4u);
  // aa_old has no such offset: 2 ends as 1.
  EXPECT_EQ(s.aa_old, 1);
  EXPECT_EQ(s.shadow, 1u);
  EXPECT_EQ(s.transparency, THEME_TRANSPARENCY_STRONG);
}

TEST_F(Reader, SchemeKeys) {
  // The defaults must be in place first, because the rejected danger line below is expected to
  // leave the built-in colour.
  theme_palette_defaults();
  const std::string text =
      "name=A very long scheme name that will be cut\nmode=dark\ncontrast=high\naccent=112233\n"
      "danger=zzzzzz\nneutral050=010203\nneutral1000=040506\nneutral75=070809\nneutral=101010\n"
      "neutralx=101010\nshadow=1\nwarning=445566\nsuccess=778899\n";
  u64 n = theme_parse_lines(text.data(), text.size(), THEME_FILE_SCHEME);
  EXPECT_EQ(n, 9u);
  // The four are danger with no hex digits, neutral75 with a number that is no step, and neutral
  // and neutralx with no number at all.
  EXPECT_EQ(theme_rejected_lines(), 4u);
  // The label holds 31 bytes and the closing zero; the rest of the name is dropped, yet the line
  // counts as recognised.
  EXPECT_STREQ(g_scheme_palette.label, "A very long scheme name that wi");
  EXPECT_EQ(g_scheme_palette.dark, 1u);
  EXPECT_EQ(g_scheme_palette.high_contrast, 1u);
  EXPECT_EQ(g_scheme_palette.accent, 0x112233u);
  EXPECT_EQ(g_scheme_palette.danger, 0xDC2626u);
  // The step is read as a decimal number, so 050 means 50.
  EXPECT_EQ(g_scheme_palette.neutral[N50], 0x010203u);
  EXPECT_EQ(g_scheme_palette.neutral[N1000], 0x040506u);
  EXPECT_EQ(g_theme_settings.shadow, 1u);
  // The length of 10 leaves out the closing zero, and the line counts without a newline. In a
  // scheme file mode sets the palette's dark flag.
  EXPECT_EQ(theme_parse_lines("mode=light", 10, THEME_FILE_SCHEME), 1u);
  EXPECT_EQ(g_scheme_palette.dark, 0u);
}

TEST_F(Reader, TimeRules) {
  struct Case {
    const char* line;
    bool recognised;
  } cases[] = {
      {"offset=60", true}, {"offset=1441", false}, {"offset=-", false}, {"offset=+5", false}, {"offset=", false},
      {"rule=eu", true},   {"rule=xx", false},     {"zone=Europe/Berlin", true}, {"region=x", false},
  };
  for (auto& c : cases) {
    std::string l = c.line;
    EXPECT_EQ(theme_parse_lines(l.data(), l.size(), THEME_FILE_TIME), c.recognised ? 1u : 0u) << c.line;
  }
  // Only offset=60 was accepted; the four rejected offsets after it changed nothing.
  EXPECT_EQ(g_theme_settings.clock_offset, 60);
}

TEST_F(Reader, NegativeOffsetIsHonoured) {
  root.write("/etc/time.conf", "offset=-60\n");
  root.write("/etc/zeit.conf", "offset=30\n");
  theme_time_rules_load();
  // A negative offset is a proper result, not a failure, so the 30 of the older file doesn't
  // replace it.
  EXPECT_EQ(g_theme_settings.clock_offset, -60);
}

TEST_F(Reader, OlderTimeFileOnlyWhenTheNewOneGivesNothing) {
  // "Nothing" means no recognised line: a comment and an unknown key give a count of 0, and
  // zeit.conf is read.
  root.write("/etc/time.conf", "# nothing\nbad=1\n");
  root.write("/etc/zeit.conf", "offset=30\n");
  theme_time_rules_load();
  EXPECT_EQ(g_theme_settings.clock_offset, 30);
}

TEST_F(Reader, MissingFileCountsAsEmpty) {
  // The result is 0 for a missing file as for an empty one, so a caller can't tell them apart by
  // it.
  EXPECT_EQ(theme_read_file("/etc/nothing-here", THEME_FILE_CONF), 0u);
  EXPECT_EQ(theme_rejected_lines(), 0u);
}

// A file read through the 4095-byte chunks gives the same lines as parsing
// it whole, wherever the chunk boundaries fall.
TEST_F(Reader, ChunksKeepLinesWhole) {
  std::string text;
  int lines = 0;
  while (text.size() < 20000) {
    // The value lengths run 1, 38, 75, 112, 149, 186, 23 and so on up to 200, so the line ends
    // drift against the chunk ends. The text spans more than four chunks.
    text += "name=" + std::string(1 + lines * 37 % 200, 'x') + "\n";
    lines++;
  }
  root.write("/etc/shapes/long", text);
  // A torn line would leave a tail without the key "name", which would show up as a rejected line.
  EXPECT_EQ(theme_read_file("/etc/shapes/long", THEME_FILE_SHAPE), (u64)lines);
  EXPECT_EQ(theme_rejected_lines(), 0u);
  // The last line has no newline.
  root.write("/etc/shapes/tail", "border=2\nfocus=3");
  EXPECT_EQ(theme_read_file("/etc/shapes/tail", THEME_FILE_SHAPE), 2u);
  EXPECT_EQ(g_shape_metrics.slot[METRIC_FOCUS], 3u);
}

TEST_F(Reader, LineLongerThanAChunkIsCut) {
  // 5000 bytes without a newline: two lines of 4095 and 905 bytes, each
  // rejected (no "=").
  root.write("/etc/shapes/flat", std::string(5000, 'a'));
  EXPECT_EQ(theme_read_file("/etc/shapes/flat", THEME_FILE_SHAPE), 0u);
  EXPECT_EQ(theme_rejected_lines(), 2u);
  // A long value: the five bytes after the cut begin a line of their own.
  theme_rejected_lines_reset();
  // The line is 5 + 4095 = 4100 bytes long. The first 4095 still form a valid name line and the
  // last five "b" run into "border=3", so name and focus are the two recognised lines.
  root.write("/etc/shapes/cut", "name=" + std::string(4095, 'b') + "border=3\nfocus=2\n");
  EXPECT_EQ(theme_read_file("/etc/shapes/cut", THEME_FILE_SHAPE), 2u);
  EXPECT_EQ(theme_rejected_lines(), 1u);  // "bbbbbborder=3" has no known key
}

TEST_F(Reader, Parsers) {
  u64 v = 7;
  EXPECT_FALSE(theme_parse_decimal("", 0, &v));
  EXPECT_FALSE(theme_parse_decimal("1 ", 2, &v));
  EXPECT_FALSE(theme_parse_decimal("-1", 2, &v));
  // A failed parse leaves the output as it was.
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(theme_parse_decimal("0042", 4, &v));
  EXPECT_EQ(v, 42u);
  // A number too large for 64 bits is held at the maximum instead of wrapping round, and still
  // counts as parsed.
  EXPECT_TRUE(theme_parse_decimal("99999999999999999999999", 23, &v));
  EXPECT_EQ(v, ~0ull);
  // Minutes are read as a plain number, so "7:5" is 7 * 60 + 5 = 425, not 7:50. The hour may be
  // empty and then counts as 0, but the minutes may not.
  EXPECT_TRUE(theme_parse_hhmm("7:5", 3, &v));
  EXPECT_EQ(v, 425u);
  EXPECT_TRUE(theme_parse_hhmm(":30", 3, &v));
  EXPECT_EQ(v, 30u);
  EXPECT_TRUE(theme_parse_hhmm("23:59", 5, &v));
  EXPECT_EQ(v, 1439u);
  EXPECT_FALSE(theme_parse_hhmm("7:", 2, &v));
  EXPECT_FALSE(theme_parse_hhmm("7-00", 4, &v));
  EXPECT_TRUE(theme_parse_hhmm("0007:00", 7, &v));
  EXPECT_EQ(v, 420u);
  EXPECT_EQ(theme_neutral_index(950), 11u);
  // 13 is the answer for a number that is no neutral step, as 16 is below for a character that is
  // no hex digit.
  EXPECT_EQ(theme_neutral_index(75), 13u);
  EXPECT_EQ(theme_hex_digit('F'), 15u);
  EXPECT_EQ(theme_hex_digit('g'), 16u);
  EXPECT_TRUE(theme_key_equals("mode", 4, "mode"));
  EXPECT_FALSE(theme_key_equals("mod", 3, "mode"));
  EXPECT_FALSE(theme_key_equals("modes", 5, "mode"));
  char out[8];
  // The size includes the closing zero, so eight bytes hold seven characters. The joined path
  // below is cut by the same rule.
  theme_copy_name(out, "abcdefghij", 10, sizeof out);
  EXPECT_STREQ(out, "abcdefg");
  theme_path_join("/etc/", "abcdef", out, sizeof out);
  EXPECT_STREQ(out, "/etc/ab");
}

// Each test runs in its own process, so the marker file is read fresh.
struct Flaky : Reader {
  void SetUp() override {
    // The override hides the base set-up, so it has to be called here or the settings would not be
    // reset.
    Reader::SetUp();
    root.write("/etc/theme.conf", "mode=light\n");
  }
};

TEST_F(Flaky, TwoFailuresThenTheThirdAttemptReads) {
  root.write("/etc/themeflaky", "2");
  // The result is the length of the copy, 11 bytes for "mode=light\n".
  EXPECT_EQ(theme_conf_read(), 11u);
  EXPECT_EQ(std::string(g_theme_settings.copy, g_theme_settings.copy_length), "mode=light\n");
}

TEST_F(Flaky, FiveFailuresFallBackThenTheThirdCheckReloads) {
  root.write("/etc/themeflaky", "5");
  theme_load();
  EXPECT_EQ(g_theme_settings.copy_length, 0u);
  EXPECT_TRUE(theme_is_dark());  // nothing read: the built-in dark look
  // A failed read is no change while the copy is empty. The five failures add up as three tries in
  // theme_load and one in each of these two checks.
  EXPECT_FALSE(theme_conf_changed());
  EXPECT_FALSE(theme_conf_changed());
  EXPECT_TRUE(theme_conf_changed());
  EXPECT_EQ(g_theme_settings.copy_length, 11u);
  // The check above has already refreshed the copy; the reload turns it into the light look.
  theme_reload(true);
  EXPECT_FALSE(theme_is_dark());
}

TEST_F(Flaky, MarkerWithoutDigitChangesNothing) {
  root.write("/etc/themeflaky", "x");
  EXPECT_FALSE(theme_conf_flaky());
  EXPECT_EQ(theme_conf_read(), 11u);
}

TEST_F(Reader, ChangedComparesBytes) {
  root.write("/etc/theme.conf", "mode=light\n");
  theme_conf_read();
  EXPECT_FALSE(theme_conf_changed());
  root.write("/etc/theme.conf", "mode=light\n");  // touched, same bytes
  EXPECT_FALSE(theme_conf_changed());
  root.write("/etc/theme.conf", "mode=dark\n");
  EXPECT_TRUE(theme_conf_changed());
  // The check before this one replaced the copy, so a change is reported once.
  EXPECT_FALSE(theme_conf_changed());
  root.remove("/etc/theme.conf");
  EXPECT_TRUE(theme_conf_changed());  // a failed read of a non-empty copy
  // The failed read also emptied the copy, which is why the next failure is no longer a change.
  EXPECT_EQ(g_theme_settings.copy_length, 0u);
  EXPECT_FALSE(theme_conf_changed());
}

}  // namespace
