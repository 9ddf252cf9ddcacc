#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The whole numbers an option's value may be, both ends included.
struct TWholeNumbers {
    long Least = 0;
    long Most = 0;
    std::string Unit{};  // what they count, as a refusal names it, such as "microseconds"
};

// One option of a program's own, such as --delay 10000.
struct TOption {
    std::string Name;      // without the dashes
    std::string Argument;  // what its value is called in the help, or empty for a switch
    std::string Help;      // one line
    std::optional<TWholeNumbers> Number{};  // for a value that must be a whole number in a range
};

// What a program says of itself on its command line.
struct TProgramAbout {
    std::string Name{};
    std::string Version{};
    std::string Summary{};           // one sentence: what the program is
    std::string Description{};       // what it shows and its keys, in paragraphs parted by blank lines
    std::vector<TOption> Options{};  // the program's own, beside --help and --version
};

// Reads the command line before any display is opened. --help and --version
// are answered on standard output, the help laid out within 79 columns; an
// unknown option or a stray word is refused on standard error. "--" ends the
// options. The toolkit's own options (-platform, -display and the like)
// pass through to the application object, their values in the next word.
// A value in the next word never starts with "--": such a word is refused
// as the value missing, not taken for it. An option declared with a Number
// takes only a whole number in its range.
class TCommandLine {
public:
    // The program's name is the one its messages begin with from now on
    // (see Messages.h).
    explicit TCommandLine(TProgramAbout about);

    // Returns the status to end the program with at once (0 after --help or
    // --version, 1 when their answer cannot be written, 2 for a command line
    // it refuses), or nothing to go on.
    std::optional<int> Read(int argc, char** argv);

    // True when the option, the program's own or the toolkit's, was given.
    bool Has(const std::string& name) const;
    // Returns the value given to the option, the program's own or the
    // toolkit's (such as "display"), or nothing when it was not given.
    std::optional<std::string> ValueOf(const std::string& name) const;
    // Returns the number given to an option declared with a Number, within
    // its range (Read refuses any other value), or nothing when it was not given.
    std::optional<long> NumberOf(const std::string& name) const;

    // The help text, as --help prints it.
    std::string Help() const;

    // Says on standard error what is wrong with the command line and how to
    // get help; returns the status to end with, 2.
    int Refuse(const std::string& what) const;
    // The program's name, as its messages begin.
    const std::string& ProgramName() const { return about_.Name; }
    // The words the command line read, as given, for a program that starts
    // this one again.
    const std::vector<std::string>& Arguments() const { return arguments_; }

private:
    TProgramAbout about_;
    std::vector<std::string> arguments_;
    std::map<std::string, std::string> given_;
    std::map<std::string, long> numbers_;
};
