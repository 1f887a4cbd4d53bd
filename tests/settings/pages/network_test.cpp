// The network page's data: sizes, rates and link speeds, the rate ring, the
// dotted addresses, the page's texts and the hash that decides a redraw.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "lib/base/msg.h"
#include "tests/support/temp_root.h"

namespace {

class NetworkData : public ::testing::Test {
 protected:
  TempRoot root;
  void SetUp() override {
    root.populate_default();
    msg_init();
    dropdowns = DropdownState{};
  }
};

}  // namespace

TEST(Network, SizesRatesAndSpeeds) {
  char b[48];
  struct Case {
    u64 v;
    const char* size;
    const char* rate;
  } cases[] = {
      {1023, "1023 B", "1023 B/s"},          {1024, "1,0 KiB", "1,0 KiB/s"},
      {1536, "1,5 KiB", "1,5 KiB/s"},        {1048575, "1023,9 KiB", "1023,9 KiB/s"},
      {1073741824, "1,0 GiB", "1,0 GiB/s"},  {~0ull, "17179869183,9 GiB", "17179869183,9 GiB/s"},
  };
  for (const Case& c : cases) {
    format_size(b, 0, sizeof b, c.v);
    EXPECT_STREQ(b, c.size);
    format_rate(b, 0, sizeof b, c.v);
    EXPECT_STREQ(b, c.rate);
  }
  const std::pair<u64, const char*> speeds[] = {
      {100, "100 Mbit/s"}, {1000, "1 Gbit/s"}, {2500, "2,5 Gbit/s"}, {1050, "1,0 Gbit/s"}};
  for (auto& s : speeds) {
    format_link_speed(b, 0, sizeof b, s.first);
    EXPECT_STREQ(b, s.second);
  }
  EXPECT_EQ(net_rate_between(100, 50, 100), 0u);  // the counter went backwards
  EXPECT_EQ(net_rate_between(0, 500, 0), 0u);
  EXPECT_EQ(net_rate_between(1000, 3000, 200), 1000u);
}

TEST(Network, RingMeansTheLastFourSamples) {
  net_samples = NetSamples{};
  EXPECT_EQ(net_rate_average_up(), 0u);
  net_rate_push(10, 100);
  EXPECT_EQ(net_rate_average_up(), 10u);
  EXPECT_EQ(net_rate_average_down(), 100u);
  for (u64 v : {20u, 30u, 40u, 50u}) net_rate_push(v, v);
  EXPECT_EQ(net_samples.filled, 4u);
  EXPECT_EQ(net_rate_average_up(), 35u);  // 20..50
}

TEST(Network, ParsesDottedAddresses) {
  const std::pair<const char*, u32> cases[] = {
      {"10.0.0.1", 0x0A000001},       {"010.000.000.001", 0x0A000001}, {"10.0.0", 0},  {"10.0.0.1.5", 0},
      {"10..0.1", 0},                 {"10.0.0.1000", 0},              {"256.1.1.1", 0}, {"1.2.3.4 ", 0},
      {"192.168.100.200", 0xC0A864C8}, {"", 0},                          {"0001.1.1.1", 0}};
  for (auto& c : cases) EXPECT_EQ(parse_ipv4(c.first), c.second) << c.first;
}

TEST_F(NetworkData, NetworkTextsAndTheirHash) {
  root.host_conf("net_link=1\nnet_speed=1000\nnet_sent=2048\nnet_received=1536\nnet_rate_up=0\nnet_rate_down=0\n");
  net_samples = NetSamples{};
  net_samples.rtt = NET_RTT_WAITING;
  net_refresh_texts();
  EXPECT_STREQ(net_texts.heading, "Network: connected, no address");
  EXPECT_STREQ(net_texts.link_speed, "Link speed: 1 Gbit/s");
  EXPECT_STREQ(net_texts.total, "Received / sent: 1,5 KiB / 2,0 KiB");
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: measuring");
  EXPECT_EQ(std::string(net_texts.programs).find("Program\tReceived"), 0u);
  u64 h = net_texts_hash();
  net_refresh_texts();
  EXPECT_EQ(net_texts_hash(), h);  // nothing changed: no redraw
  net_samples.rtt = 12;
  net_rtt_text();
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: 12 ms");
  EXPECT_NE(net_texts_hash(), h);
  net_samples.rtt = NET_RTT_NONE;
  net_rtt_text();
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: no answer");
  // The first sample primes, the next one pushes a rate.
  net_sample_traffic();
  EXPECT_EQ(net_samples.filled, 0u);
  EXPECT_EQ(net_samples.valid, 1u);
  net_sample_traffic();
  EXPECT_EQ(net_samples.filled, 1u);
}
