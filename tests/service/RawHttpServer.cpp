/*
 * Listens on a loopback port and serves connections one at a time on its own thread: serve() reads
 * up to the blank line, stores the head under lock_, then sends reply_. If setup fails, baseUrl_
 * stays empty and no thread starts.
 */
#include "tests/service/RawHttpServer.h"

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servicetest {

RawHttpServer::RawHttpServer(std::string reply)
    : reply_("HTTP/1.1 200 OK\r\nConnection: close\r\n" + std::move(reply))
{
    listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back for
    // baseUrl_.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening_, 8) != 0
        || ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    baseUrl_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer()
{
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);  // wakes the accept
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, so serve() cannot call accept4 on a reused descriptor number.
    if (listening_ >= 0)
        ::close(listening_);
}

std::vector<std::string> RawHttpServer::heads() const
{
    std::lock_guard guard(lock_);
    return heads_;
}

void RawHttpServer::serve()
{
    for (;;) {
        int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0)
                break;
            head.append(buffer, size_t(got));
        }
        {
            // Stored before the reply goes out, so a client holding its reply finds its head in
            // heads(). The + 2 keeps the last header's CRLF and drops the blank line's.
            std::lock_guard guard(lock_);
            heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
        }
        platform::files::writeAll(connection, reply_);
        ::close(connection);
        platform::RunLoop::main().post([] {});  // tests wait on the main loop
    }
}

}  // namespace servicetest
