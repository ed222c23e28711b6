// The status part of a typed endpoint handler's answer, and the helpers that build error answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "api/body_stream.h"
#include "api/response_head.h"

namespace Vorn {

struct HttpResponse {
    std::string text;  // the message of an error answer
    ResponseOptions options;
    ResponseHead head;
    std::unique_ptr<BodyStream> bodyStream;
    bool ok = true;  // false marks an error answer
};

// An error answer with that status (in the head) and message.
HttpResponse MakeHttpResponse(uint32_t status, std::string_view text);

// Status 500 with the text, or with "Internal server error" when the text is empty. Dynamic texts
// (server and failure messages) go here: they are used as they are.
HttpResponse MakeInternalServerErrorResponse(std::string_view text);

// A constant message text, checked at compile time: only such texts run through Format, so a '%'
// in a server's message can never be read as a placeholder.
class ConstantText {
public:
    consteval ConstantText(const char* text) : text_(text) {}  // NOLINT: implicit on purpose
    const char* Get() const noexcept { return text_; }

private:
    const char* text_;
};

// MakeInternalServerErrorResponse of the constant text formatted without arguments.
HttpResponse MakeInternalServerError(ConstantText text);

}  // namespace Vorn
