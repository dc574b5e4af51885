#pragma once
// The game port's caps on open connections: in all, and from any one address, so neither a
// crowd nor one client with many lines takes every descriptor. Used from the accepting thread
// and from every I/O thread (connections give their place back as they close), so it is locked.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class ConnectionAdmission {
public:
    enum class Verdict { Admitted, ServerFull, AddressFull };

    ConnectionAdmission(std::size_t maxConnections, std::size_t maxPerAddress)
            : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress)
    {}

    // Counts the connection in when admitted. A trusted balancer's lines are not held to the
    // cap per address, as each speaks for another client; moveTo then counts that client.
    Verdict admit(const std::string& address, bool capAddress = true);
    // The connection counted for `from` is the client at `to`; refused (and still counted for
    // `from`) when `to` already has its share.
    Verdict moveTo(const std::string& from, const std::string& to);
    // A connection admitted from address has closed.
    void release(const std::string& address);

    std::size_t open() const;

private:
    const std::size_t maxConnections_;
    const std::size_t maxPerAddress_;
    mutable std::mutex lock_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

} // namespace server
