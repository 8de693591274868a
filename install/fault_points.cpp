/*
 * Asks one process-wide hook whether a named point faults; with no hook set the answer is false.
 */
#include "install/fault_points.h"

#include <string>

namespace install {
namespace {

FaultHook g_hook = nullptr;

}  // namespace

void SetFaultHook(FaultHook hook) { g_hook = hook; }

bool FaultAt(const wchar_t* point) { return g_hook && g_hook(point); }

bool FaultAt(const wchar_t* point, unsigned number) {
    if (!g_hook) return false;
    // The number joins the name: "copy" with 3 reaches the hook as "copy:3".
    const std::wstring numbered = std::wstring(point) + L":" + std::to_wstring(number);
    return g_hook(numbered.c_str());
}

}  // namespace install
