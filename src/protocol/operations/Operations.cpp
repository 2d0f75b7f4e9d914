#include "protocol/operations/Operations.h"

#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "protocol/operations/OperationsHost.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int WatchMs = 250;
constexpr qint64 ProgressTraceMs = 250;
const QByteArray FirmwareStart = ">D 3;0\r\n";

// "m:ss", or "h:mm:ss" from an hour on.
QString duration(qint64 seconds)
{
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(minutesAndSeconds.rightJustified(5, u'0'));
}

} // namespace

TOperations::TOperations(TOperationsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &TOperations::Watch);
}

TOperations::~TOperations() = default;

bool TOperations::Running() const
{
    return m_device != nullptr;
}

QString TOperations::Tr(const QString &key) const
{
    return Translate(m_host.Language(), key);
}

QString TOperations::SafeFileName(const QString &text)
{
    QString safe;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')
            safe += c;
    }
    return safe;
}

QString TOperations::ProposedDumpName(const TPortInfo &device, const QDate &today)
{
    return SafeFileName(device.DeviceIMEI()) + u'_' + SafeFileName(device.DeviceName()) + u'_' +
           today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".dump");
}

bool TOperations::Start(TPortInfo &device, int operation, const QString &path)
{
    if (Running()) {
        m_host.MainHintShow(2, Tr(QStringLiteral("mes_operationbusy")));
        return false;
    }
    switch (operation) {
    case TPortInfo::FirmwareUpload:
        return StartUpload(device, path);
    case TPortInfo::RecordedMemory:
    case TPortInfo::WholeMemory:
        return StartDownload(device, operation, path);
    default:
        return false;
    }
}

bool TOperations::StartDownload(TPortInfo &device, int operation, QString path)
{
    // The block store's own numbers, as they stand now: the file store's records that arrive
    // meanwhile do not move them.
    const qint32 first = device.FMemoryOffset;
    const qint32 blocks =
        operation == TPortInfo::WholeMemory ? device.FBlockCount : device.FBlockWrite;
    if (first == 0 || device.FBlockCount == 0 || blocks <= 0) {
        m_host.MainHintShow(1, Tr(QStringLiteral("mes_devicememoryempty")));
        return false;
    }
    if (path.isEmpty())
        path = m_host.ChooseDumpFile(ProposedDumpName(device, QDate::currentDate()));
    if (path.isEmpty())
        return false;

    m_device = &device;
    m_operation = operation;
    m_path = path;
    m_clock.start();
    m_download = std::make_unique<TMemoryDownload>(first, blocks, 0);
    device.FOperation = quint8(operation);
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), operation},
                  {QStringLiteral("state"), QStringLiteral("start")},
                  {QStringLiteral("detail"), QStringLiteral("blocks %1 to %2 into %3")
                                                 .arg(first)
                                                 .arg(qint64(first) + blocks - 1)
                                                 .arg(path)}});
    Progress(0, blocks, true);
    Send(m_download->Start());
    m_watch.start();
    return true;
}

bool TOperations::StartUpload(TPortInfo &device, QString path)
{
    if (path.isEmpty())
        path = m_host.ChooseFirmwareFile();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_fileopenerror")));
        return false;
    }
    QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_fileopenerror")));
        return false;
    }
    if (image.isEmpty()) {
        m_host.MainHintShow(0, Tr(QStringLiteral("mes_firmwareempty")));
        return false;
    }

    m_device = &device;
    m_operation = TPortInfo::FirmwareUpload;
    m_path = path;
    m_clock.start();
    m_upload = std::make_unique<TFirmwareUpload>(std::move(image), 0);
    device.FOperation = TPortInfo::FirmwareUpload;
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), TPortInfo::FirmwareUpload},
                  {QStringLiteral("state"), QStringLiteral("start")},
                  {QStringLiteral("detail"),
                   QStringLiteral("%1 bytes from %2").arg(m_upload->Size()).arg(path)}});
    Progress(0, m_upload->Size(), true);
    Send({FirmwareStart});
    m_watch.start();
    return true;
}

void TOperations::Send(const QList<QByteArray> &strings)
{
    for (const QByteArray &string : strings) {
        if (m_device)
            m_device->SendAnsiString(string);
    }
}

void TOperations::Progress(qint64 position, qint64 count, bool force)
{
    m_host.SetLanguageIndicator(position, count);
    const double seconds = m_clock.elapsed() / 1000.0;
    const double rate = seconds > 0 ? position / seconds : 0;
    const QString left =
        rate > 0 ? duration(qint64((count - position) / rate)) : QStringLiteral("…");
    const bool download = m_operation != TPortInfo::FirmwareUpload;
    const QString details = download ? Tr(QStringLiteral("ProgressBlocks"))
                                           .arg(position)
                                           .arg(count)
                                           .arg(rate, 0, 'f', 1)
                                           .arg(left)
                                     : Tr(QStringLiteral("ProgressKilobytes"))
                                           .arg(position / 1024)
                                           .arg((count + 1023) / 1024)
                                           .arg(rate / 1024, 0, 'f', 1)
                                           .arg(left);
    m_host.ShowProgressText(Tr(download ? QStringLiteral("mes_devicememoryreading")
                                        : QStringLiteral("mes_deviceupdateloading")) +
                            QStringLiteral(" — ") + details);
    const qint64 now = m_clock.elapsed();
    if (force || m_lastProgressMs < 0 || now - m_lastProgressMs >= ProgressTraceMs ||
        position == count) {
        m_lastProgressMs = now;
        Trace::write({{QStringLiteral("t"), QStringLiteral("progress")},
                      {QStringLiteral("pos"), position},
                      {QStringLiteral("count"), count}});
    }
}

bool TOperations::memoryLine(QByteArrayView line)
{
    if (!m_download)
        return false;
    if (!line.startsWith(">FD=")) {
        Watch(); // any other line is a chance to look at the time, as the timer does
        return false;
    }
    QList<QByteArray> requests;
    const TMemoryDownload::Reply reply = m_download->Take(line, m_clock.elapsed(), &requests);
    Send(requests);
    Progress(m_download->Accepted(), m_download->Count());
    if (!m_download->Complete())
        return reply == TMemoryDownload::Reply::Accepted;

    const QByteArray data = m_download->Data();
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) {
        Trace::write({{QStringLiteral("t"), QStringLiteral("file")},
                      {QStringLiteral("path"), m_path},
                      {QStringLiteral("bytes"), data.size()}});
        End(QStringLiteral("end"), 1, Tr(QStringLiteral("mes_filesave")));
    } else {
        End(QStringLiteral("failed"), 0,
            Tr(QStringLiteral("mes_filesaveerror")) + QStringLiteral(": ") + file.errorString());
    }
    return true;
}

void TOperations::firmwareRequest(QByteArrayView chunk)
{
    if (!m_upload || chunk.size() != TFirmwareUpload::RequestSize)
        return;
    const QByteArray answer = m_upload->Answer(chunk, m_clock.elapsed());
    Progress(qMin(m_upload->Offset(), m_upload->Size()), m_upload->Size());
    Send({answer});
}

void TOperations::Watch()
{
    if (m_download) {
        QList<QByteArray> requests;
        switch (m_download->Check(m_clock.elapsed(), &requests)) {
        case TMemoryDownload::Watch::Repeated:
            Send(requests);
            break;
        case TMemoryDownload::Watch::Expired:
            End(QStringLiteral("failed"), 0, Tr(QStringLiteral("mes_filesaveerror")));
            break;
        case TMemoryDownload::Watch::Waiting:
            break;
        }
    } else if (m_upload && m_upload->Finished(m_clock.elapsed())) {
        End(QStringLiteral("end"), 1, Tr(QStringLiteral("mes_firmwaresent")));
    } else if (m_upload && m_upload->Silent(m_clock.elapsed())) {
        End(QStringLiteral("failed"), 0, Tr(QStringLiteral("mes_firmwarestopped")));
    }
}

void TOperations::Cancel()
{
    if (Running())
        End(QStringLiteral("cancelled"), 2, Tr(QStringLiteral("mes_operationcancelled")));
}

void TOperations::DeviceLeft(const TPortInfo &device)
{
    if (m_device == &device)
        End(QStringLiteral("cancelled"), 0, Tr(QStringLiteral("mes_operationstopped")));
}

void TOperations::End(const QString &state, int hintKind, const QString &hint)
{
    const int operation = m_operation;
    QString detail = hint;
    if (m_download && state != u"end")
        detail += QStringLiteral(" (%1 of %2 blocks, nothing written)")
                      .arg(m_download->Accepted())
                      .arg(m_download->Count());
    TPortInfo *device = m_device;
    m_device = nullptr;
    m_operation = TPortInfo::NoOperation;
    m_download.reset();
    m_upload.reset();
    m_watch.stop();
    m_lastProgressMs = -1;
    if (device)
        device->FOperation = TPortInfo::NoOperation;
    m_host.SetLanguageIndicator(0, 0);
    m_host.MainHintShow(hintKind, hint);
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), operation},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("detail"), detail}});
    Q_EMIT Ended(operation, state, detail);
}
