#pragma once

#include "link/PortInfo.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"
#include "support/FakePorts.h"

#include <memory>

// The main window, in English, with one pseudo-terminal plugged in as its device. The test
// plays the terminal: what it feeds arrives as a chunk of the device's port, what the program
// writes is read from the pty. The data folder is the test's to set up.
class DeviceWindow
{
public:
    explicit DeviceWindow(const QString &hardwareId = FakePorts::TerminalId)
    {
        auto ports = std::make_unique<FakePorts>();
        ports->Plug(pty, hardwareId);
        TOptions options;
        options.Language = 1;
        window = std::make_unique<TMF>(options, std::move(ports));
    }

    TMF *operator->() const { return window.get(); }
    TMF *get() const { return window.get(); }

    void Feed(const QByteArray &chunk) { window->Pipeline()->receive(window->Q(), chunk); }

    PtyPair pty;
    std::unique_ptr<TMF> window;
};
