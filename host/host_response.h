// An endpoint's answer as the host keeps it: everything copied out of the plugin's reply before
// the reply is released, or the host's own answer when no endpoint could take the request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_value.h"
#include "records/host_records.h"

namespace TavHost {

struct HostResponse {
    enum class Source { Plugin, Host };

    Source source = Source::Host;
    std::string endpoint;  // the function that answered; empty when the host did
    uint32_t status = 0;
    // Any error text is a failure, whatever the status: binding failures come with status 0.
    std::optional<std::string> error;
    HostValue value;
    bool errorOwned = false;
    uint8_t responseFlag = 0;
    uint32_t responseMode = 0;
    std::string headText;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body the reply streamed, when it streamed one.
    std::optional<std::string> streamedBody;

    bool Succeeded() const { return !error.has_value(); }
    // The status as the host shows it: a success without a status is 200.
    uint32_t ShownStatus() const { return Succeeded() && status == 0 ? 200 : status; }

    static HostResponse FromHost(uint32_t status, std::string error);
};

// Copies every field of a filled reply into out. A field that cannot be read (a malformed value,
// headers announced without an array) leaves a message in problem and the rest is still read.
void ReadHostReply(const Vorn::HostReply& reply, HostResponse* out, std::string* problem);

}  // namespace TavHost
