-- An approximate nearest-neighbour index for the vector type, declared the way the hosted
-- platform's is: create index ... using ivfflat (embedding vector_cosine_ops) with (lists = 100).
-- Searches visit the `ivfflat.probes` nearest lists first (default 1) and then go on to further
-- lists while rows are still wanted.

set local client_min_messages = warning;

do $do$
begin
    if exists (select 1 from pg_am where amname = 'ivfflat') then
        return;
    end if;

    create function extensions.ivfflathandler(internal) returns index_am_handler
        as 'hl_vector', 'hl_ivfflat_handler' language c;
    create access method ivfflat type index handler extensions.ivfflathandler;

    -- Support function 1 is the distance of the ordering operator; function 2 (a norm) marks
    -- opclasses whose list centers are kept at unit length.
    create operator class extensions.vector_l2_ops default for type extensions.vector using ivfflat as
        operator 1 extensions.<-> (extensions.vector, extensions.vector) for order by float_ops,
        function 1 extensions.l2_distance(extensions.vector, extensions.vector);
    create operator class extensions.vector_cosine_ops for type extensions.vector using ivfflat as
        operator 1 extensions.<=> (extensions.vector, extensions.vector) for order by float_ops,
        function 1 extensions.cosine_distance(extensions.vector, extensions.vector),
        function 2 extensions.vector_norm(extensions.vector);
    create operator class extensions.vector_ip_ops for type extensions.vector using ivfflat as
        operator 1 extensions.<#> (extensions.vector, extensions.vector) for order by float_ops,
        function 1 extensions.vector_negative_inner_product(extensions.vector, extensions.vector),
        function 2 extensions.vector_norm(extensions.vector);
end
$do$;
