/*
 * Relays TCP connections on loopback ports to Unix sockets on one thread, holding each read chunk
 * for the configured one-way delay before passing it on. Routes are added before start(). setMode
 * and cut only change a route's atomics and write a byte to the wake pipe; run() picks up the
 * change on its next pass. Each pass applies route modes, writes due chunks, and waits in ppoll
 * until input, room, a wake byte or the next chunk's due time. It then accepts new clients, reads
 * into the two queues of each connection, and closes ended connections.
 */
#include "LatencyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace qelvan::bench {

namespace {

using Clock = std::chrono::steady_clock;

// errno is read when the message is built, so this must be called straight after the failing
// system call.
void fail(const std::string& what)
{
    throw std::runtime_error("latency proxy: " + what + ": " + std::strerror(errno));
}

void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes read at one moment, handed on when their delay is over.
struct Chunk {
    // Fixed at read time from the delay then in force, so a new delay affects only bytes read
    // afterwards.
    Clock::time_point due;
    std::string bytes;
    // Bytes already written; a partial write resumes from here on a later pass.
    size_t sent = 0;
};

} // namespace

struct LatencyProxy::Route {
    int listener = -1;
    int port = 0;
    std::string target;
    // Incremented by the proxy thread and read by roundTrips from other threads, hence atomic.
    std::atomic<long> trips{0};
    std::atomic<Mode> mode{Mode::Forward};
    // One-shot request, cleared by exchange(false) in run() when acted on.
    std::atomic<bool> cutNow{false};
};

struct LatencyProxy::Connection {
    Route* route;
    int client;
    int server;
    std::deque<Chunk> toServer;
    std::deque<Chunk> toClient;
    // Starts true, so the client's first bytes count as the first round trip.
    bool answered = true;   // the server has spoken since the client last did
    bool closed = false;
    // The default time point lets the first dripped byte go at once.
    std::chrono::steady_clock::time_point nextDrip{};
};

LatencyProxy::LatencyProxy()
{
    // Only the read end is non-blocking, so the drain loop at the end of each pass stops once the
    // pipe is empty.
    if (::pipe(m_wake) != 0)
        fail("pipe");
    nonBlocking(m_wake[0]);
}

LatencyProxy::~LatencyProxy()
{
    // Set before the wake byte, so the loop sees it as soon as ppoll returns.
    m_stop = true;
    if (m_thread.joinable()) {
        const char byte = 0;
        (void)!::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (const auto& route : m_routes)
        ::close(route->listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

namespace {

// Listens on 127.0.0.1 at `port` (0: the system's choice); the port it got.
int listenAt(int port, int& listener)
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        fail("socket");
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("bind");
    if (::listen(listener, 64) != 0)
        fail("listen");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

int LatencyProxy::addRoute(const std::string& socketPath)
{
    auto route = std::make_unique<Route>();
    route->target = socketPath;
    // Port 0 here; when a Down route comes back, run() listens again at the port chosen now, so
    // the route keeps its port.
    route->port = listenAt(0, route->listener);
    m_routes.push_back(std::move(route));
    return m_routes.back()->port;
}

LatencyProxy::Route* LatencyProxy::route(int port) const
{
    for (const auto& route : m_routes)
        if (route->port == port)
            return route.get();
    // Unlike roundTrips, which returns -1 for an unknown port.
    throw std::invalid_argument("latency proxy: no route at port " + std::to_string(port));
}

void LatencyProxy::wake()
{
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
}

void LatencyProxy::setMode(int port, Mode mode)
{
    route(port)->mode = mode;
    wake();
}

void LatencyProxy::cut(int port)
{
    route(port)->cutNow = true;
    wake();
}

void LatencyProxy::start()
{
    // The thread reads m_routes without a lock, so every addRoute call comes before this.
    m_thread = std::thread([this] { run(); });
}

long LatencyProxy::roundTrips(int port) const
{
    for (const auto& route : m_routes)
        if (route->port == port)
            return route->trips.load();
    return -1;
}

void LatencyProxy::run()
{
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<pollfd> fds;
    char buffer[65536];

    // One read of up to 64 KiB becomes one chunk. This returns true only when bytes arrived. EOF
    // or any error other than EAGAIN and EINTR marks the connection closed.
    auto readInto = [&](int fd, std::deque<Chunk>& queue, Connection& c) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            queue.push_back({Clock::now() + std::chrono::microseconds(m_delayUs.load()), std::string(buffer, size_t(n))});
            return true;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            c.closed = true;
        return false;
    };
    constexpr auto dripEvery = std::chrono::milliseconds(100);
    // Hands on what is due (a byte at a time where `drip`); false when the
    // other side cannot take more now.
    auto writeDue = [&](int fd, std::deque<Chunk>& queue, Connection& c, bool drip) {
        // Returns false only when the socket is full, which makes run() poll for POLLOUT. In drip
        // mode, a due chunk of 5 bytes sends one byte and then returns at the nextDrip check, so
        // its last byte leaves 400 ms after its first.
        const auto now = Clock::now();
        while (!queue.empty() && queue.front().due <= now) {
            if (drip && now < c.nextDrip)
                return true;
            Chunk& chunk = queue.front();
            const size_t left = drip ? 1 : chunk.bytes.size() - chunk.sent;
            const ssize_t n = ::write(fd, chunk.bytes.data() + chunk.sent, left);
            if (drip && n > 0)
                c.nextDrip = now + dripEvery;
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    return false;
                c.closed = true;
                // A hard error reports room, so no POLLOUT is asked for; closeEnded removes the
                // connection.
                return true;
            }
            chunk.sent += size_t(n);
            if (chunk.sent == chunk.bytes.size())
                queue.pop_front();
        }
        return true;
    };

    auto closeEnded = [&] {
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->closed) {
                ::close((*it)->client);
                ::close((*it)->server);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    };

    while (!m_stop) {
        // A route down refuses: its listener closed, its connections reset.
        for (const auto& route : m_routes) {
            // A Down route's listener is closed, so new connections are refused; leaving Down
            // listens at the same port again.
            const bool down = route->mode == Mode::Down;
            if (down && route->listener >= 0) {
                ::close(route->listener);
                route->listener = -1;
            } else if (!down && route->listener < 0) {
                listenAt(route->port, route->listener);
            }
            // SO_LINGER with a zero timeout makes the later close send a reset.
            if (down || route->cutNow.exchange(false))
                for (const auto& c : connections)
                    if (c->route == route.get()) {
                        // A reset, not an orderly end: what a peer sees when the line breaks.
                        const linger abort{1, 0};
                        ::setsockopt(c->client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                        c->closed = true;
                    }
        }
        // Runs before fds is built, so no closed socket is polled.
        closeEnded();   // now, not after the next event
        // Hand on what is due, then wait for input, room, or the next chunk's time.
        Clock::time_point next = Clock::time_point::max();
        fds.clear();
        // Layout: the wake pipe, then one entry per route in m_routes order, then client and
        // server per connection. The index walk after ppoll depends on this order.
        fds.push_back({m_wake[0], POLLIN, 0});
        for (const auto& route : m_routes)
            fds.push_back({route->listener, POLLIN, 0});   // poll passes over a closed one (-1)
        for (const auto& c : connections) {
            // Silent writes nothing and sets no deadline, but reads go on, so bytes pile up in the
            // queues.
            const bool silent = c->route->mode == Mode::Silent;
            const bool drip = c->route->mode == Mode::Drip;
            const bool serverRoom = silent || writeDue(c->server, c->toServer, *c, false);
            const bool clientRoom = silent || writeDue(c->client, c->toClient, *c, drip);
            for (const auto* queue : {&c->toServer, &c->toClient})
                if (!silent && !queue->empty() && queue->front().due < next)
                    next = queue->front().due;
            // Waits for the later of nextDrip and the front chunk's due time; for example, due at
            // 10 ms with nextDrip at 80 ms wakes at 80 ms.
            if (drip && !c->toClient.empty())
                next = std::min(next, std::max(c->nextDrip, c->toClient.front().due));
            fds.push_back({c->client, short(POLLIN | (clientRoom ? 0 : POLLOUT)), 0});
            fds.push_back({c->server, short(POLLIN | (serverRoom ? 0 : POLLOUT)), 0});
        }
        timespec wait{};
        timespec* timeout = nullptr;
        // With nothing queued, ppoll waits without a timeout. An overdue chunk gives a zero wait.
        if (next != Clock::time_point::max()) {
            const auto left = std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count());
            wait.tv_sec = time_t(left / 1000000000);
            wait.tv_nsec = long(left % 1000000000);
            timeout = &wait;
        }
        if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0 && errno != EINTR)
            fail("poll");

        // Connections accepted below were not polled this time.
        const size_t polled = connections.size();
        // Entry 0 is the wake pipe.
        size_t at = 1;
        for (const auto& route : m_routes) {
            if (fds[at++].revents & POLLIN) {
                // One accept per route per pass; a further pending client keeps POLLIN set for the
                // next pass.
                const int client = ::accept4(route->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, route->target.c_str(), sizeof address.sun_path - 1);
                // The server socket is still blocking here, so connect finishes before relaying
                // starts. On failure the client is closed at once.
                if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                    continue;
                }
                nonBlocking(server);
                connections.push_back(std::make_unique<Connection>(Connection{route.get(), client, server, {}, {}}));
            }
        }
        // Only connections that existed at the poll have entries. at advances two per connection,
        // skipped ones included, to stay aligned.
        for (size_t i = 0; i < polled; ++i, at += 2) {
            Connection& c = *connections[i];
            if (c.closed)
                continue;
            if (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) {
                // The client speaks: a new round trip when the server had answered.
                if (readInto(c.client, c.toServer, c) && c.answered) {
                    c.answered = false;
                    ++c.route->trips;
                }
            }
            if (fds[at + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (readInto(c.server, c.toClient, c))
                    c.answered = true;
            }
        }
        closeEnded();
        char drain[16];
        // Empties the pipe so several wakes collapse into one pass and the next ppoll does not
        // return at once.
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
    // On stop, chunks still queued are dropped.
    for (const auto& c : connections) {
        ::close(c->client);
        ::close(c->server);
    }
}

} // namespace qelvan::bench
