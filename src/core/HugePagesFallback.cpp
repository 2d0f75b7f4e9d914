#include "core/HugePages.h"

// Where the system takes no such hint, the buffer fills page by page as usual.
void adviseHugePages(void *data, qsizetype size)
{
    Q_UNUSED(data)
    Q_UNUSED(size)
}
