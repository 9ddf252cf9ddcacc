#pragma once

#include <cstdlib>
#include <memory>

// A reply (or error) that xcb allocated, freed with the object.
template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyOf<Reply> Own(Reply* reply)
{
    return ReplyOf<Reply>(reply, &std::free);
}
