#pragma once

#include <QWidget>

class WindowContext;

// The hidden service page of service mode: the two themes by hand, and the switch of a BLE
// sensor hub to generation 1.
class ServicePage : public QWidget
{
    Q_OBJECT

public:
    ServicePage(const WindowContext &context, QWidget *parent);

Q_SIGNALS:
    void themeChosen(bool dark);
    void hubToGeneration1();
};
