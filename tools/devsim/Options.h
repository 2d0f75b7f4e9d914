#pragma once

#include "profiles/HubSensors.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything the command line says about one simulator run.
struct SimulatorOptions
{
    enum class Profile
    {
        Generation1,
        Generation2,
        Hub,
        Console,
        Script
    };

    Profile profile = Profile::Generation1;
    int type = 206;
    QByteArray imei = "861536030196437"; // of a generation-1 terminal
    QString linkPath;
    QString devicePath;
    bool flood = false;
    bool continuous = false; // a round of records whenever the last is out
    QString settingsFile;
    QString settingsOut;
    bool strict = false;
    bool forgetWrites = false;
    int writeMs = 0; // how long a settings write takes before it is answered
    QByteArray password = "470913";
    bool passwordGiven = false;
    QList<FoundSensor> sensors;
    QString firmwareOut;
    int memoryBlocks = 4096;
    int split = 0;
    double noise = 0;
    double corrupt = 0;
    double dropReply = 0;
    std::optional<quint64> seed;
    QString scriptFile;
    bool verbose = false;
    QString tripPath;     // write a capture of a trip there instead of serving a line
    int tripMinutes = 60; // of driving in that capture
};

// Reads the arguments (program name first). --help and --version print and exit; a bad
// option gives nullopt and a message.
std::optional<SimulatorOptions> parseOptions(const QStringList &arguments, QString *error);
