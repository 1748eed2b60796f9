-- What the hosted vector type offers for searches that narrow by more than one index:
-- binary_quantize(vector) returns bit, a bit per element, set where the element is positive; the
-- aggregate avg(vector) averages vectors element by element (k-means centres). Names, arguments and
-- results as on the hosted platform; the code is in the C module 'hl_vector'.

set local client_min_messages = warning;

do $do$
begin
    if to_regprocedure('extensions.binary_quantize(extensions.vector)') is null then
        create function extensions.binary_quantize(extensions.vector) returns bit
            as 'hl_vector', 'hl_binary_quantize' language c immutable strict parallel safe;
    end if;

    if to_regprocedure('extensions.vector_accum(double precision[], extensions.vector)') is null then
        create function extensions.vector_accum(double precision[], extensions.vector) returns double precision[]
            as 'hl_vector', 'hl_vector_accum' language c immutable strict parallel safe;
        create function extensions.vector_combine(double precision[], double precision[])
            returns double precision[]
            as 'hl_vector', 'hl_vector_combine' language c immutable strict parallel safe;
        create function extensions.vector_avg(double precision[]) returns extensions.vector
            as 'hl_vector', 'hl_vector_avg' language c immutable strict parallel safe;
        create aggregate extensions.avg(extensions.vector) (
            sfunc = extensions.vector_accum,
            stype = double precision[],
            finalfunc = extensions.vector_avg,
            combinefunc = extensions.vector_combine,
            initcond = '{0}',
            parallel = safe
        );
    end if;
end
$do$;
