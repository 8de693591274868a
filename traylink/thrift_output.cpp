/*
 * Replaces Thrift's process-wide output function with one that logs each message behind a
 * "thrift:" prefix.
 */
#include "traylink/thrift_output.h"

#include <thrift/Thrift.h>

#include "framework/run_log.h"

namespace traylink {
namespace {

void WriteToStepLog(const char* message) { fw::LogStep(L"thrift: %hs", message); }

}  // namespace

void RouteThriftOutputToStepLog() { apache::thrift::GlobalOutput.setOutputFunction(WriteToStepLog); }

}  // namespace traylink
