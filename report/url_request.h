#pragma once
// Report requests: an HTTP GET through the browser cache whose answer is discarded, run on a
// thread of its own that the caller waits for, bounded.
#include <windows.h>

#include <string>

namespace report {

// Returned when the request thread was still running at the end of the caller's wait.
constexpr HRESULT kRequestStillRunning = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

// Requests url with a CUrlCallback that cuts the download off after 3 s, and waits for the
// request thread up to waitMs. S_OK when the server's answer arrived (an HTTP error page
// counts), the failure otherwise, kRequestStillRunning when the wait ran out. Any thread.
HRESULT SendUrlWithTimeout(const std::wstring& url, DWORD waitMs);

// The same without a callback, as the result reports are sent; with pumpMessages the calling
// thread's messages are dispatched during the wait.
HRESULT SendUrlWithoutCallback(const std::wstring& url, DWORD waitMs, bool pumpMessages = false);

}  // namespace report
