// The data log with two million records: open it, scroll to the end and repaint.
#include "link/DeviceList.h"
#include "log/LogPage.h"
#include "protocol/ReceivePipeline.h"
#include "support/RecordingDecoderHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>

namespace {

// Wall-clock milliseconds of one call; work that the step merely queues is missed unless the step
// itself runs the event loop.
double timed(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RecordingDecoderHost host;
    ReceivePipeline pipeline(host);
    DeviceList devices;
    LogPage page(pipeline, devices);
    page.resize(900, 560);
    page.show();
    // Following stays off while the records go in, so that switching it on later is the step
    // measured as opening.
    page.setFollowing(false);
    auto *list = page.findChild<QTableView *>(QStringLiteral("InListView"));
    QCoreApplication::processEvents();

    const int records = 2000000;
    const QByteArray line = ">GS=9;0;153;11;274\r\n";
    ReceiveState &state = pipeline.state();
    state.rawChunks.reserve(records);
    for (int i = 0; i < records; ++i) {
        // The record takes the buffer's size as its start, so it must be appended before its bytes
        // are written. The line has 20 bytes, so each record starts 20 after the one before; i =
        // 0, 5, 10 and so on count as sent.
        state.rawChunks.append({timestampNow(), state.buffer.size(), line.size(),
                                quint8(i % 5 == 0 ? Packet::Sent : Packet::Received)});
        state.buffer.write(line);
    }

    const double open = timed([&] {
        page.setFollowing(true);
        QCoreApplication::processEvents();
    });
    const double toEnd = timed([&] {
        list->scrollToBottom();
        // repaint() paints at once, where update() would leave the painting to a later event,
        // outside the timing.
        list->viewport()->repaint();
    });
    const double toMiddle = timed([&] {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        list->viewport()->repaint();
    });
    // The view still stands at the middle and nothing has changed, so this is painting alone.
    const double repaint = timed([&] { list->viewport()->repaint(); });
    const double hex = timed([&] {
        page.setHexMode(true);
        list->viewport()->repaint();
    });
    std::printf("data log, %d records: open %.1f ms, scroll to end %.1f ms, scroll to middle "
                "%.1f ms, repaint %.1f ms, switch to hex %.1f ms; %zu bytes per record, "
                "%d rows in the model\n",
                records, open, toEnd, toMiddle, repaint, hex, sizeof(Packet),
                list->model()->rowCount());
    return 0;
}
