#pragma once

#include <memory>
#include <string>
#include <vector>

class TCommandLine;
class TForm;

// The program's application object: it owns the forms and runs the message loop.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the windowing system for the program the command line read:
    // its declared name, which its messages begin with and the desktop knows
    // it by (whatever name it was started by), and the display -display
    // names. The arguments are the toolkit's own (such as -platform).
    void Initialize(int& argc, char** argv, const TCommandLine& commandLine);

    // Every main window has its own taskbar entry on Linux desktops; the flag records the design.
    bool MainFormOnTaskbar = false;

    // Creates a form from its design and keeps it until the program ends; the first is the main form.
    template <typename T>
    void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        AdoptForm(std::move(form));
    }

    // Shows the main form and handles messages until Terminate; then frees the forms.
    void Run();
    // Handles every waiting message (input, paints, close requests) and
    // returns; while nobody can see the main form (minimised, or unmapped),
    // it waits, using no processor, until it is shown again or Terminate.
    void ProcessMessages();
    // Ends the message loop; the main form closing calls it.
    void Terminate();
    // True once Terminate has been called.
    bool Terminated() const { return terminated_; }

    // The first form created, which the program shows and whose closing ends it.
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

private:
    friend struct TLayerAccess;

    void AdoptForm(std::unique_ptr<TForm> form);
    // Frees the forms and shuts the windowing system down.
    void Finalize();
    // True while the main form is shown but nobody can see it: minimised, or unmapped.
    bool MainFormUnseen() const;

    struct Toolkit;
    std::unique_ptr<Toolkit> toolkit_;
    // The display -display named, or empty for the one DISPLAY names.
    std::string displayName_;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

extern TApplication Application;
