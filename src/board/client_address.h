// client_address.h -- who a request comes from. Behind a reverse proxy every
// connection comes from the proxy: only from the proxies the operator names is
// X-Forwarded-For believed. Limits count an IPv6 client by its /64 (one
// subscriber's whole network), an IPv4 client by its address.
#pragma once
#include <string>
#include <vector>

// The address in its usual text ("127.0.0.1", "2001:db8::1"; an IPv4 address
// mapped into IPv6 as IPv4); empty when `text` is no IP address.
std::string CanonicalAddress(const std::string& text);
// The key limits count by: the address, or for IPv6 its first 64 bits ("2001:db8:1:2::/64").
std::string AddressKey(const std::string& address);
// Parses "ADDR[,ADDR]..."; false with `error` naming what is no address.
bool ParseAddressList(const std::string& text, std::vector<std::string>& addresses, std::string& error);
// The player's address: `peer` itself, unless it is one of `trustedProxies`;
// then the right-most address of `forwardedFor` that is not a trusted proxy
// (the one the nearest proxy saw), or `peer` when the header names none.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);
bool IsTrustedProxy(const std::string& peer, const std::vector<std::string>& trustedProxies);
