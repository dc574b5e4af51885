/*
 * Builds messages from a bare command number or from the bytes of a received frame.
 */
#include "net/message.h"

namespace base {

Message::Message(int32_t command) : id_(command) { data_.writeInt32(command); }

Message::Message(int count, const unsigned char* bytes) : data_(bytes, count)
{
    index_ = data_.readInt32();
    id_ = data_.readInt32();
}

} // namespace base
