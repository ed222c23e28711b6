/*
 * Carries a plugin's request to the host and turns the answer into a Failure or a value. Arguments
 * are packed into native records first; SendPacked then calls the host, frees those records on
 * every way out and reads the reply's error. On success ReadReplyBody fills a BindingProperty,
 * either by converting the native result or by parsing streamed JSON. FinishReply has to come
 * last, since the error text, the result and the stream callbacks are all read from the reply that
 * it releases.
 */
#include "plugin/host_request.h"

#include <algorithm>
#include <cstring>

#include "api/http_method.h"
#include "binding/format_named.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "serialization/json_reader.h"

namespace Vorn {

namespace {

// Also the measure of a short read: a chunk below this size makes ReadStreamedResponse yield or
// stop.
constexpr uint32_t kStreamChunkSize = 4096;
// The announced size is only a hint: a larger one reserves no more than this.
constexpr size_t kMaxStreamReserve = 1u << 20;

constexpr char kStreamReadError[] = "Stream read error";
constexpr char kNotStarted[] = "The plugin has not started";

std::string MethodName(uint32_t method)
{
    return GetHttpMethodName(method);
}

}  // namespace

namespace HostRequestDetail {

// The fixed code 400 gives arguments that can't be packed the same form as a request the host
// rejected as bad.
Failure PackingFailure(uint32_t method, const std::string& url, const Failure& packing)
{
    const char* message = packing.GetMessage();
    return MakeFailureWithCode3(400, "Request not sent: Error converting parameters for {method} {url}: {error}",
                                MethodName(method), url, message != nullptr ? message : "");
}

// Formatting the message can itself throw, for example when memory has run out, so the fallback is
// a static text. A null `error` stands for a thrown object that is not a std::exception.
Failure ThrownFailure(uint32_t method, const std::string& url, const std::exception* error) noexcept
{
    try {
        return MakeFailure3("Error sending {method} {url}: {error}", MethodName(method), url,
                            error != nullptr ? error->what() : "unknown exception");
    } catch (...) {
        return Failure::FromStatic(kNativeOutOfMemory);
    }
}

void SendPacked(AppModule& module, MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                const std::string& url, std::vector<HostArgument>& arguments) noexcept
{
    try {
        // Checked before the request is built; the arguments are freed here too, because the
        // caller hands them over whatever the outcome.
        if (!module.HasHost()) {
            FreeHostArguments(arguments);
            result = MakeFailure3("Request not sent: Error sending {method} {url}: {error}", MethodName(method), url,
                                  kNotStarted);
            return;
        }
        Vorn::HostRequest request{};
        request.method.Set(ToHttpMethod(method));
        // The request only borrows the URL and the argument array, so both must stay alive and
        // unchanged until HostRequest returns.
        request.url.Set(url.c_str());
        request.arguments.Set(arguments.empty() ? nullptr : arguments.data());
        request.argumentCount.Set(static_cast<uint32_t>(arguments.size()));
        request.userWord.Set(module.GetPluginHandle());
        module.HostRequest(&reply, &request);
        FreeHostArguments(arguments);

        // The text is copied here: the host frees it with the reply.
        const char* error = reply.result.error.Get();
        // A non-null error text alone decides failure; the status is not tested and only becomes
        // the failure's code. A reply with status 404 and no error text therefore counts as
        // success.
        if (error != nullptr) {
            result = MakeFailureWithCode3(static_cast<int32_t>(reply.status.Get()),
                                          "Error response for {method} {url}: {error}", MethodName(method), url,
                                          error);
        } else {
            result = MaybeType<Failure, void>::Success();
        }
    } catch (const std::exception& thrown) {
        FreeHostArguments(arguments);
        result = ThrownFailure(method, url, &thrown);
    } catch (...) {
        FreeHostArguments(arguments);
        result = ThrownFailure(method, url, nullptr);
    }
}

bool ReadReplyBody(AppModule& module, const HostReply& reply, uint32_t method, const std::string& url,
                   BindingProperty& body, bool& streamDone, Failure& failure)
{
    if (reply.streamRead.Get() != nullptr) {
        BindingResult read;
        // Set before the read, because ReadStreamedResponse deletes the stream even when it
        // throws; set later, an exception would let FinishReply delete it a second time.
        streamDone = true;
        module.ReadStreamedResponse(read, reply);
        if (!read.IsOk()) {
            failure = MakeFailure3("Error reading streamed response for {method} {url}: {error}", MethodName(method),
                                   url, read.GetError());
            return false;
        }
        body = std::move(read.GetValue());
        return true;
    }
    NativeStatus status{};
    const bool ok = NativeToValue(&status, body, reply.result.value, kNativeResultName);
    if (!ok) {
        // The text belongs to `status`, so the failure is built before FreeNativeStatus.
        const char* error = status.error.Get();
        failure = ConversionFailure(method, url, error != nullptr ? error : "");
    }
    FreeNativeStatus(&status);
    return ok;
}

Failure ConversionFailure(uint32_t method, const std::string& url, const std::string& error)
{
    return MakeFailure3B("Error converting response for {method} {url}: {error}", MethodName(method), url, error);
}

void FinishReply(HostReply& reply, bool streamDone) noexcept
{
    // The stream goes first: its callback and context are read from the reply, which the release
    // callback may clear.
    if (!streamDone) {
        if (HostStreamDeleteCallback remove = reply.streamDelete.Get(); remove != nullptr) {
            remove(reply.streamContext.Get());
        }
    }
    if (HostReplyRelease release = reply.release.Get(); release != nullptr) {
        release(&reply);
    }
}

}  // namespace HostRequestDetail

void AppModule::SendHostRequestNamed(MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                                     const std::string& url, const NamedRequestFields& fields)
{
    // PackNamedRequestArgs sets `result` on success as well as on failure, so a failure left in it
    // by the caller can't stop the request.
    HostRequestDetail::PackAndSend(*this, result, reply, method, url, [&](std::vector<HostArgument>& arguments) {
        arguments.reserve(1);
        PackNamedRequestArgs(result, arguments, fields);
        return !result.IsFailure();
    });
}

void AppModule::SendHostRequestNamedResult(MaybeType<Failure, void>& result, uint32_t method, const std::string& url,
                                           const NamedRequestFields& fields)
{
    // Starts out empty, so when the request is never sent FinishReply finds no callbacks to run.
    HostReply reply{};
    SendHostRequestNamed(result, reply, method, url, fields);
    HostRequestDetail::FinishReply(reply, false);
}

void AppModule::PackNamedRequestArgs(MaybeType<Failure, void>& result, std::vector<HostArgument>& arguments,
                                     const NamedRequestFields& fields)
{
    // All fields travel as string members of one structure, hence a single argument. With no
    // fields the host still gets one argument, an empty structure.
    BindingProperty structure;
    structure.SetStructure();
    for (const auto& [name, text] : fields) {
        structure[name].SetString(text);
    }
    // The record is appended first and converted in place; on failure it is taken off again, so
    // the vector keeps converted records only.
    arguments.push_back(HostArgument{});
    if (!ValueToNative(nullptr, &arguments.back().value, structure, registry_)) {
        arguments.pop_back();
        result = Failure::FromStatic(kNativeOutOfMemory);
        return;
    }
    result = MaybeType<Failure, void>::Success();
}

void AppModule::ReadStreamedResponse(BindingResult& result, const HostReply& reply)
{
    // The stream is deleted once on every way out, a thrown one included.
    struct DeleteStream {
        const HostReply& reply;
        ~DeleteStream()
        {
            if (HostStreamDeleteCallback remove = reply.streamDelete.Get(); remove != nullptr) {
                remove(reply.streamContext.Get());
            }
        }
    } deleteStream{reply};

    HostStreamReadCallback read = reply.streamRead.Get();
    void* context = reply.streamContext.Get();
    std::string text;
    // An announced size of 3000000 reserves 1048576 bytes, and the text grows as chunks arrive.
    text.reserve(std::min<size_t>(static_cast<uint32_t>(reply.streamSize.Get()), kMaxStreamReserve));
    char buffer[kStreamChunkSize];
    bool more = true;
    while (more) {
        // The callback overwrites the size with the number of bytes it wrote, so the capacity is
        // set again for each chunk.
        uint32_t size = kStreamChunkSize;
        // A size above the capacity is refused, since appending it would read past the buffer.
        if (read == nullptr || !read(context, buffer, &size, &more) || size > kStreamChunkSize) {
            result.SetError(kStreamReadError);
            return;
        }
        text.append(buffer, size);
        // A full chunk is followed at once by the next read, while a short one with more to come
        // yields first. A body of 10000 bytes may come as 4096, 4096 and 1808, the last with
        // `more` false, which ends the loop.
        if (size < kStreamChunkSize) {
            if (!more) {
                break;
            }
            YieldOnce();
        }
    }
    result = ParseJson(text);
}

}  // namespace Vorn
