// The plain functions behind the host function table and the reply release function. Each one
// finds its host from the table (or reply) it is given and never lets an exception through.
#pragma once

#include "records/host_records.h"

namespace TavHost {

class PluginHost;

Vorn::HostFunctionTable MakeHostFunctionTable();

// The release function the host puts into every reply it fills.
Vorn::HostReplyRelease HostReplyReleaseFunction();
// Which host filled a reply, so its release function can find it.
void RegisterReplyOwner(Vorn::HostReply* reply, PluginHost* host);
void UnregisterReplyOwner(Vorn::HostReply* reply);

}  // namespace TavHost
