#include "core/HugePages.h"

#include <sys/mman.h>

void adviseHugePages(void *data, qsizetype size)
{
    // Only whole huge pages inside the range: the memory around it may belong to others.
    constexpr quintptr HugePage = 2 * 1024 * 1024;
    const quintptr begin = (quintptr(data) + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
