#include "vector.h"

#include <math.h>

#include "utils/float.h"

/* Thirty-two partial sums per reduction: one running sum is a chain of dependent additions that the
 * processor cannot overlap, thirty-two fill several SIMD registers that it can. The module's float flags
 * let the compiler vectorise these loops; on processors with AVX2 and FMA a wider copy is picked
 * when the module loads. Every distance (SQL operators, index builds and scans) goes through these
 * same functions, so an index and an exact comparison agree to the last bit. */
#define HL_LANES 32

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define HL_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
#endif
#ifndef HL_KERNEL
#define HL_KERNEL
#endif

static float add_lanes(const float *partial)
{
    float sum = 0.0f;
    for (int j = 0; j < HL_LANES; j++)
        sum += partial[j];
    return sum;
}

HL_KERNEL float hl_l2_squared(const float *a, const float *b, int dim)
{
    float partial[HL_LANES] = {0};
    float sum;
    int i = 0;

    for (; i + HL_LANES <= dim; i += HL_LANES) {
        for (int j = 0; j < HL_LANES; j++) {
            float d = a[i + j] - b[i + j];
            partial[j] += d * d;
        }
    }
    sum = add_lanes(partial);
    for (; i < dim; i++) {
        float d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

HL_KERNEL float hl_inner_product(const float *a, const float *b, int dim)
{
    float partial[HL_LANES] = {0};
    float sum;
    int i = 0;

    for (; i + HL_LANES <= dim; i += HL_LANES)
        for (int j = 0; j < HL_LANES; j++)
            partial[j] += a[i + j] * b[i + j];
    sum = add_lanes(partial);
    for (; i < dim; i++)
        sum += a[i] * b[i];
    return sum;
}

float hl_norm_squared(const float *a, int dim)
{
    return hl_inner_product(a, a, dim);
}

double hl_cosine_distance_known_norm(const float *a, float normSquaredA, const float *b, int dim)
{
    float dot = hl_inner_product(a, b, dim);
    float normSquaredB = hl_norm_squared(b, dim);
    double similarity;

    /* A zero vector has no direction: its distance to anything is undefined. */
    similarity = (double)dot / sqrt((double)normSquaredA * (double)normSquaredB);
    if (isnan(similarity))
        return get_float8_nan();
    if (similarity > 1.0)
        similarity = 1.0;
    else if (similarity < -1.0)
        similarity = -1.0;
    return 1.0 - similarity;
}

double hl_cosine_distance(const float *a, const float *b, int dim)
{
    return hl_cosine_distance_known_norm(a, hl_norm_squared(a, dim), b, dim);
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
