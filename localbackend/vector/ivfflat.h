#pragma once

#include "postgres.h"

#include "access/amapi.h"
#include "access/generic_xlog.h"
#include "fmgr.h"
#include "miscadmin.h"
#include "nodes/execnodes.h"
#include "storage/bufmgr.h"
#include "utils/relcache.h"

#include "vector.h"

/*
 * An inverted-file index over vectors. The rows are split into lists around trained centers;
 * a search visits the lists nearest to the query first. Pages:
 *   block 0                 meta page
 *   blocks 1 .. listPages   list entries: a center and the first and last page of the list
 *   other blocks            list pages holding index tuples, chained per list
 */

#define IVF_MAGIC 0x48564946
#define IVF_VERSION 1
#define IVF_META_BLKNO 0
#define IVF_FIRST_LIST_BLKNO 1
#define IVF_PAGE_ID 0xFF84

#define IVF_DISTANCE_PROC 1 /* distance(vector, vector): the ordering operator's function */
#define IVF_NORM_PROC 2     /* optional norm(vector): present when centers are kept normalised */

#define IVF_DEFAULT_LISTS 100
#define IVF_MAX_LISTS 32768
#define IVF_SAMPLES_PER_LIST 50
#define IVF_KMEANS_ITERATIONS 10

typedef struct IvfOptions
{
    int32 vl_len_;
    int lists;
} IvfOptions;

typedef struct IvfMetaPageData
{
    uint32 magic;
    uint32 version;
    int32 dimensions;
    int32 lists;
    BlockNumber listPages;
} IvfMetaPageData;

typedef struct IvfPageOpaqueData
{
    BlockNumber nextblkno;
    uint16 unused;
    uint16 page_id;
} IvfPageOpaqueData;

typedef IvfPageOpaqueData *IvfPageOpaque;

/* One list entry. A list without a center (hasCenter false) takes every row: an index built on
 * an empty table has one such list, so it stays exact until it is rebuilt over data. */
typedef struct IvfListData
{
    BlockNumber startPage;
    BlockNumber insertPage;
    int32 hasCenter;
    char center[FLEXIBLE_ARRAY_MEMBER]; /* an HlVector */
} IvfListData;

#define IVF_LIST_SIZE(dim) (offsetof(IvfListData, center) + HL_VECTOR_SIZE(dim))
#define IvfListCenter(list) ((HlVector *)(list)->center)

#define IvfPageGetOpaque(page) ((IvfPageOpaque)PageGetSpecialPointer(page))
#define IvfPageGetMeta(page) ((IvfMetaPageData *)PageGetContents(page))

extern int ivfflat_probes;

/* Pages. */
void ivf_init_page(Page page);
Buffer ivf_new_buffer(Relation index, ForkNumber fork);
IvfMetaPageData ivf_read_meta(Relation index);

/* Build, insert, scan, vacuum. */
IndexBuildResult *ivfflat_build(Relation heap, Relation index, IndexInfo *indexInfo);
void ivfflat_build_empty(Relation index);
bool ivfflat_insert(Relation index, Datum *values, bool *isnull, ItemPointer heapTid, Relation heap,
                    IndexUniqueCheck checkUnique, bool indexUnchanged, IndexInfo *indexInfo);
void ivf_insert_tuple(Relation index, ForkNumber fork, Datum value, ItemPointer heapTid);
IndexScanDesc ivfflat_begin_scan(Relation index, int nkeys, int norderbys);
void ivfflat_rescan(IndexScanDesc scan, ScanKey keys, int nkeys, ScanKey orderbys, int norderbys);
bool ivfflat_get_tuple(IndexScanDesc scan, ScanDirection dir);
void ivfflat_end_scan(IndexScanDesc scan);
IndexBulkDeleteResult *ivfflat_bulk_delete(IndexVacuumInfo *info, IndexBulkDeleteResult *stats,
                                           IndexBulkDeleteCallback callback, void *callbackState);
IndexBulkDeleteResult *ivfflat_vacuum_cleanup(IndexVacuumInfo *info, IndexBulkDeleteResult *stats);

/* Training: k-means over a sample; centers is lists * HL_VECTOR_SIZE(dim) bytes of HlVector. */
int ivf_train(Relation index, HlVector **samples, int sampleCount, int lists, HlVector **centers);
