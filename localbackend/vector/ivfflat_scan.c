#include "ivfflat.h"

#include <float.h>

#include "access/itup.h"
#include "access/relscan.h"
#include "utils/memutils.h"

typedef struct IvfListRef
{
    double distance;
    BlockNumber startPage;
} IvfListRef;

typedef struct IvfHit
{
    double distance;
    ItemPointerData tid;
} IvfHit;

/* Lists are visited nearest first, `probes` at a time; the rows of each batch are returned in
 * distance order. When a batch runs out the next lists follow, so a filtered query still finds
 * its rows, and a scan that runs to the end returns every row.
 *
 * A batch's rows are kept as a binary min-heap rather than sorted: a search usually takes a handful
 * of the thousands of rows a batch holds, and heaping them costs a fraction of a sort. */
typedef struct IvfScanState
{
    bool started;
    bool hasQuery;
    HlVector *query;
    bool cosine;      /* the distance is the cosine one, computed here without the function call */
    float queryNorm2; /* the query's squared norm, for the cosine distance */
    FmgrInfo *proc;
    Oid collation;
    IvfListRef *lists;
    int listCount;
    int nextList;
    IvfHit *hits;
    int hitCount;
    int hitCapacity;
    MemoryContext context;
} IvfScanState;

static int compare_lists(const void *a, const void *b)
{
    double da = ((const IvfListRef *)a)->distance;
    double db = ((const IvfListRef *)b)->distance;
    return da < db ? -1 : (da > db ? 1 : 0);
}

/* Restores the heap order below `at` after its hit was replaced. */
static void sift_down(IvfHit *hits, int count, int at)
{
    IvfHit moving = hits[at];

    for (;;) {
        int child = 2 * at + 1;
        if (child >= count)
            break;
        if (child + 1 < count && hits[child + 1].distance < hits[child].distance)
            child++;
        if (!(hits[child].distance < moving.distance))
            break;
        hits[at] = hits[child];
        at = child;
    }
    hits[at] = moving;
}

static void make_heap(IvfHit *hits, int count)
{
    for (int at = count / 2 - 1; at >= 0; at--)
        sift_down(hits, count, at);
}

/* Takes the nearest hit out of the heap. */
static IvfHit pop_nearest(IvfScanState *state)
{
    IvfHit nearest = state->hits[0];

    state->hitCount--;
    if (state->hitCount > 0) {
        state->hits[0] = state->hits[state->hitCount];
        sift_down(state->hits, state->hitCount, 0);
    }
    return nearest;
}

/* Index values and centers have the index's dimensions, which the query was checked against. */
static double query_distance(IvfScanState *state, HlVector *v)
{
    if (!state->hasQuery)
        return 0.0;
    if (state->cosine)
        return hl_cosine_distance_known_norm(state->query->x, state->queryNorm2, v->x, v->dim);
    return DatumGetFloat8(
        FunctionCall2Coll(state->proc, state->collation, PointerGetDatum(state->query), PointerGetDatum(v)));
}

static void load_lists(IndexScanDesc scan)
{
    IvfScanState *state = (IvfScanState *)scan->opaque;
    IvfMetaPageData meta = ivf_read_meta(scan->indexRelation);
    int count = 0;

    state->lists = (IvfListRef *)palloc(sizeof(IvfListRef) * meta.lists);
    for (BlockNumber blkno = IVF_FIRST_LIST_BLKNO; blkno < IVF_FIRST_LIST_BLKNO + meta.listPages; blkno++) {
        Buffer buffer = ReadBuffer(scan->indexRelation, blkno);
        Page page;
        OffsetNumber maxoff;

        LockBuffer(buffer, BUFFER_LOCK_SHARE);
        page = BufferGetPage(buffer);
        maxoff = PageGetMaxOffsetNumber(page);
        for (OffsetNumber off = FirstOffsetNumber; off <= maxoff && count < meta.lists;
             off = OffsetNumberNext(off)) {
            IvfListData *list = (IvfListData *)PageGetItem(page, PageGetItemId(page, off));
            state->lists[count].startPage = list->startPage;
            state->lists[count].distance = list->hasCenter ? query_distance(state, IvfListCenter(list)) : 0.0;
            count++;
        }
        UnlockReleaseBuffer(buffer);
    }
    state->listCount = count;
    if (state->hasQuery)
        qsort(state->lists, count, sizeof(IvfListRef), compare_lists);
}

static void add_hit(IvfScanState *state, double distance, ItemPointer tid)
{
    if (state->hitCount == state->hitCapacity) {
        state->hitCapacity *= 2;
        state->hits = (IvfHit *)repalloc_huge(state->hits, sizeof(IvfHit) * state->hitCapacity);
    }
    state->hits[state->hitCount].distance = distance;
    state->hits[state->hitCount].tid = *tid;
    state->hitCount++;
}

/* Reads the rows of the next batch of lists; false when every list has been read. */
static bool load_next_batch(IndexScanDesc scan)
{
    IvfScanState *state = (IvfScanState *)scan->opaque;
    TupleDesc desc = RelationGetDescr(scan->indexRelation);
    int end = Min(state->nextList + Max(ivfflat_probes, 1), state->listCount);

    state->hitCount = 0;
    while (state->hitCount == 0 && state->nextList < state->listCount) {
        for (; state->nextList < end; state->nextList++) {
            BlockNumber blkno = state->lists[state->nextList].startPage;
            while (BlockNumberIsValid(blkno)) {
                Buffer buffer = ReadBuffer(scan->indexRelation, blkno);
                Page page;
                OffsetNumber maxoff;

                LockBuffer(buffer, BUFFER_LOCK_SHARE);
                page = BufferGetPage(buffer);
                maxoff = PageGetMaxOffsetNumber(page);
                for (OffsetNumber off = FirstOffsetNumber; off <= maxoff; off = OffsetNumberNext(off)) {
                    ItemId id = PageGetItemId(page, off);
                    IndexTuple tuple;
                    bool isnull;
                    Datum value;

                    if (!ItemIdIsUsed(id))
                        continue;
                    tuple = (IndexTuple)PageGetItem(page, id);
                    value = index_getattr(tuple, 1, desc, &isnull);
                    add_hit(state, query_distance(state, (HlVector *)DatumGetPointer(value)), &tuple->t_tid);
                }
                blkno = IvfPageGetOpaque(page)->nextblkno;
                UnlockReleaseBuffer(buffer);
            }
            CHECK_FOR_INTERRUPTS();
        }
        end = Min(state->nextList + Max(ivfflat_probes, 1), state->listCount);
    }
    if (state->hasQuery)
        make_heap(state->hits, state->hitCount);
    return state->hitCount > 0;
}

IndexScanDesc ivfflat_begin_scan(Relation index, int nkeys, int norderbys)
{
    IndexScanDesc scan = RelationGetIndexScan(index, nkeys, norderbys);
    IvfScanState *state = (IvfScanState *)palloc0(sizeof(IvfScanState));

    state->proc = index_getprocinfo(index, 1, IVF_DISTANCE_PROC);
    state->cosine = state->proc->fn_addr == hl_cosine_distance_sql;
    state->collation = index->rd_indcollation[0];
    state->context = AllocSetContextCreate(CurrentMemoryContext, "ivfflat scan", ALLOCSET_DEFAULT_SIZES);
    scan->opaque = state;
    /* The executor reads the distances from here; index methods allocate them. */
    scan->xs_orderbyvals = (Datum *)palloc0(sizeof(Datum) * Max(norderbys, 1));
    scan->xs_orderbynulls = (bool *)palloc(sizeof(bool) * Max(norderbys, 1));
    return scan;
}

void ivfflat_rescan(IndexScanDesc scan, ScanKey keys, int nkeys, ScanKey orderbys, int norderbys)
{
    IvfScanState *state = (IvfScanState *)scan->opaque;
    MemoryContext old;

    MemoryContextReset(state->context);
    state->started = false;
    state->query = NULL;
    state->hasQuery = false;
    state->lists = NULL;
    state->listCount = 0;
    state->nextList = 0;
    state->hitCount = 0;

    if (orderbys && scan->numberOfOrderBys > 0)
        memmove(scan->orderByData, orderbys, scan->numberOfOrderBys * sizeof(ScanKeyData));

    old = MemoryContextSwitchTo(state->context);
    state->hitCapacity = 1024;
    state->hits = (IvfHit *)palloc(sizeof(IvfHit) * state->hitCapacity);
    /* A null query orders nothing: rows come back in list order with null distances. */
    if (scan->numberOfOrderBys > 0 && !(scan->orderByData[0].sk_flags & SK_ISNULL)) {
        HlVector *query = DatumGetHlVector(scan->orderByData[0].sk_argument);
        state->query = (HlVector *)palloc(VARSIZE(query));
        memcpy(state->query, query, VARSIZE(query));
        state->queryNorm2 = hl_norm_squared(state->query->x, state->query->dim);
        state->hasQuery = true;
    }
    MemoryContextSwitchTo(old);
}

bool ivfflat_get_tuple(IndexScanDesc scan, ScanDirection dir)
{
    IvfScanState *state = (IvfScanState *)scan->opaque;
    IvfHit hit;

    if (!state->started) {
        MemoryContext old = MemoryContextSwitchTo(state->context);
        if (state->hasQuery) {
            IvfMetaPageData meta = ivf_read_meta(scan->indexRelation);
            if (state->query->dim != meta.dimensions)
                ereport(ERROR,
                        (errcode(ERRCODE_DATA_EXCEPTION), errmsg("different vector dimensions %d and %d",
                                                                 state->query->dim, meta.dimensions)));
        }
        load_lists(scan);
        MemoryContextSwitchTo(old);
        state->started = true;
    }
    if (state->hitCount == 0) {
        MemoryContext old = MemoryContextSwitchTo(state->context);
        bool more = load_next_batch(scan);
        MemoryContextSwitchTo(old);
        if (!more)
            return false;
    }

    /* Without a query there is no order to keep. */
    hit = state->hasQuery ? pop_nearest(state) : state->hits[--state->hitCount];
    scan->xs_heaptid = hit.tid;
    scan->xs_recheck = false;
    scan->xs_recheckorderby = false;
    if (scan->numberOfOrderBys > 0) {
        scan->xs_orderbyvals[0] = Float8GetDatum(hit.distance);
        scan->xs_orderbynulls[0] = !state->hasQuery;
    }
    return true;
}

void ivfflat_end_scan(IndexScanDesc scan)
{
    IvfScanState *state = (IvfScanState *)scan->opaque;
    MemoryContextDelete(state->context);
    pfree(state);
    scan->opaque = NULL;
}
