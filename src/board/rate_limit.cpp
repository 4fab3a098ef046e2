// rate_limit.cpp -- buckets in a list ordered by last use, found through a hash map.
#include "board/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace {

RateLimit::Bucket& Touch(RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) {
    auto found = limit.byKey.find(key);
    if (found != limit.byKey.end()) {
        limit.recent.splice(limit.recent.begin(), limit.recent, found->second);
    } else {
        if (limit.recent.size() >= std::max<size_t>(limit.capacity, 1)) {
            limit.byKey.erase(limit.recent.back().key);
            limit.recent.pop_back();
        }
        limit.recent.push_front({key, static_cast<double>(limit.perMinute), now});
        limit.byKey[key] = limit.recent.begin();
    }
    RateLimit::Bucket& bucket = limit.recent.front();
    const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min<double>(limit.perMinute, bucket.tokens + elapsed * limit.perMinute / 60);
    bucket.last = now;
    return bucket;
}

}  // namespace

bool AllowRequest(RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) {
    if (limit.perMinute <= 0) return true;
    std::lock_guard<std::mutex> hold(limit.lock);
    RateLimit::Bucket& bucket = Touch(limit, key, now);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

int SecondsUntilAllowed(RateLimit& limit, const std::string& key, std::chrono::steady_clock::time_point now) {
    if (limit.perMinute <= 0) return 1;
    std::lock_guard<std::mutex> hold(limit.lock);
    const RateLimit::Bucket& bucket = Touch(limit, key, now);
    const double missing = std::max(0.0, 1 - bucket.tokens);
    return std::max(1, static_cast<int>(std::ceil(missing * 60 / limit.perMinute)));
}
