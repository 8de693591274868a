#pragma once
// Named points in the placement where a test build can make a step fail or stop, so that
// crashes and refusals can be reproduced exactly. The shipped program never installs a hook:
// only the test executable's entry point does (built with VDB_FAULT_POINTS), so FaultAt is
// always false there.
namespace install {

// Returns true when the step named point is to fail; may also never return (a stop for a kill).
using FaultHook = bool (*)(const wchar_t* point);

void SetFaultHook(FaultHook hook);

// False unless a hook is set and asks for the step to fail.
bool FaultAt(const wchar_t* point);
// The same for "<point>:<number>" (a step of a numbered series, 1-based).
bool FaultAt(const wchar_t* point, unsigned number);

}  // namespace install
