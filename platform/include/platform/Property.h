#pragma once

#include <functional>
#include <utility>

// A value that reads and writes through the layer, so that `Caption = "x"`
// changes the window at once and `if (Checked)` asks the control itself.
template <typename T>
class TProperty {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    TProperty(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}
    TProperty(const TProperty&) = delete;

    // Writes the value through to the control.
    TProperty& operator=(const T& value)
    {
        set_(value);
        return *this;
    }
    TProperty& operator=(const TProperty& other) { return *this = other.get_(); }

    // Reads the control's current value.
    operator T() const { return get_(); }

private:
    Getter get_;
    Setter set_;
};
