#!/usr/bin/env bash
# Applies the platform layer and the migrations twice to a throw-away PostgreSQL cluster, then runs
# the policy and vector checks. Usage: tests/schema/run_on_scratch_cluster.sh [build-dir] (default: build).
# The build directory must hold localbackend/hl_vector.so (target hl_vector).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
module="$build/localbackend/hl_vector.so"
[[ -f "$module" ]] || { echo "missing $module: build the hl_vector target first" >&2; exit 1; }

pgbin=$(pg_config --bindir)
dir=$(mktemp -d)
chmod 755 "$dir"
mkdir "$dir/lib"
cp "$module" "$dir/lib/"
as_postgres=()
if [[ $(id -u) -eq 0 ]]; then
    chown -R postgres:postgres "$dir"
    as_postgres=(runuser -u postgres --)
fi
cleanup() {
    "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT

"${as_postgres[@]}" "$pgbin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 -N >/dev/null
"${as_postgres[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/log" -w start \
    -o "-c listen_addresses='' -k $dir -c fsync=off -c dynamic_library_path='\$libdir:$dir/lib'" >/dev/null

run_psql() { psql "host=$dir user=postgres dbname=postgres" -X -q -v ON_ERROR_STOP=1 "$@"; }
for round in 1 2; do
    for file in "$root"/localbackend/sql/*.sql "$root"/supabase/migrations/*.sql; do
        run_psql -1 -f "$file" >/dev/null 2>"$dir/apply.err" || {
            echo "applying ${file#"$root"/} (round $round) failed:" >&2
            cat "$dir/apply.err" >&2
            exit 1
        }
    done
done
run_psql -f "$root/tests/schema/policies.sql"
run_psql -f "$root/tests/schema/vector.sql"
