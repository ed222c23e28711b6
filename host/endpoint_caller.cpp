/*
 * Turns one request into a HostResponse by running the plugin's callbacks, each through
 * PluginHost::CallIntoPlugin. CallPluginEndpoint first takes what it needs out of the reply, then
 * releases the reply, and only then lets DrainStream work from the copied stream callbacks.
 * Problems from reading the reply and from the stream are joined into one text for the host's
 * error report.
 */
#include "host/endpoint_caller.h"

#include <cstring>
#include <string>
#include <utility>

#include "host/plugin_host.h"

namespace TavHost {

namespace {

// Copies of the reply's stream fields, kept because the stream is read after the reply has been
// released.
struct StreamHandles {
    Vorn::HostStreamReadCallback read = nullptr;
    Vorn::HostStreamDeleteCallback remove = nullptr;
    void* context = nullptr;
};

// Reads until the plugin says no more data follows, then hands the stream back for deletion.
std::string DrainStream(PluginHost& host, uint32_t pluginHandle, const StreamHandles& stream, std::string* problem)
{
    std::string body;
    char buffer[16384];
    size_t emptyReads = 0;
    while (stream.read != nullptr) {
        // Goes in as the room in the buffer and comes back as the bytes read, so it is set anew
        // each round.
        uint32_t size = sizeof buffer;
        bool more = false;
        // Stays false if the callback is not run, which then counts as a failed read.
        bool ok = false;
        host.CallIntoPlugin(pluginHandle, "stream read callback",
                            [&] { ok = stream.read(stream.context, buffer, &size, &more); });
        if (!ok) {
            *problem = "the streamed body failed after " + std::to_string(body.size()) + " bytes";
            break;
        }
        // Must come before the append, which would otherwise read past the end of buffer.
        if (size > sizeof buffer) {
            *problem =
                "the stream read " + std::to_string(size) + " bytes into a buffer of " + std::to_string(sizeof buffer);
            break;
        }
        body.append(buffer, size);
        // Tested before the size cap, so a last piece may carry the body up to 16384 bytes past
        // the cap without a problem.
        if (!more) break;
        if (body.size() > kMaxStreamedBodyBytes) {
            *problem = "the streamed body goes on past " + std::to_string(kMaxStreamedBodyBytes) + " bytes";
            break;
        }
        // Counts empty reads over the whole stream, not in a row: the 1001st that still announces
        // more ends it.
        if (size == 0 && ++emptyReads > kMaxEmptyStreamReads) {
            *problem = "the stream keeps announcing data it never gives";
            break;
        }
    }
    // The breaks above lead here too, so a failed or endless stream is still deleted.
    if (stream.remove != nullptr) {
        host.CallIntoPlugin(pluginHandle, "stream delete callback", [&] { stream.remove(stream.context); });
    }
    return body;
}

}  // namespace

HostResponse CallPluginEndpoint(PluginHost& host, uint32_t pluginHandle, const EndpointInfo& endpoint,
                                EndpointRequest& request)
{
    const Vorn::HostRequest& record = request.Record(endpoint.context);
    Vorn::HostReply reply;
    // A field the callback leaves alone then reads as null or zero.
    std::memset(&reply, 0, sizeof reply);
    if (!host.CallIntoPlugin(pluginHandle, "request callback", [&] { endpoint.callback(&reply, &record); })) {
        return HostResponse::FromHost(503, "Plugin '" + host.PluginName(pluginHandle) + "' takes no requests");
    }

    HostResponse response;
    response.source = HostResponse::Source::Plugin;
    response.endpoint = endpoint.name;
    std::string problem;
    ReadHostReply(reply, &response, &problem);

    StreamHandles stream;
    stream.read = reply.streamRead.Get();
    stream.remove = reply.streamDelete.Get();
    stream.context = reply.streamContext.Get();
    // The release function empties the whole reply, its own field included: take it out first,
    // and call it once.
    const Vorn::HostReplyRelease release = reply.release.Get();
    if (release != nullptr) {
        host.CallIntoPlugin(pluginHandle, "reply release function", [&] { release(&reply); });
    }

    if (stream.read != nullptr || stream.remove != nullptr) {
        std::string streamProblem;
        std::string body = DrainStream(host, pluginHandle, stream, &streamProblem);
        // A delete callback without a read callback still gets its call, but sets no streamed
        // body.
        if (stream.read != nullptr) response.streamedBody = std::move(body);
        if (!streamProblem.empty()) problem += (problem.empty() ? "" : "; ") + streamProblem;
    }

    if (!problem.empty()) {
        host.ReportError("the reply of " + endpoint.name + " to " + request.Url() + ": " + problem);
        if (!response.error) response.error = "The host could not read the reply: " + problem;
    }
    return response;
}

}  // namespace TavHost
