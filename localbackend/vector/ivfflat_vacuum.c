/*
 * Vacuum for the index runs in two steps. The bulk delete takes the number of list pages from the
 * metapage, copies the chain starts out of each list page, then follows each chain and deletes the
 * tuples whose heap row the callback reports dead. Cleanup then adds the index size to the same
 * stats struct, which the bulk delete allocates when it is given none.
 */
#include "ivfflat.h"

#include "access/itup.h"
#include "commands/vacuum.h"

/* Removes the index tuples of dead rows, list by list. Emptied pages stay in their chain. */
IndexBulkDeleteResult *ivfflat_bulk_delete(IndexVacuumInfo *info, IndexBulkDeleteResult *stats,
                                           IndexBulkDeleteCallback callback, void *callbackState)
{
    Relation index = info->index;
    IvfMetaPageData meta = ivf_read_meta(index);

    if (stats == NULL)
        stats = (IndexBulkDeleteResult *)palloc0(sizeof(IndexBulkDeleteResult));

    for (BlockNumber listBlkno = IVF_FIRST_LIST_BLKNO; listBlkno < IVF_FIRST_LIST_BLKNO + meta.listPages;
         listBlkno++) {
        Buffer listBuffer = ReadBufferExtended(index, MAIN_FORKNUM, listBlkno, RBM_NORMAL, info->strategy);
        Page listPage;
        OffsetNumber listCount;
        BlockNumber *starts;

        LockBuffer(listBuffer, BUFFER_LOCK_SHARE);
        listPage = BufferGetPage(listBuffer);
        listCount = PageGetMaxOffsetNumber(listPage);
        /* Offsets start at 1, so slot 0 stays idle: 3 lists need 4 slots, and an empty list page
           still gets a valid array. */
        starts = (BlockNumber *)palloc(sizeof(BlockNumber) * (listCount + 1));
        for (OffsetNumber off = FirstOffsetNumber; off <= listCount; off = OffsetNumberNext(off))
            starts[off] = ((IvfListData *)PageGetItem(listPage, PageGetItemId(listPage, off)))->startPage;
        /* The starts are copied by now, so no list page stays locked while the walk below waits
           for cleanup locks. */
        UnlockReleaseBuffer(listBuffer);

        for (OffsetNumber list = FirstOffsetNumber; list <= listCount; list = OffsetNumberNext(list)) {
            BlockNumber blkno = starts[list];
            while (BlockNumberIsValid(blkno)) {
                Buffer buffer = ReadBufferExtended(index, MAIN_FORKNUM, blkno, RBM_NORMAL, info->strategy);
                GenericXLogState *xlog;
                Page page;
                OffsetNumber dead[MaxOffsetNumber];
                int deadCount = 0;
                OffsetNumber maxoff;

                /* Waits until no other backend has the page pinned, so a scan that keeps its pin
                   never sees tuples move under it. */
                LockBufferForCleanup(buffer);
                xlog = GenericXLogStart(index);
                /* This is a working copy of the page; edits reach the buffer only through
                   GenericXLogFinish. */
                page = GenericXLogRegisterBuffer(xlog, buffer, 0);
                maxoff = PageGetMaxOffsetNumber(page);
                for (OffsetNumber off = FirstOffsetNumber; off <= maxoff; off = OffsetNumberNext(off)) {
                    IndexTuple tuple = (IndexTuple)PageGetItem(page, PageGetItemId(page, off));
                    if (callback(&tuple->t_tid, callbackState)) {
                        /* Offsets are collected in ascending order, which PageIndexMultiDelete
                           expects, and deleted together, because a deletion renumbers the tuples
                           after it. */
                        dead[deadCount++] = off;
                        stats->tuples_removed += 1;
                    } else {
                        stats->num_index_tuples += 1;
                    }
                }
                /* Must be read before the finish or abort below, since both free the working copy. */
                blkno = IvfPageGetOpaque(page)->nextblkno;
                if (deadCount > 0) {
                    PageIndexMultiDelete(page, dead, deadCount);
                    GenericXLogFinish(xlog);
                } else {
                    GenericXLogAbort(xlog);
                }
                UnlockReleaseBuffer(buffer);
                /* Comes after the unlock, so a cost-based sleep holds up nobody waiting for this
                   page. */
                vacuum_delay_point();
            }
        }
        pfree(starts);
    }
    return stats;
}

/* With no stats there was no bulk delete, and returning NULL tells vacuum that there are no new
   figures for this index. */
IndexBulkDeleteResult *ivfflat_vacuum_cleanup(IndexVacuumInfo *info, IndexBulkDeleteResult *stats)
{
    if (info->analyze_only || stats == NULL)
        return stats;
    stats->num_pages = RelationGetNumberOfBlocks(info->index);
    return stats;
}
