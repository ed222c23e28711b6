/*
 * Builds a record of raw pointers over strings and vectors that the same object owns. The
 * constructor works in a fixed order: it copies the options, adds the query's arguments, fills the
 * argument and header records, and last points request_ at them. Growing or changing an owned
 * buffer afterwards would leave those pointers stale.
 */
#include "host/endpoint_request.h"

#include <cstring>

#include "host/host_value_json.h"
#include "host/query_string.h"

namespace TavHost {

EndpointRequest::EndpointRequest(uint32_t method, std::string_view url, const EndpointCallOptions& options)
    : method_(method),
      methodText_(method == 8 ? options.methodText : std::string()),
      headers_(options.headers),
      contentType_(options.contentType),
      body_(options.body),
      userWord_(options.userWord)
{
    const UrlParts parts = SplitUrl(url);
    matchPath_ = std::string(parts.path);
    // For "/a?x=1" the endpoint sees "/a" and an argument x; in raw mode it sees "/a?x=1" and no
    // argument from the query.
    url_ = options.raw ? std::string(url) : matchPath_;

    arguments_.reserve(options.arguments.size());
    for (const EndpointArgument& argument : options.arguments) {
        arguments_.push_back(EndpointArgument{argument.name, argument.value.Clone()});
    }
    if (!options.raw && parts.hasQuery) {
        for (QueryPair& pair : ParseQueryString(parts.query)) {
            HostValue value;
            // "x=5" gives a number, while "x=abc" is no JSON and gives the string "abc".
            if (!ParseHostValueJson(pair.value, &value)) value = HostValue::String(pair.value);
            arguments_.push_back(EndpointArgument{std::move(pair.name), std::move(value)});
        }
    }

    // The records point into the vectors above, which no longer change.
    records_.resize(arguments_.size());  // value-initialised: all zero
    for (size_t i = 0; i < arguments_.size(); ++i) {
        records_[i].name.Set(arguments_[i].name ? arguments_[i].name->c_str() : nullptr);
        records_[i].value = arguments_[i].value.Native();
    }
    headerRecords_.resize(headers_.size());
    for (size_t i = 0; i < headers_.size(); ++i) {
        headerRecords_[i].name.Set(headers_[i].first.c_str());
        headerRecords_[i].value.Set(headers_[i].second.c_str());
    }

    // The context stays null until Record sets it.
    std::memset(&request_, 0, sizeof request_);
    request_.method.Set(method_);
    request_.url.Set(url_.c_str());
    request_.arguments.Set(records_.empty() ? nullptr : records_.data());
    request_.argumentCount.Set(static_cast<uint32_t>(records_.size()));
    request_.headers.Set(headerRecords_.empty() ? nullptr : headerRecords_.data());
    request_.headerCount.Set(static_cast<uint32_t>(headerRecords_.size()));
    request_.contentType.Set(contentType_ ? contentType_->c_str() : nullptr);
    // An absent body gives a null pointer; an empty one gives a non-null pointer with size 0.
    request_.body.Set(body_ ? body_->data() : nullptr);
    request_.bodySize.Set(body_ ? static_cast<uint32_t>(body_->size()) : 0);
    request_.userWord.Set(userWord_);
    request_.methodText.Set(method_ == 8 ? methodText_.c_str() : nullptr);
}

const Vorn::HostRequest& EndpointRequest::Record(void* context)
{
    // The same record is returned each time, so a later call also changes the context seen through
    // an earlier reference.
    request_.context.Set(context);
    return request_;
}

}  // namespace TavHost
