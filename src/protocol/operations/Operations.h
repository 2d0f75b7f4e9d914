#pragma once

#include "core/HintKind.h"
#include "link/Device.h"
#include "protocol/OperationReplies.h"
#include "protocol/operations/FirmwareUpload.h"
#include "protocol/operations/MemoryDownload.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class OperationsHost;

// The two long operations of a device: the download of its memory into a .dump file
// (operation 2, the recorded blocks; 3, the whole memory) and the upload of a firmware image
// (operation 1). One runs at a time. Each always ends, and says how: finished, failed or
// cancelled; a download writes its file only when every block is in.
class Operations : public QObject, public OperationReplies
{
    Q_OBJECT

public:
    Operations(OperationsHost &host, QObject *parent);
    ~Operations() override;

    // Starts `operation` on `device`; `path` stands in for the file dialog. False when it does
    // not start (nothing to download, no file chosen, an image that cannot be read).
    bool start(Device &device, int operation, const QString &path = QString());
    // The user stops the running operation: nothing is written, the device is left as it is.
    void cancel();
    // The device stopped being the current one, or went away.
    void deviceLeft(const Device &device);
    bool running() const;
    int current() const { return m_operation; }

    bool memoryLine(QByteArrayView line) override;
    void firmwareRequest(QByteArrayView chunk) override;

    // A file name with only the characters that are safe in one.
    static QString safeFileName(const QString &text);
    // IMEI_name_DD-MM-YYYY.dump
    static QString proposedDumpName(const Device &device, const QDate &today);

Q_SIGNALS:
    // `state`: "end", "failed" or "cancelled"; `path` the file written or read, for `device`
    // (nullptr once it is gone).
    void ended(int operation, const QString &state, const QString &detail, const QString &path,
               Device *device);

private:
    bool startDownload(Device &device, int operation, QString path);
    bool startUpload(Device &device, QString path);
    void watch();
    void send(const QByteArray &string);
    void progress(qint64 position, qint64 count, bool force = false);
    // Ends the running operation; the hint says how.
    void end(const QString &state, HintKind hintKind, const QString &hint);
    QString translated(const QString &key) const;

    OperationsHost &m_host;
    QPointer<Device> m_device;
    int m_operation = Device::NoOperation;
    std::unique_ptr<MemoryDownload> m_download;
    std::unique_ptr<FirmwareUpload> m_upload;
    QString m_path;
    QElapsedTimer m_clock; // since the operation started
    qint64 m_lastProgressMs = -1;
    QTimer m_watch;
};
