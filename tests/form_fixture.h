#pragma once

#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Control.h"
#include "platform/testing/FormTesting.h"

#include <QApplication>
#include <QTest>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Starts the application object for one test, as a program starts it after
// reading its command line, and frees it, forms and all, afterwards.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TCommandLine commandLine({.Name = name_});
        Application.Initialize(argc_, argv_, commandLine);
    }
    void TearDown() override { FinalizeApplication(); }

    // Creates the main form, shows it and waits until it is the active window.
    template <typename F>
    void ShowMainForm(F*& form)
    {
        Application.CreateForm(form);
        form->Show();
        WidgetOf(*form)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*form)));
    }

    // Grabs what a control shows, in its own pixels.
    static QImage Grab(const TControl& control)
    {
        return WidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    int argc_ = 1;
    char name_[16] = "form_test";
    char* argv_[2] = {name_, nullptr};
};

// Counts the steps a viewer's blobs take, looked at on each pass of its loop:
// a frame is drawn where they have moved, and passes alone prove nothing.
template <typename Blobs>
class StepCounter {
public:
    explicit StepCounter(const Blobs& blobs) : blobs_(blobs) {}
    // Looks at the blobs now, counting a step when they moved since the last look; returns the count.
    int Watch()
    {
        if (looked_ && blobs_ != last_) ++steps_;
        last_ = blobs_;
        looked_ = true;
        return steps_;
    }
    int Steps() const { return steps_; }

private:
    const Blobs& blobs_;
    Blobs last_{};
    bool looked_ = false;
    int steps_ = 0;
};

// Calls a probe on every pass of the event loop, including each message
// processing of a running animation, until it goes out of scope.
class LoopProbe {
public:
    explicit LoopProbe(std::function<void(int pass)> probe) : probe_(std::move(probe))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { probe_(pass_++); });
        timer_.start();
    }
    int Passes() const { return pass_; }

private:
    std::function<void(int)> probe_;
    QTimer timer_;
    int pass_ = 0;
};

// Returns the text of the message box the layer shows over a window, and
// closes it; empty when no box is shown.
inline QString TakeMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        const QString text = box->text();
        QWidget* window = box->parentWidget();
        box->close();
        // The window under the box gets the focus back, as a window manager gives it.
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return text;
    }
    return {};
}

// Sends a key where a real key goes: to the focused control, or else to the window.
inline void PressKey(QWidget* window, Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : window, key);
}

// Clicks a viewer's START and calls probe on every message processing of the
// animation until it ends. An animation still running after many passes
// fails the test and is stopped by forceStop.
inline void Animate(QWidget* start, const std::function<void(int pass)>& probe, const std::function<void()>& forceStop,
                    int maxPasses = 5000)
{
    LoopProbe loop([&](int pass) {
        if (pass == maxPasses) {
            ADD_FAILURE() << "the animation did not stop";
            forceStop();
            return;
        }
        probe(pass);
    });
    QTest::mouseClick(start, Qt::LeftButton);
}

// Drives a viewer's main form: the application object set up, the form shown,
// START and Escape at hand. The viewer's form and stop flag are named by
// their addresses.
template <typename Form, Form** form, bool* stopRequested>
class ViewerFixture : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        *stopRequested = false;
        ShowMainForm(*form);
    }

    QWidget* Window() const { return WidgetOf(**form); }
    QWidget* Start() const { return WidgetOf((*form)->Button1); }
    QImage Screen() const { return Grab(**form); }
    void ClickStart() { QTest::mouseClick(Start(), Qt::LeftButton); }
    void PressEscape() { PressKey(Window(), Qt::Key_Escape); }

    // Clicks START and calls probe on every message processing of the animation.
    void Animate(const std::function<void(int pass)>& probe, int maxPasses = 5000)
    {
        ::Animate(Start(), probe, [] { *stopRequested = true; }, maxPasses);
    }
};
