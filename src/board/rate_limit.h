// rate_limit.h -- a token bucket per client (by AddressKey): it holds up to a
// minute's allowance and refills evenly. The table keeps the most recently
// seen clients up to its capacity and forgets the least recently seen first,
// so a flood of new addresses never resets the others' buckets.
#pragma once
#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

struct RateLimit {
    int perMinute = 0;  // 0: no limit
    size_t capacity = 100000;
    std::mutex lock;
    struct Bucket {
        std::string key;
        double tokens = 0;
        std::chrono::steady_clock::time_point last;
    };
    std::list<Bucket> recent;  // most recently seen first
    std::unordered_map<std::string, std::list<Bucket>::iterator> byKey;
};

// Takes one token for `key`; false (and nothing taken) when its bucket is empty.
bool AllowRequest(RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now);
// Seconds until `key` has a token again (at least 1).
int SecondsUntilAllowed(RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now);
