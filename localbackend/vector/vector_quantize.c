#include "vector.h"

#include "utils/varbit.h"

/* One bit per element, set where the element is positive, as the hosted type's binary_quantize: a
 * sketch 32 times smaller than the vector whose Hamming distance to another sketch follows the angle
 * between the two vectors, so a search can rank many rows by their sketches and compare only the
 * nearest few exactly. */
PG_FUNCTION_INFO_V1(hl_binary_quantize);
Datum hl_binary_quantize(PG_FUNCTION_ARGS)
{
    HlVector *v = PG_GETARG_HLVECTOR(0);
    int size = VARBITTOTALLEN(v->dim);
    VarBit *result = (VarBit *)palloc0(size);
    bits8 *bytes = VARBITS(result);

    SET_VARSIZE(result, size);
    VARBITLEN(result) = v->dim;
    for (int i = 0; i < v->dim; i++)
        if (v->x[i] > 0)
            bytes[i / BITS_PER_BYTE] |= (bits8)(0x80 >> (i % BITS_PER_BYTE));
    PG_RETURN_VARBIT_P(result);
}
