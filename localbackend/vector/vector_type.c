/*
 * Converts the vector type to and from text, the binary protocol and SQL arrays, and holds the
 * checks that the other vector code calls. Text, binary and array input each check the dimension
 * count, the type modifier and every element before they return, so their results have 1 to
 * HL_VECTOR_MAX_DIM finite elements. The checks report by raising an error that does not return,
 * so callers go on without testing a result.
 */
#include "vector.h"

#include <math.h>
#include <stdlib.h>

#include "catalog/pg_type.h"
#include "common/shortest_dec.h"
#include "lib/stringinfo.h"
#include "libpq/pqformat.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/lsyscache.h"

/* The server looks for this block when it loads the library; exactly one source file of the module
   may define it. */
PG_MODULE_MAGIC;

/* Zeroed memory gives `unused` its required 0. The dimension is not checked here, so callers
   validate it first: the int16 cast would mangle anything above 32767. Three dimensions take 8 +
   12 = 20 bytes. */
HlVector *hl_vector_new(int dim)
{
    Size size = HL_VECTOR_SIZE(dim);
    HlVector *v = (HlVector *)palloc0(size);
    SET_VARSIZE(v, size);
    v->dim = (int16)dim;
    return v;
}

void hl_vector_check_dim(int dim)
{
    if (dim < 1)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("vector must have at least 1 dimension")));
    if (dim > HL_VECTOR_MAX_DIM)
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("vector cannot have more than %d dimensions", HL_VECTOR_MAX_DIM)));
}

/* A typmod of -1 means a plain vector column without a declared length, which takes any dimension;
   vector(3) takes only 3. */
void hl_vector_check_typmod(int dim, int32 typmod)
{
    if (typmod != -1 && dim != typmod)
        ereport(ERROR,
                (errcode(ERRCODE_DATA_EXCEPTION), errmsg("expected %d dimensions, not %d", typmod, dim)));
}

/* The distance loops read both arrays up to one length, so without this check a shorter second
   vector would be read past its end. */
void hl_vector_check_same_dims(const HlVector *a, const HlVector *b)
{
    if (a->dim != b->dim)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION),
                        errmsg("different vector dimensions %d and %d", a->dim, b->dim)));
}

static void check_element(float value)
{
    if (isnan(value))
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("NaN not allowed in vector")));
    if (isinf(value))
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("infinite value not allowed in vector")));
}

static void skip_spaces(const char **p)
{
    while (**p == ' ' || **p == '\t' || **p == '\n' || **p == '\r' || **p == '\f' || **p == '\v')
        (*p)++;
}

static void invalid_text(const char *text)
{
    ereport(ERROR, (errcode(ERRCODE_INVALID_TEXT_REPRESENTATION),
                    errmsg("invalid input syntax for type vector: \"%s\"", text)));
}

/* Text form '[1,2.5,-3e-05]'; spaces are allowed around elements because JSON arrays arrive this way. */
PG_FUNCTION_INFO_V1(hl_vector_in);
/* Moves p through the text once, taking a number and then a separator. For '[1, 2.5]' strtof stops
   at the comma, 1 is stored, the next round stores 2.5, and ']' ends the loop with dim = 2. */
Datum hl_vector_in(PG_FUNCTION_ARGS)
{
    const char *text = PG_GETARG_CSTRING(0);
    /* Argument 1, the element type that input functions also receive, is not needed here. */
    int32 typmod = PG_GETARG_INT32(2);
    int capacity = 64;
    int dim = 0;
    float *values = (float *)palloc(sizeof(float) * capacity);
    const char *p = text;
    HlVector *result;

    skip_spaces(&p);
    if (*p != '[')
        invalid_text(text);
    p++;
    skip_spaces(&p);
    /* '[]' gets the dimension error instead of a syntax error; this call does not return. */
    if (*p == ']')
        hl_vector_check_dim(0);
    for (;;) {
        char *end;
        float value;

        skip_spaces(&p);
        if (*p == '\0' || *p == ',' || *p == ']')
            invalid_text(text);
        /* strtof leaves errno alone on success, so an old ERANGE would otherwise be taken for this
           number's. */
        errno = 0;
        value = strtof(p, &end);
        if (end == p)
            invalid_text(text);
        /* ERANGE covers underflow too: '1e50' becomes infinite and is refused, while '1e-50'
           passes as the tiny or zero value strtof returns. */
        if (errno == ERANGE && isinf(value))
            ereport(ERROR, (errcode(ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE),
                            errmsg("\"%.*s\" is out of range for type vector", (int)(end - p), p)));
        /* strtof also accepts the words 'NaN' and 'Infinity' without setting ERANGE; they are
           stopped here. */
        check_element(value);
        /* Raises before element 16001 is stored, so long input cannot keep growing the array. */
        if (dim == HL_VECTOR_MAX_DIM)
            hl_vector_check_dim(dim + 1);
        if (dim == capacity) {
            capacity *= 2;
            values = (float *)repalloc(values, sizeof(float) * capacity);
        }
        values[dim++] = value;
        p = end;
        skip_spaces(&p);
        if (*p == ',') {
            p++;
            continue;
        }
        if (*p == ']')
            break;
        invalid_text(text);
    }
    p++;
    skip_spaces(&p);
    /* Only spaces may follow the bracket; '[1] x' is refused. */
    if (*p != '\0')
        invalid_text(text);

    hl_vector_check_typmod(dim, typmod);
    result = hl_vector_new(dim);
    memcpy(result->x, values, sizeof(float) * dim);
    pfree(values);
    PG_RETURN_HLVECTOR(result);
}

PG_FUNCTION_INFO_V1(hl_vector_out);
Datum hl_vector_out(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    /* Besides the digits, n elements need n - 1 commas, two brackets and a terminator, n + 2 bytes
       in all: for n = 3 that is 2 + 2 + 1 = 5. */
    char *buffer = (char *)palloc((size_t)v->dim * (FLOAT_SHORTEST_DECIMAL_LEN + 1) + 2);
    char *p = buffer;

    *p++ = '[';
    for (int i = 0; i < v->dim; i++) {
        if (i > 0)
            *p++ = ',';
        /* Writes no terminator and returns the length, so p lands on the next free byte. The
           digits are the fewest that read back as the same float. */
        p += float_to_shortest_decimal_bufn(v->x[i], p);
    }
    *p++ = ']';
    *p = '\0';
    PG_FREE_IF_COPY(v, 0);
    PG_RETURN_CSTRING(buffer);
}

PG_FUNCTION_INFO_V1(hl_vector_typmod_in);
/* The modifier is stored as the plain number, so vector(3) gives 3 and hl_vector_check_typmod can
   compare it directly with a dimension. */
Datum hl_vector_typmod_in(PG_FUNCTION_ARGS)
{
    ArrayType *modifiers = PG_GETARG_ARRAYTYPE_P(0);
    int count;
    int32 *values = ArrayGetIntegerTypmods(modifiers, &count);

    if (count != 1)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("invalid type modifier")));
    if (values[0] < 1)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("dimensions for type vector must be at least 1")));
    if (values[0] > HL_VECTOR_MAX_DIM)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("dimensions for type vector cannot exceed %d", HL_VECTOR_MAX_DIM)));
    PG_RETURN_INT32(values[0]);
}

/* Binary form: int16 dimensions, int16 zero, then the floats. */
PG_FUNCTION_INFO_V1(hl_vector_recv);
Datum hl_vector_recv(PG_FUNCTION_ARGS)
{
    StringInfo buffer = (StringInfo)PG_GETARG_POINTER(0);
    int32 typmod = PG_GETARG_INT32(2);
    /* Two-byte integers are read unsigned: a sent -1 arrives as 65535 and fails the upper limit
       below, before anything is allocated. */
    int dim = pq_getmsgint(buffer, sizeof(int16));
    int unused = pq_getmsgint(buffer, sizeof(int16));
    HlVector *result;

    hl_vector_check_dim(dim);
    hl_vector_check_typmod(dim, typmod);
    if (unused != 0)
        ereport(ERROR, (errcode(ERRCODE_INVALID_BINARY_REPRESENTATION), errmsg("expected unused to be 0")));
    result = hl_vector_new(dim);
    for (int i = 0; i < dim; i++) {
        result->x[i] = pq_getmsgfloat4(buffer);
        check_element(result->x[i]);
    }
    PG_RETURN_HLVECTOR(result);
}

PG_FUNCTION_INFO_V1(hl_vector_send);
/* Writes the fields in the order hl_vector_recv reads them, in network byte order; three
   dimensions make 2 + 2 + 12 = 16 bytes. */
Datum hl_vector_send(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    StringInfoData buffer;

    pq_begintypsend(&buffer);
    pq_sendint(&buffer, v->dim, sizeof(int16));
    pq_sendint(&buffer, v->unused, sizeof(int16));
    for (int i = 0; i < v->dim; i++)
        pq_sendfloat4(&buffer, v->x[i]);
    PG_RETURN_BYTEA_P(pq_endtypsend(&buffer));
}

/* Length coercion: vector -> vector(n). */
PG_FUNCTION_INFO_V1(hl_vector_coerce);
/* Only compares the length and returns the value unchanged; it does not pad or cut. */
Datum hl_vector_coerce(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    hl_vector_check_typmod(v->dim, PG_GETARG_INT32(1));
    PG_RETURN_HLVECTOR(v);
}

PG_FUNCTION_INFO_V1(hl_array_to_vector);
Datum hl_array_to_vector(PG_FUNCTION_ARGS)
{
    ArrayType *array = PG_GETARG_ARRAYTYPE_P(0);
    int32 typmod = PG_GETARG_INT32(1);
    Oid element_type = ARR_ELEMTYPE(array);
    int16 element_len;
    bool element_byval;
    char element_align;
    Datum *elements;
    bool *nulls;
    int count;
    HlVector *result;

    /* An empty array has zero dimensions, so it passes here and is refused by hl_vector_check_dim
       below. */
    if (ARR_NDIM(array) > 1)
        ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("array must be 1-D")));
    get_typlenbyvalalign(element_type, &element_len, &element_byval, &element_align);
    deconstruct_array(array, element_type, element_len, element_byval, element_align, &elements, &nulls,
                      &count);
    hl_vector_check_dim(count);
    hl_vector_check_typmod(count, typmod);

    result = hl_vector_new(count);
    for (int i = 0; i < count; i++) {
        if (nulls[i])
            ereport(ERROR, (errcode(ERRCODE_NULL_VALUE_NOT_ALLOWED), errmsg("array must not contain nulls")));
        switch (element_type) {
        case FLOAT4OID:
            result->x[i] = DatumGetFloat4(elements[i]);
            break;
        case FLOAT8OID:
            /* A double too large for a float, such as 1e300, turns infinite here and is caught by
               check_element after the switch. */
            result->x[i] = (float)DatumGetFloat8(elements[i]);
            break;
        case INT4OID:
            /* A float holds whole numbers exactly only up to 2^24, so 16777217 becomes 16777216. */
            result->x[i] = (float)DatumGetInt32(elements[i]);
            break;
        case NUMERICOID:
            result->x[i] = DatumGetFloat4(DirectFunctionCall1(numeric_float4, elements[i]));
            break;
        default:
            ereport(ERROR, (errcode(ERRCODE_DATA_EXCEPTION), errmsg("unsupported array type")));
        }
        check_element(result->x[i]);
    }
    PG_RETURN_HLVECTOR(result);
}

PG_FUNCTION_INFO_V1(hl_vector_to_float4);
Datum hl_vector_to_float4(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    Datum *elements = (Datum *)palloc(sizeof(Datum) * v->dim);

    for (int i = 0; i < v->dim; i++)
        elements[i] = Float4GetDatum(v->x[i]);
    PG_RETURN_POINTER(construct_array(elements, v->dim, FLOAT4OID, sizeof(float4), true, TYPALIGN_INT));
}

PG_FUNCTION_INFO_V1(hl_vector_dims);
Datum hl_vector_dims(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    PG_RETURN_INT32(v->dim);
}

PG_FUNCTION_INFO_V1(hl_vector_norm);
/* Squares and sums in double precision: an element of 1e30 squares to 1e60, which a float cannot
   hold. */
Datum hl_vector_norm(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    double sum = 0.0;

    for (int i = 0; i < v->dim; i++)
        sum += (double)v->x[i] * (double)v->x[i];
    PG_RETURN_FLOAT8(sqrt(sum));
}
