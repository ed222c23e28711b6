// One job handed to the host: it stays in its owner's table, at a fixed address that the host gets
// as the context, until it has run.
#pragma once

#include <cstdint>
#include <functional>

namespace Vorn {

class EventDispatcher;

struct ScheduledJob {
    EventDispatcher* owner = nullptr;
    uint64_t id = 0;
    std::function<void()> job;
};

// The callback given to the host with every job; the context is the job's table entry.
void HostJobCallback(void* context);

// Runs the job, then removes it from its owner's table.
void RunScheduledJob(ScheduledJob* job);

}  // namespace Vorn
