#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the station tells of one terminal: who it is, where it got to, what was changed and how
// long each step took. The station's table, trace and report are made of these.
struct StationRow
{
    QString port;
    QString name;
    QString imei;
    QString type;
    QString software;
    QString state;           // as StationSession::stateName gives it
    QStringList changes;     // "caption: before → after", what the write changed
    QStringList differences; // what the read-back found other than written
    QString message;
    int attempts = 1;
    QDateTime started;
    // Milliseconds of each step, -1 for a step not reached: from the port's opening to the
    // settings read, from there to the terminal's answer to the write, and from there to the
    // settings read back; and the whole, to the last state.
    qint64 readMs = -1;
    qint64 writeMs = -1;
    qint64 verifyMs = -1;
    qint64 totalMs = 0;
};
