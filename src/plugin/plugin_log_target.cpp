#include "plugin/plugin_log_target.h"

#include "core/log_interface.h"
#include "core/log_manager.h"

namespace Vorn {

PluginLogTarget::PluginLogTarget(const HostFunctionTable* host) : host_(host)
{
    ForwardWritesToVirtual();
}

PluginLogTarget::~PluginLogTarget()
{
    Close();
}

const char* PluginLogTarget::GetClassName() const
{
    return "PluginLogTarget";
}

bool PluginLogTarget::Write(const LogRecord& record)
{
    // A host without a log function takes the message as dropped, not as a failed write.
    if (host_ != nullptr && host_->Log != nullptr) {
        host_->Log(host_, record.level, record.message);
    }
    return true;
}

void InstallPluginLogTarget(std::unique_ptr<PluginLogTarget>& slot, const HostFunctionTable* host)
{
    // One step for any other thread that logs: the set-up is seen whole or not at all.
    auto lock = LogManager::Lock();
    if (LogFindTarget("PluginLogTarget") != nullptr) {
        return;
    }
    for (LogTargetInterface* builtIn : {LogGetStdOutTarget(), LogGetStdErrTarget(), LogGetDebuggerTarget()}) {
        if (builtIn != nullptr) {
            builtIn->Unregister(builtIn);
        }
    }
    LogSetLevel(OKAY);
    LogSetExcludedGroups(XTR);
    slot = std::make_unique<PluginLogTarget>(host);
    // LogGetLevel() gives back the level set above, so LogSetLevel has to come first.
    slot->Configure(LogTargetSettings{LogGetLevel(), 0, 0, "#D| #L| #G| #M"});
}

}  // namespace Vorn
