/*
 * Connects the index to PostgreSQL and holds the page helpers that build, insert and scan share.
 * Loading the library registers the lists option and the probes setting; hl_ivfflat_handler then
 * gives the server the capability flags and callbacks through which it reaches the rest. The
 * number of lists is fixed at build time and read back from the meta page, while the number of
 * probes can change per session, and the cost estimate combines the two.
 */
#include "ivfflat.h"

#include <float.h>

#include "access/reloptions.h"
#include "commands/vacuum.h"
#include "optimizer/optimizer.h"
#include "storage/lmgr.h"
#include "utils/guc.h"
#include "utils/selfuncs.h"
#include "utils/spccache.h"

int ivfflat_probes = 1;
/* Assigned in _PG_init, which must run before ivfflat_options can parse anything. */
static relopt_kind ivfflat_relopt_kind;

void _PG_init(void);
void _PG_init(void)
{
    ivfflat_relopt_kind = add_reloption_kind();
    /* ivfflat_build turns this value into list entries, so a changed value reaches them at the
       next rebuild. */
    add_int_reloption(ivfflat_relopt_kind, "lists", "Number of inverted lists", IVF_DEFAULT_LISTS, 1,
                      IVF_MAX_LISTS, AccessExclusiveLock);
    DefineCustomIntVariable("ivfflat.probes", "Number of lists a search visits before it returns rows",
                            "More lists give better recall and slower searches.", &ivfflat_probes, 1, 1,
                            IVF_MAX_LISTS, PGC_USERSET, 0, NULL, NULL, NULL);
    /* Must follow the definition above: from here on, unknown settings under this prefix are
       rejected. */
    MarkGUCPrefixReserved("ivfflat");
}

void ivf_init_page(Page page)
{
    PageInit(page, BLCKSZ, sizeof(IvfPageOpaqueData));
    /* PageInit leaves zeros here, and zero is a real block number, that of the meta page. The end
       of a chain therefore has to be marked explicitly. */
    IvfPageGetOpaque(page)->nextblkno = InvalidBlockNumber;
    IvfPageGetOpaque(page)->page_id = IVF_PAGE_ID;
}

/* A new page at the end of the fork, pinned and exclusively locked; the caller initialises it. */
Buffer ivf_new_buffer(Relation index, ForkNumber fork)
{
    Buffer buffer;

    /* The extension lock keeps two backends from being given the same new block. It can go once
       the buffer itself is locked. */
    LockRelationForExtension(index, ExclusiveLock);
    buffer = ReadBufferExtended(index, fork, P_NEW, RBM_NORMAL, NULL);
    LockBuffer(buffer, BUFFER_LOCK_EXCLUSIVE);
    UnlockRelationForExtension(index, ExclusiveLock);
    return buffer;
}

/* Returns a copy, so callers hold neither pin nor lock on the meta page. The magic and version are
   checked on each read, before any other field is used. */
IvfMetaPageData ivf_read_meta(Relation index)
{
    Buffer buffer = ReadBuffer(index, IVF_META_BLKNO);
    IvfMetaPageData meta;

    LockBuffer(buffer, BUFFER_LOCK_SHARE);
    meta = *IvfPageGetMeta(BufferGetPage(buffer));
    UnlockReleaseBuffer(buffer);
    if (meta.magic != IVF_MAGIC || meta.version != IVF_VERSION)
        ereport(ERROR, (errcode(ERRCODE_INDEX_CORRUPTED),
                        errmsg("index \"%s\" is not an ivfflat index of this version",
                               RelationGetRelationName(index))));
    return meta;
}

static bytea *ivfflat_options(Datum reloptions, bool validate)
{
    static const relopt_parse_elt table[] = {{"lists", RELOPT_TYPE_INT, offsetof(IvfOptions, lists)}};
    return (bytea *)build_reloptions(reloptions, validate, ivfflat_relopt_kind, sizeof(IvfOptions), table,
                                     lengthof(table));
}

/* Only ordered scans (ORDER BY column <op> value) use the index. They read the probed share of
 * the index before the first row comes out. */
static void ivfflat_cost_estimate(PlannerInfo *root, IndexPath *path, double loopCount, Cost *startupCost,
                                  Cost *totalCost, Selectivity *selectivity, double *correlation,
                                  double *pages)
{
    GenericCosts costs;
    int lists = IVF_DEFAULT_LISTS;
    double share;
    Relation index;

    if (path->indexorderbys == NIL) {
        *startupCost = DBL_MAX;
        *totalCost = DBL_MAX;
        *selectivity = 0;
        *correlation = 0;
        *pages = 0;
        return;
    }

    /* The planner already holds a lock on the index, so none is taken here. */
    index = index_open(path->indexinfo->indexoid, NoLock);
    /* An index without blocks has no meta page to read; the default list count stands in. */
    if (RelationGetNumberOfBlocks(index) > 0)
        lists = Max(ivf_read_meta(index).lists, 1);
    index_close(index, NoLock);
    /* With 1 probe and 100 lists the share is 0.01, so 1000000 tuples count as 10000. More probes
       than lists are capped at the whole index. */
    share = Min((double)ivfflat_probes / lists, 1.0);

    MemSet(&costs, 0, sizeof(costs));
    costs.numIndexTuples = path->indexinfo->tuples * share;
    /* A preset numIndexTuples is used in place of the estimate from the scan conditions, and the
       page count is scaled from it. */
    genericcostestimate(root, path, loopCount, &costs);

    *startupCost = costs.indexTotalCost;
    *totalCost = costs.indexTotalCost;
    *selectivity = costs.indexSelectivity;
    *correlation = 0;
    *pages = costs.numIndexPages;
}

static bool ivfflat_validate(Oid opclassOid)
{
    return true;
}

PG_FUNCTION_INFO_V1(hl_ivfflat_handler);
Datum hl_ivfflat_handler(PG_FUNCTION_ARGS)
{
    IndexAmRoutine *routine = makeNode(IndexAmRoutine);

    routine->amstrategies = 0;
    /* The two support functions are IVF_DISTANCE_PROC and the optional IVF_NORM_PROC. */
    routine->amsupport = 2;
    routine->amoptsprocnum = 0;
    routine->amcanorder = false;
    routine->amcanorderbyop = true;
    routine->amcanbackward = false;
    routine->amcanunique = false;
    routine->amcanmulticol = false;
    /* Needed for scans that have an ORDER BY operator but no condition on the column. */
    routine->amoptionalkey = true;
    routine->amsearcharray = false;
    routine->amsearchnulls = false;
    routine->amstorage = false;
    routine->amclusterable = false;
    routine->ampredlocks = false;
    routine->amcanparallel = false;
    routine->amcaninclude = false;
    routine->amusemaintenanceworkmem = false;
    routine->amparallelvacuumoptions = VACUUM_OPTION_PARALLEL_BULKDEL;
    routine->amkeytype = InvalidOid;

    routine->ambuild = ivfflat_build;
    routine->ambuildempty = ivfflat_build_empty;
    routine->aminsert = ivfflat_insert;
    routine->ambulkdelete = ivfflat_bulk_delete;
    routine->amvacuumcleanup = ivfflat_vacuum_cleanup;
    routine->amcanreturn = NULL;
    routine->amcostestimate = ivfflat_cost_estimate;
    routine->amoptions = ivfflat_options;
    routine->amproperty = NULL;
    routine->ambuildphasename = NULL;
    routine->amvalidate = ivfflat_validate;
    routine->amadjustmembers = NULL;
    routine->ambeginscan = ivfflat_begin_scan;
    routine->amrescan = ivfflat_rescan;
    routine->amgettuple = ivfflat_get_tuple;
    /* A bitmap scan returns rows in heap order, which would lose the distance order. */
    routine->amgetbitmap = NULL;
    routine->amendscan = ivfflat_end_scan;
    routine->ammarkpos = NULL;
    routine->amrestrpos = NULL;
    routine->amestimateparallelscan = NULL;
    routine->aminitparallelscan = NULL;
    routine->amparallelrescan = NULL;

    PG_RETURN_POINTER(routine);
}
