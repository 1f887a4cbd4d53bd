// The network page: sizes, rates and link speeds, the rate ring, the dotted
// addresses, the page's texts and the hash that decides a redraw; the
// address actions with each answer of the settings service, and the page
// over virtual time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/network/net_data.h"
#include "lib/base/msg.h"
#include "lib/qexapp/builders.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

using NetworkData = PageData;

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

// A fixed address as typed: four octets without leading zeros, an address
// a machine can have within its mask, a mask of ones then zeros, and a
// gateway that is none (empty or 0.0.0.0) or one a machine can have.
TEST(Network, FixedAddressChecks) {
  struct Case {
    const char *address, *mask, *gateway;
    NetFixedCheck want;
  } cases[] = {
      {"10.0.0.5", "255.255.255.0", "", NET_FIXED_OK},
      {"10.0.0.5", "255.255.255.0", "0.0.0.0", NET_FIXED_OK},
      {"10.0.0.5", "255.255.255.0", "10.0.0.1", NET_FIXED_OK},
      {"192.168.1.1", "255.255.255.254", "", NET_FIXED_OK},  // two addresses, both a machine's
      {"192.168.1.7", "255.255.255.255", "", NET_FIXED_OK},
      {"172.16.0.1", "255.240.0.0", "", NET_FIXED_OK},
      {"01.02.03.04", "255.0.0.0", "", NET_FIXED_UNREADABLE},
      {"010.0.0.5", "255.255.255.0", "", NET_FIXED_UNREADABLE},
      {"10.0.0.5", "255.255.255.00", "", NET_FIXED_UNREADABLE},
      {"300.1.1.1", "255.0.0.0", "", NET_FIXED_UNREADABLE},
      {"", "255.255.255.0", "", NET_FIXED_UNREADABLE},
      {"10.0.0.5", "", "", NET_FIXED_UNREADABLE},
      {"10.0.0.5", "0.0.0.0", "", NET_FIXED_BAD_MASK},
      {"10.0.0.5", "255.0.255.0", "", NET_FIXED_BAD_MASK},
      {"10.0.0.5", "0.255.255.255", "", NET_FIXED_BAD_MASK},
      {"255.255.255.255", "255.255.255.0", "", NET_FIXED_NOT_HOST},
      {"0.0.0.0", "255.255.255.0", "", NET_FIXED_NOT_HOST},
      {"0.1.2.3", "255.0.0.0", "", NET_FIXED_NOT_HOST},
      {"127.0.0.1", "255.0.0.0", "", NET_FIXED_NOT_HOST},
      {"224.0.0.1", "255.255.255.0", "", NET_FIXED_NOT_HOST},
      {"240.1.2.3", "255.255.255.0", "", NET_FIXED_NOT_HOST},
      {"10.0.0.0", "255.255.255.0", "", NET_FIXED_NOT_HOST},    // the network itself
      {"10.0.0.255", "255.255.255.0", "", NET_FIXED_NOT_HOST},  // its broadcast
      {"10.0.0.5", "255.255.255.0", "10.0.0", NET_FIXED_BAD_GATEWAY},
      {"10.0.0.5", "255.255.255.0", "010.0.0.1", NET_FIXED_BAD_GATEWAY},
      {"10.0.0.5", "255.255.255.0", "255.255.255.255", NET_FIXED_BAD_GATEWAY},
      {"10.0.0.5", "255.255.255.0", "127.0.0.1", NET_FIXED_BAD_GATEWAY},
  };
  for (const Case& c : cases) {
    NetFixedAddress a;
    EXPECT_EQ(net_fixed_check(c.address, c.mask, c.gateway, &a), c.want)
        << c.address << " " << c.mask << " " << c.gateway;
  }
  NetFixedAddress a;
  ASSERT_EQ(net_fixed_check("10.0.0.5", "255.255.255.0", "10.0.0.1", &a), NET_FIXED_OK);
  EXPECT_EQ(a.address, 0x0A000005u);
  EXPECT_EQ(a.mask, 0xFFFFFF00u);
  EXPECT_EQ(a.gateway, 0x0A000001u);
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

namespace {

// The address fields as the user leaves them before Apply.
void type_address(PageRig& rig, const char* address, const char* mask, const char* gateway) {
  ASSERT_TRUE(rig.set_text(ID_ADDRESS, address));
  ASSERT_TRUE(rig.set_text(ID_MASK, mask));
  ASSERT_TRUE(rig.set_text(ID_GATEWAY, gateway));
}

// A status as the test names it: a catalogue key (looked up in the case's
// own process, where the catalogue is loaded) or the text itself.
std::string shown(const std::string& key_or_text) {
  return key_or_text.rfind("settings.", 0) == 0 ? msg_text(key_or_text.c_str()) : key_or_text;
}

// The pixels of an element's box, to tell whether what it shows changed.
std::vector<uint32_t> pixels_of(const PageRig& rig, i32 id) {
  std::vector<uint32_t> out;
  i64 n = element_find(id);
  if (n < 0) return out;
  for (i64 y = 0; y < element_height(n); y++)
    for (i64 x = 0; x < element_width(n); x++) out.push_back(rig.pixel_in(id, x, y));
  return out;
}

u64 number_at_end(const std::string& s) {
  size_t at = s.find_last_not_of("0123456789");
  return at == std::string::npos || at + 1 == s.size() ? 0 : std::stoull(s.substr(at + 1));
}

}  // namespace

// A fixed address goes to the service; without one the kernel takes it and
// the page writes /etc/network.conf itself. An address or mask that is no
// dotted address, or a gateway typed that is none, is sent nowhere.
TEST(NetworkPage, FixedAddressForEveryAnswer) {
  struct Case {
    const char* what;
    std::function<void(RigService&)> answer;
    const char* address;
    const char* gateway;
    const char* request;  // nullptr: nothing reaches the service
    std::string status;
    const char* file;     // /etc/network.conf, nullptr: none
  } cases[] = {
      {"ok", [](RigService& s) { s.ok("call settings.net.fixed"); }, "10.0.0.5", "",
       "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\n", "Done: net.fixed", nullptr},
      {"ok with a gateway", [](RigService& s) { s.ok("call settings.net.fixed"); }, "10.0.0.5", "10.0.0.1",
       "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\ngw=10.0.0.1\n", "Done: net.fixed", nullptr},
      {"refused", [](RigService& s) { s.refuse("call settings.net.fixed"); }, "10.0.0.5", "",
       "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\n", "Refused: denied by the rig", nullptr},
      {"no service", [](RigService& s) { s.absent(); }, "10.0.0.5", "", nullptr,
       "settings.status.net_written", "modus=fest\nip=10.0.0.5\nmaske=255.255.255.0\ngateway=0.0.0.0\n"},
      // The service has the request and may still carry it out: the page
      // neither writes the file nor sets the address itself.
      {"no answer in time", [](RigService& s) { s.slow("call settings.net.fixed"); }, "10.0.0.5", "10.0.0.1",
       "call settings.net.fixed\nip=10.0.0.5\nmask=255.255.255.0\ngw=10.0.0.1\n",
       "No answer in time, not confirmed: net.fixed", nullptr},
      {"bad address", [](RigService&) {}, "300.1.1.1", "", nullptr, "settings.status.net_bad", nullptr},
      {"bad gateway", [](RigService&) {}, "10.0.0.5", "10.0.0", nullptr, "settings.status.net_badgw",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.open(PAGE_NETWORK);
      c.answer(rig.service);
      type_address(rig, c.address, "255.255.255.0", c.gateway);
      size_t before = rig.service.requests().size();
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      std::vector<std::string> asked = rig.service.requests();
      if (c.request) {
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_EQ(asked.back(), c.request);
      } else {
        EXPECT_EQ(asked.size(), before);
      }
      EXPECT_EQ(rig.status(), shown(c.status));
      EXPECT_EQ(rig.root.exists("/etc/network.conf"), c.file != nullptr);
      if (c.file) {
        EXPECT_EQ(rig.root.read("/etc/network.conf"), c.file);
        // The kernel took it: the fields and the page show it in use.
        EXPECT_EQ(rig.text(ID_ADDRESS), "10.0.0.5");
        EXPECT_EQ(std::string(overview.address_line), std::string(msg_text("settings.label.address")) + "10.0.0.5");
      }
    });
  }
}

// DHCP through the service, or, without one, /bin/dhcp started and collected
// once it has ended; the confirm button answers what the service asked.
TEST(NetworkPage, DhcpAndConfirm) {
  struct Case {
    const char* what;
    std::function<void(PageRig&)> setup;
    std::string status;  // right after Apply; a number follows "dhcp_started"
    bool file;
  } cases[] = {
      {"ok", [](PageRig&) {}, "Done: net.dhcp", false},
      {"confirmation asked", [](PageRig& r) { r.service.confirm("call settings.set", 17, "net.dhcp"); },
       "Please confirm: net.dhcp", false},
      {"no service", [](PageRig& r) { r.service.absent(); }, "settings.status.dhcp_started", true},
      {"no service, no program", [](PageRig& r) {
         r.service.absent();
         r.root.remove("/bin/dhcp");
       },
       "settings.status.dhcp_failed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.open(PAGE_NETWORK);
      c.setup(rig);
      ASSERT_TRUE(rig.choose(ID_ADDRESS_MODE, 0));
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      std::string status = shown(c.status);
      EXPECT_EQ(rig.status().substr(0, status.size()), status);
      EXPECT_EQ(rig.root.exists("/etc/network.conf"), c.file);
      if (c.file) {
        EXPECT_EQ(rig.root.read("/etc/network.conf"), "modus=dhcp\n");
      }
      std::string what = c.what;
      if (what == "ok") {
        EXPECT_EQ(rig.service.requests().back(), "call settings.set\nkey=net.dhcp\nvalue=true\n");
        // Nothing waits: confirm says so and sends nothing.
        size_t n = rig.service.requests().size();
        ASSERT_TRUE(rig.click(ID_ADDRESS_CONFIRM));
        EXPECT_EQ(rig.service.requests().size(), n);
        EXPECT_EQ(rig.status(), msg_text("settings.bus.pick"));
      } else if (what == "confirmation asked") {
        rig.service.ok("confirm 17");
        ASSERT_TRUE(rig.click(ID_ADDRESS_CONFIRM));
        EXPECT_EQ(rig.service.requests().back(), "confirm 17\n");
        EXPECT_EQ(rig.status(), "Done: net.dhcp");
      } else if (what == "no service") {
        // The program ran with its own path as its first argument, took the
        // lease, and is collected once it has ended.
        pid_t pid = (pid_t)number_at_end(rig.status());
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 2000 && !rig.root.exists("/var/dhcp/lease"); i++) usleep(10000);
        EXPECT_EQ(rig.root.read("/var/dhcp/lease"), "ip=10.0.2.15\nmask=255.255.255.0\ngateway=10.0.2.2\n");
        bool gone = false;
        for (int i = 0; i < 2000 && !gone; i++) {
          rig.settle();
          gone = kill(pid, 0) != 0 && errno == ESRCH;
          if (!gone) usleep(10000);
        }
        EXPECT_TRUE(gone) << "the ended /bin/dhcp was not collected";
      }
    });
  }
}

// While the page is shown the rates follow the traffic once a virtual second
// and the round trip is measured every five; the page's pixels follow. The
// rates are whole bytes per 10 ms tick, so that a sample interval lengthened
// by the round trip's 30 ms still measures them exactly.
PAGE_TEST(NetworkPage, TrafficAndRoundTripOverVirtualTime) {
  PageRig rig("net_rate_down=1600\nnet_rate_up=1100\nping_delay_ms=30\n");
  rig.open(PAGE_NETWORK);
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: measuring");
  std::string programs_before = net_texts.programs;
  std::vector<uint32_t> table_before = pixels_of(rig, ID_NET_PROGRAMS);
  ASSERT_FALSE(table_before.empty());
  for (int s = 0; s < 6; s++) rig.advance_ms(1000);
  EXPECT_STREQ(net_texts.down, "Download: 1,5 KiB/s");
  EXPECT_STREQ(net_texts.up, "Upload: 1,0 KiB/s");
  EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: 30 ms");
  // The traffic table grew, its busiest program first.
  EXPECT_NE(std::string(net_texts.programs), programs_before);
  std::string first_row = net_texts.programs;
  first_row = first_row.substr(first_row.find('\n') + 1);
  EXPECT_EQ(first_row.substr(0, first_row.find('\t')), "update");
  // The table on screen shows the new counts.
  EXPECT_NE(pixels_of(rig, ID_NET_PROGRAMS), table_before);
  // Only the gateway's own echo of this probe counts: a gateway that no
  // longer answers, a stranger's reply, or a reply to another probe each
  // make the next probe say there was no answer.
  for (const char* mode : {"none", "stranger", "wrongid"}) {
    rig.root.host_conf("ping=reply\n");
    for (int s = 0; s < 5; s++) rig.advance_ms(1000);
    ASSERT_STREQ(net_texts.round_trip, "Round trip to the gateway: 30 ms") << mode;
    rig.root.host_conf(std::string("ping=") + mode + "\n");
    for (int s = 0; s < 5; s++) rig.advance_ms(1000);
    EXPECT_STREQ(net_texts.round_trip, "Round trip to the gateway: no answer") << mode;
  }
}

// Once a fixed address without a gateway is in force, the fields show the
// gateway as 0.0.0.0, which is none: the next Apply goes through, and the
// service is sent no gateway.
TEST(NetworkPage, AFixedAddressWithoutAGatewayAppliesAgain) {
  for (bool service : {false, true}) {
    SCOPED_TRACE(service ? "service" : "no service");
    page_rig_isolated([service] {
      PageRig rig;
      if (service) rig.service.ok("call settings.net.fixed");
      else rig.service.absent();
      rig.open(PAGE_NETWORK);
      type_address(rig, "10.0.0.5", "255.255.255.0", "");
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      if (service) {
        // What the service made the kernel take, as the host's would.
        rig.root.host_conf("net_address=10.0.0.5\nnet_mask=255.255.255.0\nnet_gateway=0.0.0.0\n");
        ASSERT_TRUE(rig.click(ID_ADDRESS_CONFIRM));
      }
      rig.settle();
      ASSERT_EQ(rig.text(ID_GATEWAY), "0.0.0.0");
      size_t asked = rig.service.requests().size();
      ASSERT_TRUE(rig.set_text(ID_ADDRESS, "10.0.0.6"));
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      if (service) {
        ASSERT_EQ(rig.service.requests().size(), asked + 1);
        EXPECT_EQ(rig.service.requests().back(), "call settings.net.fixed\nip=10.0.0.6\nmask=255.255.255.0\n");
        EXPECT_EQ(rig.status(), "Done: net.fixed");
      } else {
        EXPECT_EQ(rig.status(), shown("settings.status.net_written"));
        EXPECT_EQ(rig.root.read("/etc/network.conf"), "modus=fest\nip=10.0.0.6\nmaske=255.255.255.0\ngateway=0.0.0.0\n");
        EXPECT_EQ(rig.text(ID_ADDRESS), "10.0.0.6");
      }
    });
  }
}

// An address no machine can have, or one written so that others read it
// otherwise, goes nowhere; the status names what is wrong, and the fields
// keep what was typed.
TEST(NetworkPage, WhatIsNoHostAddressIsRefusedAndKept) {
  struct Case {
    const char *address, *mask, *gateway, *status;
  } cases[] = {
      {"255.255.255.255", "255.255.255.0", "", "settings.status.net_nohost"},
      {"01.02.03.04", "255.0.0.0", "", "settings.status.net_bad"},
      {"10.0.0.0", "255.255.255.0", "", "settings.status.net_nohost"},
      {"10.0.0.5", "255.0.255.0", "", "settings.status.net_badmask"},
      {"10.0.0.5", "255.255.255.0", "10.0.0.256", "settings.status.net_badgw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    page_rig_isolated([&c] {
      PageRig rig;
      rig.service.absent();
      rig.open(PAGE_NETWORK);
      std::string state = rig.root.exists("/host/kernel.state") ? rig.root.read("/host/kernel.state") : "";
      type_address(rig, c.address, c.mask, c.gateway);
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      EXPECT_EQ(rig.status(), shown(c.status));
      EXPECT_FALSE(rig.root.exists("/etc/network.conf"));
      EXPECT_EQ(rig.root.exists("/host/kernel.state") ? rig.root.read("/host/kernel.state") : "", state);
      EXPECT_EQ(rig.text(ID_ADDRESS), c.address);
      EXPECT_EQ(rig.text(ID_MASK), c.mask);
      EXPECT_EQ(rig.text(ID_GATEWAY), c.gateway);
    });
  }
}

// DHCP without the service: a /etc/network.conf that cannot be written is
// said, whether /bin/dhcp started or not.
TEST(NetworkPage, DhcpSaysWhatWasNotWritten) {
  for (bool program : {true, false}) {
    SCOPED_TRACE(program ? "dhcp started" : "no dhcp program");
    page_rig_isolated([program] {
      PageRig rig;
      rig.service.absent();
      if (!program) rig.root.remove("/bin/dhcp");
      rig.root.mkdir("/etc/network.conf~new");  // the side file of the rewrite cannot be made
      rig.open(PAGE_NETWORK);
      ASSERT_TRUE(rig.choose(ID_ADDRESS_MODE, 0));
      ASSERT_TRUE(rig.click(ID_ADDRESS_APPLY));
      EXPECT_FALSE(rig.root.exists("/etc/network.conf"));
      if (program) {
        std::string want = shown("settings.status.dhcp_unsaved");
        EXPECT_EQ(rig.status().substr(0, want.size()), want);
        EXPECT_GT(number_at_end(rig.status()), 0u);
      } else {
        EXPECT_EQ(rig.status(), shown("settings.status.dhcp_nothing"));
      }
    });
  }
}

// What was typed into the address fields stays through refreshes of the
// overview that change no address (a zone applied on the time page); a
// change of the addresses in force shows in the fields.
PAGE_TEST(NetworkPage, TypedAddressesStayUntilTheAddressesInForceChange) {
  PageRig rig;
  rig.service.absent();
  rig.open(PAGE_NETWORK);
  type_address(rig, "10.1.2.3", "255.255.0.0", "10.1.0.1");
  rig.open(PAGE_TIME);
  ASSERT_TRUE(rig.click(ID_TIME_APPLY));
  rig.open(PAGE_NETWORK);
  EXPECT_EQ(rig.text(ID_ADDRESS), "10.1.2.3");
  EXPECT_EQ(rig.text(ID_MASK), "255.255.0.0");
  EXPECT_EQ(rig.text(ID_GATEWAY), "10.1.0.1");
  rig.root.host_conf("net_address=192.168.7.9\n");
  ASSERT_TRUE(rig.click(ID_ADDRESS_CONFIRM));  // a page action: the overview is built again
  EXPECT_EQ(rig.text(ID_ADDRESS), "192.168.7.9");
}
