#pragma once

#include <memory>
#include <string>

// What opening a thing gave: the thing, or none and why not, in a sentence
// for standard error that the caller says after the program's name.
template <class T>
struct TOpening {
    std::unique_ptr<T> Value;
    std::string Error;
};
