// The sync page: the header's values, the counter, the vault and the
// conflicts as the account files give them, and the page's two states (an
// account or none, conflicts or none) in the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/sync_page.h"
#include "lib/qexapp/a11y_nodes.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using SyncData = PageData;

}  // namespace

// A line matches when it starts with the key and a blank follows at once; the value is the rest of
// that line, up to the newline or the end of the text. So "anbieter \n" is found with an empty
// value, while "anbieter\n" is not found.
TEST(SyncLines, ValueOfKey) {
  struct Case {
    const char* text;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"anbieter ivra-konto\nziel x\n", "anbieter", true, "ivra-konto"},
      {"ziel x\nanbieter  two blanks", "anbieter", true, " two blanks"},  // one blank is taken off
      {"anbieterx y\nanbieter z\n", "anbieter", true, "z"},               // another key first
      {"anbieter a\nanbieter b\n", "anbieter", true, "a"},                 // the first wins
      {"anbieter \n", "anbieter", true, ""},
      {"anbieter\n", "anbieter", false, ""},
      {"anbieter=a\n", "anbieter", false, ""},
      {" anbieter a\n", "anbieter", false, ""},
      {"x anbieter a\n", "anbieter", false, ""},
      {"", "ziel", false, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so a miss has to empty the buffer and not merely leave it alone.
    char value[SYNC_VALUE_CAP] = "junk";
    EXPECT_EQ(line_value_of_key(c.text, c.key, value, sizeof value), c.found) << c.text;
    EXPECT_STREQ(value, c.value) << c.text;
  }
  // Room for four characters and the closing zero: a longer value is cut to fit and still counts
  // as found.
  char small[5];
  EXPECT_TRUE(line_value_of_key("ziel abcdefgh", "ziel", small, sizeof small));
  EXPECT_STREQ(small, "abcd");
}

TEST_F(SyncData, TextsFromTheAccountFiles) {
  struct Case {
    const char* header;  // null: no file
    const char* counter;
    const char* vault;
    const char* conflicts;
    // An empty header counts as no account, just like a missing file, and then provider, target
    // and state stay empty even with a counter of 7. A header with one of the two keys is enough
    // for an account. The vault line and the conflicts do not depend on it.
    u64 has_account;
    const char* provider;
    const char* target;
    const char* state;
    const char* vault_line;
    const char* conflict_text;
    u64 count;
  } cases[] = {
      {"anbieter ivra-konto\nziel demo@x\n", "42\n", "k", "a\n\nb\n\n", 1, "Provider: ivra-konto", "Target: demo@x",
       "Changes synced: 42", "Vault: open", "a\nb\n", 2},
      {"ziel t\n", "x42", "", "a\nb", 1, "Provider: ", "Target: t", "Changes synced: 0", "Vault: closed", "a\nb", 2},
      {"anbieter p", nullptr, nullptr, "\n\n\n", 1, "Provider: p", "Target: ", "Changes synced: 0", "Vault: closed", "",
       0},
      {nullptr, "7", "k", nullptr, 0, "", "", "", "Vault: open", "", 0},
      {"", "7", nullptr, "\nc", 0, "", "", "", "Vault: closed", "c", 1},
  };
  const std::pair<const char*, const char*> files[] = {
      {"/konto/KOPF", nullptr}, {"/konto/ZAEHLER", nullptr}, {"/system/tresor.sit", nullptr}, {"/konto/KONFLIKTE", nullptr}};
  for (const Case& c : cases) {
    // Same order as the paths above, because the loop pairs the two arrays by index.
    const char* contents[] = {c.header, c.counter, c.vault, c.conflicts};
    for (int i = 0; i < 4; i++) {
      if (contents[i]) {
        root.write(files[i].first, contents[i]);
      } else {
        // The rows share one root, so a file written for an earlier row would otherwise be read
        // again.
        root.remove(files[i].first);
      }
    }
    // sync_state is shared too: the row without a header passes only if this call clears the
    // "Provider: p" of the row before it.
    sync_texts();
    SCOPED_TRACE(c.header ? c.header : "(no header)");
    EXPECT_EQ(sync_state.has_account, c.has_account);
    EXPECT_STREQ(sync_state.provider, c.provider);
    EXPECT_STREQ(sync_state.target, c.target);
    EXPECT_STREQ(sync_state.state, c.state);
    EXPECT_STREQ(sync_state.vault, c.vault_line);
    // Blank lines drop out of both text and count, and a last line without a newline still counts:
    // "a\n\nb\n\n" becomes "a\nb\n" with 2, "\nc" becomes "c" with 1.
    EXPECT_STREQ(sync_state.conflicts, c.conflict_text);
    EXPECT_EQ(sync_state.conflict_count, c.count);
  }
}

TEST_F(SyncData, ALongConflictsFileKeepsItsFirstPart) {
  std::string text;
  for (int i = 0; i < 100; i++) text += "conflict-" + std::to_string(100 + i) + "\n";  // 13 bytes a line
  root.write("/konto/KONFLIKTE", text);
  sync_texts();
  // The cut goes by bytes, not by lines: 49 lines of 13 bytes make 637, so one byte more already
  // begins another line, and that fragment is counted as a conflict.
  EXPECT_EQ(std::string(sync_state.conflicts), text.substr(0, SYNC_CONFLICTS_KEEP));
  // 49 whole lines and the first byte of the 50th.
  EXPECT_EQ(sync_state.conflict_count, 50u);
  // A header value keeps at most 127 bytes.
  root.write("/konto/KOPF", "anbieter " + std::string(300, 'p') + "\n");
  sync_texts();
  // The limit applies to the value alone; the label comes on top, which makes 137 characters here.
  EXPECT_EQ(std::string(sync_state.provider), "Provider: " + std::string(127, 'p'));
}

PAGE_TEST(SyncPage, AnAccountWithConflicts) {
  PageRig rig;
  rig.root.write("/konto/KOPF", "anbieter ivra-konto\nziel demo@konto.ivra.example\n");
  rig.root.write("/konto/ZAEHLER", "42\n");
  rig.root.write("/konto/KONFLIKTE", "notes/plan.txt\n\nphotos/beach.jpg\n");
  rig.root.write("/system/tresor.sit", "k");
  // The files have to be written before this first open, because it also starts the program, which
  // reads them then.
  rig.open(PAGE_SYNC);
  ASSERT_TRUE(rig.shown(ID_SYNC_CONFLICTS));
  EXPECT_STREQ(a11y_name(ID_SYNC_CONFLICTS), "Open conflicts:");
  EXPECT_STREQ(sync_state.state, "Changes synced: 42");
  rig.png("sync-account");
  // The page reads its files once, at start-up: a later change shows at the next start.
  rig.root.remove("/konto/KONFLIKTE");
  rig.open(PAGE_SYNC);
  EXPECT_TRUE(rig.shown(ID_SYNC_CONFLICTS));
}

PAGE_TEST(SyncPage, NoAccountAndNoConflicts) {
  PageRig rig;
  rig.open(PAGE_SYNC);
  EXPECT_EQ(sync_state.has_account, 0u);
  // With no conflicts the heading is not shown at all, rather than shown above an empty list.
  EXPECT_FALSE(rig.shown(ID_SYNC_CONFLICTS));
  EXPECT_STREQ(sync_state.provider, "");
  rig.png("sync-none");
}
