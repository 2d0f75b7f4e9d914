#pragma once

#include "protocol/ProtocolVersion.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class Device;
class DeviceList;
class QLabel;
class QTimer;
class ReceivePipeline;
class Replay;

// What the caption bar says about the exchange: the port, the protocol generation and whether
// the device is connected, being recognised, paused or lost. It also tells when the values on
// show stop being refreshed, and when a device talks but is never recognised.
class ConnectionStatus : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        NoDevice,
        Recognising, // the protocol is being detected
        Unrecognised,
        Connected,
        Paused,
        Lost,
        Replaying, // a capture is played back instead of a device
        ReplayEnded
    };

    // How long a device may talk without being recognised before the user is told.
    static constexpr int RecognitionTimeoutMs = 10000;

    ConnectionStatus(DeviceList &devices, ReceivePipeline &pipeline, QLabel *label);

    State state() const { return m_state; }
    QString text() const;
    void setLanguage(int language);
    // Looks again at the device and the pipeline.
    void update();
    // While no device is chosen, the bar names the capture `fileName` and follows its replay.
    void followReplay(const Replay &replay, const QString &fileName);

Q_SIGNALS:
    // The values on show are no longer being refreshed.
    void valuesStale();
    // The device has talked for a while in nothing the decoders know.
    void unrecognised();

private:
    void follow(Device *device);

    DeviceList &m_devices;
    ReceivePipeline &m_pipeline;
    QLabel *m_label;
    QTimer *m_recognition;
    QPointer<Device> m_followed;
    QString m_port;
    State m_state = NoDevice;
    bool m_lost = false;
    enum
    {
        NoReplay,
        ReplayRunning,
        ReplayDone
    } m_replay = NoReplay;
    int m_language = 0;
};
