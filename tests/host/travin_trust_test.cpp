// What the settings service takes on trust, tried as a stranger in the same
// root would: names of programs and sockets, confirmations, unfinished
// requests, state files and bytes that reach its files.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/port_session.h"
#include "lib/base/bus_frame.h"
#include "lib/base/sys.h"
#include "lib/base/sys_abi.h"
#include "tests/host/travin_fixture.h"

namespace {

// The arguments of clone3 up to set_tid_size (Linux 5.5).
struct CloneArgs {
  uint64_t flags, pidfd, child_tid, parent_tid, exit_signal, stack, stack_size, tls, set_tid, set_tid_size;
};

// The request's frames, as any process can make them.
std::vector<std::vector<uint8_t>> frames_of(uint32_t id, const std::string& text) {
  std::vector<std::vector<uint8_t>> out;
  size_t pos = 0;
  do {
    size_t n = text.size() - pos < BUS_PAYLOAD_MAX ? text.size() - pos : BUS_PAYLOAD_MAX;
    std::vector<uint8_t> f(BUS_FRAME_SIZE, 0);
    f[BUS_OFF_MAGIC] = BUS_MAGIC;
    f[BUS_OFF_TYPE] = BUS_TYPE_REQUEST;
    f[BUS_OFF_FLAGS] = (uint8_t)((pos == 0 ? BUS_FLAG_FIRST : 0) | (pos + n == text.size() ? BUS_FLAG_LAST : 0));
    f[BUS_OFF_LENGTH] = (uint8_t)n;
    bus_put_u32le(f.data(), BUS_OFF_ID, id);
    memcpy(f.data() + BUS_OFF_PAYLOAD, text.data() + pos, n);
    out.push_back(f);
    pos += n;
  } while (pos < text.size());
  return out;
}

// Sends the request straight to the service's socket from a socket bound at
// `from` (a Linux path), as a process without the host layer would.
bool send_raw(const TempRoot& root, const std::string& from, const std::string& text) {
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un me{}, to{};
  me.sun_family = to.sun_family = AF_UNIX;
  std::filesystem::create_directories(std::filesystem::path(from).parent_path());
  unlink(from.c_str());
  snprintf(me.sun_path, sizeof me.sun_path, "%s", from.c_str());
  snprintf(to.sun_path, sizeof to.sun_path, "%s", root.host_path("/run/ports/travin.bus").c_str());
  if (s < 0 || bind(s, (sockaddr*)&me, sizeof me) != 0) return false;
  for (const auto& f : frames_of(42, text))
    if (sendto(s, f.data(), f.size(), 0, (sockaddr*)&to, sizeof to) != (ssize_t)f.size()) return false;
  return true;
}


// An endpoint bound by hand as the host layer binds one (its lock held, its
// socket at the endpoint's path), as any process of the root can; with
// keep, both survive an exec.
struct RawEndpoint {
  int sock = -1;
  int lock = -1;
};

RawEndpoint bind_raw(const TempRoot& root, const std::string& name, bool keep) {
  RawEndpoint e;
  e.lock = open(root.host_path("/run/ports.lock/" + name).c_str(), O_RDWR | O_CREAT | (keep ? 0 : O_CLOEXEC), 0600);
  struct flock hold {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  if (e.lock < 0 || fcntl(e.lock, F_SETLK, &hold) != 0) return RawEndpoint{};
  e.sock = socket(AF_UNIX, SOCK_DGRAM | (keep ? 0 : SOCK_CLOEXEC), 0);
  sockaddr_un me{};
  me.sun_family = AF_UNIX;
  std::string path = root.host_path("/run/ports/" + name);
  unlink(path.c_str());
  snprintf(me.sun_path, sizeof me.sun_path, "%s", path.c_str());
  if (bind(e.sock, (sockaddr*)&me, sizeof me) != 0) return RawEndpoint{};
  return e;
}

// Sends the request's frames to the service from a socket, each followed by
// a token when one is given.
bool send_frames(const TempRoot& root, int sock, uint32_t id, const std::string& text, const uint8_t* token) {
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  snprintf(to.sun_path, sizeof to.sun_path, "%s", root.host_path("/run/ports/travin.bus").c_str());
  for (auto f : frames_of(id, text)) {
    if (token) f.insert(f.end(), token, token + HOST_SESSION_TOKEN);
    if (sendto(sock, f.data(), f.size(), 0, (sockaddr*)&to, sizeof to) != (ssize_t)f.size()) return false;
  }
  return true;
}

// Waits up to five seconds for a grant at the socket: "ivsg", the request id
// and the token.
bool read_grant(int sock, uint8_t* token) {
  for (int i = 0; i < 50; i++) {
    pollfd p{sock, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    uint8_t d[128];
    ssize_t n = recv(sock, d, sizeof d, 0);
    if (n == (ssize_t)(8 + HOST_SESSION_TOKEN) && !memcmp(d, "ivsg", 4)) {
      memcpy(token, d + 8, HOST_SESSION_TOKEN);
      return true;
    }
  }
  return false;
}

void tell(int fd, char c) {
  ssize_t w = write(fd, &c, 1);
  (void)w;
}

char hear(int fd) {
  char c = 0;
  ssize_t r = read(fd, &c, 1);
  return r == 1 ? c : 0;
}

class TravinTrust : public TravinTest {
 protected:
  void pause_service() { ASSERT_EQ(kill(service.pid, SIGSTOP), 0); }
  void resume_service() { ASSERT_EQ(kill(service.pid, SIGCONT), 0); }
  std::string last_audit() {
    std::vector<std::string> lines = audit_lines();
    return lines.size() >= 2 ? lines[lines.size() - 2] : "";
  }
  // Waits until the request log holds the text.
  bool log_shows(const std::string& text) {
    for (int i = 0; i < 2000; i++) {
      if (root.read("/host/log/travin.log").find(text) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  }
  // Waits until the process runs the program at the Linux path.
  bool runs(pid_t pid, const std::string& program) {
    for (int i = 0; i < 10000; i++) {
      char exe[512] = {};
      if (readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
          std::string(exe) == program)
        return true;
      usleep(2000);
    }
    return false;
  }
  std::vector<LoggedRequest> requests_of(long pid) {
    std::vector<LoggedRequest> out;
    for (const LoggedRequest& r : service.requests())
      if (r.pid == pid) out.push_back(r);
    return out;
  }
};

TEST_F(TravinTrust, OnlyTheRootsOwnProgramFileIsTheSettingsProgram) {
  std::string outside = root.path + "-outside";
  struct Case {
    const char* what;
    std::string program;            // where the copy runs from (a Linux path)
    std::function<void()> arrange;  // what else is wrong
    std::function<void()> restore;
  } cases[] = {
      {"a copy elsewhere in the root", root.host_path("/tmp/settings"), [] {}, [] {}},
      {"a copy outside the root", outside + "/settings", [] {}, [] {}},
      {"a link in /bin to a copy", root.host_path("/bin/settings2"),
       [&] { ASSERT_EQ(symlink((root.path + "/tmp/settings").c_str(), root.host_path("/bin/settings2").c_str()), 0); },
       [] {}},
      {"a program file others may write", root.host_path("/bin/settings"),
       [&] { chmod(root.host_path("/bin/settings").c_str(), 0777); },
       [&] { chmod(root.host_path("/bin/settings").c_str(), 0755); }},
      {"a program folder others may write", root.host_path("/bin/settings"),
       [&] { chmod(root.host_path("/bin").c_str(), 0777); }, [&] { chmod(root.host_path("/bin").c_str(), 0755); }},
      {"a root folder others may write", root.host_path("/bin/settings"), [&] { chmod(root.path.c_str(), 0777); },
       [&] { chmod(root.path.c_str(), 0755); }},
      {"a name with a line feed", root.host_path("/bin/settings\nclient settings"), [] {}, [] {}},
  };
  install_program(root, "/tmp/settings", busreq_binary());
  install_program(root, "/bin/settings\nclient settings", busreq_binary());
  std::filesystem::create_directories(outside);
  std::filesystem::copy_file(busreq_binary(), outside + "/settings", std::filesystem::copy_options::overwrite_existing);
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_EQ(call_at(c.program, "call settings.set", {{"key", "sound.volume"}, {"value", "33"}}), BUS_REFUSED);
    EXPECT_EQ(answer, "err sender outside\n");
    EXPECT_EQ(call_at(c.program, "grant mallory settings.* write 99999999"), BUS_REFUSED);
    c.restore();
    EXPECT_NE(last_audit().find(" client=? verb=grant action=- decision=deny result=outside"), std::string::npos)
        << last_audit();
  }
  EXPECT_EQ(value_of("sound.volume"), "60");
  ASSERT_EQ(call("rights"), BUS_OK);
  EXPECT_EQ(answer.find("mallory"), std::string::npos);
  EXPECT_EQ(clients_file_holding("client settings ").find("client ?"), std::string::npos);
  std::filesystem::remove_all(outside);
  // An app's program is its app, with the app's rights, whatever its file's name.
  install_program(root, "/apps/notiz.prog/settings", busreq_binary());
  EXPECT_EQ(call_as("/apps/notiz.prog/settings", "call settings.set", {{"key", "sound.volume"}, {"value", "33"}}),
            BUS_REFUSED);
  EXPECT_EQ(answer, "err denied sound.volume\n");
  EXPECT_NE(last_audit().find(" client=notiz.prog verb=set "), std::string::npos) << last_audit();
}

TEST_F(TravinTrust, ASenderThatIsGoneIsRefusedNotNamedByItsSocket) {
  enum End { EXITS, KILLED, STOPPED };
  struct Case {
    End end;
    const char* program;  // as the request log names the sender
  } cases[] = {{EXITS, "gone"}, {KILLED, "gone"}, {STOPPED, "outside"}};
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    size_t logged = service.requests().size();
    pause_service();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      // Its socket is named like the settings program's endpoint, in a folder of its own.
      bool sent = send_raw(root, root.host_path("/tmp/x/settings"), "call settings.set\nkey=sound.volume\nvalue=33\n");
      char b = sent ? 1 : 0;
      ssize_t w = write(ready[1], &b, 1);
      (void)w;
      if (c.end == STOPPED) raise(SIGSTOP);
      if (c.end == KILLED) pause();
      _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(b, 1);
    int status;
    if (c.end == KILLED) kill(child, SIGKILL);
    if (c.end != STOPPED) waitpid(child, &status, 0);
    else waitpid(child, &status, WUNTRACED);
    resume_service();
    ASSERT_TRUE(service.wait_requests(logged + 1));
    EXPECT_EQ(service.requests()[logged].program, c.program);
    EXPECT_EQ(value_of("sound.volume"), "60");
    std::vector<std::string> audit = audit_lines();
    ASSERT_GE(audit.size(), 2u);
    EXPECT_NE(audit[audit.size() - 2].find(" client=? verb=call action=- decision=deny result=" +
                                           std::string(c.program)),
              std::string::npos)
        << audit[audit.size() - 2];
    if (c.end == STOPPED) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
}

TEST_F(TravinTrust, AReusedProcessIdIsNotTheProgramThatNowHasIt) {
  start();
  pause_service();
  pid_t sender = fork();
  if (sender == 0) _exit(send_raw(root, root.host_path("/tmp/r/x"), "call settings.set\nkey=sound.volume\nvalue=33\n")
                         ? 0
                         : 1);
  int status;
  waitpid(sender, &status, 0);
  ASSERT_EQ(status, 0);
  // The settings program starts under the ended sender's process id.
  std::string program = root.host_path("/bin/settings");
  std::string env = "IVRA_ROOT=" + root.path;
  char* argv[] = {(char*)"settings", (char*)"--sleep", (char*)"5000", nullptr};
  char* envp[] = {(char*)env.c_str(), nullptr};
  pid_t want = sender;
  CloneArgs args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = (uint64_t)&want;
  args.set_tid_size = 1;
  long heir = syscall(SYS_clone3, &args, sizeof args);
  if (heir == 0) {
    execve(program.c_str(), argv, envp);
    _exit(127);
  }
  if (heir < 0) {
    resume_service();
    GTEST_SKIP() << "this process may not choose a process id (clone3 set_tid): " << strerror(errno);
  }
  ASSERT_EQ(heir, sender);
  for (int i = 0; i < 10000; i++) {  // until /proc shows the program it runs
    char exe[512] = {};
    if (readlink(("/proc/" + std::to_string(heir) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
        std::string(exe) == program)
      break;
    usleep(2000);
  }
  resume_service();
  ASSERT_TRUE(service.wait_requests(1));
  EXPECT_EQ(service.requests()[0].program, "gone");
  EXPECT_EQ(value_of("sound.volume"), "60");
  kill((pid_t)heir, SIGKILL);
  waitpid((pid_t)heir, &status, 0);
}

TEST_F(TravinTrust, OnlyTheAskerTakesItsConfirmation) {
  install_program(root, "/bin/mallory", busreq_binary());
  install_program(root, "/bin/taskbar", busreq_binary());
  allow_self("rule 4 allow mallory settings.sound.* write permanent\n");
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "update.channel"}, {"value", "test"}}), BUS_CONFIRM) << answer;
  std::string id = confirm_id();
  // A stranger without rights and one with rights of its own alike.
  for (const char* stranger : {"/bin/mallory", "/bin/taskbar"}) {
    EXPECT_EQ(call_as(stranger, "confirm " + id), BUS_REFUSED) << stranger;
    EXPECT_EQ(answer, "err confirmation belongs to settings\n");
  }
  EXPECT_EQ(value_of("update.channel"), "stable");
  ASSERT_EQ(call("confirm " + id), BUS_OK) << answer;
  EXPECT_EQ(value_of("update.channel"), "test");
  std::vector<std::string> audit = audit_lines();
  EXPECT_NE(audit[1].find(" client=mallory verb=confirm action=" + id + " decision=deny result=denied"),
            std::string::npos)
      << audit[1];
}

TEST_F(TravinTrust, UnfinishedRequestsOfEndedSendersAreLetGo) {
  constexpr int SENDERS = 6;
  constexpr size_t BYTES = 200000;
  start();
  std::vector<pid_t> children;
  for (int i = 0; i < SENDERS; i++) {
    pid_t child = fork();
    if (child == 0) {
      // Everything but the last frame, then the end.
      std::vector<std::vector<uint8_t>> frames = frames_of(9, std::string(BYTES, 'p'));
      frames.pop_back();
      int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_un to{};
      to.sun_family = AF_UNIX;
      snprintf(to.sun_path, sizeof to.sun_path, "%s", root.host_path("/run/ports/travin.bus").c_str());
      for (const auto& f : frames)
        while (sendto(s, f.data(), f.size(), 0, (sockaddr*)&to, sizeof to) < 0)
          if (errno != EAGAIN && errno != ENOBUFS) _exit(1);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status;
    waitpid(c, &status, 0);
    EXPECT_EQ(status, 0);
  }
  // Each is dropped and logged once its sender is seen gone.
  std::string log;
  for (int i = 0; i < 2000; i++) {
    log = root.read("/host/log/travin.log");
    size_t n = 0;
    for (size_t at = log.find("dropped from="); at != std::string::npos; at = log.find("dropped from=", at + 1)) n++;
    if (n >= SENDERS) break;
    usleep(10000);
  }
  for (pid_t c : children)
    EXPECT_NE(log.find(" pid=" + std::to_string(c) + " id=9 bytes=" + std::to_string(BYTES - BYTES % BUS_PAYLOAD_MAX) +
                       " reason=gone"),
              std::string::npos)
        << c << "\n" << log;
  EXPECT_EQ(value_of("lock.idle"), "300");
}

TEST_F(TravinTrust, AStateFileTooLargeIsRefusedAndLeftWhole) {
  std::string big;
  for (int i = 0; i < 16000; i++) {
    char line[80];
    snprintf(line, sizeof line, "client c%05d reads=1 writes=0 denied=0 asks=0 confirms=0 undos=0\n", i);
    big += line;
  }
  ASSERT_EQ(big.size(), 1056000u);
  root.write("/var/travin/clients", big);
  EXPECT_FALSE(service.start_service());
  EXPECT_EQ(root.read("/var/travin/clients"), big);
  EXPECT_NE(root.read("/host/log/travin.log").find("travin: /var/travin/clients holds 1056000 bytes"),
            std::string::npos);
  // A file that grows too large while the service runs is not written again.
  root.remove("/var/travin/clients");
  start();
  ASSERT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "250"}}), BUS_OK) << answer;
  std::string settings = root.read("/var/travin/settings");
  std::string grown = settings + std::string(1 << 20, '#') + "\n";
  root.write("/var/travin/settings", grown);
  EXPECT_EQ(call("call settings.set", {{"key", "mouse.speed"}, {"value", "300"}}), BUS_REFUSED);
  EXPECT_EQ(value_of("mouse.speed"), "250");  // the last good copy
  EXPECT_EQ(root.read("/var/travin/settings"), grown);
}

TEST_F(TravinTrust, TheClientsFileStaysBounded) {
  std::string many;
  for (int i = 0; i < 128; i++)
    many += "client c" + std::to_string(i) + " reads=1 writes=0 denied=0 asks=0 confirms=0 undos=0\n";
  root.write("/var/travin/clients", many);
  start();
  value_of("lock.idle");
  std::vector<std::string> lines;
  std::string text = clients_file_holding("client settings ");
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines.front().substr(0, 10), "client c1 ");
  EXPECT_EQ(lines.back().substr(0, 16), "client settings ");
}

TEST_F(TravinTrust, ClientBytesReachTheFilesEscaped) {
  root.write("/var/travin/audit", std::string("t=1 client=old verb=set action=a\x1b[2J\x07") + '\0' +
                                      "b decision=allow result=ok\n");
  start();
  const std::vector<std::vector<std::string>> requests = {
      {"call settings.set", "key=sound.volume\\x1b[31m", "value=1"},
      {"call settings.set", "key=a\\x00b\\x07\\x0b\\x0c", "value=1"},
      {"call settings.set", "key=x decision=allow result=ok", "value=1"},
      {"call settings.net.fixed", "ip=10.0.0.1\\x1b]0;owned\\x07", "mask=255.0.0.0"},
      {"confirm 1\\x00\\x1b"},
      {"call notiz.set", "autosave=\\x1btrue"},
      {"call settings.get", "key=lock.idle", "end", "request from=settings pid=1 id=1 bytes=5 program=/bin/settings",
       "| undo"},
  };
  for (const auto& r : requests) {
    BusReply reply = bus_request_as(root, root.host_path("/bin/settings"), r);
    EXPECT_GE(reply.rc, 0) << r[0];
  }
  // One request from a sender the service does not know, with bytes in its verb.
  install_program(root, "/tmp/evil", busreq_binary());
  EXPECT_EQ(call_as("/tmp/evil", "\\x1b[2Jcall\\x00x"), BUS_REFUSED);

  auto printable = [](const std::string& text) {
    for (unsigned char c : text)
      if (c != '\n' && (c < 0x20 || c >= 0x7f)) return false;
    return true;
  };
  std::string audit = root.read("/var/travin/audit");
  EXPECT_TRUE(printable(audit.substr(audit.find('\n') + 1))) << audit;
  ASSERT_EQ(call("audit 40"), BUS_OK);
  EXPECT_TRUE(printable(answer)) << answer;
  std::vector<std::string> entries = audit_lines();
  ASSERT_EQ(entries.size(), 9u);  // the old entry, six requests that were audited, the stranger, rotations
  for (size_t i = 0; i + 1 < entries.size(); i++)
    for (const char* field : {" client=", " verb=", " action=", " decision=", " result="}) {
      size_t at = entries[i].find(field);
      EXPECT_NE(at, std::string::npos) << entries[i];
      EXPECT_EQ(entries[i].find(field, at + 1), std::string::npos) << field << " twice: " << entries[i];
    }
  EXPECT_NE(audit.find("action=sound.volume\\x1b[31m "), std::string::npos) << audit;
  EXPECT_NE(audit.find(" verb=\\x1b[2Jcall\\x00x "), std::string::npos) << audit;
  // The request log keeps one entry per request, each as it was sent.
  std::string log = root.read("/host/log/travin.log");
  EXPECT_TRUE(printable(log));
  size_t heads = 0;
  for (size_t at = log.find("\nrequest from=settings "); at != std::string::npos;
       at = log.find("\nrequest from=settings ", at + 1))
    heads++;
  EXPECT_EQ(heads, 0u) << log;
  std::vector<LoggedRequest> logged = service.requests();
  ASSERT_GE(logged.size(), requests.size());
  const char sent[] = "call settings.set\nkey=a\0b\x07\x0b\x0c\nvalue=1\n";
  EXPECT_EQ(logged[1].text, std::string(sent, sizeof sent - 1));
  EXPECT_EQ(logged[6].text,
            "call settings.get\nkey=lock.idle\nend\nrequest from=settings pid=1 id=1 bytes=5 program=/bin/settings\n"
            "| undo\n");
  // Client names in the clients file are the programs' own, one per line.
  for (const char* name : {"settings"})
    EXPECT_NE(clients_file_holding(std::string("client ") + name + " ").find(std::string("client ") + name + " "),
              std::string::npos);
}

TEST_F(TravinTrust, StoredValuesAreCheckedWhenRead) {
  root.write("/var/travin/settings",
             "display.brightness=9999\nsound.volume=\x1b[31m50\nmouse.speed=250\nlocale.language=fr\n"
             "update.channel=test\r\n");
  root.write("/var/travin/apps/notiz", std::string("font=serif\nfolder=/x\x1b[2J\n"));
  start();
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"display.brightness", "50"}, {"sound.volume", "60"},     {"mouse.speed", "250"},
               {"locale.language", "en"},    {"update.channel", "stable"}};
  for (const Case& c : cases) EXPECT_EQ(value_of(c.key), c.value) << c.key;
  ASSERT_EQ(call("call settings.list", {{"area", "display"}}), BUS_OK);
  EXPECT_EQ(line(2), "display.brightness=50");
  ASSERT_EQ(call("call settings.update.status"), BUS_OK);
  EXPECT_EQ(line_starting("channel="), "channel=stable");
  ASSERT_EQ(call("call notiz.get"), BUS_OK);
  EXPECT_EQ(line_starting("font="), "font=serif");
  EXPECT_EQ(line_starting("folder="), "folder=/users/notes");
  // Each is reported, and the settings file holds the defaults now.
  std::string log = root.read("/host/log/travin.log");
  for (const char* key : {"display.brightness", "sound.volume", "locale.language", "update.channel", "notiz.folder"})
    EXPECT_NE(log.find(std::string("travin: stored value of ") + key + " is not valid"), std::string::npos) << key;
  EXPECT_EQ(root.read("/var/travin/settings"),
            "display.brightness=50\nsound.volume=60\nmouse.speed=250\nlocale.language=en\nupdate.channel=stable\n");
}

}  // namespace

namespace {

// A process without rights asks and then execs the root's settings program:
// the request counts as what wrote it, never as the program the process runs
// when the service reads it.
TEST_F(TravinTrust, ARequestIsTheProgramThatWroteItNotTheOneItExecsLater) {
  struct Case {
    const char* what;
    bool own_session;    // it first gets a session as itself and asks with that session's token
    bool keep_endpoint;  // its endpoint survives the exec, and a child that kept it tries the token granted then
    bool stopped;        // the service reads the request only after the exec
  } cases[] = {
      {"exec before the service reads", false, false, true},
      {"a session of its own first", true, false, true},
      {"the endpoint kept across the exec, a child tries the token", false, true, true},
      {"no pause: whatever the order", false, false, false},
  };
  start();
  const std::string settings = root.host_path("/bin/settings");
  const std::string text = "call settings.set\nkey=sound.volume\nvalue=66\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int go[2], ready[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_t asker = fork();
    if (asker == 0) {
      RawEndpoint e = bind_raw(root, "r." + std::to_string(getpid()), c.keep_endpoint);
      uint8_t token[HOST_SESSION_TOKEN];
      // Its first request opens a session for what it is: a program outside the root.
      if (e.sock < 0 || (c.own_session && (!send_frames(root, e.sock, 41, "call settings.get\nkey=lock.idle\n", nullptr) ||
                                           !read_grant(e.sock, token))))
        _exit(1);
      tell(ready[1], 'r');
      if (hear(go[0]) != 'g' || !send_frames(root, e.sock, 42, text, c.own_session ? token : nullptr)) _exit(1);
      if (c.keep_endpoint && fork() == 0) {
        uint8_t granted[HOST_SESSION_TOKEN];
        _exit(read_grant(e.sock, granted) && send_frames(root, e.sock, 43, text, granted) ? 0 : 1);
      }
      std::string env = "IVRA_ROOT=" + root.path;
      char* argv[] = {(char*)"settings", (char*)"--sleep", (char*)"3000", nullptr};
      char* envp[] = {(char*)env.c_str(), nullptr};
      execve(settings.c_str(), argv, envp);
      _exit(127);
    }
    close(go[0]);
    close(ready[1]);
    ASSERT_EQ(hear(ready[0]), 'r');
    if (c.stopped) pause_service();
    tell(go[1], 'g');
    EXPECT_TRUE(runs(asker, settings));
    if (c.stopped) resume_service();
    std::string pid = std::to_string(asker), from = "from=r." + pid + " pid=" + pid + " id=";
    if (c.own_session) {
      EXPECT_TRUE(log_shows("session " + from + "41 program=outside\n"));
      EXPECT_TRUE(log_shows("request " + from + "42 bytes=44 program=outside\n"));
    } else if (c.keep_endpoint) {
      // The session opened now is the settings program's, but the request
      // that opened it is not acted on, and the child is another process.
      EXPECT_TRUE(log_shows("session " + from + "42 program=/bin/settings\n"));
      EXPECT_TRUE(log_shows(" id=43 bytes=44 program="));  // outside, or gone once it has ended
    } else if (c.stopped) {
      EXPECT_TRUE(log_shows("request " + from + "42 bytes=44 program=unbound\n"));
    } else {
      EXPECT_TRUE(log_shows(from + "42 "));
    }
    for (const LoggedRequest& r : service.requests())
      if (r.text == text) {
        EXPECT_NE(r.program, "/bin/settings") << r.pid << " " << r.id;
      }
    EXPECT_EQ(value_of("sound.volume"), "60");
    kill(asker, SIGKILL);
    int status;
    waitpid(asker, &status, 0);
    close(go[1]);
    close(ready[0]);
  }
  EXPECT_EQ(root.read("/var/travin/audit").find("verb=set action=sound.volume decision=allow"), std::string::npos);
}

// A program whose very first requests to the service go out together (one
// pipelined batch, before any session exists) gets every answer, each as
// the settings program, and opens one session, not one per request: the
// requests after the first wait in its host layer for the grant.
TEST_F(TravinTrust, AFirstBatchOfRequestsIsAnsweredUnderOneSession) {
  start();
  RunResult run = run_program(root.host_path("/bin/settings"),
                              {"--times", "8", "call settings.get", "key=sound.volume"}, root.path);
  ASSERT_EQ(run.status, 0) << run.err;
  size_t answers = 0;
  long pid = 0;
  for (size_t pos = 0; (pos = run.out.find("rc=", pos)) != std::string::npos; pos++) {
    size_t next = run.out.find("rc=", pos + 1);
    std::string block = run.out.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    EXPECT_EQ(block.compare(0, 5, "rc=0 "), 0) << run.out;
    EXPECT_NE(block.find("\nvalue=60\n"), std::string::npos) << block;
    pid = atol(block.c_str() + block.find("pid=") + 4);
    answers++;
  }
  EXPECT_EQ(answers, 8u) << run.out;
  ASSERT_GT(pid, 0);
  std::vector<LoggedRequest> asked = requests_of(pid);
  EXPECT_EQ(asked.size(), 8u);
  for (const LoggedRequest& r : asked) EXPECT_EQ(r.program, "/bin/settings") << r.id;
  std::string log = root.read("/host/log/travin.log"), from = "session from=r." + std::to_string(pid) + " ";
  size_t sessions = 0;
  for (size_t pos = 0; (pos = log.find(from, pos)) != std::string::npos; pos++) sessions++;
  EXPECT_EQ(sessions, 1u) << log;
}

// A client that sends requests and never reads the answers holds no one up:
// another client's round trip completes while those answers wait unread.
TEST_F(TravinTrust, AClientThatNeverReadsHoldsNoOneUp) {
  constexpr uint32_t REQUESTS = 40;  // more answers than a client's endpoint holds unread
  start();
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t idle = fork();
  if (idle == 0) {
    host_clock_use_real();
    // A round trip first, which gives it a session (as a program outside
    // the root, answered "err sender outside" from then on).
    bus_begin("call settings.get");
    bus_add_pair("key", "lock.idle");
    if (bus_call(BUS_CALL_TIMEOUT) != BUS_REFUSED) _exit(1);
    i64 handle = sys_call(KSYS_PORT, BUS_OP_OPEN, (u64) "travin.bus", 10, 0, 0, 0);
    for (uint32_t i = 0; i < REQUESTS; i++)
      for (const auto& f : frames_of(100 + i, "call settings.get\nkey=lock.idle\n")) {
        i64 r;
        while ((r = sys_call(KSYS_PORT, BUS_OP_SEND, (u64)handle, (u64)f.data(), BUS_FRAME_SIZE, 0, 0)) == BUS_BUSY) {
        }
        if (r < 0) _exit(1);
      }
    tell(ready[1], 'r');
    hear(go[0]);
    // What waits unread at its endpoint now.
    uint8_t frame[BUS_FRAME_SIZE], record[48];
    int unread = 0;
    while (sys_call(KSYS_PORT, BUS_OP_RECEIVE, (u64)frame, BUS_FRAME_SIZE, (u64)record, 0, 0) > 0) unread++;
    tell(ready[1], (char)(unread > 100 ? 100 : unread));
    _exit(0);
  }
  close(go[0]);
  close(ready[1]);
  ASSERT_EQ(hear(ready[0]), 'r');
  std::string pid = std::to_string(idle);
  ASSERT_TRUE(log_shows(" pid=" + pid + " id=" + std::to_string(100 + REQUESTS - 1) + " "));
  EXPECT_EQ(call("call settings.get", {{"key", "lock.idle"}}), BUS_OK) << answer;
  EXPECT_EQ(line_starting("value="), "value=300");
  tell(go[1], 'g');
  EXPECT_GT(hear(ready[0]), 0);  // its answers were there, unread, all the while
  int status;
  waitpid(idle, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(go[1]);
  close(ready[0]);
}

}  // namespace

namespace {

// A value typed into an app's secret field is kept for the app's getter but
// never written to the log; the service's files are its own alone, and an
// earlier run's wider modes are narrowed when it starts.
TEST_F(TravinTrust, SecretValuesStayOutOfTheLogAndTheFilesAreTheServicesAlone) {
  root.write("/apps/post.prog/SETTINGS",
             "manifest 1\napp post\n\npage post-main post.title mail apps\ncolumn left\n"
             "field apitoken secret post.token\nread post.get\nwrite post.set\n"
             "field server text post.server mail.example\nread post.get\nwrite post.set\n");
  root.write("/var/travin/apps/notiz", "font=serif\n");
  root.write("/host/log/travin.log", "");
  const char* wide[][2] = {{"/var/travin", "0777"},          {"/var/travin/apps", "0755"},
                           {"/var/travin/rights", "0644"},   {"/var/travin/apps/notiz", "0666"},
                           {"/host/log/travin.log", "0644"}, {"/host/log", "0777"}};
  for (const auto& w : wide) ASSERT_EQ(chmod(root.host_path(w[0]).c_str(), (mode_t)strtol(w[1], nullptr, 8)), 0);
  start();
  const std::string secret = "s3cr3t-Token_42";
  ASSERT_EQ(call("call post.set", {{"apitoken", secret}, {"server", "imap.example"}}), BUS_OK) << answer;
  ASSERT_EQ(call("call post.get"), BUS_OK) << answer;
  EXPECT_EQ(line_starting("apitoken="), "apitoken=" + secret);
  std::string log = root.read("/host/log/travin.log");
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
  EXPECT_NE(log.find("| apitoken=\\hidden\n| server=imap.example\n"), std::string::npos) << log;
  // A stored secret that is not valid is reported without its value.
  root.write("/var/travin/apps/post", "apitoken=" + secret + "\x1b\n");
  ASSERT_EQ(call("call post.get"), BUS_OK) << answer;
  log = root.read("/host/log/travin.log");
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
  EXPECT_NE(log.find("stored value of post.apitoken is not valid (secret)"), std::string::npos) << log;

  auto mode = [&](const std::string& rel) {
    struct stat st {};
    EXPECT_EQ(lstat(root.host_path(rel).c_str(), &st), 0) << rel;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("/var/travin"), 0700u);
  EXPECT_EQ(mode("/var/travin/apps"), 0700u);
  EXPECT_EQ(mode("/host/log") & 022, 0u);
  EXPECT_EQ(mode("/host/log/travin.log"), 0600u);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.host_path("/var/travin")))
    if (e.is_regular_file()) {
      EXPECT_EQ(mode(e.path().string().substr(root.path.size())), 0600u) << e.path();
    }
  EXPECT_NE(log.find("travin: /var/travin/apps/notiz narrowed from mode 0666 to 0600"), std::string::npos) << log;
}

}  // namespace
