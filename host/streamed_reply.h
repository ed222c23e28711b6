// Host answers sent to the plugin as a streamed body instead of a plain value: the text (the
// answer's value as compact JSON, or a scripted text) handed out by the reply's read callback in
// scripted chunks, with a scripted size hint and, when asked, a read that fails. A scenario's
// "streams" section names the requests answered this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scenario_keys.h"
#include "host/script_section.h"
#include "records/host_records.h"

namespace TavHost {

struct StreamForm {
    // The body as it is; unset: the answer's value as compact JSON.
    std::optional<std::string> text;
    // The sizes of the first reads, in order; every later read fills the plugin's buffer. A read
    // never hands out more than the buffer takes or than is left.
    std::vector<uint32_t> chunks;
    // The size announced in the reply; unset: the body's length.
    std::optional<uint64_t> size;
    // This read (counted from 1) returns false; 0: none does.
    size_t failAt = 0;
};

// What the plugin did with one streamed body.
struct StreamRecord {
    std::string request;  // "METHOD url"
    size_t reads = 0;
    size_t bytes = 0;   // handed out
    size_t yields = 0;  // host Yields from the reply to the stream's deletion
    size_t deletes = 0;
    bool failed = false;  // the scripted read failure was handed out
};

// One body being streamed. `Read` is the read callback's work; false ends the stream for the
// plugin, with `problem` set when the plugin misused it rather than the script failing it.
class StreamedBody {
public:
    StreamedBody(std::string body, const StreamForm& form) : body_(std::move(body)), form_(form) {}

    bool Read(char* buffer, uint32_t* size, bool* more, StreamRecord& record, std::string* problem);
    uint64_t AnnouncedSize() const { return form_.size.value_or(body_.size()); }

private:
    std::string body_;
    StreamForm form_;
    size_t offset_ = 0;
    bool ended_ = false;
};

// The members a stream form may hold.
const ScenarioKeySet& StreamFormKeys();

// The requests whose answers stream, by "METHOD /path" (the path without its query).
class StreamScripts {
public:
    // Reads a scenario's "streams" object (a structure of "METHOD /path" to form or array of
    // forms, used in order with the last repeating). False with a message naming the key and
    // the member when one does not read; nothing is scripted then.
    bool Load(const Vorn::NativeValue& section, std::string* error);
    // The next form for a request of that method code and path; nullopt when its answers do
    // not stream.
    std::optional<StreamForm> Next(uint32_t method, std::string_view path);

private:
    ScriptedAnswers<StreamForm> forms_;
};

class PluginHost;

// The read and delete callbacks the host puts into a streamed reply; they find their host by
// the stream's context, which the host registers while the stream is open.
Vorn::HostStreamReadCallback HostStreamReadFunction();
Vorn::HostStreamDeleteCallback HostStreamDeleteFunction();
void RegisterStreamOwner(void* context, PluginHost* host);
void UnregisterStreamOwner(void* context);

}  // namespace TavHost
