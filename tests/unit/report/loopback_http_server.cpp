/*
 * Runs a small HTTP server on one background thread. The constructor binds a loopback port and
 * starts Serve, which polls the listener and the open connections with select and collects bytes
 * until a request's headers are complete. OnRequest then records the target and sends the
 * configured answer. Test threads share requests_ with that thread, guarded by lock_, and the
 * destructor raises stop_ to end the loop.
 */
#include "loopback_http_server.h"

#include <ws2tcpip.h>

#include <algorithm>

namespace {

constexpr unsigned long kTrickleIntervalMs = 100;

// send may take just part of the data, so the rest is offered again. An error ends the loop
// without telling the caller; the connection is retired later, when recv in Serve reports it.
void SendAll(SOCKET socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        int n = ::send(socket, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Answer answer) : answer_(answer) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    int size = sizeof(address);
    // The calls run in order and stop at the first failure. Resetting listener_ then makes
    // listening() false, and no thread is started.
    if (listener_ == INVALID_SOCKET ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ||
        ::listen(listener_, 16) || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size)) {
        if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // Join before closing the listener, because Serve still uses it until it sees stop_. After a
    // failed constructor there is no thread to join.
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
    ::WSACleanup();
}

std::wstring LoopbackHttpServer::Url(const std::wstring& path) const {
    return L"http://localhost:" + std::to_wstring(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, unsigned long timeoutMs) const {
    unsigned long start = ::GetTickCount();
    while (Requests().size() < count) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, or 32 ms. The count covers all requests since the server started, not since this
        // call.
        if (::GetTickCount() - start >= timeoutMs) return false;
        ::Sleep(10);
    }
    return true;
}

void LoopbackHttpServer::OnRequest(Connection& connection) {
    std::string line = connection.received.substr(0, connection.received.find("\r\n"));
    size_t first = line.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so 6 characters from index 4 are kept:
    // "/a?b=1". Without a second space the rest of the line is taken.
    size_t second = line.find(' ', first + 1);
    {
        // Recorded before anything is sent, so a client that has its answer can already find its
        // request in Requests().
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(first == std::string::npos ? line : line.substr(first + 1, second - first - 1));
    }
    connection.answered = true;
    connection.lastTrickle = ::GetTickCount();
    switch (answer_) {
        // SD_SEND ends the sending half only; Serve keeps the socket until recv reports that the
        // client has closed or failed.
        case Answer::kOk:
            SendAll(connection.socket,
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n"
                    "Connection: close\r\n\r\nok");
            ::shutdown(connection.socket, SD_SEND);
            break;
        case Answer::kNotFound:
            SendAll(connection.socket,
                    "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n"
                    "Connection: close\r\n\r\nnot found");
            ::shutdown(connection.socket, SD_SEND);
            break;
        // The promised length is never reached: 120000 ms at one byte per 100 ms adds at most 1200
        // bytes to the first 1024.
        case Answer::kTrickle:
            // A first piece large enough for the client's type sniffing, so that it reports
            // progress from then on, then one byte every kTrickleIntervalMs.
            SendAll(connection.socket,
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n"
                    "Connection: close\r\n\r\n" +
                        std::string(1024, 'x'));
            break;
        case Answer::kNever:
            break;
    }
}

void LoopbackHttpServer::Serve() {
    std::vector<Connection> connections;
    int accepted = 0;
    unsigned long start = ::GetTickCount();
    while (!stop_ && ::GetTickCount() - start < kMaxLifetimeMs) {
        fd_set readable;
        FD_ZERO(&readable);
        // The limit counts every connection ever accepted, not those open now. It also keeps the
        // set within Winsock's default of 64 sockets: the listener with at most 63 connections, or
        // 64 connections alone.
        if (accepted < kMaxConnections) FD_SET(listener_, &readable);
        for (const Connection& c : connections) FD_SET(c.socket, &readable);
        // Waking after 20 ms at the latest lets the loop notice stop_ and send trickle bytes while
        // no socket is active.
        timeval wait = {0, 20000};
        int ready = ::select(0, &readable, nullptr, nullptr, &wait);
        if (ready > 0 && FD_ISSET(listener_, &readable)) {
            SOCKET client = ::accept(listener_, nullptr, nullptr);
            if (client != INVALID_SOCKET) {
                connections.push_back({client});
                ++accepted;
            }
        }
        for (Connection& c : connections) {
            if (ready > 0 && FD_ISSET(c.socket, &readable)) {
                char buffer[4096];
                int n = ::recv(c.socket, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    ::closesocket(c.socket);
                    // Only marked here; erasing inside the loop would invalidate the iteration, so
                    // removal waits until it ends.
                    c.socket = INVALID_SOCKET;
                    continue;
                }
                c.received.append(buffer, static_cast<size_t>(n));
                // Headers may arrive in several pieces, so the blank line is sought in everything
                // received so far. Each connection gets one answer at most.
                if (!c.answered && c.received.find("\r\n\r\n") != std::string::npos) OnRequest(c);
            }
            if (c.socket != INVALID_SOCKET && c.answered && answer_ == Answer::kTrickle &&
                ::GetTickCount() - c.lastTrickle >= kTrickleIntervalMs) {
                c.lastTrickle = ::GetTickCount();
                SendAll(c.socket, "x");
            }
        }
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return c.socket == INVALID_SOCKET; }),
                          connections.end());
    }
    for (Connection& c : connections) ::closesocket(c.socket);
}
