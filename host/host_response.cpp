/*
 * Turns a filled reply into a HostResponse that owns all its data. Reading goes on past a bad
 * field, and the problems found are gathered into one text.
 */
#include "host/host_response.h"

namespace TavHost {

namespace {

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

void AddProblem(std::string* problem, const std::string& message)
{
    // Two problems read as "first; second".
    if (!problem->empty()) *problem += "; ";
    *problem += message;
}

}  // namespace

HostResponse HostResponse::FromHost(uint32_t status, std::string error)
{
    HostResponse response;
    response.source = Source::Host;
    response.status = status;
    response.error = std::move(error);
    return response;
}

void ReadHostReply(const Vorn::HostReply& reply, HostResponse* out, std::string* problem)
{
    std::string message;
    if (!HostValue::CopyOf(reply.result.value, &out->value, &message)) {
        AddProblem(problem, "the reply's value cannot be read: " + message);
    }
    // An empty error text still sets the optional, so the response counts as failed; only a null
    // pointer means success.
    if (const char* error = reply.result.error.Get()) out->error = std::string(error);
    out->errorOwned = reply.result.errorOwned != 0;
    out->responseFlag = reply.responseFlag;
    out->responseMode = reply.responseMode.Get();
    out->status = reply.status.Get();
    out->headText = Text(reply.headText.Get());

    const Vorn::HostHeader* headers = reply.headers.Get();
    const uint32_t count = reply.headerCount.Get();
    // A null array with a count of zero is an ordinary reply without headers.
    if (headers == nullptr && count != 0) {
        AddProblem(problem, "the reply announces " + std::to_string(count) + " headers without an array");
    } else {
        out->headers.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // A null name or value becomes an empty string, so the header keeps its place.
            out->headers.emplace_back(Text(headers[i].name.Get()), Text(headers[i].value.Get()));
        }
    }
}

}  // namespace TavHost
