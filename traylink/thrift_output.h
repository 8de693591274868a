#pragma once

namespace traylink {

// Routes Thrift's own diagnostics into the step log. Its default writer prints to standard
// error, including a broken-pipe line at every ordinary disconnect.
void RouteThriftOutputToStepLog();

}  // namespace traylink
