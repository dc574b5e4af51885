/*
 * Keeps a total and a count per address under one mutex, so a check and the counting that follows
 * it are one step. A connection is counted by admit, may be moved to another address, and is given
 * back by release under the address it is then counted for.
 */
#include "socket/connection_admission.h"

namespace server {

ConnectionAdmission::Verdict ConnectionAdmission::admit(const std::string& address, bool capAddress)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Checked before the map is touched, so a full server adds no entries for new addresses.
    if (open_ >= maxConnections_) return Verdict::ServerFull;
    auto& fromAddress = perAddress_[address];
    if (capAddress && fromAddress >= maxPerAddress_) return Verdict::AddressFull;
    ++fromAddress;
    ++open_;
    return Verdict::Admitted;
}

ConnectionAdmission::Verdict ConnectionAdmission::moveTo(const std::string& from, const std::string& to)
{
    // The total stays as it is, since the connection only changes its owner.
    std::lock_guard<std::mutex> guard(lock_);
    auto found = perAddress_.find(from);
    if (found == perAddress_.end()) return Verdict::AddressFull;
    auto& toAddress = perAddress_[to];
    if (toAddress >= maxPerAddress_) return Verdict::AddressFull;
    ++toAddress;
    if (--found->second == 0) perAddress_.erase(found);
    return Verdict::Admitted;
}

void ConnectionAdmission::release(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = perAddress_.find(address);
    // An address that is not counted changes nothing, so the total cannot fall below zero. Entries
    // that reach zero are erased, which keeps the map to addresses with open connections.
    if (found == perAddress_.end()) return;
    --open_;
    if (--found->second == 0) perAddress_.erase(found);
}

std::size_t ConnectionAdmission::open() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return open_;
}

} // namespace server
