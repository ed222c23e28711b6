// Synchronous requests from the plugin to the host's local API: packing the positional
// arguments, turning the reply's error into a Failure, and reading the reply's body as a typed value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/pack_request_args.h"
#include "plugin/app_module.h"
#include "records/host_records.h"

namespace Vorn {

namespace HostRequestDetail {

// Sends the request with the packed arguments (which it releases) and reads the reply's error.
// Never throws.
void SendPacked(AppModule& module, MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                const std::string& url, std::vector<HostArgument>& arguments) noexcept;

// The failure of arguments that did not convert; the host is not called.
Failure PackingFailure(uint32_t method, const std::string& url, const Failure& packing);

// The failure of something thrown while a request was made.
Failure ThrownFailure(uint32_t method, const std::string& url, const std::exception* error) noexcept;

// Reads the reply's body into `body` (a streamed one through ReadStreamedResponse, which marks
// `streamDone`); false with `failure` set when it can't be read.
bool ReadReplyBody(AppModule& module, const HostReply& reply, uint32_t method, const std::string& url,
                   BindingProperty& body, bool& streamDone, Failure& failure);

// The failure of a body that does not convert to the requested type.
Failure ConversionFailure(uint32_t method, const std::string& url, const std::string& error);

// Deletes a stream nobody read (once), then lets the host free what it put into the reply.
void FinishReply(HostReply& reply, bool streamDone) noexcept;

// Packs the arguments with `pack` (which returns false with `result` failed when they don't
// convert) and sends them; anything thrown while packing becomes the request's failure.
template <typename Pack>
void PackAndSend(AppModule& module, MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                 const std::string& url, Pack&& pack)
{
    std::vector<HostArgument> arguments;
    try {
        if (!pack(arguments)) {
            FreeHostArguments(arguments);
            return;
        }
    } catch (const std::exception& error) {
        FreeHostArguments(arguments);
        result = ThrownFailure(method, url, &error);
        return;
    } catch (...) {
        FreeHostArguments(arguments);
        result = ThrownFailure(method, url, nullptr);
        return;
    }
    SendPacked(module, result, reply, method, url, arguments);
}

}  // namespace HostRequestDetail

template <typename... Args>
void AppModule::SendHostRequest(MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                                const std::string& url, const Args&... args)
{
    HostRequestDetail::PackAndSend(*this, result, reply, method, url, [&](std::vector<HostArgument>& arguments) {
        if constexpr (sizeof...(Args) > 0) {
            arguments.reserve(sizeof...(Args));
            Failure packing;
            if (!PackRequestArgs(registry_, packing, arguments, args...)) {
                result = HostRequestDetail::PackingFailure(method, url, packing);
                return false;
            }
        }
        return true;
    });
}

template <typename T, typename... Args>
void AppModule::SendHostRequestAs(MaybeType<Failure, T>& result, uint32_t method, const std::string& url,
                                  const Args&... args)
{
    HostReply reply{};
    bool streamDone = false;
    try {
        MaybeType<Failure, void> sent;
        SendHostRequest(sent, reply, method, url, args...);
        if (sent.IsFailure()) {
            result = sent.TakeFailure();
        } else {
            BindingProperty body;
            Failure failure;
            if (!HostRequestDetail::ReadReplyBody(*this, reply, method, url, body, streamDone, failure)) {
                result = std::move(failure);
            } else if constexpr (std::is_same_v<T, BindingProperty>) {
                result = std::move(body);
            } else {
                BindingResult status;
                T value{};
                FromBindingProperty(status, value, body, kNativeResultName, registry_);
                if (status.IsOk()) {
                    result = std::move(value);
                } else {
                    result = HostRequestDetail::ConversionFailure(method, url, status.GetError());
                }
            }
        }
    } catch (const std::exception& error) {
        result = HostRequestDetail::ThrownFailure(method, url, &error);
    } catch (...) {
        result = HostRequestDetail::ThrownFailure(method, url, nullptr);
    }
    HostRequestDetail::FinishReply(reply, streamDone);
}

template <typename... Args>
void AppModule::SendHostRequestResult(MaybeType<Failure, void>& result, uint32_t method, const std::string& url,
                                      const Args&... args)
{
    HostReply reply{};
    SendHostRequest(result, reply, method, url, args...);
    HostRequestDetail::FinishReply(reply, false);
}

}  // namespace Vorn
