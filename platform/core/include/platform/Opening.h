#pragma once

#include <memory>
#include <string>

// What opening a thing gave: the thing, or none and why not, in a sentence
// for standard error that the caller says after the program's name, and the
// status to end with (1 for a failure; 0 where none is one, as for a start
// that another took over from at once).
template <class T>
struct TOpening {
    std::unique_ptr<T> Value;
    std::string Error;
    int Status = 1;
};
