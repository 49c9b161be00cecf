// Whom a request counts against, written from the rule: a trusted proxy's request counts against
// the last entry of its last X-Forwarded-For field, an untrusted one against its own address,
// and a trusted proxy's request without a readable entry is refused.
#include "forwarded_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ForwardedAddress, TheTrustedProxysLastEntryNamesTheMember) {
  const std::vector<boost::asio::ip::address> trusted{boost::asio::ip::make_address("127.0.0.1"),
                                                      boost::asio::ip::make_address("2001:db8::a")};
  struct Case {
    const char* Peer;
    std::vector<const char*> Fields;  // X-Forwarded-For fields, in order
    std::optional<std::string> Key;   // nothing: refused
  };
  const std::vector<Case> cases{
      // Untrusted: the header is the client's own word and means nothing.
      {"192.0.2.7", {}, "192.0.2.7"},
      {"192.0.2.7", {"198.51.100.1"}, "192.0.2.7"},
      {"192.0.2.7", {"not an address"}, "192.0.2.7"},
      {"2001:db8:5:6::7", {"198.51.100.1"}, "2001:db8:5:6::/64"},
      // Trusted, one entry.
      {"127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
      {"127.0.0.1", {" 198.51.100.1 "}, "198.51.100.1"},
      {"::ffff:127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
      {"127.0.0.1", {"2001:db8:1:2:3:4:5:6"}, "2001:db8:1:2::/64"},
      {"127.0.0.1", {"::ffff:198.51.100.1"}, "198.51.100.1"},
      {"2001:db8::a", {"198.51.100.2"}, "198.51.100.2"},
      // Several: a client's own entries come first, the proxy appends its own last.
      {"127.0.0.1", {"203.0.113.9, 198.51.100.1"}, "198.51.100.1"},
      {"127.0.0.1", {"203.0.113.9,198.51.100.1"}, "198.51.100.1"},
      {"127.0.0.1", {"203.0.113.9", "198.51.100.1"}, "198.51.100.1"},
      {"127.0.0.1", {"bogus", "198.51.100.1"}, "198.51.100.1"},
      // Trusted without a readable last entry: refused, never counted as the proxy.
      {"127.0.0.1", {}, std::nullopt},
      {"127.0.0.1", {""}, std::nullopt},
      {"127.0.0.1", {"198.51.100.1, "}, std::nullopt},
      {"127.0.0.1", {"198.51.100.1", "bogus"}, std::nullopt},
      {"127.0.0.1", {"198.51.100.1:4000"}, std::nullopt},
      {"127.0.0.1", {"[2001:db8::1]"}, std::nullopt},
      {"127.0.0.1", {"198.51.100.256"}, std::nullopt},
      {"127.0.0.1", {"unknown"}, std::nullopt},
  };
  for (const Case& each : cases) {
    HttpRequest request;
    for (const char* field : each.Fields) request.insert("X-Forwarded-For", field);
    std::string fields;
    for (const char* field : each.Fields) fields += std::string(" [") + field + "]";
    EXPECT_EQ(ForwardedAddressKey(boost::asio::ip::make_address(each.Peer), trusted, request),
              each.Key)
        << each.Peer << fields;
  }
}

}  // namespace
