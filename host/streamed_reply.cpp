#include "host/streamed_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "host/plugin_host.h"
#include "host/registration_reader.h"
#include "host/scenario.h"

namespace TavHost {

namespace {

// A body the plugin reads past this many reads without getting to its end is taken as stuck.
constexpr uint64_t kMaxChunks = 100000;

bool ReadStreamForm(const Vorn::NativeValue& value, const std::string& where, StreamForm* form, std::string* error)
{
    const auto readMember = [&](std::string_view name, const Vorn::NativeValue& member) {
        if (name == "text") {
            const std::optional<std::string_view> text = NativeText(member);
            if (!text) return "must be a string";
            form->text = std::string(*text);
        } else if (name == "chunks") {
            const char* notSizes = "must be an array of unsigned 32-bit sizes";
            if (member.kind.Get() != Vorn::NativeKindCollection) return notSizes;
            const Vorn::NativeValue* items = member.collection.data.Get();
            const uint32_t count = items != nullptr ? member.collection.size.Get() : 0;
            if (count > kMaxChunks) return "must hold at most 100000 sizes";
            for (uint32_t i = 0; i < count; ++i) {
                const std::optional<uint64_t> size = NativeUnsigned(items[i]);
                if (!size || *size > UINT32_MAX) return notSizes;
                form->chunks.push_back(static_cast<uint32_t>(*size));
            }
        } else if (name == "size") {
            const std::optional<uint64_t> size = NativeUnsigned(member);
            if (!size) return "must be an unsigned 64-bit number";
            form->size = *size;
        } else if (name == "failAt") {
            const std::optional<uint64_t> read = NativeUnsigned(member);
            if (!read || *read == 0 || *read > kMaxChunks) return "must be a read number from 1 to 100000";
            form->failAt = static_cast<size_t>(*read);
        }
        return static_cast<const char*>(nullptr);
    };
    return ReadScriptMembers(value, where, StreamFormKeys(), error, readMember);
}

// "METHOD /path": a method the host knows and a path without a query.
const char* CheckRequestKey(const std::string& key)
{
    std::string method;
    std::string path;
    if (!ParseRequestLine(key, &method, &path) || path.front() != '/' || path.find('?') != std::string::npos) {
        return "must be \"METHOD /path\", the path without a query";
    }
    if (MethodCode(method) > 7) return "names no method of DELETE, GET, HEAD, OPTIONS, PATCH, POST, PUT";
    return nullptr;
}

std::string FormKey(uint32_t method, std::string_view path)
{
    return std::to_string(method) + " " + std::string(path);
}

std::map<void*, PluginHost*>& StreamOwners()
{
    static std::map<void*, PluginHost*> owners;
    return owners;
}

bool ReadStream(void* context, char* buffer, uint32_t* size, bool* more)
{
    try {
        const auto found = StreamOwners().find(context);
        if (found == StreamOwners().end()) {
            std::fprintf(stderr, "tav-host: read of a stream the host does not hold\n");
            return false;
        }
        return found->second->OnStreamRead(context, buffer, size, more);
    } catch (...) {
        std::fprintf(stderr, "tav-host: a stream read failed in the host\n");
        return false;
    }
}

void DeleteStream(void* context)
{
    try {
        const auto found = StreamOwners().find(context);
        if (found == StreamOwners().end()) {
            // Deleted twice, or never ours: nothing may be freed now.
            std::fprintf(stderr, "tav-host: delete of a stream the host does not hold\n");
            return;
        }
        found->second->OnStreamDelete(context);
    } catch (...) {
        std::fprintf(stderr, "tav-host: deleting a stream failed in the host\n");
    }
}

}  // namespace

bool StreamedBody::Read(char* buffer, uint32_t* size, bool* more, StreamRecord& record, std::string* problem)
{
    ++record.reads;
    if (buffer == nullptr || size == nullptr || more == nullptr) {
        *problem = "a stream read without a buffer, a size or a more flag";
        return false;
    }
    if (ended_) {
        *problem = "a stream read after the stream ended";
        return false;
    }
    if (record.reads == form_.failAt) {
        record.failed = true;
        ended_ = true;
        return false;
    }
    size_t count = std::min<size_t>(*size, body_.size() - offset_);
    if (record.reads <= form_.chunks.size()) count = std::min<size_t>(count, form_.chunks[record.reads - 1]);
    std::memcpy(buffer, body_.data() + offset_, count);
    offset_ += count;
    record.bytes += count;
    *size = static_cast<uint32_t>(count);
    *more = offset_ < body_.size();
    ended_ = !*more;
    return true;
}

const ScenarioKeySet& StreamFormKeys()
{
    static const ScenarioKeySet keys("Stream forms", {"text", "chunks", "size", "failAt"});
    return keys;
}

bool StreamScripts::Load(const Vorn::NativeValue& section, std::string* error)
{
    std::map<std::string, std::vector<StreamForm>, std::less<>> read;
    std::string message;
    if (!ReadScriptSection<StreamForm>(section, "streams", &ReadStreamForm, &CheckRequestKey, &read, &message)) {
        if (error != nullptr) *error = std::move(message);
        return false;
    }
    for (auto& [key, forms] : read) {
        std::string method;
        std::string path;
        ParseRequestLine(key, &method, &path);
        forms_.Set(FormKey(MethodCode(method), path), std::move(forms));
    }
    return true;
}

std::optional<StreamForm> StreamScripts::Next(uint32_t method, std::string_view path)
{
    return forms_.Next(FormKey(method, path));
}

Vorn::HostStreamReadCallback HostStreamReadFunction()
{
    return &ReadStream;
}

Vorn::HostStreamDeleteCallback HostStreamDeleteFunction()
{
    return &DeleteStream;
}

void RegisterStreamOwner(void* context, PluginHost* host)
{
    StreamOwners()[context] = host;
}

void UnregisterStreamOwner(void* context)
{
    StreamOwners().erase(context);
}

}  // namespace TavHost
