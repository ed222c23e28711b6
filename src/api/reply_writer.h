// Writing a request's answer into the host's reply record, and the reply's release function.
#pragma once

#include <cstdint>

#include "records/host_records.h"

namespace Vorn {

class BindingTypeRegistry;
class RouteResult;

// The error text a reply carries when its value could not be handed over (status 400).
inline constexpr char kReplyValueNotConverted[] = "Couldn't convert the response value";

// Fills a reply that FreeHostReply has just emptied: the value (the one the result's ReplyValue
// holds, else the dynamic value in one block, through `registry` so enums travel by name) or the
// error text, the options, status, head text and pairs, and the stream, which is taken out of the
// result. Everything allocated comes from the plugin's allocator.
void WriteApiResponse(HostReply* reply, RouteResult& result, const BindingTypeRegistry* registry);

// Frees what the plugin put into the reply and zeroes the whole record, release function
// included. A streamed body is left to the host's delete callback.
void FreeHostReply(HostReply* reply);

// The stream callbacks of a reply with a streamed body; the context is the BodyStream.
bool ReadBodyStream(void* streamContext, char* buffer, uint32_t* size, bool* more);
void DeleteBodyStream(void* streamContext);

}  // namespace Vorn
