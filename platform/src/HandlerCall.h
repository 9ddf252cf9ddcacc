#pragma once

#include <exception>
#include <utility>

// Reports an exception that escaped one of the program's event handlers: its
// message on standard error and, over the main form, in a message box that
// does not stop the program. This is the application object's default
// handling; the message loop goes on afterwards.
void ReportHandlerException(std::exception_ptr exception);

// Runs one of the program's event handlers, so that nothing it throws
// crosses the toolkit's event dispatch; returns false when it threw.
template <typename Handler>
bool CallHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ReportHandlerException(std::current_exception());
        return false;
    }
}
