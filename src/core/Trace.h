#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <utility>

// The --trace stream: one JSON object per line for every hint shown, value routed, string sent
// and chunk received, flushed at once so that scripts can follow the program live.
namespace Trace {

// Opens the stream on `path` ("-" for standard output) and writes the "start" event with the
// local time; false when it cannot be opened.
bool open(const QString &path);
void close();
bool enabled();
// Milliseconds since the stream was opened: the "ts" of the traffic events, from which a
// replay paces a capture.
qint64 elapsedMs();
// Writes the fields as one JSON object, in the order given ("t", the event type, first), then
// the fields of `extra`.
void write(std::initializer_list<std::pair<QString, QJsonValue>> event,
           const QJsonObject &extra = {});

} // namespace Trace
