#pragma once

// Room made ahead of a push_back, so that the push cannot fail: what is pushed (a record just
// stored, a block just taken) must not be lost on the way when memory runs out.

#include <algorithm>
#include <cstddef>

namespace harvix {

// Makes the next push_back unable to fail, growing as push_back would.
template <typename Vector> void RoomForOneMore(Vector& v)
{
    if (v.size() == v.capacity())
        v.reserve(std::max<std::size_t>(16, 2 * v.capacity()));
}

} // namespace harvix
