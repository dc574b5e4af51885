#pragma once
// Login tickets: what "/varn/get_user_by_fb.php" hands a player whose Facebook token checked
// out, and what the socket login then shows. Random enough that guessing is hopeless, and kept
// only as a hash, so a copy of the database lets nobody log in.
#include <string>

namespace server {

// 32 random bytes as 64 hex digits.
std::string newLoginTicket();
// The stored form of a ticket (BLAKE2b-256, hex).
std::string loginTicketHash(const std::string& ticket);

}  // namespace server
