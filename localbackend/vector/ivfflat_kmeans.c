/*
 * Trains the list centers from the build's sample. Starting centers are drawn from the samples so
 * that they lie apart, then each moves to the mean of its nearest samples until no assignment
 * changes or the iteration limit is reached. Distances come from the operator class, so training
 * uses the same measure as inserts. The caller must pass at least one sample and allocate the
 * center vectors beforehand.
 */
#include "ivfflat.h"

#include <float.h>
#include <math.h>

#include "common/pg_prng.h"
#include "utils/memutils.h"

static double distance(FmgrInfo *proc, Oid collation, HlVector *a, HlVector *b)
{
    return DatumGetFloat8(FunctionCall2Coll(proc, collation, PointerGetDatum(a), PointerGetDatum(b)));
}

/* Scales to unit length: (3, 4) has norm 5 and becomes (0.6, 0.8). A zero vector stays as it is,
   which avoids dividing by zero. */
static void normalise(HlVector *v)
{
    double norm = 0.0;
    for (int i = 0; i < v->dim; i++)
        norm += (double)v->x[i] * v->x[i];
    norm = sqrt(norm);
    if (norm > 0.0) {
        for (int i = 0; i < v->dim; i++)
            v->x[i] = (float)(v->x[i] / norm);
    }
}

/* Seeds by k-means++ (each next center drawn with probability proportional to its squared
 * distance from the nearest chosen one), then refines with Lloyd iterations. Returns the number
 * of centers, which is smaller than lists when the sample has fewer distinct rows. */
int ivf_train(Relation index, HlVector **samples, int sampleCount, int lists, HlVector **centers)
{
    FmgrInfo *proc = index_getprocinfo(index, 1, IVF_DISTANCE_PROC);
    Oid collation = index->rd_indcollation[0];
    /* The norm function is never called here; its presence alone switches on unit-length centers. */
    bool spherical = OidIsValid(index_getprocid(index, 1, IVF_NORM_PROC));
    int dim = samples[0]->dim;
    double *nearest = (double *)palloc(sizeof(double) * sampleCount);
    int *assignment = (int *)palloc(sizeof(int) * sampleCount);
    double *sums = (double *)palloc(sizeof(double) * dim);
    int count = 0;
    pg_prng_state prng;

    pg_prng_seed(&prng, 0x5eed);
    for (int i = 0; i < sampleCount; i++)
        nearest[i] = DBL_MAX;

    while (count < lists) {
        int chosen = -1;
        double total = 0.0;

        if (count == 0) {
            chosen = (int)pg_prng_uint64_range(&prng, 0, sampleCount - 1);
        } else {
            double target;
            for (int i = 0; i < sampleCount; i++) {
                /* Only the newest center is measured, because nearest already holds the minimum
                   over the earlier ones. */
                double d = distance(proc, collation, samples[i], centers[count - 1]);
                if (d < nearest[i])
                    nearest[i] = d;
                total += nearest[i] * nearest[i];
            }
            if (!(total > 0.0))
                break; /* every sample sits on a center already */
            /* Walks the squared distances until the target is used up. For squares 1, 4 and 5 the
               total is 10; a draw of 0.3 gives 3, which falls to 2 and then -2, so the second
               sample is chosen. */
            target = pg_prng_double(&prng) * total;
            for (int i = 0; i < sampleCount; i++) {
                target -= nearest[i] * nearest[i];
                if (target <= 0.0) {
                    chosen = i;
                    break;
                }
            }
            /* Rounding can leave a small remainder after the last sample, which is then taken. */
            if (chosen < 0)
                chosen = sampleCount - 1;
        }
        memcpy(centers[count], samples[chosen], HL_VECTOR_SIZE(dim));
        if (spherical)
            normalise(centers[count]);
        count++;
    }

    for (int iteration = 0; iteration < IVF_KMEANS_ITERATIONS; iteration++) {
        bool moved = false;

        for (int i = 0; i < sampleCount; i++) {
            int best = 0;
            double bestDistance = DBL_MAX;
            for (int c = 0; c < count; c++) {
                double d = distance(proc, collation, samples[i], centers[c]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            /* In the first round assignment is not yet filled, so the iteration test must come
               first. */
            if (iteration == 0 || assignment[i] != best)
                moved = true;
            assignment[i] = best;
        }
        if (!moved)
            break;

        for (int c = 0; c < count; c++) {
            int members = 0;
            memset(sums, 0, sizeof(double) * dim);
            for (int i = 0; i < sampleCount; i++) {
                if (assignment[i] != c)
                    continue;
                members++;
                for (int k = 0; k < dim; k++)
                    sums[k] += samples[i]->x[k];
            }
            if (members == 0)
                continue; /* an empty list keeps its center */
            for (int k = 0; k < dim; k++)
                centers[c]->x[k] = (float)(sums[k] / members);
            /* A mean of unit vectors is usually shorter than one: (1, 0) and (0, 1) average to
               (0.5, 0.5), rescaled to about (0.71, 0.71). */
            if (spherical)
                normalise(centers[c]);
        }
        CHECK_FOR_INTERRUPTS();
    }

    pfree(nearest);
    pfree(assignment);
    pfree(sums);
    return count;
}
