// The sibling programs of the root's /bin, started as the pages start them:
// kernel call 1001 with the standard input from a pipe and the standard
// output captured in a file of the root, then waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/auth/sha256.h"
#include "lib/base/sys.h"
#include "tests/support/catalogue.h"
#include "tests/support/temp_root.h"

namespace {

// Starts each program of a temporary root's /bin as a real child process and checks its exit code,
// its captured output and the files it leaves in the root. A test first writes the files under
// /host or /etc that steer a program, then calls run(), which lends the child this process's
// descriptors 0 and 1, takes them back, waits for the child and reads what it wrote. Accounts,
// rights and logs stay in the root between the runs of one test, so later steps build on earlier
// ones and their order matters.
constexpr int KILLED = -1;

struct ToolRun {
  int status;  // the exit code, KILLED when a signal ended it, 255 when it did not start
  std::string out;
};

// Writes the digest as lowercase hex, the high half of a byte first, so a byte 0xA7 becomes "a7".
// The tests need it to put a password into the users file, which holds the digest and not the
// password.
std::string hex_sha256(const std::string& text) {
  u8 d[SHA256_DIGEST];
  sha256(text.data(), text.size(), d);
  std::string out;
  for (u8 b : d) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

// The framework builds a new object for each test, so each one gets its own freshly filled root
// and nothing a program stored in one test is seen by the next.
class SiblingsTest : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override { root.populate_default(); }

  // Runs /bin/<program> with its output in /tmp/out; stdin_text goes to its
  // standard input with a line feed, as the accounts page sends a password.
  ToolRun run(const std::string& program, std::vector<std::string> args, const char* stdin_text = nullptr) {
    std::string path = "/bin/" + program;
    // The pointers lead into path and args, so neither may change or go away before the start call
    // is done. The program's own path comes first, and the call gets the count instead of a
    // closing null pointer.
    std::vector<const char*> argv{path.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    root.mkdir("/tmp");
    // Nothing of this process but the standard descriptors reaches the program.
    int saved_in = fcntl(0, F_DUPFD_CLOEXEC, 3), saved_out = fcntl(1, F_DUPFD_CLOEXEC, 3);
    // The value -1 marks that no pipe was made. Without stdin_text the program simply inherits the
    // standard input of the test process.
    int pipe_fds[2] = {-1, -1};
    if (stdin_text && pipe2(pipe_fds, O_CLOEXEC) == 0) {
      std::string text = std::string(stdin_text) + "\n";
      // No reader exists yet at this point, so the text has to fit into the pipe's buffer; a
      // longer one would block here for good.
      EXPECT_EQ(write(pipe_fds[1], text.data(), text.size()), (ssize_t)text.size());
      // The writing end must be closed before the program starts, or a program that reads to the
      // end of its input would wait forever.
      close(pipe_fds[1]);
      // The copy on descriptor 0 doesn't inherit the close-on-exec flag, so it survives the start
      // while the original pipe descriptors do not.
      dup2(pipe_fds[0], 0);
    }
    // Truncating drops the output of the run before, so a program that prints nothing, or never
    // starts, gives an empty text.
    int out = host_open_in_root("/tmp/out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(out, 1);
    close(out);
    i64 pid = sys_call(1001, (u64)path.c_str(), (u64)argv.data(), argv.size());
    // Both descriptors go back before the wait and before any further check, so that messages of
    // the test framework reach the real output and not /tmp/out.
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    close(saved_in);
    close(saved_out);
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    ToolRun r{255, ""};
    if (pid > 0) {
      int status = 0;
      // The output file is complete only once the program has ended, so the wait has to come
      // before the read below.
      waitpid((pid_t)pid, &status, 0);
      // Exit codes run from 0 to 255, so KILLED as -1 can't be confused with one of them.
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : KILLED;
    }
    r.out = root.read("/tmp/out");
    return r;
  }
  // The value of the first "konto: <key> = " line.
  static std::string konto_value(const std::string& out, const std::string& key) {
    std::string prefix = "konto: " + key + " = ";
    size_t at = out.find(prefix);
    if (at == std::string::npos) return "<none>";
    size_t start = at + prefix.size();
    // With "konto: text = angemeldet als anna" and the key "text" this gives "angemeldet als
    // anna". If the last line has no line feed, the length becomes huge and substr stops at the
    // end of the text.
    return out.substr(start, out.find('\n', start) - start);
  }
  std::string log(const char* program) { return root.read(std::string("/host/log/") + program + ".log"); }
};

TEST_F(SiblingsTest, KontoListsProviders) {
  ToolRun r = run("konto", {"anbieter"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "konto: anbieter_name = ivra-konto\nkonto: anbieter_name = post.example\n"
            "konto: anbieter_name = kalender.example\n");
  // The file replaces the built-in list instead of adding to it, and it is read on each run: the
  // second listing shows just the two names written here.
  root.write("/etc/konto/anbieter", "eins\nzwei\n");
  EXPECT_EQ(run("konto", {"anbieter"}).out, "konto: anbieter_name = eins\nkonto: anbieter_name = zwei\n");
}

TEST_F(SiblingsTest, KontoSignsInWithPasswordAndCodeAndNeverLogsThem) {
  // One user per line: provider, name, hex digest of the password and the one-time code.
  root.write("/host/konto.users", "ivra-konto anna " + hex_sha256("Geheim-42!") + " 735190\n");
  // The password on the first line of the standard input, the one-time code
  // (--code) on the second.
  struct Case {
    std::vector<std::string> args;
    // run() adds the closing line feed, so "Geheim-42!\n735190" reaches the program as two full
    // lines and "Geheim-42!" as one.
    const char* input;
    // 0 is a sign-in, 1 a refused one and 2 a call whose arguments are malformed, whatever the
    // standard input holds.
    int status;
  } cases[] = {
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"}, "Geheim-42!\n735190", 0},
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"}, "Geheim-42!\n000000", 1},
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"}, "Geheim-42!", 1},  // no code line
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna"}, "Geheim-42!\n735190", 1},  // --code missing
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"}, "falsch\n735190", 1},
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"}, "\n735190", 1},
      {{"anmelden", "--anbieter=nowhere", "--kennung=anna"}, "Geheim-42!", 1},
      {{"anmelden", "--anbieter=ivra-konto"}, "Geheim-42!", 2},
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--bogus"}, "x", 2},
      // A secret on the command line is a malformed call.
      {{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code=735190"}, "Geheim-42!", 2},
      {{}, nullptr, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(run("konto", c.args, c.input).status, c.status) << c.args.size();
  ToolRun ok = run("konto", {"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--bereich=team", "--code"},
               "Geheim-42!\n735190");
  ASSERT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(konto_value(ok.out, "text"), "angemeldet als anna");
  std::string id = konto_value(ok.out, "kennung");
  // Two sign-ins of anna have succeeded by now, the first row of the table without --bereich and
  // the one above with "team". A single line with "team" shows that the second replaced the first.
  EXPECT_EQ(root.read("/etc/konten"), id + "\tivra-konto\tteam\tpasswort\tanna\n");  // once, renewed
  std::string l = log("konto");
  EXPECT_EQ(l.find("Geheim-42!"), std::string::npos);
  // This covers the refused runs as well, among them the one with --code=735190 on the command
  // line: its value may not reach the log either.
  EXPECT_EQ(l.find("735190"), std::string::npos);
  EXPECT_NE(l.find("[--code] stdin=secret"), std::string::npos);
  EXPECT_NE(l.find("[/bin/konto] [anmelden] [--anbieter=ivra-konto] [--kennung=anna]"), std::string::npos);
  // "Geheim-42!" and its line feed are 11 bytes, so a byte count here would give away the length
  // of the password.
  EXPECT_EQ(l.find("stdin=11"), std::string::npos);
  EXPECT_NE(l.find("] stdin=secret\n"), std::string::npos) << l;
}

TEST_F(SiblingsTest, KontoLogsNothingAboutThePasswordsSize) {
  std::vector<std::string> args{"anmelden", "--anbieter=ivra-konto", "--kennung=anna", "--code"};
  for (const char* password : {"", "x", "Geheim-42!", "ein viel laengeres Passwort, 46 Zeichen lang!!"})
    run("konto", args, (std::string(password) + "\n735190").c_str());
  std::string l = log("konto");
  std::vector<std::string> lines;
  // Cuts the log at its line feeds; a last piece without one is not counted as a line.
  for (size_t pos = 0, end; (end = l.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(l.substr(pos, end - pos));
  ASSERT_EQ(lines.size(), 4u);
  // Equal lines also mean that no time or process id is part of them, so this comparison breaks if
  // the log line ever gains one.
  for (const std::string& line : lines) EXPECT_EQ(line, lines[0]);  // the same whatever was typed
  EXPECT_EQ(l.find("bytes"), std::string::npos) << l;
}

TEST_F(SiblingsTest, KontoDeviceSignInWaitsForTheCodeToBeConfirmed) {
  // With this setting the sign-in stays open until the approval file names its code. Without it,
  // as in the booking tests below, the first --continue already succeeds.
  root.write("/host/konto.conf", "device=manual\n");
  ToolRun first = run("konto", {"anmelden", "--anbieter=ivra-konto", "--device"});
  // Status 11 means that the sign-in has begun and waits for its confirmation; it is neither a
  // success nor a refusal.
  ASSERT_EQ(first.status, 11);
  std::string code = konto_value(first.out, "code"), token = konto_value(first.out, "zwischen");
  EXPECT_EQ(code.size(), 8u);
  EXPECT_EQ(konto_value(first.out, "url"), "https://konto.ivra.example/geraet");
  // The token goes back on the standard input; on the command line it is refused.
  EXPECT_EQ(run("konto", {"anmelden", "--anbieter=ivra-konto", "--device", "--continue=" + token}).status, 2);
  std::vector<std::string> again{"anmelden", "--anbieter=ivra-konto", "--device", "--continue"};
  EXPECT_EQ(run("konto", again, token.c_str()).status, 11);  // not confirmed yet
  EXPECT_EQ(run("konto", again, "").status, 1);               // no token: no sign-in to go on with
  // The approval goes by the code the user sees, while the program continues by the token, so the
  // two must belong to the same sign-in.
  root.write("/host/konto.approved", code + "\n");
  ToolRun done = run("konto", again, token.c_str());
  ASSERT_EQ(done.status, 0) << done.out;
  EXPECT_EQ(konto_value(done.out, "text"), "Geraet angemeldet");
  // The account is named after the second half of the eight-character code: a code "ABCD1234"
  // would give "geraet-1234".
  EXPECT_NE(root.read("/etc/konten").find("\tgeraet\tgeraet-" + code.substr(4) + "\n"), std::string::npos);
  EXPECT_EQ(run("konto", again, token.c_str()).status, 1);  // the token is used up
  std::string l = log("konto");
  EXPECT_EQ(l.find(code), std::string::npos);
  EXPECT_EQ(l.find(token), std::string::npos);
}

TEST_F(SiblingsTest, BookingThroughTheExchangeShowsInTheAgent) {
  ToolRun hello = run("marvotelin", {"v1", "hello"});
  EXPECT_EQ(hello.status, 0);
  EXPECT_EQ(hello.out.find("account\t"), std::string::npos);
  std::vector<std::string> book{"anmelden", "--anbieter=ivra-konto", "--device"};
  ToolRun first = run("konto", book);
  ASSERT_EQ(first.status, 11);
  // The second call repeats the first one's arguments and adds to them, and the token travels on
  // the standard input.
  book.push_back("--continue");
  book.push_back("--exchange");
  ToolRun done = run("konto", book, konto_value(first.out, "zwischen").c_str());
  ASSERT_EQ(done.status, 0) << done.out;
  EXPECT_EQ(konto_value(done.out, "exchange"), "ok");
  std::string id = konto_value(done.out, "kennung");
  // The line feeds on both sides make sure that the whole line matches, not an id that merely
  // begins the same way.
  EXPECT_NE(run("marvotelin", {"v1", "hello"}).out.find("\naccount\t" + id + "\n"), std::string::npos);
  // Signing the booked account out ends the booking.
  EXPECT_EQ(run("konto", {"abmelden", "--kennung", id}).status, 0);
  EXPECT_EQ(root.read("/etc/konten"), "");
  EXPECT_EQ(run("marvotelin", {"v1", "hello"}).out.find("account\t"), std::string::npos);
  EXPECT_EQ(run("konto", {"abmelden", "--kennung", id}).status, 1);
  EXPECT_EQ(run("marvotelin", {"v2"}).status, 2);
}

TEST_F(SiblingsTest, BookingRefusedGivesTheWordAndAHint) {
  // A "hinweis" line in the configuration is given back word for word; the next test leaves it out
  // and gets the catalogue's text instead.
  root.write("/host/konto.conf", "exchange=denied\nhinweis=no scope\n");
  ToolRun first = run("konto", {"anmelden", "--anbieter=ivra-konto", "--device"});
  ToolRun done = run("konto", {"anmelden", "--anbieter=ivra-konto", "--device", "--continue", "--exchange"},
                     konto_value(first.out, "zwischen").c_str());
  EXPECT_EQ(konto_value(done.out, "exchange"), "denied");
  EXPECT_EQ(konto_value(done.out, "hinweis"), "no scope");
}

TEST_F(SiblingsTest, BookingAnswersUnderTheConfiguredKeyWithTheCataloguesHintInEveryLanguage) {
  struct Case {
    const char* conf;
    const char* key;    // the key the answer comes under
    const char* other;  // the key it never comes under
  } cases[] = {
      {"exchange=denied\n", "exchange", "tausch"},
      {"exchange=denied\nexchange_key=exchange\n", "exchange", "tausch"},
      {"exchange=denied\nexchange_key=tausch\n", "tausch", "exchange"},
  };
  std::vector<std::string> languages = catalogue_languages(root);
  ASSERT_FALSE(languages.empty());
  for (const std::string& lang : languages) {
    // The accounts page compares the hint with this text in its language.
    std::map<std::string, std::string> texts = catalogue_texts(root, lang);
    // The count comes first because the [] further down would quietly add an empty text for a
    // missing key, and the comparison would then be against nothing.
    ASSERT_EQ(texts.count("konto.hint.noscope"), 1u) << lang;
    // The programs start anew on each run, so writing the language here is enough to change it for
    // the runs that follow.
    root.write("/etc/locale.conf", "lang=" + lang + "\n");
    for (const Case& c : cases) {
      root.write("/host/konto.conf", c.conf);
      ToolRun first = run("konto", {"anmelden", "--anbieter=ivra-konto", "--device"});
      ToolRun done = run("konto", {"anmelden", "--anbieter=ivra-konto", "--device", "--continue", "--exchange"},
                         konto_value(first.out, "zwischen").c_str());
      EXPECT_EQ(konto_value(done.out, c.key), "denied") << lang << " " << c.conf;
      EXPECT_EQ(konto_value(done.out, c.other), "<none>") << lang << " " << c.conf;
      EXPECT_EQ(konto_value(done.out, "hinweis"), texts["konto.hint.noscope"]) << lang << " " << c.conf;
    }
  }
}

TEST_F(SiblingsTest, ApprightsListsInstalledAppsWithRightsAndUsage) {
  ToolRun r = run("apprights", {"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "apprights 1\n"
            "app notiz 24 120 12 3 0 0 data=1\n"
            "app player 144 157 30 11 20480 5242880 data=1\n"
            "app wetter 0 8192 5 40 4096 65536 data=0\n");
}

TEST_F(SiblingsTest, ApprightsSetGrantsOnlyDeclaredRights) {
  // The list replaces the granted rights instead of adding to them. fs.home is 8 and
  // clipboard.read 32, so the mask goes from 24 to 40 and the 16 granted before is gone.
  EXPECT_EQ(run("apprights", {"set", "notiz", "fs.home", "clipboard.read"}).status, 0);
  EXPECT_NE(run("apprights", {"list"}).out.find("app notiz 40 120 "), std::string::npos);
  EXPECT_EQ(run("apprights", {"set", "notiz", "mic"}).status, 1);         // not declared
  EXPECT_EQ(run("apprights", {"set", "wetter", "net"}).status, 1);        // declares nothing
  EXPECT_EQ(run("apprights", {"set", "notiz", "teleport"}).status, 2);    // no such right
  EXPECT_EQ(run("apprights", {"set", "gone", "mic"}).status, 1);          // not installed
  // The four refused calls above must leave the mask as it was, so a failing set stores nothing,
  // not even in part.
  EXPECT_NE(run("apprights", {"list"}).out.find("app notiz 40 120 "), std::string::npos);
  EXPECT_EQ(run("apprights", {"set", "notiz"}).status, 0);                // withdraws everything
  EXPECT_NE(run("apprights", {"list"}).out.find("app notiz 0 120 "), std::string::npos);
}

TEST_F(SiblingsTest, ApprightsNotSavedOnDemand) {
  // The rights take effect, but the tool says they were not kept: the
  // re-listed mask equals the request and the output says "not saved".
  root.write("/host/fail/apprights.set", "notsaved\n");
  ToolRun r = run("apprights", {"set", "notiz", "fs.home"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("not saved"), std::string::npos);
  EXPECT_NE(run("apprights", {"list"}).out.find("app notiz 8 "), std::string::npos);
  // The other failure words still fail without storing.
  root.write("/host/fail/apprights.set", "exit 1\n");
  EXPECT_EQ(run("apprights", {"set", "notiz", "clipboard.read"}).status, 1);
  // Had the failed call been stored, the mask would be 32 for clipboard.read; 8 is what the
  // unsaved call before it left in effect.
  EXPECT_NE(run("apprights", {"list"}).out.find("app notiz 8 "), std::string::npos);
}

TEST_F(SiblingsTest, ApprightsStopsTheAppsProcesses) {
  ToolRun r = run("apprights", {"stop", "player"});
  EXPECT_EQ(r.status, 0);
  // The prefix "apprights: stop " is 16 characters long, and substr(16) throws on a shorter text,
  // so the test stops here if the output is too short.
  ASSERT_GT(r.out.size(), 16u);
  EXPECT_EQ(r.out.substr(0, 16), "apprights: stop ");
  EXPECT_EQ(r.out.substr(16), "2 player\n");
  // Stopping an app that has no processes left is a success with a count of 0; only an app that
  // isn't installed gives status 1.
  EXPECT_EQ(run("apprights", {"stop", "player"}).out.substr(16), "0 player\n");
  EXPECT_EQ(run("apprights", {"stop", "gone"}).status, 1);
  EXPECT_EQ(run("apprights", {"frobnicate"}).status, 2);
}

TEST_F(SiblingsTest, TuqRemovesAnAppWithItsRights) {
  ToolRun r = run("tuq", {"remove", "player"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tuq: removed player\n");
  EXPECT_FALSE(root.exists("/apps/player.prog"));
  EXPECT_EQ(run("apprights", {"list"}).out.find("player"), std::string::npos);
  EXPECT_EQ(root.read("/etc/apprights").find("player"), std::string::npos);
  EXPECT_EQ(run("tuq", {"remove", "player"}).status, 1);
  // A name that leads out of the apps directory is refused, and the check of /etc/passwd shows
  // that nothing there was removed.
  EXPECT_EQ(run("tuq", {"remove", "../etc"}).status, 1);
  EXPECT_TRUE(root.exists("/etc/passwd"));
  EXPECT_EQ(run("tuq", {"install", "x"}).status, 2);
}

TEST_F(SiblingsTest, TuqNeverFollowsALinkOutOfTheApp) {
  root.write("/keep/precious", "1");
  // The link holds the full path of the root's /keep, so a removal that followed it would delete
  // files outside the app's directory.
  ASSERT_EQ(symlink((root.path + "/keep").c_str(), root.host_path("/apps/notiz.prog/link").c_str()), 0);
  EXPECT_EQ(run("tuq", {"remove", "notiz"}).status, 0);
  EXPECT_TRUE(root.exists("/keep/precious"));
}

TEST_F(SiblingsTest, SysinfoReportsTheSystem) {
  ToolRun r = run("sysinfo", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 19), "ivra system report\n");
  EXPECT_NE(r.out.find("display: 1920 x 1080"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("apps: 3 "), std::string::npos) << r.out;
}

TEST_F(SiblingsTest, DhcpSetsTheLeasedAddress) {
  root.write("/host/dhcp.conf", "ip=192.168.7.9\nmask=255.255.0.0\ngateway=192.168.0.1\n");
  ToolRun r = run("dhcp", {});
  EXPECT_EQ(r.status, 0);
  // The first number of the address is the highest byte: 192, 168, 7 and 9 are C0, A8, 07 and 09.
  EXPECT_EQ(sys_call(1300, 1), 0xC0A80709);
  EXPECT_EQ(sys_call(1300, 2), 0xFFFF0000);
  EXPECT_EQ(root.read("/var/dhcp/lease"), "ip=192.168.7.9\nmask=255.255.0.0\ngateway=192.168.0.1\n");
  root.write("/host/dhcp.conf", "ip=none\n");
  EXPECT_EQ(run("dhcp", {}).status, 1);
}

TEST_F(SiblingsTest, EveryProgramFailsOnDemandAndStillLogsTheRun) {
  const char* programs[] = {"konto", "marvotelin", "apprights", "tuq", "sysinfo", "dhcp"};
  struct Failure {
    const char* word;
    int status;
    bool output;
  } failures[] = {{"exit 7", 7, false}, {"crash", KILLED, false}, {"silent", 0, false}, {"garbage", 0, true},
                  {"flood", 0, true}};
  for (const char* p : programs) {
    for (const Failure& f : failures) {
      // The file is named after the program and its word picks the failure. It stays for the run
      // below and is overwritten for the next word.
      root.write(std::string("/host/fail/") + p, std::string(f.word) + "\n");
      ToolRun r = run(p, {"list"});
      EXPECT_EQ(r.status, f.status) << p << " " << f.word;
      EXPECT_EQ(!r.out.empty(), f.output) << p << " " << f.word;
      if (!strcmp(f.word, "flood")) {
        // The shift gives 2,097,152 bytes. Because the output goes to a file and not a pipe, the
        // program can write all of it before anyone reads.
        EXPECT_GE(r.out.size(), (size_t)2 << 20) << p;
      }
    }
    root.remove(std::string("/host/fail/") + p);
    EXPECT_NE(log(p).find("run argv=[/bin/" + std::string(p) + "] [list]"), std::string::npos) << p;
  }
  // A failure for one verb leaves the others alone.
  root.write("/host/fail/konto.abmelden", "exit 9\n");
  // A file named after program and verb acts on that verb alone: the sign-out ends with 9 while
  // the listing below still succeeds.
  EXPECT_EQ(run("konto", {"abmelden", "--kennung", "x"}).status, 9);
  EXPECT_EQ(run("konto", {"anbieter"}).status, 0);
}

// The start call keeps no descriptor of its own open in the program (the
// program file it starts it from): the program holds its standard three.
TEST_F(SiblingsTest, TheStartHandsOverOnlyTheStandardDescriptors) {
  // What the test runner handed this process is not the program's to pass on.
  for (int fd = 3; fd < 1024; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
  root.install_probe("/bin/probe");
  ToolRun r = run("probe", {"a"}, "in");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("args [/bin/probe] [a]\nfd 0 pipe:"), std::string::npos) << r.out;
  // The leading line feed ties the match to the start of a line. Descriptor 3 is the lowest one
  // after the standard three, so a leaked file would most likely show up there.
  EXPECT_EQ(r.out.find("\nfd 3 "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("probe\n"), std::string::npos) << r.out;  // no descriptor of the program file
  // The probe shows the line feed that run() adds as "|", and the end of the input right after it
  // shows that the writing end was closed.
  EXPECT_NE(r.out.find("stdin [in|]\nend\n"), std::string::npos) << r.out;
}

TEST_F(SiblingsTest, AMissingProgramDoesNotStart) {
  root.remove("/bin/sysinfo");
  // No process id comes back, so run() keeps the 255 it began with and doesn't wait.
  EXPECT_EQ(run("sysinfo", {}).status, 255);
}

}  // namespace
