#pragma once

#include <QWidget>

class Device;

// A device's tile in the left bar: its face (port name, device ID, model label) inside a
// 2-pixel frame coloured by the device's state. It repaints when the device changes and reports
// what the mouse does.
class DeviceTile : public QWidget
{
    Q_OBJECT

public:
    DeviceTile(Device &device, QWidget *parent);

    QColor frameColor() const;
    // The tooltip and the paused mark speak `language`.
    void setLanguage(int language);
    // The protocol generation the device speaks (0: not known), shown while its type is not.
    void setGeneration(int generation);
    // The ID shown: the device's, or the last one it told while another device is current.
    QString shownId() const;
    // Model name shown under the ID for a type code, or "v. <type>".
    static QString modelLabel(const QString &type);
    // Point size of the device ID by its length.
    static int idFontSize(const QString &id);

Q_SIGNALS:
    void clicked();
    void entered();
    void left();
    // The device is still unnamed: its type should be asked for again.
    void typeInfoWanted();
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Face;
    void follow();

    Device &m_device;
    Face *m_face = nullptr;
    int m_language = 0;
    QString m_knownId;
    QString m_knownType;
    int m_generation = 0;
};
