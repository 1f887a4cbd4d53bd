// Bus frames, the request text and the client, against a scripted kernel:
// the port calls are answered in the test process, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/base/bus_client.h"
#include "lib/base/sys.h"
#include "tests/support/temp_root.h"

namespace {

using Frame = std::array<uint8_t, 64>;

struct Incoming {
  Frame frame;
  BusSender sender;
};

// The kernel's message ports as the test scripts them.
struct FakePorts {
  int64_t service = 7;  // the handle a look-up of "travin.bus" gives
  int64_t bind_result = 0;
  int64_t open_result = 7;
  int busy_left = 0;          // sends answered "busy" before one goes through
  int64_t fail_send_at = -1;  // the send call (from 0) that fails hard
  int64_t fail_result = -EPIPE;
  int send_calls = 0;
  int opens = 0;
  std::vector<Frame> sent;
  std::vector<int64_t> sent_to;
  std::deque<Incoming> inbox;
  // Called when a request's last frame was sent, with the request's id.
  std::function<void(uint32_t)> on_request;

  static int64_t hook(void* user, uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
    FakePorts* f = (FakePorts*)user;
    if (nr != 1960) return -ENOSYS;
    switch (a) {
      case 1:
        return f->bind_result;
      case 2:
        f->opens++;
        return f->open_result;
      case 3: {
        int call = f->send_calls++;
        if (call == f->fail_send_at) return f->fail_result;
        if (f->busy_left > 0) {
          f->busy_left--;
          return -1;
        }
        Frame fr;
        memcpy(fr.data(), (const void*)c, 64);
        f->sent.push_back(fr);
        f->sent_to.push_back((int64_t)b);
        if ((fr[2] & 2) && fr[1] == 1 && f->on_request) f->on_request(bus_get_u32le(fr.data(), 4));
        return 0;
      }
      case 4: {
        if (f->inbox.empty()) {
          host_clock_advance_ms(e);  // the wait passes
          return 0;
        }
        Incoming in = f->inbox.front();
        f->inbox.pop_front();
        memcpy((void*)b, in.frame.data(), 64);
        memcpy((void*)d, &in.sender, sizeof in.sender);
        return 64;
      }
      default:
        return -EINVAL;
    }
  }

  BusSender from_service() const {
    BusSender s{};
    s.handle = (uint64_t)service;
    s.pid = 4242;
    strcpy(s.name, "travin.bus");
    return s;
  }

  static Frame frame(uint8_t type, uint8_t flags, uint32_t id, const std::string& payload, uint8_t magic = 0xA7) {
    Frame f{};
    f[0] = magic;
    f[1] = type;
    f[2] = flags;
    f[3] = (uint8_t)payload.size();
    bus_put_u32le(f.data(), 4, id);
    memcpy(f.data() + 8, payload.data(), payload.size() > 56 ? 56 : payload.size());
    return f;
  }

  // Queues a reply as the service would send it.
  void reply(uint32_t id, const std::string& text) { reply_from(from_service(), id, text); }

  void reply_from(const BusSender& who, uint32_t id, const std::string& text) {
    size_t sent_bytes = 0;
    bool first = true;
    while (first || sent_bytes < text.size()) {
      size_t chunk = std::min<size_t>(56, text.size() - sent_bytes);
      uint8_t flags = (uint8_t)((first ? 1 : 0) | (sent_bytes + chunk >= text.size() ? 2 : 0));
      inbox.push_back({frame(2, flags, id, text.substr(sent_bytes, chunk)), who});
      first = false;
      sent_bytes += chunk;
    }
  }
};

class BusTest : public ::testing::Test {
 protected:
  TempRoot root;
  FakePorts ports;

  void SetUp() override {
    host_config()->clock_virtual = true;
    host_port_hook_set(&FakePorts::hook, &ports);
  }
  void TearDown() override { host_port_hook_set(nullptr, nullptr); }

  // The next call gets its own answer, not the one to the request `late`
  // that arrives before it.
  void expect_late_answer_dropped(uint32_t late) {
    ports.on_request = [this, late](uint32_t id) {
      ports.reply(late, "ok\n");
      ports.reply(id, "err denied\n");
    };
    bus_begin("undo");
    EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_REFUSED);
    EXPECT_STREQ(bus_answer(), "err denied\n");
  }

  // One request whose answer the fake service gives as `answer`.
  uint64_t call_answered(const std::string& answer) {
    ports.on_request = [this, answer](uint32_t id) { ports.reply(id, answer); };
    bus_begin("call settings.get");
    bus_add_pair("key", "lock.idle");
    return bus_call(BUS_CALL_TIMEOUT);
  }
};

std::string payload_of(const Frame& f) { return std::string((const char*)f.data() + 8, f[3]); }

// ---------------------------------------------------------------------------
// Frames

TEST_F(BusTest, MessagesTravelAsFramesWithFirstAndLastFlags) {
  struct Case {
    size_t bytes;
    std::vector<std::pair<uint8_t, uint8_t>> frames;  // flags, length
  };
  const Case cases[] = {
      {0, {{3, 0}}},
      {56, {{3, 56}}},
      {57, {{1, 56}, {2, 1}}},
      {112, {{1, 56}, {2, 56}}},
      {120, {{1, 56}, {0, 56}, {2, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ports.sent.clear();
    std::string msg;
    for (size_t i = 0; i < c.bytes; i++) msg += (char)('a' + i % 26);
    ASSERT_EQ(bus_send_request(5, 1, 0xA1B2C3D4u, msg.data(), msg.size()), 0);
    ASSERT_EQ(ports.sent.size(), c.frames.size());
    std::string joined;
    for (size_t i = 0; i < c.frames.size(); i++) {
      const Frame& f = ports.sent[i];
      EXPECT_EQ(f[0], 0xA7);
      EXPECT_EQ(f[1], 1);
      EXPECT_EQ(f[2], c.frames[i].first);
      EXPECT_EQ(f[3], c.frames[i].second);
      EXPECT_EQ(f[4], 0xD4);  // the id, little-endian
      EXPECT_EQ(f[7], 0xA1);
      for (size_t k = 8 + f[3]; k < 64; k++) EXPECT_EQ(f[k], 0) << "padding byte " << k;
      joined += payload_of(f);
      EXPECT_EQ(ports.sent_to[i], 5);
    }
    EXPECT_EQ(joined, msg);
  }
}

TEST_F(BusTest, BusyEndpointIsRetriedUpTo5000TimesPerFrame) {
  std::string msg(100, 'x');  // two frames
  ports.busy_left = 5000;
  EXPECT_EQ(bus_send_request(5, 1, 1, msg.data(), msg.size()), 0);
  EXPECT_EQ(ports.send_calls, 5002);  // 5001 tries for the first frame, one for the second
  EXPECT_EQ(ports.sent.size(), 2u);

  ports = FakePorts{};
  ports.busy_left = 5001;
  EXPECT_EQ(bus_send_request(5, 1, 1, msg.data(), msg.size()), -1);
  EXPECT_EQ(ports.send_calls, 5001);
  EXPECT_TRUE(ports.sent.empty());
}

TEST_F(BusTest, HardFailureStopsTheMessageAtTheFailingFrame) {
  std::string msg(150, 'x');  // three frames
  ports.fail_send_at = 1;
  EXPECT_EQ(bus_send_request(5, 1, 1, msg.data(), msg.size()), -EPIPE);
  EXPECT_EQ(ports.send_calls, 2);
  EXPECT_EQ(ports.sent.size(), 1u);
}

// ---------------------------------------------------------------------------
// Request text and ids

TEST_F(BusTest, RequestTextStopsAtItsCapacity) {
  bus_request_clear();
  for (int i = 0; i < 16383; i++) bus_request_add_char('a');
  EXPECT_EQ(bus_request_length(), 16383u);
  EXPECT_FALSE(bus_request_overflowed());
  bus_request_add_char('b');
  EXPECT_EQ(bus_request_length(), 16383u);
  EXPECT_EQ(bus_request_text()[16383], 0);
  EXPECT_EQ(bus_request_text()[16382], 'a');
  EXPECT_TRUE(bus_request_overflowed());
  bus_request_clear();
  EXPECT_FALSE(bus_request_overflowed());
  EXPECT_EQ(bus_request_text()[0], 0);
}

TEST_F(BusTest, RequestThatDoesNotFitIsNeverSent) {
  bus_begin("call settings.set");
  bus_add_pair("key", std::string(16400, 'v').c_str());
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_NO_BUS);
  EXPECT_TRUE(ports.sent.empty());
  EXPECT_EQ(bus_answer()[0], 0);
}

TEST_F(BusTest, CommandsAndPairsAreSingleLines) {
  bus_begin("call settings.set\nkey=evil");
  bus_add_pair("key\nx", "mouse.natural");
  bus_add_pair("value", "1\nkey=other");
  bus_add_pair("empty", "");
  EXPECT_STREQ(bus_request_text(), "call settings.set\nkey=mouse.natural\nvalue=1\nempty=\n");
}

TEST_F(BusTest, RequestIdsComeFreshEachTime) {
  uint32_t seen[64];
  for (int i = 0; i < 64; i++) {
    seen[i] = (uint32_t)bus_request_id();
    if (i) {
      EXPECT_NE(seen[i], seen[i - 1]);
    }
  }
}

TEST_F(BusTest, LineEndAndEndpointName) {
  EXPECT_EQ(bus_line_end("ab\ncd", 2), 2u);
  EXPECT_EQ(bus_line_end("ab\ncd", 3), 5u);
  EXPECT_EQ(bus_line_end("", 0), 0u);
  char name[24];
  EXPECT_EQ(bus_endpoint_name("r.", 42, name, sizeof name), 4u);
  EXPECT_STREQ(name, "r.42");
  bus_endpoint_name("r.", -7, name, sizeof name);
  EXPECT_STREQ(name, "r.-7");
  char tiny[4];
  bus_endpoint_name("r.", 12345, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "r.1");
  uint8_t buf[8] = {};
  bus_put_u32le(buf, 2, 0x01020304);
  EXPECT_EQ(buf[2], 4);
  EXPECT_EQ(buf[5], 1);
  EXPECT_EQ(bus_get_u32le(buf, 2), 0x01020304u);
}

// ---------------------------------------------------------------------------
// The client

TEST_F(BusTest, AnswerClassesByTheirFirstLetters) {
  struct Case {
    const char* answer;
    uint64_t result;
  };
  const Case cases[] = {
      {"ok\nvalue=1\n", BUS_OK}, {"okay\n", BUS_OK},     {"confirm 17\n", BUS_CONFIRM}, {"cold\n", BUS_CONFIRM},
      {"no\n", BUS_REFUSED},     {"o\n", BUS_REFUSED},   {"", BUS_REFUSED},            {"err use_dialog\n", BUS_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(call_answered(c.answer), c.result);
    EXPECT_STREQ(bus_answer(), c.answer);
  }
}

TEST_F(BusTest, RequestGoesToTheServiceWithOneIdAcrossItsFrames) {
  ports.on_request = [this](uint32_t id) { ports.reply(id, "ok\n"); };
  bus_begin("call settings.set");
  bus_add_pair("key", "display.brightness");
  bus_add_pair("value", std::string(100, '7').c_str());
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  ASSERT_EQ(ports.sent.size(), 3u);
  std::string text;
  for (const Frame& f : ports.sent) {
    EXPECT_EQ(bus_get_u32le(f.data(), 4), bus_get_u32le(ports.sent[0].data(), 4));
    text += payload_of(f);
  }
  EXPECT_EQ(text, "call settings.set\nkey=display.brightness\nvalue=" + std::string(100, '7') + "\n");
  for (int64_t h : ports.sent_to) EXPECT_EQ(h, ports.service);
}

TEST_F(BusTest, AnswerValueAndLines) {
  ASSERT_EQ(call_answered("ok\nvalues=9\nvalue\nvalue=1\nempty=\n\nlast"), BUS_OK);
  char out[16];
  EXPECT_TRUE(bus_answer_value("value", out, sizeof out));
  EXPECT_STREQ(out, "1");
  EXPECT_TRUE(bus_answer_value("empty", out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(bus_answer_value("missing", out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(bus_answer_line(3, out, sizeof out));
  EXPECT_STREQ(out, "value=1");
  EXPECT_TRUE(bus_answer_line(5, out, sizeof out));  // an empty line counts
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(bus_answer_line(6, out, sizeof out));  // a last line without newline
  EXPECT_STREQ(out, "last");
  EXPECT_FALSE(bus_answer_line(7, out, sizeof out));
  char small[4];
  EXPECT_TRUE(bus_answer_line(1, small, sizeof small));
  EXPECT_STREQ(small, "val");

  ASSERT_EQ(call_answered("ok\n"), BUS_OK);
  EXPECT_TRUE(bus_answer_line(0, out, sizeof out));
  EXPECT_FALSE(bus_answer_line(1, out, sizeof out));  // the text after the final newline is not a line
  EXPECT_TRUE(bus_answer_value("ok", out, sizeof out) == false);
}

TEST_F(BusTest, FramesOfOtherRequestsTypesOrSendersAreIgnored) {
  ports.on_request = [this](uint32_t id) {
    BusSender stranger = ports.from_service();
    stranger.handle = 99;  // some other endpoint
    ports.reply_from(stranger, id, "ok stranger\n");
    BusSender unknown = ports.from_service();
    unknown.handle = 0;  // one this process never looked up
    ports.reply_from(unknown, id, "ok unknown\n");
    ports.reply(id + 1, "ok other id\n");
    ports.inbox.push_back({FakePorts::frame(1, 3, id, "ok request type\n"), ports.from_service()});
    ports.inbox.push_back({FakePorts::frame(2, 3, id, "ok magic\n", 0xA6), ports.from_service()});
    ports.reply(id, "no\n");
  };
  bus_begin("undo");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_REFUSED);
  EXPECT_STREQ(bus_answer(), "no\n");
}

// A request that went out and got no answer in time timed out: the service
// is there and may still carry it out, which is not the same as no service.
TEST_F(BusTest, NoMatchingFrameTimesOutAfterTheWait) {
  ports.on_request = [this](uint32_t id) { ports.reply(id ^ 1, "ok\n"); };
  bus_begin("undo");
  uint64_t before = bus_ticks();
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_TIMEOUT);
  uint64_t waited = bus_ticks() - before;
  EXPECT_GE(waited, 300u);
  EXPECT_LE(waited, 305u);  // the time-out plus at most one receive wait
}

// The answer to a request that timed out arrives while the next request
// waits, ahead of that one's own answer: each call takes only its own.
TEST_F(BusTest, ALateAnswerIsNeverTakenForTheNextRequest) {
  uint32_t first_id = 0;
  ports.on_request = [&](uint32_t id) { first_id = id; };  // no answer in time
  bus_begin("call settings.set");
  bus_add_pair("key", "mouse.natural");
  bus_add_pair("value", "1");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_TIMEOUT);
  ASSERT_NE(first_id, 0u);
  ports.on_request = [&](uint32_t id) {
    ports.reply(first_id, "confirm 12\n");  // the late one
    ports.reply(id, "ok\nvalue=0\n");
  };
  bus_begin("call settings.get");
  bus_add_pair("key", "mouse.natural");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok\nvalue=0\n");
  // Left in the queue, it is dropped by the call after that too.
  expect_late_answer_dropped(first_id);
}

TEST_F(BusTest, ReplyThatStartsAgainReplacesWhatCameBefore) {
  ports.on_request = [this](uint32_t id) {
    ports.inbox.push_back({FakePorts::frame(2, 1, id, "junk\n"), ports.from_service()});
    ports.inbox.push_back({FakePorts::frame(2, 3, id, "ok\nvalue=2\n"), ports.from_service()});
  };
  bus_begin("call settings.get");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok\nvalue=2\n");
}

TEST_F(BusTest, DamagedRepliesAreNotTakenAsWhole) {
  // A length byte past 56.
  ports.on_request = [this](uint32_t id) {
    Frame f = FakePorts::frame(2, 3, id, "ok\n");
    f[3] = 57;
    ports.inbox.push_back({f, ports.from_service()});
  };
  bus_begin("undo");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_TIMEOUT);

  // A reply whose head never came.
  ports.on_request = [this](uint32_t id) { ports.inbox.push_back({FakePorts::frame(2, 2, id, "ok\n"), ports.from_service()}); };
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_TIMEOUT);

  // A stray middle frame, then the whole reply: that one counts.
  ports.on_request = [this](uint32_t id) {
    ports.inbox.push_back({FakePorts::frame(2, 0, id, "middle\n"), ports.from_service()});
    ports.reply(id, "ok\n");
  };
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
}

// A long answer (an audit log, a settings list) is cut at the buffer's end,
// marked cut, and still classified by its first line.
TEST_F(BusTest, AnswerLongerThanTheBufferIsCutAndClassified) {
  struct Case {
    std::string head;
    u64 tail;  // bytes of 'x' after the head
    u64 result;
    bool cut;
  } cases[] = {
      {"ok\n", 8188, BUS_OK, false},  // 8191 bytes fit
      {"ok\n", 8189, BUS_OK, true},
      {"ok\n", 20000, BUS_OK, true},
      {"confirm 17\n", 9000, BUS_CONFIRM, true},
      {"refused busy\n", 9000, BUS_REFUSED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head + std::to_string(c.tail));
    EXPECT_EQ(call_answered(c.head + std::string(c.tail, 'x')), c.result);
    EXPECT_EQ(bus_answer_cut(), c.cut);
    u64 want = std::min<u64>(c.head.size() + c.tail, BUS_ANSWER_CAP - 1);
    EXPECT_EQ(bus_answer_length(), want);
    EXPECT_EQ(bus_answer()[want], 0);
    EXPECT_EQ(std::string(bus_answer(), c.head.size()), c.head);
  }
  // The next call starts uncut.
  EXPECT_EQ(call_answered("ok\n"), BUS_OK);
  EXPECT_FALSE(bus_answer_cut());
}

TEST_F(BusTest, FailedSendLooksTheServiceUpAgainAndSendsOnceMore) {
  ports.fail_send_at = 0;
  ports.on_request = [this](uint32_t id) {
    ports.service = 9;  // the service came back as another endpoint
    ports.reply(id, "ok\n");
  };
  ports.open_result = 7;
  bus_begin("call settings.set");
  ASSERT_TRUE(bus_connect());
  ports.open_result = 9;
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_EQ(ports.opens, 2);
  ASSERT_EQ(ports.sent_to.size(), 1u);
  EXPECT_EQ(ports.sent_to[0], 9);

  // A failed send whose look-up fails too gives no bus.
  ports.send_calls = 0;
  ports.fail_send_at = 0;
  ports.on_request = nullptr;
  ports.open_result = -ENOENT;
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_NO_BUS);
}

TEST_F(BusTest, NoServiceMeansNoBusAndTheNextCallTriesAgain) {
  ports.open_result = -ENOENT;
  bus_begin("undo");
  EXPECT_FALSE(bus_connect());
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_NO_BUS);
  EXPECT_TRUE(ports.sent.empty());
  ports.open_result = 7;
  ports.on_request = [this](uint32_t id) { ports.reply(id, "ok\n"); };
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_TRUE(bus_connect());
}

// ---------------------------------------------------------------------------
// Pipelined calls

// Sends one request of the batch: the command and a key.
u64 batch_send(const char* command, const char* key) {
  bus_begin(command);
  bus_add_pair("key", key);
  return bus_batch_send();
}

// Every request goes out before an answer is read; the answers come back in
// another order, one interleaved frame by frame with another, and each slot
// gets its own.
TEST_F(BusTest, PipelinedAnswersAreMatchedToTheirRequests) {
  std::vector<uint32_t> ids;
  ports.on_request = [&](uint32_t id) { ids.push_back(id); };
  bus_batch_begin();
  EXPECT_EQ(batch_send("call settings.get", "a"), 0u);
  EXPECT_EQ(batch_send("call settings.get", "b"), 1u);
  EXPECT_EQ(batch_send("call settings.get", "c"), 2u);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_TRUE(ports.inbox.empty());
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  ports.reply(ids[2], "ok\nvalue=c\n");
  // Slot 0's long answer with slot 1's one-frame answer between its frames.
  std::string long_a = "ok\nvalue=a\n" + std::string(100, 'a') + "\n";
  ports.inbox.push_back({FakePorts::frame(2, 1, ids[0], long_a.substr(0, 56)), ports.from_service()});
  ports.reply(ids[1], "err denied\n");
  ports.inbox.push_back({FakePorts::frame(2, 0, ids[0], long_a.substr(56, 56)), ports.from_service()});
  ports.inbox.push_back({FakePorts::frame(2, 2, ids[0], long_a.substr(112)), ports.from_service()});
  bus_batch_collect(BUS_CALL_TIMEOUT);
  EXPECT_EQ(bus_batch_take(0), BUS_OK);
  EXPECT_EQ(std::string(bus_answer()), long_a);
  EXPECT_EQ(bus_batch_take(1), BUS_REFUSED);
  EXPECT_STREQ(bus_answer(), "err denied\n");
  EXPECT_EQ(bus_batch_take(2), BUS_OK);
  char value[8];
  ASSERT_TRUE(bus_answer_value("value", value, sizeof value));
  EXPECT_STREQ(value, "c");
  // Sent in order, each under its own id.
  ASSERT_EQ(ports.sent.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(bus_get_u32le(ports.sent[i].data(), 4), ids[i]);
}

// A request of the batch that gets no answer stays BUS_TIMEOUT while the
// others are answered, and its late answer is never taken for a request of
// the next batch, nor for a later plain call.
TEST_F(BusTest, ATimedOutRequestOfABatchStaysTimedOutAndItsLateAnswerIsNoOnesElse) {
  std::vector<uint32_t> ids;
  ports.on_request = [&](uint32_t id) { ids.push_back(id); };
  bus_batch_begin();
  batch_send("call settings.get", "slow");
  batch_send("call settings.get", "quick");
  ASSERT_EQ(ids.size(), 2u);
  ports.reply(ids[1], "ok\nvalue=1\n");
  uint64_t before = bus_ticks();
  bus_batch_collect(BUS_CALL_TIMEOUT);
  EXPECT_GE(bus_ticks() - before, 300u);
  EXPECT_EQ(bus_batch_take(0), BUS_TIMEOUT);
  EXPECT_EQ(bus_batch_take(1), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok\nvalue=1\n");

  uint32_t late = ids[0];
  ids.clear();
  bus_batch_begin();
  batch_send("call settings.get", "x");
  batch_send("call settings.get", "y");
  ASSERT_EQ(ids.size(), 2u);
  ports.reply(late, "ok\nvalue=late\n");
  ports.reply(ids[1], "ok\nvalue=y\n");
  ports.reply(late, "confirm 3\n");
  ports.reply(ids[0], "ok\nvalue=x\n");
  bus_batch_collect(BUS_CALL_TIMEOUT);
  EXPECT_EQ(bus_batch_take(0), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok\nvalue=x\n");
  EXPECT_EQ(bus_batch_take(1), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok\nvalue=y\n");

  expect_late_answer_dropped(late);
}

// What cannot go out is BUS_NO_BUS in its own slot and holds no other up:
// a request that overflowed, one past the batch's capacity, a slot never
// handed out.
TEST_F(BusTest, ABatchRequestThatCannotGoOutIsNoBusInItsSlot) {
  ports.on_request = [this](uint32_t id) { ports.reply(id, "ok\n"); };
  bus_batch_begin();
  bus_begin("call settings.set");
  bus_request_add_bytes(std::string(BUS_REQUEST_CAP, 'x').data(), BUS_REQUEST_CAP);
  EXPECT_EQ(bus_batch_send(), 0u);
  for (u64 i = 1; i < BUS_BATCH_MAX; i++) EXPECT_EQ(batch_send("call settings.get", "k"), i);
  EXPECT_EQ(batch_send("call settings.get", "k"), BUS_BATCH_MAX);
  bus_batch_collect(BUS_CALL_TIMEOUT);
  EXPECT_EQ(bus_batch_take(0), BUS_NO_BUS);
  for (u64 i = 1; i < BUS_BATCH_MAX; i++) EXPECT_EQ(bus_batch_take(i), BUS_OK) << i;
  EXPECT_EQ(bus_batch_take(BUS_BATCH_MAX), BUS_NO_BUS);
  EXPECT_EQ(ports.sent.size(), BUS_BATCH_MAX - 1);
}

}  // namespace
