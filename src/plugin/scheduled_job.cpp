#include "plugin/scheduled_job.h"

#include <exception>

#include "core/log.h"
#include "plugin/event_dispatcher.h"

namespace Vorn {

void RunScheduledJob(ScheduledJob* job)
{
    EventDispatcher* owner = job->owner;
    const uint64_t id = job->id;
    // No lock is held while the job runs: it may schedule further jobs, request and wait.
    try {
        job->job();
    } catch (const std::exception& error) {
        Log(ERROR, DBG, "Scheduled job failed: %s", error.what());
    } catch (...) {
        Log(ERROR, DBG, "%s", "Scheduled job failed");
    }
    owner->RemoveScheduledJob(id);
}

void HostJobCallback(void* context)
{
    if (context == nullptr) {
        return;
    }
    RunScheduledJob(static_cast<ScheduledJob*>(context));
}

}  // namespace Vorn
