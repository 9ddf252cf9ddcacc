#include "platform/Application.h"

#include "platform/EndingWatchdog.h"
#include "LayerAccess.h"
#include "SignalWatcher.h"
#include "ToolkitMessages.h"
#include "WaylandBuffers.h"
#include "platform/CommandLine.h"
#include "platform/Form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QIcon>
#include <QWindow>



TApplication Application;

namespace {

// Keeps what the application object leaves standing, when the process ends
// from inside the message loop, reachable to the very end, so that a leak
// check at exit does not count it.
void Abandon(void* object)
{
    static auto* kept = new std::vector<void*>;
    kept->push_back(object);
}

} // namespace

struct TApplication::Toolkit {
    // First in, last out: it outlives the toolkit's teardown.
    TEndingWatchdog watchdog;
    // Caught before the toolkit starts, then handed to the watcher; a signal
    // while the toolkit is torn down arms the watchdog.
    // Until the message loop can take a request to end, there is nothing to
    // save: the program ends at once, even while the toolkit waits on a
    // display that does not answer (grabbed by another client, or stopped).
    TEndingSignals endingSignals{EndProgramAtOnce};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<SignalWatcher> sessionSignals;
};

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    // Still running here means exit() was called from inside the message
    // loop, as the toolkit does when the display goes away. Tearing windows
    // down then would touch a dead connection, so the process just ends.
    if (toolkit_) {
        for (auto& form : forms_) Abandon(form.release());
        Abandon(toolkit_.release());
    }
}

void TApplication::Initialize(int& argc, char** argv, const TCommandLine& commandLine)
{
    if (toolkit_) return;
    displayName_ = commandLine.ValueOf("display").value_or("");
    const std::string& programName = commandLine.ProgramName();
    toolkit_ = std::make_unique<Toolkit>();
    UseSharedMemoryBuffersOnWayland();
    {
        const ToolkitMessages startup(displayName_);
        startup.RefuseUnworkableSettings();
        // The declared name, not the one the program was started by (a link
        // may have another): the desktop matches the window by it.
        QCoreApplication::setApplicationName(QString::fromStdString(programName));
        toolkit_->app = std::make_unique<QApplication>(argc, argv);
        startup.RefuseUnusableScreens();
    }
    // The program's name names its launcher and icon, so that desktops match
    // the windows to them.
    const QString name = QCoreApplication::applicationName();
    QGuiApplication::setDesktopFileName(name);
    QApplication::setWindowIcon(QIcon::fromTheme(name));
    // The message loop ends on Terminate, which the main form's closing
    // calls, and so does a session's request to end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    toolkit_->sessionSignals = std::make_unique<SignalWatcher>(toolkit_->endingSignals, [this] { Terminate(); });
    terminated_ = false;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    TLayerAccess::Create(*created);
}

void TApplication::Run()
{
    if (TForm* main = MainForm(); main != nullptr && !terminated_) main->Show();
    while (!terminated_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Finalize();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A loop that calls this between frames draws none while nobody can see
    // the main window (minimised, or unmapped): the wait lasts until it is
    // shown again or the program is to end, and takes no processor.
    while (!terminated_ && MainFormUnseen()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // processEvents leaves objects that asked to be deleted later alone while
    // it runs inside a handler (the toolkit's widgets post such requests), so
    // they are deleted here; otherwise a long animation would pile them up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TApplication::MainFormUnseen() const
{
    const TForm* main = MainForm();
    if (main == nullptr) return false;
    const QWidget* widget = TLayerAccess::Widget(*main);
    const QWindow* window = widget != nullptr ? widget->windowHandle() : nullptr;
    return window != nullptr && widget->isVisible() && !window->isExposed();
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void TApplication::Finalize()
{
    // Tearing the windows and the toolkit down talks to the display; one
    // that does not answer (grabbed by another client, or stopped) must not
    // keep the program from ending.
    if (toolkit_) TEndingWatchdog::Arm();
    forms_.clear();
    toolkit_.reset();
}
