/*
 * Relays TCP between loopback clients and one upstream IPv4 address, holding each chunk for a
 * fixed delay in each direction. The constructor resolves the upstream address, listens on a
 * kernel-chosen loopback port and starts an acceptor thread. For each client, the acceptor opens a
 * new upstream connection and joins the two with a pair of Pumps. In each Pump, a reader thread
 * stamps chunks with a due time and queues them, and a writer thread sleeps until each chunk is
 * due, then sends it. Only the client-to-server Pump counts chunks into `sent_`. Teardown shuts
 * sockets down first so blocked threads return, joins the threads, and only then closes the
 * descriptors.
 */
#include "slow_link.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void noDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// `send` may take only part of the buffer, so this loops until all bytes are out. MSG_NOSIGNAL
// makes a closed peer return an error instead of raising SIGPIPE. An error or a zero-byte send
// gives false.
bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// One direction: a reader stamps each chunk, a writer passes it on once its
// own delay has run out.
class Pump
{
public:
    Pump(int from, int to, Clock::duration delay, std::atomic<std::uint64_t> *count)
        : from_(from), to_(to), delay_(delay), count_(count)
    {
        reader_ = std::thread([this] { read(); });
        writer_ = std::thread([this] { write(); });
    }
    // Joining returns only once the reader has seen end-of-stream or an error and the writer has
    // handled the end marker or a failed write, so an owner must shut the sockets down first.
    ~Pump()
    {
        reader_.join();
        writer_.join();
    }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes; // empty: the end of the stream
    };

    void read()
    {
        std::vector<char> buf(64 * 1024);
        for (;;) {
            const ssize_t r = ::recv(from_, buf.data(), buf.size(), 0);
            // The due time is stamped at arrival, not when the writer dequeues the chunk. A chunk
            // read while an earlier one is still waiting is therefore not delayed twice.
            Chunk c{Clock::now() + delay_, {}};
            if (r > 0) {
                c.bytes.assign(buf.begin(), buf.begin() + r);
                if (count_)
                    ++*count_;
            }
            {
                std::lock_guard lock(m_);
                queue_.push_back(std::move(c));
            }
            cv_.notify_one();
            // When recv reports close or error (r <= 0), an empty chunk has already been queued as
            // the end marker, so the writer still learns of the end.
            if (r <= 0)
                return;
        }
    }

    void write()
    {
        // Wake when the delay runs out, not up to 50 µs later (the default slack).
        prctl(PR_SET_TIMERSLACK, 1UL);
        for (;;) {
            Chunk c;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return !queue_.empty(); });
                c = std::move(queue_.front());
                queue_.pop_front();
            }
            // Chunks are queued in arrival order and all carry the same delay, so due times never
            // decrease and sleeping on the front chunk keeps the order.
            std::this_thread::sleep_until(c.due);
            if (c.bytes.empty() || !writeAll(to_, c.bytes.data(), c.bytes.size())) {
                ::shutdown(to_, SHUT_WR);
                ::shutdown(from_, SHUT_RD); // a failed write ends the reader too
                return;
            }
        }
    }

    int from_, to_;
    Clock::duration delay_;
    std::atomic<std::uint64_t> *count_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Chunk> queue_;
    std::thread reader_, writer_;
};

struct Pair {
    int client, server;
    std::unique_ptr<Pump> up, down;
    // Both sockets are shut down so each blocked recv returns and each send fails. The pumps are
    // reset, which joins their threads, before the descriptors are closed, so no thread can touch
    // a closed or reused descriptor.
    ~Pair()
    {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        up.reset();
        down.reset();
        ::close(client);
        ::close(server);
    }
};

} // namespace

struct SlowLink::Impl {
    int listener = -1;
    sockaddr_in upstream{};
    Clock::duration delay{};
    std::thread acceptor;
    std::mutex m;
    std::vector<std::unique_ptr<Pair>> pairs;
};

SlowLink::SlowLink(const std::string &upstreamHost, int upstreamPort, std::chrono::microseconds delay)
    : impl_(std::make_unique<Impl>())
{
    impl_->delay = delay;
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Only IPv4 is asked for, and the first result is used.
    if (getaddrinfo(upstreamHost.c_str(), std::to_string(upstreamPort).c_str(), &hints, &res) != 0 || !res)
        throw std::runtime_error("slow link: unknown upstream host");
    impl_->upstream = *reinterpret_cast<sockaddr_in *>(res->ai_addr);
    freeaddrinfo(res);

    impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // `sin_port` is left at zero, so bind lets the kernel pick a free port. `getsockname` then
    // reads that port back for `port_`.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(impl_->listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(impl_->listener, 16) != 0
        || ::getsockname(impl_->listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("slow link: cannot listen");
    port_ = ntohs(addr.sin_port);

    impl_->acceptor = std::thread([this] {
        for (;;) {
            const int client = ::accept(impl_->listener, nullptr, nullptr);
            if (client < 0)
                return; // the listener was shut down
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            // If upstream refuses, both sockets are closed, so the client sees its connection end,
            // and the acceptor goes on accepting.
            if (::connect(server, reinterpret_cast<sockaddr *>(&impl_->upstream), sizeof impl_->upstream) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            noDelay(client);
            noDelay(server);
            auto p = std::make_unique<Pair>();
            p->client = client;
            p->server = server;
            // Only the client-to-server direction gets the counter, so `chunksSent` counts
            // requests, not replies.
            p->up = std::make_unique<Pump>(client, server, impl_->delay, &sent_);
            p->down = std::make_unique<Pump>(server, client, impl_->delay, nullptr);
            std::lock_guard lock(impl_->m);
            impl_->pairs.push_back(std::move(p));
        }
    });
}

// Shutting the listener makes the blocked accept fail, which ends the acceptor loop. Joining
// before clearing `pairs` means no pair is added while the list is destroyed, and each Pair
// destructor tears down its own connection.
SlowLink::~SlowLink()
{
    ::shutdown(impl_->listener, SHUT_RDWR);
    impl_->acceptor.join();
    ::close(impl_->listener);
    std::lock_guard lock(impl_->m);
    impl_->pairs.clear();
}
