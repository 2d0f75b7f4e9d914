/*
 * Writes events as JSON lines to a single process-wide stream. A null stream means tracing is off,
 * and write then returns at once. The clock starts when a stream opens and gives elapsedMs its
 * zero point.
 */
#include "core/Trace.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <memory>

namespace Trace {

namespace {
std::unique_ptr<QFile> &stream()
{
    static std::unique_ptr<QFile> file;
    return file;
}

QElapsedTimer &clock()
{
    static QElapsedTimer sinceOpen;
    return sinceOpen;
}
} // namespace

bool open(const QString &path)
{
    // Opened apart from the current stream, so a failure leaves that one in place; on success the
    // move below closes it.
    auto file = std::make_unique<QFile>();
    const bool ok =
        path == u"-"
            ? file->open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (file->setFileName(path),
               file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    if (!ok)
        return false;
    stream() = std::move(file);
    clock().start();
    write({{QStringLiteral("t"), QStringLiteral("start")},
           {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
    return true;
}

void close()
{
    // The clock is not reset, so elapsedMs keeps counting after this.
    stream().reset();
}

bool enabled()
{
    return stream() != nullptr;
}

qint64 elapsedMs()
{
    return clock().isValid() ? clock().elapsed() : 0;
}

namespace {

// Encodes key and value as a two-element array, then swaps the separating comma for a colon:
// ["t","start"] becomes "t":"start".
void appendField(QByteArray &line, const QString &key, const QJsonValue &value)
{
    // The line starts as a lone brace, so only later fields need a comma.
    if (line.size() > 1)
        line += ',';
    const QByteArray pair = QJsonDocument(QJsonArray{key, value}).toJson(QJsonDocument::Compact);
    const qsizetype comma = pair.indexOf("\",") + 1; // the key itself holds no quote
    line += pair.mid(1, comma - 1) + ':' + pair.mid(comma + 1, pair.size() - comma - 2);
}

} // namespace

void write(std::initializer_list<std::pair<QString, QJsonValue>> event, const QJsonObject &extra)
{
    if (!stream())
        return;
    // QJsonObject would sort the keys; build the line by hand to keep the event type first,
    // letting QJsonDocument escape each value.
    QByteArray line = "{";
    for (const auto &[key, value] : event)
        appendField(line, key, value);
    // These fields come out in key order, as QJsonObject stores them.
    for (auto field = extra.begin(); field != extra.end(); ++field)
        appendField(line, field.key(), field.value());
    line += "}\n";
    stream()->write(line);
}

} // namespace Trace
