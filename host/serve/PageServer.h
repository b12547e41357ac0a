// idehost --serve: the IDE served as a web page on 127.0.0.1. The HTTP server's thread only
// hands requests over; the IDE, the runner and the plug-ins run on the caller's thread,
// which waits inside a modal dialog for the page's answer while it goes on serving reads.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/face/IDEFace.h"

namespace idehost {

class TScriptRunner;

struct TServeSettings {
  int Port = 0;        // 0: any free port
  std::string Script;  // run before the page is served; empty for none
};

// Makes the IDE that prints its transcript to Out and tells what fails to Status, its commands
// defined in Runner, and starts it.
using TMakeIDE =
    std::function<std::unique_ptr<TIDEFace>(std::ostream& Out, TScriptRunner& Runner, TRunStatus& Status)>;

// Serves the IDE MakeIDE makes once the port is open, until the page shuts it down or
// SIGINT/SIGTERM arrives, then shuts it down as the shutdown command does and prints the
// session's transcript. Gives how the run went.
TRunStatus Serve(const TServeSettings& Serve, const TMakeIDE& MakeIDE);

}  // namespace idehost
