#pragma once

#include "link/PortInfo.h"
#include "protocol/OperationReplies.h"
#include "protocol/operations/FirmwareUpload.h"
#include "protocol/operations/MemoryDownload.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class TOperationsHost;

// The two long operations of a device: the download of its memory into a .dump file
// (operation 2, the recorded blocks; 3, the whole memory) and the upload of a firmware image
// (operation 1). One runs at a time. Each always ends, and says how: finished, failed or
// cancelled; a download writes its file only when every block is in.
class TOperations : public QObject, public OperationReplies
{
    Q_OBJECT

public:
    TOperations(TOperationsHost &host, QObject *parent);
    ~TOperations() override;

    // Starts `operation` on `device`; `path` stands in for the file dialog. False when it does
    // not start (nothing to download, no file chosen, an image that cannot be read).
    bool Start(TPortInfo &device, int operation, const QString &path = QString());
    // The user stops the running operation: nothing is written, the device is left as it is.
    void Cancel();
    // The device stopped being the current one, or went away.
    void DeviceLeft(const TPortInfo &device);
    bool Running() const;
    int Current() const { return m_operation; }

    bool memoryLine(QByteArrayView line) override;
    void firmwareRequest(QByteArrayView chunk) override;

    // A file name with only the characters that are safe in one.
    static QString SafeFileName(const QString &text);
    // IMEI_name_DD-MM-YYYY.dump
    static QString ProposedDumpName(const TPortInfo &device, const QDate &today);

Q_SIGNALS:
    // `state`: "end", "failed" or "cancelled".
    void Ended(int operation, const QString &state, const QString &detail);

private:
    bool StartDownload(TPortInfo &device, int operation, QString path);
    bool StartUpload(TPortInfo &device, QString path);
    void Watch();
    void Send(const QList<QByteArray> &strings);
    void Progress(qint64 position, qint64 count, bool force = false);
    // Ends the running operation; the hint says how.
    void End(const QString &state, int hintKind, const QString &hint);
    QString Tr(const QString &key) const;

    TOperationsHost &m_host;
    QPointer<TPortInfo> m_device;
    int m_operation = TPortInfo::NoOperation;
    std::unique_ptr<TMemoryDownload> m_download;
    std::unique_ptr<TFirmwareUpload> m_upload;
    QString m_path;
    QElapsedTimer m_clock; // since the operation started
    qint64 m_lastProgressMs = -1;
    QTimer m_watch;
};
