#include "platform/debugger_sink.h"

#include <mutex>

namespace Vorn::Platform {

namespace {

// The sink is bounded so a long-running process cannot grow it without limit; tests read far
// less than this.
constexpr size_t kSinkLimit = 1 << 20;

struct DebuggerSink {
    std::mutex mutex;
    std::string text;
};

DebuggerSink& Sink()
{
    // Leaked on purpose: log lines may be written during static destruction.
    static DebuggerSink* sink = new DebuggerSink;
    return *sink;
}

}  // namespace

void AppendToDebuggerSink(const char* text)
{
    if (text == nullptr) {
        return;
    }
    DebuggerSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    if (sink.text.size() > kSinkLimit) {
        sink.text.erase(0, sink.text.size() / 2);
    }
    sink.text += text;
}

std::string DebuggerSinkContents()
{
    DebuggerSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    return sink.text;
}

void EmptyDebuggerSink()
{
    DebuggerSink& sink = Sink();
    std::lock_guard lock(sink.mutex);
    sink.text.clear();
}

}  // namespace Vorn::Platform
