// board_address_test.cpp -- who a request comes from, and the rate buckets that count them.
#include <gtest/gtest.h>

#include "board/client_address.h"
#include "board/multipart.h"
#include "board/rate_limit.h"

TEST(BoardAddress, ForwardedForIsBelievedOnlyFromTrustedProxies) {
    const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
    const struct {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"203.0.113.9", "198.51.100.1", "203.0.113.9"},                   // not a proxy: the header is ignored
        {"127.0.0.1", "", "127.0.0.1"},                                   // a proxy that names no one
        {"127.0.0.1", "198.51.100.1", "198.51.100.1"},                    // what our proxy saw
        {"127.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},           // a forged address left of it
        {"127.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},          // through two of our proxies
        {"127.0.0.1", "198.51.100.1, junk", "127.0.0.1"},                 // no address where ours wrote
        {"127.0.0.1", " [2001:db8::7] ", "2001:db8::7"},                  // brackets and spaces
        {"127.0.0.1", "::ffff:198.51.100.1", "198.51.100.1"},             // IPv4 written as IPv6
    };
    for (const auto& one : cases)
        EXPECT_EQ(ClientAddress(one.peer, one.forwardedFor, trusted), one.client)
            << one.peer << " / " << one.forwardedFor;
}

// A single IPv6 customer commonly holds a whole /64, so the key keeps the first four groups and
// drops the rest. Otherwise each new address from the same network would start with a full bucket.
TEST(BoardAddress, LimitsCountIpv6ByItsSixtyFour) {
    EXPECT_EQ(AddressKey("2001:db8:1:2:aaaa::1"), AddressKey("2001:db8:1:2:bbbb::2"));
    EXPECT_NE(AddressKey("2001:db8:1:2::1"), AddressKey("2001:db8:1:3::1"));
    EXPECT_EQ(AddressKey("192.0.2.1"), "192.0.2.1");
    std::vector<std::string> list;
    std::string error;
    EXPECT_TRUE(ParseAddressList("127.0.0.1,::1", list, error));
    EXPECT_EQ(list, (std::vector<std::string>{"127.0.0.1", "::1"}));
    // A list holds literal addresses only; a host name fails the whole list, and the message
    // quotes the entry at fault.
    EXPECT_FALSE(ParseAddressList("127.0.0.1,proxy.example", list, error));
    EXPECT_NE(error.find("proxy.example"), std::string::npos);
}

TEST(BoardRateLimit, AFloodOfNewAddressesForgetsTheLeastRecentOnly) {
    RateLimit limit;
    limit.perMinute = 2;
    limit.capacity = 3;
    // One fixed time for the whole flood: no token can come back by itself, so a request from
    // "regular" would pass only if its bucket had been forgotten and made anew.
    const auto now = std::chrono::steady_clock::now();
    EXPECT_TRUE(AllowRequest(limit, "regular", now));
    EXPECT_TRUE(AllowRequest(limit, "regular", now));
    EXPECT_FALSE(AllowRequest(limit, "regular", now)) << "two a minute";
    // New addresses come, and the regular one keeps being seen among them: its empty bucket stays.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(AllowRequest(limit, "new" + std::to_string(i), now));
        // Even a refused request must count as a use. With room for three, "new2" pushes out
        // "new0" because "regular" was seen after it; if refusals did not refresh the bucket,
        // "regular" would be dropped and return with two fresh tokens.
        EXPECT_FALSE(AllowRequest(limit, "regular", now)) << "flood " << i;
    }
    EXPECT_EQ(limit.recent.size(), 3u);
    // Two tokens a minute means one every 60 / 2 = 30 seconds.
    EXPECT_EQ(SecondsUntilAllowed(limit, "regular", now), 30);
    EXPECT_TRUE(AllowRequest(limit, "regular", now + std::chrono::seconds(30))) << "a token back after 30 s";
}

TEST(BoardForm, MultipartFieldsAreReadStrictly) {
    const std::string type = "multipart/form-data; boundary=XyZ";
    std::map<std::string, std::string> fields;
    std::string error;
    // The quoted file name holds a semicolon, which must not split the header, and the replay
    // bytes hold a CRLF, which must not end the field. Only a CRLF followed by "--XyZ" does that.
    ASSERT_TRUE(ParseFormData(type,
                              "--XyZ\r\nContent-Disposition: form-data; name=\"replay\"; filename=\"a;b.am\"\r\n"
                              "Content-Type: application/octet-stream\r\n\r\n\x01\r\n\x02\r\n--XyZ\r\n"
                              "Content-Disposition: form-data; name=\"name\"\r\n\r\nace\r\n--XyZ--\r\n",
                              fields, error));
    EXPECT_EQ(fields["replay"], "\x01\r\n\x02");
    EXPECT_EQ(fields["name"], "ace");
    const char* refused[] = {
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n",                           // never closed
        "--XyZ\r\nContent-Disposition: form-data\r\n\r\nx\r\n--XyZ--",                                 // no name
        "--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\nx\r\n--XyZ\r\n"
        "Content-Disposition: form-data; name=a\r\n\r\ny\r\n--XyZ--",                                   // a name twice
        "--XyZ--",                                                                                       // no field
    };
    for (const char* body : refused) EXPECT_FALSE(ParseFormData(type, body, fields, error)) << body;
    EXPECT_FALSE(ParseFormData("application/octet-stream", "--XyZ--", fields, error));
    EXPECT_FALSE(ParseFormData("multipart/form-data", "--XyZ--", fields, error)) << "no boundary";
}
