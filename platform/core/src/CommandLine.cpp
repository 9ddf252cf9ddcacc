#include "platform/CommandLine.h"

#include "platform/Messages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

// The toolkit's own options that take a value, and those that do not.
constexpr const char* ToolkitOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                   "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                                   "display", "geometry", "style", "stylesheet", "qmljsdebugger"};
constexpr const char* ToolkitSwitches[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

bool Among(const std::string& name, const auto& names)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* each) { return name == each; });
}

// The help fits a terminal of 80 columns; an option's text starts in a column of its own.
constexpr std::size_t HelpWidth = 79;
constexpr std::size_t OptionTextColumn = 24;

// Lays out the words in lines of at most HelpWidth columns: the first line
// goes on from lead, the others start with indent spaces.
std::string Fill(const std::string& lead, const std::string& words, std::size_t indent)
{
    std::string text;
    std::string line = lead;
    bool lineHasWords = false;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (lineHasWords && line.size() + 1 + word.size() > HelpWidth) {
            text += line + "\n";
            line.assign(indent, ' ');
            lineHasWords = false;
        }
        if (lineHasWords) line += ' ';
        line += word;
        lineHasWords = true;
    }
    return text + line + "\n";
}

// Each paragraph of the text (they are parted by blank lines) filled on its own.
std::string FillParagraphs(const std::string& text)
{
    std::string filled;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        if (!filled.empty()) filled += "\n";
        filled += Fill("", text.substr(at, end - at), 0);
        at = end + 2;
    }
    return filled;
}

// The whole number the text is in decimal, with nothing before or after it.
std::optional<long> WholeNumber(const std::string& text)
{
    long number = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, number);
    if (error != std::errc() || end != last) return std::nullopt;
    return number;
}

// Writes the text on standard output; false, with errno set, when it could not be written.
bool WriteOut(const std::string& text)
{
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

} // namespace

TCommandLine::TCommandLine(TProgramAbout about) : about_(std::move(about)) { SetProgramName(about_.Name); }

std::optional<int> TCommandLine::Read(int argc, char** argv)
{
    given_.clear();
    numbers_.clear();
    arguments_.assign(argv + std::min(argc, 1), argv + argc);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // "--" ends the options; the programs take no other words.
        if (word == "--") {
            if (i + 1 < argc) return Refuse("unexpected argument '" + std::string(argv[i + 1]) + "'");
            break;
        }
        if (word.size() < 2 || word[0] != '-') return Refuse("unexpected argument '" + word + "'");
        // Both -name and --name, with the value after '=' or in the next word.
        std::string name = word.substr(word[1] == '-' ? 2 : 1);
        std::optional<std::string> value;
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // -h asks for the help, as it does of most programs.
        if (name == "h") name = "help";
        if (name == "help" || name == "version") {
            if (value) return Refuse("option '--" + name + "' takes no value");
            if (WriteOut(name == "help" ? Help() : about_.Name + " " + about_.Version + "\n")) return 0;
            Say(std::string("write error: ") + std::strerror(errno));
            return 1;
        }
        const auto own = std::find_if(about_.Options.begin(), about_.Options.end(), [&](const TOption& o) { return o.Name == name; });
        const bool toolkitValue = Among(name, ToolkitOptionsWithValue);
        if (own == about_.Options.end() && !toolkitValue && !Among(name, ToolkitSwitches))
            return Refuse("unknown option '" + word + "'");
        const bool takesValue = own != about_.Options.end() ? !own->Argument.empty() : toolkitValue;
        if (!takesValue && value) return Refuse("option '" + word + "' takes no value");
        // The toolkit reads its options' values only from the next word.
        if (toolkitValue && value)
            return Refuse("option '" + word + "' must have its value apart: '" + word.substr(0, word.find('=')) + " " + *value + "'");
        if (takesValue && !value) {
            if (i + 1 >= argc) return Refuse("option '" + word + "' needs a value");
            // A word with two dashes is an option (or the end of them), never a
            // value: one forgotten value must not take the next option's place.
            // A word with one dash may be a value, such as a negative number.
            const std::string next = argv[i + 1];
            if (next.starts_with("--")) return Refuse("option '" + word + "' needs a value, not '" + next + "'");
            value = next;
            ++i;
        }
        if (own != about_.Options.end() && own->Number && value) {
            const TWholeNumbers& range = *own->Number;
            const std::optional<long> number = WholeNumber(*value);
            if (!number || *number < range.Least || *number > range.Most)
                return Refuse("the " + name + " must be " + std::to_string(range.Least) + ".." + std::to_string(range.Most) +
                              (range.Unit.empty() ? "" : " " + range.Unit) + ", not '" + *value + "'");
            numbers_[name] = *number;
        }
        given_[name] = value.value_or("");
    }
    return std::nullopt;
}

int TCommandLine::Refuse(const std::string& what) const
{
    Say(what + "\nTry '" + about_.Name + " --help' for more.");
    return 2;
}

bool TCommandLine::Has(const std::string& name) const { return given_.count(name) != 0; }

std::optional<std::string> TCommandLine::ValueOf(const std::string& name) const
{
    const auto found = given_.find(name);
    if (found == given_.end()) return std::nullopt;
    return found->second;
}

std::optional<long> TCommandLine::NumberOf(const std::string& name) const
{
    const auto found = numbers_.find(name);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
}

std::string TCommandLine::Help() const
{
    std::string text = "Usage: " + about_.Name + " [OPTION]...\n" + FillParagraphs(about_.Summary) + "\n" +
                       FillParagraphs(about_.Description) + "\nOptions:\n";
    const auto line = [&](const std::string& left, const std::string& help) {
        std::string padded = "  " + left;
        padded.resize(std::max(padded.size() + 2, OptionTextColumn), ' ');
        text += Fill(padded, help, OptionTextColumn);
    };
    for (const TOption& option : about_.Options)
        line("--" + option.Name + (option.Argument.empty() ? "" : " " + option.Argument), option.Help);
    line("-h, --help", "show this help and end");
    line("--version", "show the version and end");
    text += FillParagraphs("The toolkit's own options, such as -platform NAME or -display DISPLAY, also apply.") + "\n";
    text += "The manual page tells more: man 6 " + about_.Name + "\n";
    return text;
}
