#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace lettertool {

// Bytes that grow at their end, in memory kept when they are cleared.
class ByteBuffer {
public:
    ByteBuffer() = default;
    // A buffer moved from is empty, with no room.
    ByteBuffer(ByteBuffer&& other) noexcept
        : m_bytes(std::move(other.m_bytes))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    char* data() { return m_bytes.get(); }
    std::string_view view() const { return std::string_view(m_bytes.get(), m_size); }
    std::size_t size() const { return m_size; }
    std::size_t room() const { return m_capacity - m_size; }
    void setSize(std::size_t size) { m_size = size; }
    void clear() { m_size = 0; }
    // Makes the room at least `room` bytes, keeping the bytes. False when there is
    // no memory for it.
    bool reserve(std::size_t room);

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace lettertool
