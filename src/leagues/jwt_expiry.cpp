#include "leagues/jwt_expiry.h"

#include "serialization/jwt_token.h"

namespace Vorn::Client::Leagues {

std::optional<int64_t> ReadJwtHeaderExpiry(const std::string& jwt)
{
    JwtToken token(jwt);
    // A header that is not a JSON object decodes to no members (a missing segment to {"error":
    // true}), so a malformed token simply has no "exp".
    const JwtClaim* expiry = token.GetHeader().Find("exp");
    if (expiry == nullptr) {
        return std::nullopt;
    }
    return expiry->GetInt64();
}

}  // namespace Vorn::Client::Leagues
