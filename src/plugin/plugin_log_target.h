// The log target of a started plugin: every accepted message goes to the host's log function as
// its level and bare text (the line format is not expanded for the host).
#pragma once

#include <memory>

#include "core/log_target.h"
#include "records/host_records.h"

namespace Vorn {

class PluginLogTarget final : public LogTarget {
public:
    explicit PluginLogTarget(const HostFunctionTable* host);
    // Unregisters before the target goes away.
    ~PluginLogTarget() override;

    const char* GetClassName() const override;
    // True also when the host gave no log function: the message is dropped.
    bool Write(const LogRecord& record) override;

private:
    const HostFunctionTable* host_;
};

// Hands the plugin's logging to the host unless a "PluginLogTarget" is already registered: takes
// the built-in stdout, stderr and debugger targets out, lowers the minimum level to OKAY with
// group XTR excluded, and puts a new PluginLogTarget in slot (deleting the one it held),
// registered with the line format "#D| #L| #G| #M". Otherwise leaves logging as it is.
void InstallPluginLogTarget(std::unique_ptr<PluginLogTarget>& slot, const HostFunctionTable* host);

}  // namespace Vorn
