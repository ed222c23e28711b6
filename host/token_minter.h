// Unsigned JWTs for scenarios: a {"$jwt": {...}} marker anywhere in a value is replaced by a token
// minted at the moment the value is used, so its expiry is relative to the run's current time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_value.h"
#include "records/host_records.h"

namespace TavHost {

inline constexpr char kJwtMarker[] = "$jwt";

// The marker's spec (the object under "$jwt") when value is a structure whose only member is
// "$jwt"; null otherwise.
const Vorn::NativeValue* JwtMarkerSpec(const Vorn::NativeValue& value);

// Checks every marker inside value: "$jwt" is the only member of its object, its value is an
// object and "expIn", when given, a number. False with a message that starts with where and names
// the member path of the bad marker (where.a[2].b).
bool CheckJwtMarkers(const Vorn::NativeValue& value, const std::string& where, std::string* error);

// base64url without padding.
std::string Base64UrlEncode(std::string_view bytes);

class TokenMinter {
public:
    // now: seconds since the epoch as the run sees them when a token is minted.
    explicit TokenMinter(std::function<double()> now);

    // A token for a checked spec: header {"alg":"none","typ":"JWT","exp":now+expIn} ("exp" left
    // out without "expIn"), the marker's other members as the payload, a fixed signature segment.
    std::string Mint(const Vorn::NativeValue& spec);
    // A copy of value with every marker replaced by a freshly minted token.
    HostValue Expand(const Vorn::NativeValue& value);

    // Every token minted so far, oldest first.
    const std::vector<std::string>& Minted() const { return minted_; }

private:
    std::function<double()> now_;
    std::vector<std::string> minted_;
};

}  // namespace TavHost
