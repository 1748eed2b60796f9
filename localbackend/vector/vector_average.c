#include "vector.h"

#include <math.h>

#include "catalog/pg_type.h"
#include "utils/array.h"

/* avg(vector), as the hosted type declares it: the running state is a float8[] holding the count of
 * vectors followed by the sums of each dimension, started from '{0}'. Sums in double precision, so
 * the mean of many thousand vectors keeps the precision of each. */

static double *state_values(ArrayType *state, int *length)
{
    if (ARR_NDIM(state) != 1 || ARR_HASNULL(state) || ARR_ELEMTYPE(state) != FLOAT8OID)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("expected a float8 array without nulls")));
    *length = ARR_DIMS(state)[0];
    return (double *)ARR_DATA_PTR(state);
}

static ArrayType *new_state(int dim)
{
    Datum *elements = (Datum *)palloc(sizeof(Datum) * (dim + 1));

    for (int i = 0; i <= dim; i++)
        elements[i] = Float8GetDatum(0.0);
    return construct_array(elements, dim + 1, FLOAT8OID, sizeof(float8), FLOAT8PASSBYVAL, TYPALIGN_DOUBLE);
}

/* The state to add into: the first argument itself when the aggregate owns it and it already has the
 * width (adding in place spares a copy of some kilobytes per row), otherwise a fresh copy of it. */
static ArrayType *writable_state(FunctionCallInfo fcinfo, ArrayType *state, int length, int dim, bool isFirst)
{
    ArrayType *result;
    double *from;
    double *to;
    int unused;

    if (isFirst && length == dim + 1 && AggCheckCallContext(fcinfo, NULL))
        return state;
    result = new_state(dim);
    from = state_values(state, &unused);
    to = (double *)ARR_DATA_PTR(result);
    to[0] = from[0];
    if (length == dim + 1)
        for (int i = 1; i <= dim; i++)
            to[i] = from[i];
    return result;
}

PG_FUNCTION_INFO_V1(hl_vector_accum);
Datum hl_vector_accum(PG_FUNCTION_ARGS)
{
    ArrayType *state = PG_GETARG_ARRAYTYPE_P(0);
    HlVector *v = PG_GETARG_HLVECTOR(1);
    int length;
    ArrayType *result;
    double *values;

    state_values(state, &length);
    if (length != 1 && length != v->dim + 1)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION),
                        errmsg("different vector dimensions %d and %d", length - 1, v->dim)));
    result = writable_state(fcinfo, state, length, v->dim, true);
    values = (double *)ARR_DATA_PTR(result);
    values[0] += 1.0;
    for (int i = 0; i < v->dim; i++)
        values[i + 1] += (double)v->x[i];
    PG_RETURN_ARRAYTYPE_P(result);
}

PG_FUNCTION_INFO_V1(hl_vector_combine);
Datum hl_vector_combine(PG_FUNCTION_ARGS)
{
    ArrayType *a = PG_GETARG_ARRAYTYPE_P(0);
    ArrayType *b = PG_GETARG_ARRAYTYPE_P(1);
    int lengthA;
    int lengthB;
    double *valuesA = state_values(a, &lengthA);
    double *valuesB = state_values(b, &lengthB);
    ArrayType *result;
    double *sums;

    if (lengthA == 1 && valuesA[0] == 0.0)
        PG_RETURN_ARRAYTYPE_P(writable_state(fcinfo, b, lengthB, lengthB - 1, false));
    if (lengthB == 1 && valuesB[0] == 0.0)
        PG_RETURN_ARRAYTYPE_P(writable_state(fcinfo, a, lengthA, lengthA - 1, true));
    if (lengthA != lengthB)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION),
                        errmsg("different vector dimensions %d and %d", lengthA - 1, lengthB - 1)));
    result = writable_state(fcinfo, a, lengthA, lengthA - 1, true);
    sums = (double *)ARR_DATA_PTR(result);
    for (int i = 0; i < lengthB; i++)
        sums[i] += valuesB[i];
    PG_RETURN_ARRAYTYPE_P(result);
}

PG_FUNCTION_INFO_V1(hl_vector_avg);
Datum hl_vector_avg(PG_FUNCTION_ARGS)
{
    ArrayType *state = PG_GETARG_ARRAYTYPE_P(0);
    int length;
    double *values = state_values(state, &length);
    HlVector *result;

    /* No rows: the mean of nothing is null, as for the built-in avg. */
    if (values[0] == 0.0)
        PG_RETURN_NULL();
    hl_vector_check_dim(length - 1);
    result = hl_vector_new(length - 1);
    for (int i = 0; i < result->dim; i++) {
        result->x[i] = (float)(values[i + 1] / values[0]);
        if (isinf(result->x[i]))
            ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("value out of range: overflow")));
    }
    PG_RETURN_HLVECTOR(result);
}
