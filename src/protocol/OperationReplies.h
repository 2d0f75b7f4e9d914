#pragma once

#include <QByteArrayView>

// Where the receive pipeline hands what a device answers during a long operation.
class OperationReplies
{
public:
    virtual ~OperationReplies() = default;
    // A generation-1 line during a memory download; true when it was a block taken.
    virtual bool memoryLine(QByteArrayView line) = 0;
    // A 5-byte chunk during a firmware upload.
    virtual void firmwareRequest(QByteArrayView chunk) = 0;
};
