/*
 * Creates overlapped named pipe instances under one fixed security descriptor and hands each
 * connected one to Thrift as a TPipe. The constructor prepares the descriptor, Claim makes the
 * first instance and checks that the name was free, and acceptImpl replaces each instance that
 * gets a client. Between these steps listening_ owns the waiting instance, and SetListening
 * reports its handle. Claim or listen must succeed before an accept, which throws when listening_
 * is empty.
 */
#include "traylink/callback_pipe_server.h"

#include <sddl.h>

#include <thrift/transport/TPipe.h>
#include <thrift/transport/TTransportException.h>
#include <thrift/windows/Sync.h>

#include <utility>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace traylink {

using apache::thrift::transport::TPipe;
using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

constexpr DWORD kPipeBufferBytes = 1024;

bool IsRealHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Returns the SID as text, or an empty string when any step fails, which in the end keeps every
// pipe instance from being created.
std::wstring OwnUserSid() {
    fw::UniqueHandleNull token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    // The first query has no buffer and is expected to fail; it only fills in the size. If that
    // stays 0, the second query fails too and the result is empty.
    DWORD bytes = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &bytes);
    std::vector<BYTE> user(bytes ? bytes : 1);
    if (!::GetTokenInformation(token.get(), TokenUser, user.data(), bytes, &bytes)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) return {};
    // Frees the system's LocalAlloc string on return, after the wstring result has been copied
    // from it.
    fw::UniqueLocal owned(text);
    return text;
}

}  // namespace

std::wstring CallbackPipeSecurity() {
    const std::wstring user = OwnUserSid();
    if (user.empty()) return {};
    return L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;" + user + L")";
}

CCallbackPipeServer::CCallbackPipeServer(std::wstring name, std::function<void(HANDLE)> onListening)
    : name_(std::move(name)), onListening_(std::move(onListening)) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ULONG bytes = 0;
    const std::wstring text = CallbackPipeSecurity();
    if (!text.empty() && ::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                                &descriptor, &bytes)) {
        const fw::UniqueLocal owner(descriptor);
        const BYTE* start = static_cast<const BYTE*>(descriptor);
        // The descriptor is self-relative, without inner pointers, so a plain byte copy stays
        // valid after the original is freed. On failure security_ stays empty and CreateInstance
        // refuses to work.
        security_.assign(start, start + bytes);
    }
}

CCallbackPipeServer::~CCallbackPipeServer() { close(); }

fw::UniqueFile CCallbackPipeServer::CreateInstance(DWORD extraFlags) const {
    // Without the descriptor no instance is made: the system's default one could admit more.
    if (security_.empty()) {
        ::SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return {};
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), const_cast<BYTE*>(security_.data()), FALSE};
    // Overlapped mode lets acceptImpl wait for a client and for an interrupt at the same time.
    return fw::UniqueFile(::CreateNamedPipeW(name_.c_str(),
                                             PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | extraFlags,
                                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                             kPipeBufferBytes, kPipeBufferBytes, 0, &attributes));
}

void CCallbackPipeServer::SetListening(fw::UniqueFile pipe) {
    listening_ = std::move(pipe);
    if (listening_ && onListening_) onListening_(listening_.get());
}

bool CCallbackPipeServer::Claim() {
    // A repeated call keeps the existing instance, so listen() may follow an explicit Claim().
    if (listening_) return true;
    fw::UniqueFile first = CreateInstance(FILE_FLAG_FIRST_PIPE_INSTANCE);
    FW_RETURN_IF(!first, false, L"callback pipe %ls cannot be created (error %lu)", name_.c_str(),
                 ::GetLastError());
    // Where the first-instance flag is not honoured, an instance of someone else's shows up
    // in the count.
    DWORD instances = 0;
    // The count includes our own instance: 1 means we are alone, 2 means another one exists, and
    // first is then closed on return.
    if (!::GetNamedPipeHandleStateW(first.get(), nullptr, &instances, nullptr, nullptr, nullptr, 0) ||
        instances != 1) {
        fw::LogStep(L"callback pipe %ls is taken by another process", name_.c_str());
        return false;
    }
    SetListening(std::move(first));
    return true;
}

bool CCallbackPipeServer::isOpen() const { return static_cast<bool>(listening_); }

void CCallbackPipeServer::listen() {
    if (!Claim()) throw TTransportException(TTransportException::NOT_OPEN, "callback pipe not claimed");
}

// The event is manual-reset and nothing resets it, so every later accept throws as well.
void CCallbackPipeServer::interrupt() { ::SetEvent(interrupted_.get()); }

void CCallbackPipeServer::close() { listening_.reset(); }

std::shared_ptr<TTransport> CCallbackPipeServer::acceptImpl() {
    for (;;) {
        const HANDLE pipe = listening_.get();
        if (!IsRealHandle(pipe))
            throw TTransportException(TTransportException::NOT_OPEN, "callback pipe closed");
        if (::WaitForSingleObject(interrupted_.get(), 0) == WAIT_OBJECT_0)
            throw TTransportException(TTransportException::INTERRUPTED, "callback pipe interrupted");

        // The system writes to this stack structure while a connect is pending, so no path may
        // leave the loop body before the operation has finished.
        OVERLAPPED overlap = {};
        overlap.hEvent = connectDone_.get();
        ::ResetEvent(connectDone_.get());
        bool connected = ::ConnectNamedPipe(pipe, &overlap) != FALSE;
        const DWORD error = connected ? ERROR_SUCCESS : ::GetLastError();
        // A client that arrived between the creation of the instance and this call is reported as
        // an error, though it is connected.
        if (error == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (error == ERROR_IO_PENDING) {
            HANDLE waits[] = {connectDone_.get(), interrupted_.get()};
            DWORD ignored = 0;
            // If both events are set, the lower index wins: the client is accepted and the next
            // accept sees the interrupt. Otherwise the connect is cancelled, and the blocking
            // GetOverlappedResult waits until overlap is no longer in use.
            if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                ::CancelIo(pipe);
                ::GetOverlappedResult(pipe, &overlap, &ignored, TRUE);
                throw TTransportException(TTransportException::INTERRUPTED, "callback pipe interrupted");
            }
            connected = ::GetOverlappedResult(pipe, &overlap, &ignored, FALSE) != FALSE;
        } else if (!connected && error != ERROR_NO_DATA) {
            throw TTransportException(TTransportException::UNKNOWN, "ConnectNamedPipe failed", error);
        }
        if (!connected) {  // the client came and went: the same instance waits again
            ::DisconnectNamedPipe(pipe);
            continue;
        }

        // The next instance waits before the connected one is handed over, so that the
        // latest reported handle is always the listening one.
        apache::thrift::TAutoHandle client(listening_.release());
        // No first-instance flag here, since the connected instance still holds the name. If
        // creation fails, this client is still served, but listening_ stays empty and the next
        // accept throws NOT_OPEN.
        fw::UniqueFile next = CreateInstance(0);
        if (!next)
            fw::LogStep(L"callback pipe %ls: no further instance (error %lu)", name_.c_str(),
                        ::GetLastError());
        else
            SetListening(std::move(next));
        return std::make_shared<TPipe>(client);
    }
}

}  // namespace traylink
