#pragma once

#include <ostream>
#include <streambuf>

// A stream buffer that accepts every character and keeps none.
class NullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// An output stream over a NullBuffer; filtered log lines go here.
class NullStream : public std::ostream
{
public:
    NullStream() : std::ostream(&m_buffer) {}

private:
    NullBuffer m_buffer;
};
