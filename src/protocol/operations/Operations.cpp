/*
 * Drives one long device operation at a time, from the choice of file to the final signal. start()
 * sets up either m_download or m_upload and sends the first string; after that, received lines and
 * chunks produce the next strings to send, while a timer looks for silence. Times given to both
 * helpers come from m_clock, which restarts with each operation. Every finish, failure or
 * cancellation goes through end(), which returns the object to idle before it tells the device,
 * the host and the listeners.
 */
#include "protocol/operations/Operations.h"

#include "core/SafeFile.h"
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "protocol/operations/OperationsHost.h"

#include <QDate>

namespace {

// The timer's period is also about how late a silence can be noticed when no lines arrive.
constexpr int WatchMs = 250;
constexpr qint64 ProgressTraceMs = 250;
const QByteArray FirmwareStart = ">D 3;0\r\n";

// "m:ss", or "h:mm:ss" from an hour on.
QString duration(qint64 seconds)
{
    // 75 seconds give "1:15". The minutes are taken modulo 60 because the hours are added
    // separately below.
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    // The minutes get their leading zero only here: 3725 seconds give "2:05" above, padded to
    // "02:05", and so "1:02:05".
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(minutesAndSeconds.rightJustified(5, u'0'));
}

} // namespace

Operations::Operations(OperationsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &Operations::watch);
}

Operations::~Operations() = default;

bool Operations::running() const
{
    return m_device != nullptr;
}

QString Operations::translated(const QString &key) const
{
    return translate(m_host.context().language(), key);
}

QString Operations::safeFileName(const QString &text)
{
    // Letters and digits of any script stay, since QChar tests by Unicode category. Spaces,
    // slashes and other signs are dropped rather than replaced, so "Unit 7/A" becomes "Unit7A" and
    // different texts can give the same name.
    QString safe;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')
            safe += c;
    }
    return safe;
}

QString Operations::proposedDumpName(const Device &device, const QDate &today)
{
    // Both underscores are written even when a part is empty, so the date keeps its place after
    // the second one.
    return safeFileName(device.imei()) + u'_' + safeFileName(device.name()) + u'_' +
           today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".dump");
}

bool Operations::start(Device &device, int operation, const QString &path)
{
    // The helpers, the path and the clock exist once, so a second start would overwrite those of
    // the operation under way.
    if (running()) {
        m_host.context().showHint(HintKind::Notice,
                                  translated(QStringLiteral("mes_operationbusy")));
        return false;
    }
    switch (operation) {
    case Device::FirmwareUpload:
        return startUpload(device, path);
    case Device::RecordedMemory:
    case Device::WholeMemory:
        return startDownload(device, operation, path);
    default:
        return false;
    }
}

bool Operations::startDownload(Device &device, int operation, QString path)
{
    // The block store's own numbers, as they stand now: the file store's records that arrive
    // meanwhile do not move them.
    const Device::MemoryGeometry memory = device.memoryGeometry();
    const qint32 first = memory.firstBlock;
    const qint32 blocks =
        operation == Device::WholeMemory ? memory.blockCount : memory.blocksWritten;
    // A first block of 0 is treated like an empty memory. This comes before the file dialog, so
    // the user is not asked for a file that would get no data.
    if (first == 0 || memory.blockCount == 0 || blocks <= 0) {
        m_host.context().showHint(HintKind::Success,
                                  translated(QStringLiteral("mes_devicememoryempty")));
        return false;
    }
    if (path.isEmpty())
        path = m_host.chooseDumpFile(proposedDumpName(device, QDate::currentDate()));
    // Still empty means the dialog was cancelled. No member has changed up to here, so the object
    // stays idle.
    if (path.isEmpty())
        return false;

    // The members are set before the calls below that rely on them: send() drops strings while
    // m_device is null, and progress() picks its wording by m_operation. The clock starts just
    // before the download is made, so the 0 passed to it is the present moment.
    m_device = &device;
    m_operation = operation;
    m_path = path;
    m_clock.start();
    m_download = std::make_unique<MemoryDownload>(first, blocks, 0);
    device.setRunningOperation(quint8(operation));
    // The last block is inclusive: 100 blocks from 16 are traced as "blocks 16 to 115". The sum is
    // widened so that it cannot overflow 32 bits.
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), operation},
                  {QStringLiteral("state"), QStringLiteral("start")},
                  {QStringLiteral("detail"), QStringLiteral("blocks %1 to %2 into %3")
                                                 .arg(first)
                                                 .arg(qint64(first) + blocks - 1)
                                                 .arg(path)}});
    progress(0, blocks, true);
    send(m_download->start());
    m_watch.start();
    return true;
}

bool Operations::startUpload(Device &device, QString path)
{
    // A script names its image; one chosen in the dialog is asked about once more, with its
    // size and the terminal it goes to.
    const bool chosen = path.isEmpty();
    // Whether the dialog was used has to be noted before the path is filled in, because the
    // confirmation further down depends on it.
    if (chosen)
        path = m_host.chooseFirmwareFile();
    if (path.isEmpty())
        return false;
    QString reason;
    std::optional<QByteArray> read = SafeFile::readRegular(path, SafeFile::FirmwareCap, &reason);
    if (!read) {
        m_host.context().showHint(HintKind::Alarm,
                                  translated(QStringLiteral("mes_fileopenerror")) + u' ' + reason);
        return false;
    }
    QByteArray image = std::move(*read);
    if (image.isEmpty()) {
        m_host.context().showHint(HintKind::Alarm, translated(QStringLiteral("mes_firmwareempty")));
        return false;
    }
    if (chosen && !m_host.confirmFirmware(path, image.size()))
        return false;

    m_device = &device;
    m_operation = Device::FirmwareUpload;
    m_path = path;
    m_clock.start();
    // The image is moved into the upload and must not be read afterwards; the trace and the
    // progress below take the size from m_upload.
    m_upload = std::make_unique<FirmwareUpload>(std::move(image), 0);
    device.setRunningOperation(Device::FirmwareUpload);
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), Device::FirmwareUpload},
                  {QStringLiteral("state"), QStringLiteral("start")},
                  {QStringLiteral("detail"),
                   QStringLiteral("%1 bytes from %2").arg(m_upload->size()).arg(path)}});
    progress(0, m_upload->size(), true);
    // This is the one string the upload sends unasked. What follows goes out as answers in
    // firmwareRequest().
    send(FirmwareStart);
    m_watch.start();
    return true;
}

void Operations::send(const QByteArray &string)
{
    // An empty string is how the download says that nothing is to be sent. m_device turns null by
    // itself when the device is destroyed, so that is checked on each call.
    if (m_device && !string.isEmpty())
        m_device->send(string);
}

void Operations::progress(qint64 position, qint64 count, bool force)
{
    m_host.showProgress(position, count);
    const double seconds = m_clock.elapsed() / 1000.0;
    // The rate is the average since the start, not the current speed. With 40 of 100 blocks after
    // 10 seconds it is 4 per second, which leaves 60 / 4 = 15 seconds, "0:15". At position 0 there
    // is no rate to divide by, so an ellipsis stands for the time.
    const double rate = seconds > 0 ? position / seconds : 0;
    const QString left =
        rate > 0 ? duration(qint64((count - position) / rate)) : QStringLiteral("…");
    const bool download = m_operation != Device::FirmwareUpload;
    // Kilobytes done round down and the total rounds up: 1500 of 2500 bytes shows as 1 of 3.
    const QString details = download ? translated(QStringLiteral("ProgressBlocks"))
                                           .arg(position)
                                           .arg(count)
                                           .arg(rate, 0, 'f', 1)
                                           .arg(left)
                                     : translated(QStringLiteral("ProgressKilobytes"))
                                           .arg(position / 1024)
                                           .arg((count + 1023) / 1024)
                                           .arg(rate / 1024, 0, 'f', 1)
                                           .arg(left);
    m_host.showProgressText(translated(download ? QStringLiteral("mes_devicememoryreading")
                                                : QStringLiteral("mes_deviceupdateloading")) +
                            QStringLiteral(" — ") + details);
    const qint64 now = m_clock.elapsed();
    // The strip and its text change on every call, but the trace is thinned to one entry per
    // ProgressTraceMs. Forced calls, the first one of an operation and the full position are
    // traced regardless.
    if (force || m_lastProgressMs < 0 || now - m_lastProgressMs >= ProgressTraceMs ||
        position == count) {
        m_lastProgressMs = now;
        Trace::write({{QStringLiteral("t"), QStringLiteral("progress")},
                      {QStringLiteral("pos"), position},
                      {QStringLiteral("count"), count}});
    }
}

bool Operations::memoryLine(QByteArrayView line)
{
    if (!m_download)
        return false;
    // watch() may end the operation and destroy m_download, so nothing here may use it after that
    // call.
    if (!line.startsWith(">FD=")) {
        watch(); // any other line is a chance to look at the time, as the timer does
        return false;
    }
    QByteArray request;
    const MemoryDownload::Reply reply = m_download->take(line, m_clock.elapsed(), &request);
    send(request);
    progress(m_download->accepted(), m_download->count());
    // Before the last block, true means that this line brought a new block; duplicates and
    // rejected replies give false. The line that completes the download gives true even if the
    // file cannot be written.
    if (!m_download->complete())
        return reply == MemoryDownload::Reply::Accepted;

    // This refers to bytes owned by m_download, which end() destroys, so they are used only before
    // end() is called.
    const QByteArray &data = m_download->data();
    QString error;
    if (SafeFile::write(m_path, data, &error)) {
        Trace::write({{QStringLiteral("t"), QStringLiteral("file")},
                      {QStringLiteral("path"), m_path},
                      {QStringLiteral("bytes"), data.size()}});
        end(QStringLiteral("end"), HintKind::Success, translated(QStringLiteral("mes_filesave")));
    } else {
        end(QStringLiteral("failed"), HintKind::Alarm,
            translated(QStringLiteral("mes_filesaveerror")) + u' ' + error);
    }
    return true;
}

void Operations::firmwareRequest(QByteArrayView chunk)
{
    // Only a chunk of exactly the request size counts; others are ignored without an answer and
    // without a change to the upload.
    if (!m_upload || chunk.size() != FirmwareUpload::RequestSize)
        return;
    const QByteArray answer = m_upload->answer(chunk, m_clock.elapsed());
    // The offset is capped at the image size so that the progress shown does not pass its total.
    progress(qMin(m_upload->offset(), m_upload->size()), m_upload->size());
    send(answer);
}

void Operations::watch()
{
    // At most one helper exists. For an upload, finished() is asked before silent(), so an upload
    // for which both hold ends as a success.
    if (m_download) {
        QByteArray request;
        switch (m_download->check(m_clock.elapsed(), &request)) {
        case MemoryDownload::Watch::Repeated:
            send(request);
            break;
        case MemoryDownload::Watch::Expired:
            end(QStringLiteral("failed"), HintKind::Alarm,
                translated(QStringLiteral("mes_filesaveerror")));
            break;
        case MemoryDownload::Watch::Waiting:
            break;
        }
    } else if (m_upload && m_upload->finished(m_clock.elapsed())) {
        end(QStringLiteral("end"), HintKind::Success,
            translated(QStringLiteral("mes_firmwaresent")));
    } else if (m_upload && m_upload->silent(m_clock.elapsed())) {
        end(QStringLiteral("failed"), HintKind::Alarm,
            translated(QStringLiteral("mes_firmwarestopped")));
    }
}

void Operations::cancel()
{
    // Without this test an idle object would still show a hint and emit ended() for no operation.
    if (running())
        end(QStringLiteral("cancelled"), HintKind::Notice,
            translated(QStringLiteral("mes_operationcancelled")));
}

void Operations::deviceLeft(const Device &device)
{
    // Compared by address, so another device leaving does not disturb the operation, and an idle
    // object, whose m_device is null, never matches.
    if (m_device == &device)
        end(QStringLiteral("cancelled"), HintKind::Alarm,
            translated(QStringLiteral("mes_operationstopped")));
}

void Operations::end(const QString &state, HintKind hintKind, const QString &hint)
{
    // Copied first because the member is reset below, while the trace and the signal still need
    // the number.
    const int operation = m_operation;
    QString detail = hint;
    // The counts have to be read before the download is destroyed. A cancelled one may add " (12
    // of 80 blocks, nothing written)"; this goes to the trace and the signal, not into the hint
    // shown.
    if (m_download && state != u"end")
        detail += QStringLiteral(" (%1 of %2 blocks, nothing written)")
                      .arg(m_download->accepted())
                      .arg(m_download->count());
    // The object is made idle before anything outside is called, so code that reacts to the calls
    // below finds running() false.
    Device *device = m_device;
    m_device = nullptr;
    m_operation = Device::NoOperation;
    m_download.reset();
    m_upload.reset();
    m_watch.stop();
    m_lastProgressMs = -1;
    // Null when the device was destroyed during the operation; the host and the listeners are
    // still told.
    if (device)
        device->setRunningOperation(Device::NoOperation);
    m_host.showProgress(0, 0);
    m_host.context().showHint(hintKind, hint);
    Trace::write({{QStringLiteral("t"), QStringLiteral("operation")},
                  {QStringLiteral("op"), operation},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("detail"), detail}});
    // m_path is left set by the reset above because it is passed on here; the next start replaces
    // it.
    Q_EMIT ended(operation, state, detail, m_path, device);
}
