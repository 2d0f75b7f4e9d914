#pragma once

#include <QtGlobal>

// Asks the system to back [data, data + size) with huge pages where it can. A large buffer that
// fills up in order then costs a page fault every two megabytes instead of every four kilobytes,
// which on a virtual machine can be a fifth of the time spent filling it. A hint only: nothing
// changes where the system does not take it.
void adviseHugePages(void *data, qsizetype size);
