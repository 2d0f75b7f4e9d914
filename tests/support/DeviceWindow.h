#pragma once

#include "link/Device.h"
#include "protocol/ReceivePipeline.h"
#include "shell/DevicePresenter.h"
#include "shell/MainWindow.h"
#include "support/FakePorts.h"

#include <memory>

// The main window, in English, with one pseudo-terminal plugged in as its device. The test
// plays the terminal: what it feeds arrives as a chunk of the device's port, what the program
// writes is read from the pty. The data folder is the test's to set up.
class DeviceWindow
{
public:
    explicit DeviceWindow(const QString &hardwareId = FakePorts::TerminalId,
                          Options options = Options())
    {
        auto fake = std::make_unique<FakePorts>();
        ports = fake.get();
        ports->plug(pty, hardwareId);
        options.language = 1;
        window = std::make_unique<MainWindow>(options, std::move(fake));
    }

    MainWindow *operator->() const { return window.get(); }
    MainWindow *get() const { return window.get(); }

    void feed(const QByteArray &chunk)
    {
        window->pipeline()->receive(window->currentDevice(), chunk);
    }

    // The terminal is pulled out and plugged in again.
    void unplug()
    {
        ports->unplug(pty);
        window->devicePresenter()->rescanPorts();
    }
    void plugIn(const QString &hardwareId = FakePorts::TerminalId)
    {
        ports->plug(pty, hardwareId);
        window->devicePresenter()->rescanPorts();
    }

    PtyPair pty;
    FakePorts *ports = nullptr; // owned by the window
    std::unique_ptr<MainWindow> window;
};
