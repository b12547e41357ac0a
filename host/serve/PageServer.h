// idehost --serve: the IDE served as a web page on 127.0.0.1. The HTTP server's thread only
// hands requests over; the IDE, the runner and the plug-ins run on the caller's thread,
// which waits inside a modal dialog for the page's answer while it goes on serving reads.
#pragma once

#include <string>

#include "host/process/CommandLine.h"

namespace idehost {

// Serves until the page shuts the IDE down or SIGINT/SIGTERM arrives, then shuts it down as
// the shutdown command does and prints the session's transcript. Gives how the run went.
TRunStatus Serve(const THostSettings& Host, const TServeSettings& Serve);

}  // namespace idehost
