// The Windows build has no HTTP server library: --serve says so.
#include <iostream>

#include "host/serve/PageServer.h"

namespace idehost {

TRunStatus Serve(const THostSettings&, const TServeSettings&) {
  std::cerr << "idehost: --serve is not in this build (the page is served by the Linux build)\n";
  TRunStatus status;
  status.CannotStart();
  return status;
}

}  // namespace idehost
