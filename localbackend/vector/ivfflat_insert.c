/*
 * Adds a row to the index by finding the list with the nearest center and appending to that list's
 * last page. The second pass of the build calls ivf_insert_tuple directly, while ordinary inserts
 * arrive through ivfflat_insert. Centers are only read here, so inserting never retrains them.
 * Locks are taken in a fixed order: the list entry's page, the list's last page, then a new page.
 * The changes to those pages form one generic WAL record, so a tuple and the links leading to it
 * are replayed together.
 */
#include "ivfflat.h"

#include <float.h>

#include "access/itup.h"
#include "utils/memutils.h"

/* The list entry whose center is nearest to the value. */
static ItemPointerData nearest_list(Relation index, ForkNumber fork, HlVector *value)
{
    IvfMetaPageData meta = ivf_read_meta(index);
    FmgrInfo *proc = index_getprocinfo(index, 1, IVF_DISTANCE_PROC);
    Oid collation = index->rd_indcollation[0];
    ItemPointerData best;
    double bestDistance = DBL_MAX;

    ItemPointerSetInvalid(&best);
    for (BlockNumber blkno = IVF_FIRST_LIST_BLKNO; blkno < IVF_FIRST_LIST_BLKNO + meta.listPages; blkno++) {
        Buffer buffer = ReadBufferExtended(index, fork, blkno, RBM_NORMAL, NULL);
        Page page;
        OffsetNumber maxoff;

        LockBuffer(buffer, BUFFER_LOCK_SHARE);
        page = BufferGetPage(buffer);
        maxoff = PageGetMaxOffsetNumber(page);
        for (OffsetNumber off = FirstOffsetNumber; off <= maxoff; off = OffsetNumberNext(off)) {
            IvfListData *list = (IvfListData *)PageGetItem(page, PageGetItemId(page, off));
            double d = 0.0;
            if (list->hasCenter)
                d = DatumGetFloat8(FunctionCall2Coll(proc, collation, PointerGetDatum(value),
                                                     PointerGetDatum(IvfListCenter(list))));
            /* The validity test accepts the first entry whatever its distance, even an infinite
               one. Ties keep the earlier entry. */
            if (!ItemPointerIsValid(&best) || d < bestDistance) {
                bestDistance = d;
                ItemPointerSet(&best, blkno, off);
            }
        }
        UnlockReleaseBuffer(buffer);
    }
    if (!ItemPointerIsValid(&best))
        elog(ERROR, "index \"%s\" has no lists", RelationGetRelationName(index));
    return best;
}

/* Appends the tuple to the last page of the nearest list, extending the list when that page is
 * full. The list entry stays locked throughout, so appends to one list are serialised. */
void ivf_insert_tuple(Relation index, ForkNumber fork, Datum value, ItemPointer heapTid)
{
    HlVector *vector = DatumGetHlVector(value);
    ItemPointerData where = nearest_list(index, fork, vector);
    bool isnull = false;
    Datum stored = PointerGetDatum(vector);
    IndexTuple tuple = index_form_tuple(RelationGetDescr(index), &stored, &isnull);
    Size size = MAXALIGN(IndexTupleSize(tuple));
    Buffer listBuffer;
    GenericXLogState *xlog;
    Page listPage;
    IvfListData *list;
    Buffer buffer = InvalidBuffer;
    Page page = NULL;

    /* index_form_tuple does not fill in the heap position, so it is set here. */
    tuple->t_tid = *heapTid;

    listBuffer = ReadBufferExtended(index, fork, ItemPointerGetBlockNumber(&where), RBM_NORMAL, NULL);
    LockBuffer(listBuffer, BUFFER_LOCK_EXCLUSIVE);
    xlog = GenericXLogStart(index);
    listPage = GenericXLogRegisterBuffer(xlog, listBuffer, 0);
    /* This points into a working copy of the page, so edits to the entry reach the buffer only at
       GenericXLogFinish. insertPage is read under the exclusive lock because another insert may
       have moved it since nearest_list ran. */
    list = (IvfListData *)PageGetItem(listPage, PageGetItemId(listPage, ItemPointerGetOffsetNumber(&where)));

    if (list->insertPage != InvalidBlockNumber) {
        buffer = ReadBufferExtended(index, fork, list->insertPage, RBM_NORMAL, NULL);
        LockBuffer(buffer, BUFFER_LOCK_EXCLUSIVE);
        page = GenericXLogRegisterBuffer(xlog, buffer, 0);
        /* PageGetFreeSpace already sets aside room for a line pointer, so comparing with the
           aligned tuple size is enough. */
        if (PageGetFreeSpace(page) < size) {
            Buffer next = ivf_new_buffer(index, fork);
            Page nextPage = GenericXLogRegisterBuffer(xlog, next, GENERIC_XLOG_FULL_IMAGE);
            ivf_init_page(nextPage);
            /* The old last page links to the new one and the entry moves on to it. Scans follow
               nextblkno from startPage, so without this link the new page would never be reached. */
            IvfPageGetOpaque(page)->nextblkno = BufferGetBlockNumber(next);
            list->insertPage = BufferGetBlockNumber(next);
            if (PageAddItem(nextPage, (Item)tuple, size, InvalidOffsetNumber, false, false) ==
                InvalidOffsetNumber)
                elog(ERROR, "could not add a tuple to index \"%s\"", RelationGetRelationName(index));
            /* The locks are held until the record is finished, since that is when the copies are
               written back. An error before this point leaves the entry and the old last page
               unchanged. */
            GenericXLogFinish(xlog);
            UnlockReleaseBuffer(next);
            UnlockReleaseBuffer(buffer);
            UnlockReleaseBuffer(listBuffer);
            pfree(tuple);
            return;
        }
    } else {
        buffer = ivf_new_buffer(index, fork);
        page = GenericXLogRegisterBuffer(xlog, buffer, GENERIC_XLOG_FULL_IMAGE);
        ivf_init_page(page);
        /* The first row of a list: its only page is both the start of the chain and the place for
           the next append. */
        list->startPage = BufferGetBlockNumber(buffer);
        list->insertPage = BufferGetBlockNumber(buffer);
    }
    if (PageAddItem(page, (Item)tuple, size, InvalidOffsetNumber, false, false) == InvalidOffsetNumber)
        elog(ERROR, "could not add a tuple to index \"%s\"", RelationGetRelationName(index));
    GenericXLogFinish(xlog);
    UnlockReleaseBuffer(buffer);
    UnlockReleaseBuffer(listBuffer);
    pfree(tuple);
}

bool ivfflat_insert(Relation index, Datum *values, bool *isnull, ItemPointer heapTid, Relation heap,
                    IndexUniqueCheck checkUnique, bool indexUnchanged, IndexInfo *indexInfo)
{
    MemoryContext context;
    MemoryContext old;

    /* Nulls are not indexed, just as the build skips them. */
    if (isnull[0])
        return false;
    /* A private context releases everything the insert allocates in one step. */
    context = AllocSetContextCreate(CurrentMemoryContext, "ivfflat insert", ALLOCSET_SMALL_SIZES);
    old = MemoryContextSwitchTo(context);
    ivf_insert_tuple(index, MAIN_FORKNUM, values[0], heapTid);
    MemoryContextSwitchTo(old);
    MemoryContextDelete(context);
    /* The result matters only for unique checks, which this index does not support. */
    return false;
}
