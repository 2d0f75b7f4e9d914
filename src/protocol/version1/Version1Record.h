#pragma once

#include "core/Colors.h"
#include "core/Variant.h"
#include "protocol/version1/Version1Fields.h"

#include <QHash>

class DecoderHost;
class Device;
class Version1;

// One generation-1 record line while it is decoded: its key and fields, and the way its values
// leave for the window.
class Version1Record
{
public:
    Version1Record(Version1 &decoder, DecoderHost &host, QStringView key, QStringView value);

    QStringView key() const { return m_key; }
    // The value without its line end, unsplit.
    QStringView whole() const { return m_fields.whole(); }
    // Field `index`; null when there is no such field.
    QStringView field(int index) const { return m_fields.at(index); }
    // The field as text; the empty value when there is no such field.
    Variant text(int index) const;
    // The field as a signed 32-bit number; 0 when it is none.
    qint32 integer(int index) const;

    Version1 &decoder() const { return m_decoder; }
    DecoderHost &host() const { return m_host; }
    // The current device, or nullptr.
    Device *device() const;
    QString translated(const QString &key) const;
    void send(const QString &ident, const Variant &value, QRgb color = ElementGreen,
              const QString &alternate = QString()) const;

private:
    Version1 &m_decoder;
    DecoderHost &m_host;
    int m_language;
    QStringView m_key;
    Version1Fields m_fields;
};

// A record rule: true when it took the line, false when it rejected it or failed.
using Version1Rule = bool (*)(const Version1Record &record);
// Rules by key code (Version1KeyCode).
using Version1Rules = QHash<quint64, Version1Rule>;

// A compact code of a key of one to eight Latin-1 characters other than zero; 0 for any other.
quint64 version1KeyCode(QStringView key);
// The rule for `key`, or nullptr when no rule handles it.
Version1Rule findVersion1Rule(QStringView key);

// The rules by family, each adding its keys.
void addVersion1DeviceRules(Version1Rules &rules);
void addVersion1StatusRules(Version1Rules &rules);
void addVersion1NetworkRules(Version1Rules &rules);
void addVersion1StorageRules(Version1Rules &rules);
void addVersion1CanRules(Version1Rules &rules);
void addVersion1SensorRules(Version1Rules &rules);
// Input and output keys follow a pattern instead of a list (I, O + line type + number).
bool isVersion1InOutKey(QStringView key);
bool decodeVersion1InOut(const Version1Record &record);

// True when every character is a decimal digit (an empty text passes).
bool isDigits(QStringView text);
