/*
 * Turns an exception that escaped an event handler into text, passes it to Say, then shows it in a
 * message box where widgets can exist.
 */
#include "HandlerCall.h"

#include "LayerAccess.h"

#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>

#include <string>

namespace {

std::string MessageOf(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        // Reached for thrown values not derived from std::exception, such as an int.
        return "an unknown error";
    }
}

} // namespace

void ReportHandlerException(std::exception_ptr exception)
{
    const std::string message = MessageOf(exception);
    const QString program = QCoreApplication::applicationName();
    Say(message);
    // Widgets need a QApplication; without one, Say is the whole report.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QWidget* window = Application.MainForm() != nullptr ? TLayerAccess::Widget(*Application.MainForm()) : nullptr;
    auto* box = new QMessageBox(QMessageBox::Critical, window != nullptr ? window->windowTitle() : program,
                                QString::fromStdString(message), QMessageBox::Ok, window);
    // show() returns at once and no pointer is kept, so the box deletes itself on closing, or goes
    // with its parent window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}
