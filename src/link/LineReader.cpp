/*
 * Chooses the line reader: the build settles which ones are available, and the environment is
 * looked up at each call.
 */
#include "link/LineReader.h"

#include "link/SerialPortLineReader.h"
#ifdef QUORVEL_POSIX_LINE_READER
#include "link/PosixLineReader.h"
#endif

std::unique_ptr<LineReader> LineReader::create()
{
#ifdef QUORVEL_POSIX_LINE_READER
    if (qEnvironmentVariable("QUORVEL_LINE_READER") != u"port")
        return std::make_unique<PosixLineReader>();
#endif
    return std::make_unique<SerialPortLineReader>();
}
