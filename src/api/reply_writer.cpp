#include "api/reply_writer.h"

#include <cstring>

#include "api/route_result.h"
#include "binding/native_value_conversion.h"
#include "core/memory.h"

namespace Vorn {

namespace {

// The head text of a reply without one: never freed.
constexpr char kEmptyReplyText[] = "";

void WriteHeadPairs(HostReply* reply, const ResponseHead& head)
{
    const size_t count = head.pairs.size();
    if (count == 0) {
        return;
    }
    auto* pairs = static_cast<HostHeader*>(MemAlloc(count * sizeof(HostHeader)));
    // When the array can't be allocated the reply goes out without headers; pointer and count both
    // keep their zeros, so they still agree.
    if (pairs == nullptr) {
        return;
    }
    std::memset(pairs, 0, count * sizeof(HostHeader));
    size_t index = 0;
    for (const auto& [name, value] : head.pairs) {
        pairs[index].name.Set(MemStrdup(name.c_str()));
        pairs[index].value.Set(MemStrdup(value.c_str()));
        ++index;
    }
    // Array and count are set together, because FreeHostReply walks exactly headerCount entries
    // before it frees the array.
    reply->headers.Set(pairs);
    reply->headerCount.Set(static_cast<uint32_t>(count));
}

}  // namespace

void WriteApiResponse(HostReply* reply, RouteResult& result, const BindingTypeRegistry* registry)
{
    uint32_t status = result.head.status;
    if (!result.value.IsOk()) {
        SetNativeError(&reply->result, result.value.GetError().c_str());
    } else if (result.reply.IsSet() ? !result.reply.HandOver(&reply->result.value)
                                    : !ValueToNativeBlock(&reply->result.value, result.value.GetValue(), registry)) {
        // A null error text reads as success to the host, so the failure says what happened.
        SetNativeError(&reply->result, kReplyValueNotConverted);
        status = 400;
    }
    reply->responseFlag = result.options.flag;
    const uint32_t mode = result.options.mode;
    reply->responseMode.Set(mode >= 1 && mode <= 3 ? mode : 0);
    reply->status.Set(status);
    const char* text = kEmptyReplyText;
    if (!result.head.text.empty()) {
        char* copy = MemStrdup(result.head.text.c_str());
        text = copy != nullptr ? copy : kEmptyReplyText;
    }
    reply->headText.Set(text);
    WriteHeadPairs(reply, result.head);
    if (result.bodyStream != nullptr) {
        BodyStream* stream = result.bodyStream.release();
        reply->streamContext.Set(stream);
        reply->streamSize.Set(stream->Size());
        reply->streamRead.Set(&ReadBodyStream);
        reply->streamDelete.Set(&DeleteBodyStream);
    }
}

void FreeHostReply(HostReply* reply)
{
    if (reply == nullptr) {
        return;
    }
    FreeNativeBlock(&reply->result.value);
    if (reply->result.errorOwned != 0) {
        MemFree(reply->result.error.Get());
    }
    const char* text = reply->headText.Get();
    if (text != nullptr && text[0] != '\0') {
        MemFree(const_cast<char*>(text));
    }
    if (HostHeader* pairs = reply->headers.Get(); pairs != nullptr) {
        const uint32_t count = reply->headerCount.Get();
        for (uint32_t i = 0; i < count; ++i) {
            MemFree(const_cast<char*>(pairs[i].name.Get()));
            MemFree(const_cast<char*>(pairs[i].value.Get()));
        }
        MemFree(pairs);
    }
    std::memset(reply, 0, sizeof(*reply));
}

bool ReadBodyStream(void* streamContext, char* buffer, uint32_t* size, bool* more)
{
    if (streamContext == nullptr || size == nullptr || more == nullptr) {
        return false;
    }
    try {
        return static_cast<BodyStream*>(streamContext)->Read(buffer, size, more);
    } catch (...) {
        return false;  // nothing may be thrown into the host
    }
}

void DeleteBodyStream(void* streamContext)
{
    delete static_cast<BodyStream*>(streamContext);
}

}  // namespace Vorn
