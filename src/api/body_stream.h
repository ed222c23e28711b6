// An answer body that the host reads in pieces through the reply's stream callbacks.
#pragma once

#include <cstdint>

namespace Vorn {

class BodyStream {
public:
    BodyStream() = default;
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    // Fills up to *size bytes of `buffer`; *size becomes the count written and *more tells whether
    // data follows. False on a read failure.
    virtual bool Read(char* buffer, uint32_t* size, bool* more) = 0;
    // The announced total size in bytes.
    virtual uint32_t Size() const = 0;
    virtual ~BodyStream() = default;
};

}  // namespace Vorn
