#include "ByteBuffer.h"

#include <algorithm>
#include <new>

namespace lettertool {

namespace {

    // Room for the largest everyday letters from the start, so that a buffer rarely grows.
    constexpr std::size_t FirstCapacity = std::size_t(1) << 20;

} // namespace

bool ByteBuffer::reserve(std::size_t room)
{
    if (room <= this->room())
        return true;
    std::size_t capacity = std::max(m_capacity, FirstCapacity);
    while (capacity - m_size < room)
        capacity *= 2;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
    if (!bytes)
        return false;
    std::copy(m_bytes.get(), m_bytes.get() + m_size, bytes.get());
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    return true;
}

} // namespace lettertool
