/*
 * Dropping the last reference deletes the object, so it must come from new.
 */
#include "engine/ref.h"

#include <cassert>

namespace engine {

void Ref::release()
{
    assert(referenceCount_ > 0);
    if (--referenceCount_ == 0) delete this;
}

} // namespace engine
