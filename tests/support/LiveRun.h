#pragma once

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// The configurator, headless, against the terminal simulator on a pseudo-terminal, driven by
// --do steps; the test reads the outcome of each step from the trace once the program quits.
// Both programs and the files they write live in a folder of the run's own.
class LiveRun
{
public:
    ~LiveRun()
    {
        for (QProcess *process : {&configurator, &simulator})
            stop(*process);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool start(const QStringList &terminal, const QString &hardwareId, const QStringList &steps)
    {
        const QString port = startSimulator(terminal);
        return !port.isEmpty() && startConfigurator(port, hardwareId, steps);
    }

    // Starts (or starts again, once stopped) the simulator; the port it serves, empty when it
    // did not come up.
    QString startSimulator(const QStringList &terminal)
    {
        simulator.start(QStringLiteral(DEVSIM_PATH), terminal);
        if (!simulator.waitForReadyRead(5000))
            return QString();
        m_port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        return m_port;
    }
    // The port the simulator serves, once started.
    QString simulatorPort() const { return m_port; }

    // Starts the configurator on `port`, which need not exist yet.
    bool startConfigurator(const QString &port, const QString &hardwareId, const QStringList &steps)
    {
        QStringList arguments{"--port",    hardwareId.isEmpty() ? port : port + u'=' + hardwareId,
                              "--no-scan", "--trace",
                              "-",         "--lang",
                              "en",        "--data-dir",
                              path("data")};
        arguments += options;
        for (const QString &step : steps)
            arguments << "--do" << step;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        configurator.setProcessEnvironment(environment);
        configurator.setWorkingDirectory(m_dir.path());
        configurator.start(QStringLiteral(QUORVEL_PATH), arguments);
        return configurator.waitForStarted(5000);
    }

    // Waits until the trace holds `text` `times` times; false after `timeoutMs`.
    bool waitFor(const QByteArray &text, int timeoutMs, int times = 1)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_output.count(text) < times && clock.elapsed() < timeoutMs) {
            configurator.waitForReadyRead(100);
            m_output += configurator.readAllStandardOutput();
        }
        return m_output.count(text) >= times;
    }

    // The trace as read so far.
    QString traceSoFar() const { return QString::fromUtf8(m_output); }

    // The events of the trace once the program has quit (or `timeoutMs` passed).
    QList<QJsonObject> events(int timeoutMs = 60000)
    {
        if (m_events.isEmpty()) {
            configurator.waitForFinished(timeoutMs);
            m_output += configurator.readAllStandardOutput();
            for (const QByteArray &line : m_output.split('\n'))
                m_events.append(QJsonDocument::fromJson(line).object());
        }
        return m_events;
    }

    // The outcome of every --do step, in order.
    QList<QJsonObject> steps(int timeoutMs = 60000)
    {
        QList<QJsonObject> steps;
        for (const QJsonObject &event : events(timeoutMs)) {
            if (event.value("t").toString() == u"do")
                steps.append(event);
        }
        return steps;
    }

    static QString describe(const QList<QJsonObject> &events)
    {
        QStringList lines;
        for (const QJsonObject &event : events)
            lines.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        return lines.join(u'\n');
    }

    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }

    QProcess simulator;
    QProcess configurator;
    // Options the configurator is started with besides the port, the trace and the steps.
    QStringList options;

private:
    QTemporaryDir m_dir;
    QString m_port;
    QByteArray m_output;
    QList<QJsonObject> m_events;
};
