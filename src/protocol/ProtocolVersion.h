/*
 * Lists the protocol generations and gives each a text name.
 */
#pragma once

#include <QString>

// Protocol generation of the current device.
enum ProtocolVersion
{
    Detecting,
    Raw,
    Generation1,
    Generation2,
    Generation3
};

inline QString versionName(ProtocolVersion version)
{
    // Indexed by the enum's value, so both must keep the same order.
    static const char *const names[] = {"vtDetect", "vtVersion0", "vtVersion1", "vtVersion2",
                                        "vtVersion3"};
    return QString::fromLatin1(names[version]);
}
