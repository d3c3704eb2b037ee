#pragma once

// A core answer as the sentence a user reads: "" when it succeeded.

#include "core/platform/Expected.h"

#include <string>

template <typename T> std::string MessageOf(const harvix::Expected<T>& done)
{
    return done ? std::string() : done.error().Message();
}
