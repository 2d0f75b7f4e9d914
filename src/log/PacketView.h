#pragma once

#include "protocol/ProtocolVersion.h"
#include "protocol/TrafficBuffer.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

// What the data log's selected packet means: its generation and record type, each value its
// decoder routes from it (identifier, caption, text, colour) and its bytes in hexadecimal. In a
// binary frame the bytes of each value are marked, those of the chosen values strongly.
class PacketView : public QWidget
{
    Q_OBJECT

public:
    explicit PacketView(QWidget *parent = nullptr);

    // Decodes `bytes`, one packet of `version`, and shows it.
    void showPacket(ProtocolVersion version, QByteArrayView bytes);
    void setLanguage(int language);
    // The identifiers, captions and texts listed, one row each, columns joined by tabs.
    QStringList rows() const;
    QString heading() const;

private:
    void refresh();
    void markFields();

    QLabel *m_heading;
    QTreeWidget *m_values;
    QPlainTextEdit *m_bytes;
    ProtocolVersion m_version = Detecting;
    QByteArray m_packet;
    QList<QList<TrafficBuffer::Read>> m_fields; // the bytes of each value listed
    int m_language = 0;
};
