-- A `vector` type for embeddings, text form '[1,2,3]', with the distance operators the schema's
-- similarity searches use: <-> (Euclidean), <#> (negative inner product), <=> (cosine distance).
-- It lives in schema extensions under the same names as on the hosted platform, so the migrations
-- that say extensions.vector(1536) run unchanged here. The code is the C module 'hl_vector', found
-- through the cluster's dynamic_library_path.

set local client_min_messages = warning;

do $do$
begin
    if exists (select 1 from pg_type t join pg_namespace n on n.oid = t.typnamespace
               where n.nspname = 'extensions' and t.typname = 'vector') then
        return;
    end if;

    create type extensions.vector;

    create function extensions.vector_in(cstring, oid, integer) returns extensions.vector
        as 'hl_vector', 'hl_vector_in' language c immutable strict parallel safe;
    create function extensions.vector_out(extensions.vector) returns cstring
        as 'hl_vector', 'hl_vector_out' language c immutable strict parallel safe;
    create function extensions.vector_typmod_in(cstring[]) returns integer
        as 'hl_vector', 'hl_vector_typmod_in' language c immutable strict parallel safe;
    create function extensions.vector_recv(internal, oid, integer) returns extensions.vector
        as 'hl_vector', 'hl_vector_recv' language c immutable strict parallel safe;
    create function extensions.vector_send(extensions.vector) returns bytea
        as 'hl_vector', 'hl_vector_send' language c immutable strict parallel safe;

    -- Plain storage: rows are read whole by every similarity scan, so no compression and no
    -- out-of-line values.
    create type extensions.vector (
        input = extensions.vector_in,
        output = extensions.vector_out,
        typmod_in = extensions.vector_typmod_in,
        receive = extensions.vector_recv,
        send = extensions.vector_send,
        internallength = variable,
        alignment = int4,
        storage = plain
    );

    create function extensions.vector(extensions.vector, integer, boolean) returns extensions.vector
        as 'hl_vector', 'hl_vector_coerce' language c immutable strict parallel safe;
    create function extensions.array_to_vector(real[], integer, boolean) returns extensions.vector
        as 'hl_vector', 'hl_array_to_vector' language c immutable strict parallel safe;
    create function extensions.array_to_vector(double precision[], integer, boolean) returns extensions.vector
        as 'hl_vector', 'hl_array_to_vector' language c immutable strict parallel safe;
    create function extensions.array_to_vector(integer[], integer, boolean) returns extensions.vector
        as 'hl_vector', 'hl_array_to_vector' language c immutable strict parallel safe;
    create function extensions.array_to_vector(numeric[], integer, boolean) returns extensions.vector
        as 'hl_vector', 'hl_array_to_vector' language c immutable strict parallel safe;
    create function extensions.vector_to_float4(extensions.vector, integer, boolean) returns real[]
        as 'hl_vector', 'hl_vector_to_float4' language c immutable strict parallel safe;

    create cast (extensions.vector as extensions.vector)
        with function extensions.vector(extensions.vector, integer, boolean) as implicit;
    create cast (real[] as extensions.vector)
        with function extensions.array_to_vector(real[], integer, boolean) as assignment;
    create cast (double precision[] as extensions.vector)
        with function extensions.array_to_vector(double precision[], integer, boolean) as assignment;
    create cast (integer[] as extensions.vector)
        with function extensions.array_to_vector(integer[], integer, boolean) as assignment;
    create cast (numeric[] as extensions.vector)
        with function extensions.array_to_vector(numeric[], integer, boolean) as assignment;
    create cast (extensions.vector as real[])
        with function extensions.vector_to_float4(extensions.vector, integer, boolean) as implicit;

    create function extensions.vector_dims(extensions.vector) returns integer
        as 'hl_vector', 'hl_vector_dims' language c immutable strict parallel safe;
    create function extensions.vector_norm(extensions.vector) returns double precision
        as 'hl_vector', 'hl_vector_norm' language c immutable strict parallel safe;
    create function extensions.l2_distance(extensions.vector, extensions.vector) returns double precision
        as 'hl_vector', 'hl_l2_distance' language c immutable strict parallel safe;
    create function extensions.inner_product(extensions.vector, extensions.vector) returns double precision
        as 'hl_vector', 'hl_inner_product_sql' language c immutable strict parallel safe;
    create function extensions.vector_negative_inner_product(extensions.vector, extensions.vector)
        returns double precision
        as 'hl_vector', 'hl_negative_inner_product' language c immutable strict parallel safe;
    create function extensions.cosine_distance(extensions.vector, extensions.vector) returns double precision
        as 'hl_vector', 'hl_cosine_distance_sql' language c immutable strict parallel safe;

    create operator extensions.<-> (
        leftarg = extensions.vector, rightarg = extensions.vector,
        function = extensions.l2_distance, commutator = operator(extensions.<->)
    );
    create operator extensions.<#> (
        leftarg = extensions.vector, rightarg = extensions.vector,
        function = extensions.vector_negative_inner_product, commutator = operator(extensions.<#>)
    );
    create operator extensions.<=> (
        leftarg = extensions.vector, rightarg = extensions.vector,
        function = extensions.cosine_distance, commutator = operator(extensions.<=>)
    );
end
$do$;
