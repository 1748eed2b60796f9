-- Checks of the vector type, its operators and the ivfflat index, run as superuser with psql:
--   psql -v ON_ERROR_STOP=1 -q -f tests/schema/vector.sql
-- Everything happens inside one transaction that is rolled back.

\set ON_ERROR_STOP 1
\o /dev/null
begin;
set local search_path = public, extensions;

create schema vector_checks;

create function vector_checks.expect(label text, ok boolean) returns void
    language plpgsql
as $$
begin
    if ok is distinct from true then
        raise exception 'check failed: %', label;
    end if;
end
$$;

create function vector_checks.expect_error(label text, statement text, state text) returns void
    language plpgsql
as $$
begin
    begin
        execute statement;
    exception
        when others then
            if sqlstate <> state then
                raise exception 'check failed: % (expected %, got %: %)', label, state, sqlstate, sqlerrm;
            end if;
            return;
    end;
    raise exception 'check failed: % (no error, expected %)', label, state;
end
$$;

create function vector_checks.plan(statement text) returns setof text
    language plpgsql
as $$
begin
    return query execute 'explain ' || statement;
end
$$;

-- Text form, as clients send and read it.
select vector_checks.expect(format('%s reads back as %s', input, output), input::vector::text = output)
from (values ('[1,2,3]', '[1,2,3]'),
             (' [ 1 , 2.5 ,-3 ] ', '[1,2.5,-3]'),
             ('[1e-05,0.1,3.4028235e+38]', '[1e-05,0.1,3.4028235e+38]'),
             ('[0.30000001]', '[0.3]'),
             ('[-0]', '[-0]')) as cases (input, output);
select vector_checks.expect_error(format('%L is refused', input), format('select %L::vector', input), state)
from (values ('[]', '22000'), ('1,2', '22P02'), ('[1,,2]', '22P02'), ('[1,2', '22P02'), ('[1,2]x', '22P02'),
             ('[a]', '22P02'), ('[NaN]', '22000'), ('[Infinity]', '22000'), ('[1e39]', '22003'))
    as cases (input, state);
select vector_checks.expect_error('a declared width is enforced', 'select ''[1,2]''::vector(3)', '22000');
select vector_checks.expect_error('a width must be positive', 'select ''[1]''::vector(0)', '22023');
create table vector_checks.row_shape (e vector(3));
select vector_checks.expect('a JSON array fills a vector column',
    (select e::text = '[1,2.5,0.003]'
     from json_populate_record(null::vector_checks.row_shape, '{"e": [1, 2.5, 3e-3]}')));

-- Casts between arrays and vectors.
select vector_checks.expect('arrays become vectors',
    array[1, 2]::real[]::vector::text = '[1,2]' and array[1.5, 2]::float8[]::vector::text = '[1.5,2]'
    and array[3, 4]::int[]::vector::text = '[3,4]' and array[0.25, 1]::numeric[]::vector::text = '[0.25,1]');
select vector_checks.expect('vectors become real arrays', '[1,2.5]'::vector::real[] = array[1, 2.5]::real[]);
select vector_checks.expect_error('arrays with nulls are refused', 'select array[1, null]::real[]::vector', '22004');

-- Distances.
select vector_checks.expect(format('%s %s %s = %s', a, op, b, expected),
    case op when '<=>' then a::vector <=> b::vector
            when '<->' then a::vector <-> b::vector
            else a::vector <#> b::vector end = expected)
from (values ('[1,0]', '<=>', '[0,1]', 1.0), ('[1,1]', '<=>', '[2,2]', 0.0), ('[1,0]', '<=>', '[-1,0]', 2.0),
             ('[0,0]', '<->', '[3,4]', 5.0), ('[1,2]', '<#>', '[3,4]', -11.0)) as cases (a, op, b, expected);
-- Widths below, at and past the blocks the distance loops sum at a time: every element counts once.
select vector_checks.expect(format('distances over %s dimensions add up every element', n),
    inner_product(a, b) = n * (n + 1) / 2 and (a <-> b) = sqrt((n * (n - 1) * (2 * n - 1) / 6)::float8)
    and (a <#> a) = -(n * (n + 1) * (2 * n + 1) / 6))
from (select n, array(select generate_series(1, n))::real[]::vector as a,
             array_fill(1, array[n])::real[]::vector as b
      from unnest(array[7, 32, 35, 64, 100]) n) as widths;
select vector_checks.expect('a zero vector has no cosine distance', ('[0,0]'::vector <=> '[1,2]')::text = 'NaN');
select vector_checks.expect('functions match their operators',
    cosine_distance('[1,2]', '[2,1]') = ('[1,2]'::vector <=> '[2,1]') and l2_distance('[1,2]', '[2,1]') = sqrt(2)
    and inner_product('[1,2]', '[3,4]') = 11 and vector_dims('[1,2,3]') = 3 and vector_norm('[3,4]') = 5);
select vector_checks.expect_error('distances need equal widths', 'select ''[1,2]''::vector <=> ''[1,2,3]''', '22000');

-- Sketches and means.
select vector_checks.expect(format('%s quantizes to %s', input, output), binary_quantize(input::vector)::text = output)
from (values ('[1,-2,0,3.5]', '1001'), ('[-1]', '0'), ('[0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,-0.9]', '111111110'))
    as cases (input, output);
select vector_checks.expect('a sketch has a bit per element', length(binary_quantize(array_fill(1, array[1536])::real[]::vector)) = 1536
    and bit_count(binary_quantize(array_fill(1, array[1536])::real[]::vector)) = 1536);
select vector_checks.expect('avg averages each element',
    (select avg(v)::text = '[2,-1,0.5]' from unnest(array['[1,-2,0]', '[3,0,1]']::vector[]) v));
select vector_checks.expect('avg of no rows is null',
    (select avg(v) is null from unnest(array[]::vector[]) v));
select vector_checks.expect('avg over groups keeps them apart',
    (select array_agg(m::text order by g) = array['[1,1]', '[5,6]']
     from (select g, avg(v) m from (values (1, '[0,2]'::vector), (1, '[2,0]'), (2, '[5,6]')) t (g, v)
           group by g) a));
select vector_checks.expect('partial means combine, an empty one included',
    vector_combine('{2,4,6}', '{1,1,1}') = '{3,5,7}' and vector_combine('{0}', '{1,1,1}') = '{1,1,1}'
    and vector_combine('{1,1,1}', '{0}') = '{1,1,1}' and vector_avg(vector_combine('{1,2,4}', '{1,0,0}'))::text = '[1,2]');
select vector_checks.expect_error('avg needs equal widths',
    'select avg(v) from unnest(array[''[1,2]'', ''[1,2,3]'']::vector[]) v', '22000');

-- The index: exact before training, complete when filtered, ordered within what it probes.
create table vector_checks.items (id int primary key, e vector(2));
create index empty_built on vector_checks.items using ivfflat (e vector_cosine_ops) with (lists = 4);
insert into vector_checks.items
select i, array[cos(radians(i * 3.6)), sin(radians(i * 3.6))]::real[]::vector from generate_series(1, 100) i;
set local enable_seqscan = off;
select vector_checks.expect('an index built on an empty table answers exactly',
    array(select id from vector_checks.items order by e <=> '[1,0]' limit 3) in (array[100, 1, 99], array[100, 99, 1]));

drop index vector_checks.empty_built;
create index trained on vector_checks.items using ivfflat (e vector_cosine_ops) with (lists = 4);
analyze vector_checks.items;
select set_config('ivfflat.probes', '1', true);
select vector_checks.expect('the nearest row comes first',
    array(select id from vector_checks.items order by e <=> '[0,1]' limit 1) = array[25]);
select vector_checks.expect('a filter that rules out the nearest lists still gets its rows',
    (select count(*) from (select id from vector_checks.items where id + 0 between 60 and 70
                           order by e <=> '[0,1]' limit 5) s) = 5);
select vector_checks.expect('a scan without limit returns every row',
    (select count(*) from (select id from vector_checks.items order by e <=> '[0,1]') s) = 100);
select set_config('ivfflat.probes', '4', true);
select vector_checks.expect('probing every list gives the exact order',
    array(select id from vector_checks.items order by e <=> '[0.6,0.8]' limit 10)
    = array(select id from vector_checks.items order by cosine_distance(e, '[0.6,0.8]') limit 10));
insert into vector_checks.items values (101, '[0,1]');
select vector_checks.expect('rows inserted after the build are found',
    (select count(*) from (select id from vector_checks.items where id in (25, 101)
                           order by e <=> '[0,1]' limit 2) s) = 2);
select vector_checks.expect_error('queries of another width are refused',
    'select id from vector_checks.items order by e <=> ''[1,2,3]'' limit 1', '22000');
select vector_checks.expect('the planner uses the index for ordered searches',
    (select string_agg(line, ' ') like '%Index Scan using trained%'
     from vector_checks.plan('select id from vector_checks.items where id + 0 between 60 and 70
                              order by e <=> ''[0,1]'' limit 3') line));

rollback;
\o
\echo 'vector checks passed'
