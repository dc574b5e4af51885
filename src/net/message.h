#pragma once
// One message of the game server's socket: a command number, the index the sender gave it and
// the body. The body starts with the command number, so callers append the payload after it
// and receivers read the payload straight away.
#include <cstdint>

#include "data/data.h"
#include "engine/ref.h"

namespace base {

class Message : public engine::Ref {
public:
    // A new outgoing message: index -1 until it is sent, the command already in the body.
    explicit Message(int32_t command);
    // A received frame (index, command, payload); the read position is left on the payload.
    Message(int count, const unsigned char* bytes);

    int32_t getId() const { return id_; }
    // Spelling kept: the index the game server echoes in its answer; the session matches answers by it.
    int32_t getIndextMessage() const { return index_; }
    void setIndextMessage(int32_t index) { index_ = index; }
    Data* getData() { return &data_; }
    const Data* getData() const { return &data_; }

private:
    int32_t id_ = 0;
    int32_t index_ = -1;
    Data data_;
};

} // namespace base
