/*
 * Builds the index in two passes over the heap. The first pass samples vectors and trains centers
 * from them; write_structure then lays down the meta page and the list entries, and the second
 * pass sends each non-null row through ivf_insert_tuple, the path ordinary inserts take too. The
 * entries must exist before the second pass, because ivf_insert_tuple finds its list by reading
 * them. An empty table gets a single list without a center, and so does the init fork of an
 * unlogged index.
 */
#include "ivfflat.h"

#include "access/tableam.h"
#include "access/xloginsert.h"
#include "catalog/index.h"
#include "common/pg_prng.h"
#include "miscadmin.h"
#include "utils/memutils.h"

typedef struct IvfSampleState
{
    HlVector **samples;
    int capacity;
    int count;
    /* Counts the non-null rows offered so far, kept or not; it sets the range of the reservoir's
       draw. */
    double seen;
    int dimensions;
    pg_prng_state prng;
    /* Holds the copied vectors, so deleting it after training frees the whole sample at once. */
    MemoryContext context;
} IvfSampleState;

typedef struct IvfBuildState
{
    double indexTuples;
    /* Reset after each inserted row, so memory does not grow with the table. */
    MemoryContext context;
} IvfBuildState;

static int index_dimensions(Relation index)
{
    /* The type modifier carries the declared n; a plain vector column has none and is refused
       here. */
    int32 typmod = TupleDescAttr(RelationGetDescr(index), 0)->atttypmod;
    if (typmod < 1)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("column does not have dimensions: declare it as vector(n)")));
    /* A tuple is stored whole on one page, so the block size bounds the dimensions. With 8 KB
       blocks and 8-byte alignment the right side is 8192 - 24 - 8 = 8160 bytes; the left side adds
       the tuple header and the line pointer to the vector. */
    if (MAXALIGN(sizeof(IndexTupleData)) + HL_VECTOR_SIZE(typmod) + sizeof(ItemIdData) >
        BLCKSZ - MAXALIGN(SizeOfPageHeaderData) - MAXALIGN(sizeof(IvfPageOpaqueData)))
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("vector(%d) is too wide for an ivfflat index", typmod)));
    return typmod;
}

/* Reservoir sampling: every row has the same chance to train the centers. */
static void sample_callback(Relation index, ItemPointer tid, Datum *values, bool *isnull, bool alive,
                            void *state)
{
    IvfSampleState *s = (IvfSampleState *)state;
    MemoryContext old;
    HlVector *v;
    int slot;

    if (isnull[0])
        return;
    s->seen += 1;
    if (s->count < s->capacity) {
        slot = s->count++;
    } else {
        /* Both ends of the range are included, so a row enters with chance capacity / seen. With
           capacity 5000, the 10000th row draws from 0 to 9999 and replaces a sample only for 0 to
           4999, half of the time. */
        uint64 pick = pg_prng_uint64_range(&s->prng, 0, (uint64)s->seen - 1);
        if (pick >= (uint64)s->capacity)
            return;
        slot = (int)pick;
        pfree(s->samples[slot]);
    }
    old = MemoryContextSwitchTo(s->context);
    v = DatumGetHlVector(values[0]);
    /* The value belongs to the scan and does not outlast the callback, so the sample needs its own
       copy. */
    s->samples[slot] = (HlVector *)palloc(VARSIZE(v));
    memcpy(s->samples[slot], v, VARSIZE(v));
    MemoryContextSwitchTo(old);
}

static void insert_callback(Relation index, ItemPointer tid, Datum *values, bool *isnull, bool alive,
                            void *state)
{
    IvfBuildState *s = (IvfBuildState *)state;
    MemoryContext old;

    if (isnull[0])
        return;
    old = MemoryContextSwitchTo(s->context);
    ivf_insert_tuple(index, MAIN_FORKNUM, values[0], tid);
    MemoryContextSwitchTo(old);
    MemoryContextReset(s->context);
    s->indexTuples += 1;
}

/* Writes the meta page and the list entries. With no centers there is one list that takes every
 * row. */
static void write_structure(Relation index, ForkNumber fork, int dimensions, HlVector **centers, int count)
{
    int lists = count > 0 ? count : 1;
    /* Without centers the entry holds only an empty vector of zero dimensions. */
    Size entrySize = MAXALIGN(IVF_LIST_SIZE(count > 0 ? dimensions : 0));
    IvfListData *entry = (IvfListData *)palloc0(entrySize);
    /* Taken first so that it becomes block 0, but filled last, because listPages is known only
       once the entries are written. */
    Buffer metaBuffer = ivf_new_buffer(index, fork);
    Buffer buffer = InvalidBuffer;
    Page page = NULL;
    GenericXLogState *xlog = NULL;
    BlockNumber listPages = 0;
    GenericXLogState *metaXlog;
    Page metaPage;
    IvfMetaPageData *meta;

    Assert(BufferGetBlockNumber(metaBuffer) == IVF_META_BLKNO);

    for (int i = 0; i < lists; i++) {
        entry->startPage = InvalidBlockNumber;
        entry->insertPage = InvalidBlockNumber;
        entry->hasCenter = count > 0;
        if (count > 0)
            memcpy(IvfListCenter(entry), centers[i], HL_VECTOR_SIZE(dimensions));
        else
            SET_VARSIZE(IvfListCenter(entry), HL_VECTOR_SIZE(0));

        /* The buffer test comes first because page is still NULL on the first round. New pages go
           to the end of the fork, so the entries fill blocks 1 to listPages in sequence, as
           nearest_list expects. */
        if (buffer == InvalidBuffer || PageGetFreeSpace(page) < entrySize) {
            if (buffer != InvalidBuffer) {
                GenericXLogFinish(xlog);
                UnlockReleaseBuffer(buffer);
            }
            buffer = ivf_new_buffer(index, fork);
            xlog = GenericXLogStart(index);
            page = GenericXLogRegisterBuffer(xlog, buffer, GENERIC_XLOG_FULL_IMAGE);
            ivf_init_page(page);
            listPages++;
        }
        if (PageAddItem(page, (Item)entry, entrySize, InvalidOffsetNumber, false, false) ==
            InvalidOffsetNumber)
            elog(ERROR, "could not add a list entry to index \"%s\"", RelationGetRelationName(index));
    }
    GenericXLogFinish(xlog);
    UnlockReleaseBuffer(buffer);

    metaXlog = GenericXLogStart(index);
    metaPage = GenericXLogRegisterBuffer(metaXlog, metaBuffer, GENERIC_XLOG_FULL_IMAGE);
    ivf_init_page(metaPage);
    meta = IvfPageGetMeta(metaPage);
    meta->magic = IVF_MAGIC;
    meta->version = IVF_VERSION;
    meta->dimensions = dimensions;
    meta->lists = lists;
    meta->listPages = listPages;
    ((PageHeader)metaPage)->pd_lower = ((char *)meta + sizeof(IvfMetaPageData)) - (char *)metaPage;
    /* Finishing clears the gap between pd_lower and pd_upper, so pd_lower had to be moved past the
       meta data first. */
    GenericXLogFinish(metaXlog);
    UnlockReleaseBuffer(metaBuffer);
    pfree(entry);
}

IndexBuildResult *ivfflat_build(Relation heap, Relation index, IndexInfo *indexInfo)
{
    int dimensions = index_dimensions(index);
    IvfOptions *options = (IvfOptions *)index->rd_options;
    int lists = options ? options->lists : IVF_DEFAULT_LISTS;
    IvfSampleState sample;
    IvfBuildState build;
    HlVector **centers = NULL;
    int count = 0;
    double heapTuples;
    IndexBuildResult *result;

    if (RelationGetNumberOfBlocks(index) != 0)
        elog(ERROR, "index \"%s\" already contains data", RelationGetRelationName(index));

    MemSet(&sample, 0, sizeof(sample));
    /* At the limit of 32768 lists this is 1638400 samples, which still fits an int. */
    sample.capacity = lists * IVF_SAMPLES_PER_LIST;
    sample.samples = (HlVector **)palloc0(sizeof(HlVector *) * sample.capacity);
    sample.dimensions = dimensions;
    sample.context = AllocSetContextCreate(CurrentMemoryContext, "ivfflat sample", ALLOCSET_DEFAULT_SIZES);
    /* A fixed seed makes the draws repeatable for the same rows in the same order. */
    pg_prng_seed(&sample.prng, 0x1f1a7);
    heapTuples = table_index_build_scan(heap, index, indexInfo, false, true, sample_callback, &sample, NULL);

    if (sample.count > 0) {
        /* There cannot be more centers than samples: 100 lists over 30 sampled rows ask for 30,
           and ivf_train may return fewer still. */
        int wanted = Min(lists, sample.count);
        centers = (HlVector **)palloc(sizeof(HlVector *) * wanted);
        for (int i = 0; i < wanted; i++)
            centers[i] = hl_vector_new(dimensions);
        count = ivf_train(index, sample.samples, sample.count, wanted, centers);
    }
    /* The centers were allocated outside this context and stay valid for write_structure. */
    MemoryContextDelete(sample.context);

    write_structure(index, MAIN_FORKNUM, dimensions, centers, count);

    build.indexTuples = 0;
    build.context = AllocSetContextCreate(CurrentMemoryContext, "ivfflat build", ALLOCSET_DEFAULT_SIZES);
    if (sample.count > 0)
        table_index_build_scan(heap, index, indexInfo, false, true, insert_callback, &build, NULL);
    MemoryContextDelete(build.context);

    result = (IndexBuildResult *)palloc(sizeof(IndexBuildResult));
    result->heap_tuples = heapTuples;
    result->index_tuples = build.indexTuples;
    return result;
}

/* The initial state of an unlogged index: one list without a center. */
void ivfflat_build_empty(Relation index)
{
    write_structure(index, INIT_FORKNUM, index_dimensions(index), NULL, 0);
    /* Generic WAL records nothing for an unlogged relation, yet crash recovery restores the index
       from its init fork, so these pages are logged explicitly. */
    log_newpage_range(index, INIT_FORKNUM, 0, RelationGetNumberOfBlocksInFork(index, INIT_FORKNUM), true);
}
