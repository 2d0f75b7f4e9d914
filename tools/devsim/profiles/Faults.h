#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Faults a terminal commits on purpose: requests it ignores and data it damages.
class Faults
{
public:
    Faults(quint64 seed = 0, double dropRate = 0, double corruptRate = 0);

    // True when the next request should go unanswered.
    bool dropRequest();
    // Flips one random bit of bytes, at the corruption rate; true when it did.
    bool maybeCorrupt(QByteArray &bytes);
    // A settings write is answered as taken but nothing of it is stored (a failing flash).
    bool forgetsWrites() const { return m_forgetWrites; }
    void setForgetWrites(bool forget) { m_forgetWrites = forget; }
    // A settings write is answered only this long after it came (a slow flash); 0: at once.
    int writeMs() const { return m_writeMs; }
    void setWriteMs(int ms) { m_writeMs = ms; }

private:
    QRandomGenerator m_random;
    double m_dropRate;
    double m_corruptRate;
    bool m_forgetWrites = false;
    int m_writeMs = 0;
};
