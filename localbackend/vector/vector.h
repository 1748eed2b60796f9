#pragma once

#include "postgres.h"

#include "fmgr.h"

/* Same limit and layout as the hosted vector type, so dumps and binary COPY move between them. */
#define HL_VECTOR_MAX_DIM 16000

typedef struct HlVector
{
    int32 vl_len_; /* varlena header, never touched directly */
    int16 dim;
    int16 unused; /* always 0; keeps the floats 4-byte aligned */
    float x[FLEXIBLE_ARRAY_MEMBER];
} HlVector;

#define HL_VECTOR_SIZE(dim) (offsetof(HlVector, x) + sizeof(float) * (dim))
#define DatumGetHlVector(d) ((HlVector *)PG_DETOAST_DATUM(d))
#define PG_GETARG_HLVECTOR(n) DatumGetHlVector(PG_GETARG_DATUM(n))
#define PG_RETURN_HLVECTOR(v) PG_RETURN_POINTER(v)

HlVector *hl_vector_new(int dim);
void hl_vector_check_dim(int dim);
void hl_vector_check_typmod(int dim, int32 typmod);
void hl_vector_check_same_dims(const HlVector *a, const HlVector *b);

/* Distances over two float arrays of the same length; shared by the SQL functions and the index. */
float hl_l2_squared(const float *a, const float *b, int dim);
float hl_inner_product(const float *a, const float *b, int dim);
float hl_norm_squared(const float *a, int dim);
double hl_cosine_distance(const float *a, const float *b, int dim);
/* The same distance when a's squared norm is already known, as for a query compared with many rows. */
double hl_cosine_distance_known_norm(const float *a, float normSquaredA, const float *b, int dim);

/* The SQL distance functions; an index compares its support function with these to call the
 * arithmetic directly. */
extern PGDLLEXPORT Datum hl_cosine_distance_sql(PG_FUNCTION_ARGS);
