// client_address.cpp -- addresses parsed with Asio's address type, never by hand.
#include "board/client_address.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace ip = boost::asio::ip;

std::string CanonicalAddress(const std::string& text) {
    boost::system::error_code error;
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    // "[2001:db8::1]" as some proxies write it
    if (trimmed.size() > 2 && trimmed.front() == '[' && trimmed.back() == ']') trimmed = trimmed.substr(1, trimmed.size() - 2);
    ip::address address = ip::make_address(trimmed, error);
    if (error) return "";
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address.to_string();
}

std::string AddressKey(const std::string& address) {
    boost::system::error_code error;
    const ip::address parsed = ip::make_address(address, error);
    if (error || !parsed.is_v6()) return address;
    ip::address_v6::bytes_type bytes = parsed.to_v6().to_bytes();
    // Bytes 8 to 15 are the lower 64 bits: "2001:db8:1:2:3:4:5:6" gives "2001:db8:1:2::/64".
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

// An empty item counts as no address, so an empty `text` or a trailing comma fails. After a
// failure `addresses` still holds the items before the bad one.
bool ParseAddressList(const std::string& text, std::vector<std::string>& addresses, std::string& error) {
    addresses.clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::string address = CanonicalAddress(item);
        if (address.empty()) {
            error = "'" + item + "' is no IP address";
            return false;
        }
        addresses.push_back(address);
        start = comma + 1;
    }
    return true;
}

// Compares plain text, so both sides must already be in the form CanonicalAddress gives.
bool IsTrustedProxy(const std::string& peer, const std::vector<std::string>& trustedProxies) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), peer) != trustedProxies.end();
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (!IsTrustedProxy(peer, trustedProxies)) return peer;
    // Each proxy appends the address it saw: read from the right, past our own proxies.
    size_t end = forwardedFor.size();
    while (end > 0) {
        const size_t comma = forwardedFor.rfind(',', end - 1);
        const size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::string address = CanonicalAddress(forwardedFor.substr(start, end - start));
        // Anything that is no address ends the trust: what lies left of it may be made up.
        if (address.empty()) return peer;
        if (!IsTrustedProxy(address, trustedProxies)) return address;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return peer;
}
