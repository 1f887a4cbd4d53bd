// The bus client against the stand-in settings service in another process,
// over the host's message ports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "lib/base/bus_client.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

namespace {

// Runs the bus client against a service in a separate process that answers from a fixed script. A
// test starts the service, builds a request with bus_begin and bus_add_pair, sends it with
// bus_call, then checks both the answer the client holds and the requests the service logged. The
// client keeps one current answer for the process, so it has to be read before the next call
// replaces it. A request that matches no other entry falls to the last one, "?*", and is refused.
const char* SCRIPT =
    "# canned answers\n"
    "? call settings.get\n"
    "? key=lock.idle\n"
    "= ok\n"
    "= value=300\n"
    "? call settings.get\n"
    "= ok\n"
    "= value=other\n"
    "? call settings.set\n"
    "= ok\n"
    "? call settings.update.install\n"
    "= confirm 17\n"
    "? call settings.net.fixed\n"
    "! silent\n"
    "? call settings.update.status\n"
    "= ok\n"
    "! fill 5000\n"
    "? audit 40\n"
    "= ok\n"
    "! fill 9000\n"
    "? call settings.list\n"
    "= ok\n"
    "= mouse.speed=5\n"
    "! fill 12000\n"
    "? rights\n"
    "! wrongid\n"
    "= ok rights\n"
    "?*\n"
    "= refused unknown\n";

class BusServiceTest : public ::testing::Test {
 protected:
  // Must stay declared before service, which is built from it: members are constructed in this
  // order and destroyed in reverse, so the root outlives the service.
  TempRoot root;
  BusService service{root};

  // Called by each test that needs a service rather than from SetUp, because one test depends on
  // none running.
  void start() { ASSERT_TRUE(service.start(SCRIPT)) << "is " << standin_binary() << " built?"; }
};

TEST_F(BusServiceTest, RequestAndAnswerRoundTripBetweenProcesses) {
  start();
  bus_begin("call settings.get");
  bus_add_pair("key", "lock.idle");
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  char value[16];
  ASSERT_TRUE(bus_answer_value("value", value, sizeof value));
  EXPECT_STREQ(value, "300");

  auto log = service.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "call settings.get\nkey=lock.idle\n");
  // The service saw the real sender: this process and its own endpoint.
  EXPECT_EQ(log[0].pid, (long)getpid());
  EXPECT_EQ(log[0].from, "r." + std::to_string(getpid()));
}

TEST_F(BusServiceTest, TheFourResults) {
  start();
  struct Case {
    const char* command;
    uint64_t result;
    const char* first_line;
  };
  // Each command goes out with key=mouse.speed. "undo" has no entry of its own, so the catch-all
  // refuses it; "call settings.get" misses the lock.idle entry and gets the general one.
  const Case cases[] = {
      {"call settings.set", BUS_OK, "ok"},
      {"undo", BUS_REFUSED, "refused unknown"},
      {"call settings.update.install", BUS_CONFIRM, "confirm 17"},
      // An entry for the command alone answers any pairs.
      {"call settings.get", BUS_OK, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bus_begin(c.command);
    bus_add_pair("key", "mouse.speed");
    EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), c.result);
    char line[32];
    EXPECT_TRUE(bus_answer_line(0, line, sizeof line));
    EXPECT_STREQ(line, c.first_line);
  }
  EXPECT_EQ(service.requests().size(), 4u);
}

TEST_F(BusServiceTest, NoServiceIsNoBus) {
  bus_begin("call settings.set");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_NO_BUS);
  EXPECT_FALSE(bus_connect());
}

TEST_F(BusServiceTest, SilentServiceTimesOutOnTheVirtualClock) {
  start();
  host_config()->clock_virtual = true;
  bus_begin("call settings.net.fixed");
  bus_add_pair("ip", "10.0.0.5");
  // Taken from the client's own tick count, which follows the virtual clock, so the wait of at
  // least 300 is measured on the clock that ends it.
  uint64_t before = bus_ticks();
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_TIMEOUT);
  EXPECT_GE(bus_ticks() - before, 300u);
  // The request did arrive; it was only never answered.
  ASSERT_TRUE(service.wait_requests(1));
  EXPECT_EQ(service.requests()[0].text, "call settings.net.fixed\nip=10.0.0.5\n");
}

TEST_F(BusServiceTest, LongRequestsAndAnswersCrossWhole) {
  start();
  // The request text comes to 18 + 6 + 12007 = 12031 bytes, which at 56 payload bytes a frame
  // takes 215 frames, yet still fits the request buffer.
  std::string big(12000, 'v');
  bus_begin("call settings.set");
  bus_add_pair("key", "k");
  bus_add_pair("value", big.c_str());
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  ASSERT_TRUE(service.wait_requests(1));
  EXPECT_EQ(service.requests()[0].text, "call settings.set\nkey=k\nvalue=" + big + "\n");

  bus_begin("call settings.update.status");
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_EQ(std::string(bus_answer()), "ok\n" + std::string(5000, 'x') + "\n");

  // An answer past the client's buffer arrives cut, classified by its
  // first line.
  bus_begin("audit 40");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_TRUE(bus_answer_cut());
  // "ok\n", 9000 filler bytes and a newline make 9004 bytes; 8191 are kept, since the buffer's
  // last byte holds the terminating zero.
  EXPECT_EQ(bus_answer_length(), BUS_ANSWER_CAP - 1);
  char line[8];
  EXPECT_TRUE(bus_answer_line(0, line, sizeof line));
  EXPECT_STREQ(line, "ok");
  bus_begin("call settings.list");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_TRUE(bus_answer_cut());
  char value[8];
  // The pair ends at byte 17 of the answer, ahead of the filler, so the cut at the buffer's end
  // leaves it readable.
  EXPECT_TRUE(bus_answer_value("mouse.speed", value, sizeof value));
  EXPECT_STREQ(value, "5");
}

TEST_F(BusServiceTest, AnswerUnderAnotherIdIsIgnored) {
  start();
  bus_begin("rights");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  EXPECT_STREQ(bus_answer(), "ok rights\n");
}

TEST_F(BusServiceTest, ServiceThatCameBackIsFoundAgain) {
  start();
  bus_begin("call settings.set");
  ASSERT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  service.stop();
  ASSERT_TRUE(service.start(SCRIPT));
  // The old handle names the ended service; the client looks it up anew.
  bus_begin("call settings.set");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_OK);
  // The log spans the restart: one request from before the stop and one from after it. The try on
  // the old handle adds no entry.
  EXPECT_EQ(service.requests().size(), 2u);
}

}  // namespace
