// What the host hands an endpoint for one request: the HostRequest record and every buffer it
// points to, built from a method, a URL and the caller's options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_value.h"
#include "records/host_records.h"

namespace TavHost {

// One host argument; no name makes it positional.
struct EndpointArgument {
    std::optional<std::string> name;
    HostValue value;
};

struct EndpointCallOptions {
    // Pass the URL unchanged, query included, and make no arguments of the query.
    bool raw = false;
    // Passed before the query's arguments, in this order.
    std::vector<EndpointArgument> arguments;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> contentType;
    std::optional<std::string> body;
    uint32_t userWord = 0;
    // The method's name when the method is 8.
    std::string methodText;
};

class EndpointRequest {
public:
    // Normally the query goes off the URL and each of its pairs becomes a named argument: the
    // value as the typed value when it is JSON, as a string otherwise.
    EndpointRequest(uint32_t method, std::string_view url, const EndpointCallOptions& options);
    EndpointRequest(const EndpointRequest&) = delete;
    EndpointRequest& operator=(const EndpointRequest&) = delete;

    // The path the host matches endpoints against: the URL up to '?', in raw mode too.
    const std::string& MatchPath() const { return matchPath_; }
    // What goes into the record's url.
    const std::string& Url() const { return url_; }
    uint32_t Method() const { return method_; }
    const std::string& MethodText() const { return methodText_; }
    const std::vector<EndpointArgument>& Arguments() const { return arguments_; }

    // The record with the endpoint's context word; valid while this object lives.
    const Vorn::HostRequest& Record(void* context);

private:
    uint32_t method_;
    std::string methodText_;
    std::string url_;
    std::string matchPath_;
    std::vector<EndpointArgument> arguments_;
    std::vector<Vorn::HostArgument> records_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<Vorn::HostHeader> headerRecords_;
    std::optional<std::string> contentType_;
    std::optional<std::string> body_;
    uint32_t userWord_;
    Vorn::HostRequest request_;
};

}  // namespace TavHost
