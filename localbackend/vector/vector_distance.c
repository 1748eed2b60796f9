#include "vector.h"

#include <math.h>

#include "utils/float.h"

/* Single-precision accumulators in simple loops: with the module's float flags the compiler turns
 * them into SIMD reductions, which is what makes a scan over many 1536-wide rows affordable. */
float hl_l2_squared(const float *a, const float *b, int dim)
{
    float sum = 0.0f;
    for (int i = 0; i < dim; i++) {
        float d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

float hl_inner_product(const float *a, const float *b, int dim)
{
    float sum = 0.0f;
    for (int i = 0; i < dim; i++)
        sum += a[i] * b[i];
    return sum;
}

double hl_cosine_distance(const float *a, const float *b, int dim)
{
    float dot = 0.0f;
    float norm_a = 0.0f;
    float norm_b = 0.0f;
    double similarity;

    for (int i = 0; i < dim; i++) {
        dot += a[i] * b[i];
        norm_a += a[i] * a[i];
        norm_b += b[i] * b[i];
    }
    /* A zero vector has no direction: its distance to anything is undefined. */
    similarity = (double)dot / sqrt((double)norm_a * (double)norm_b);
    if (isnan(similarity))
        return get_float8_nan();
    if (similarity > 1.0)
        similarity = 1.0;
    else if (similarity < -1.0)
        similarity = -1.0;
    return 1.0 - similarity;
}

PG_FUNCTION_INFO_V1(hl_l2_distance);
Datum hl_l2_distance(PG_FUNCTION_ARGS)
{
    HlVector *a = PG_GETARG_HLVECTOR(0);
    HlVector *b = PG_GETARG_HLVECTOR(1);
    hl_vector_check_same_dims(a, b);
    PG_RETURN_FLOAT8(sqrt((double)hl_l2_squared(a->x, b->x, a->dim)));
}

PG_FUNCTION_INFO_V1(hl_inner_product_sql);
Datum hl_inner_product_sql(PG_FUNCTION_ARGS)
{
    HlVector *a = PG_GETARG_HLVECTOR(0);
    HlVector *b = PG_GETARG_HLVECTOR(1);
    hl_vector_check_same_dims(a, b);
    PG_RETURN_FLOAT8((double)hl_inner_product(a->x, b->x, a->dim));
}

PG_FUNCTION_INFO_V1(hl_negative_inner_product);
Datum hl_negative_inner_product(PG_FUNCTION_ARGS)
{
    HlVector *a = PG_GETARG_HLVECTOR(0);
    HlVector *b = PG_GETARG_HLVECTOR(1);
    hl_vector_check_same_dims(a, b);
    PG_RETURN_FLOAT8(-(double)hl_inner_product(a->x, b->x, a->dim));
}

PG_FUNCTION_INFO_V1(hl_cosine_distance_sql);
Datum hl_cosine_distance_sql(PG_FUNCTION_ARGS)
{
    HlVector *a = PG_GETARG_HLVECTOR(0);
    HlVector *b = PG_GETARG_HLVECTOR(1);
    hl_vector_check_same_dims(a, b);
    PG_RETURN_FLOAT8(hl_cosine_distance(a->x, b->x, a->dim));
}
