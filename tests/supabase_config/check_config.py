"""Checks supabase/config.toml against the Supabase CLI's config schema, and against the functions.

The CLI decodes the file strictly (an unknown key or a value of the wrong type stops `supabase link`
and `supabase functions deploy`), so the keys and types below are the CLI's own: the schema it
publishes (apps/docs/public/cli/config.schema.json in the supabase/cli repository, March 2026) and
its validation (project_id required; function slugs of letters, digits, `_` and `-`). Only the parts
this project sets are checked in depth; any other top-level table is refused here so that it is
checked before it is added.

    python3 check_config.py <supabase folder>
"""

import re
import sys
import tomllib
import unittest
from pathlib import Path

# The schema's top-level properties; additional ones are not allowed.
TOP_LEVEL = {"project_id", "analytics", "api", "auth", "db", "edge_runtime", "functions", "inbucket",
             "realtime", "storage", "studio", "experimental", "remotes"}
CHECKED_TOP_LEVEL = {"project_id", "functions"}
FUNCTION_SLUG = re.compile(r"^[a-zA-Z0-9_-]+$")
PROJECT_ID = re.compile(r"^[a-zA-Z0-9_.-]+$")


def is_string_list(value):
    return isinstance(value, list) and all(isinstance(item, str) for item in value)


# [functions.<slug>]: its properties and their types; additional ones are not allowed.
FUNCTION_KEYS = {
    "enabled": lambda value: isinstance(value, bool),
    "verify_jwt": lambda value: isinstance(value, bool),
    "import_map": lambda value: isinstance(value, str),
    "entrypoint": lambda value: isinstance(value, str),
    "static_files": is_string_list,
}

# An entry module that reaches one of these checks its caller before anything else.
CALLER_CHECKS = (re.compile(r"\bsignedInUserId\s*\("), re.compile(r"\bkeyFunction\s*\("))


def schema_errors(config):
    """What the CLI would refuse in the parsed file."""
    errors = []
    for key in config:
        if key not in TOP_LEVEL:
            errors.append(f"unknown top-level key {key!r}")
        elif key not in CHECKED_TOP_LEVEL:
            errors.append(f"[{key}] is not checked here: add its keys to this checker first")
    project_id = config.get("project_id")
    if not isinstance(project_id, str) or not PROJECT_ID.match(project_id):
        errors.append("project_id must be a non-empty name of letters, digits, '_', '.' and '-'")
    functions = config.get("functions", {})
    if not isinstance(functions, dict):
        return errors + ["functions must be a table"]
    for slug, settings in functions.items():
        if not FUNCTION_SLUG.match(slug):
            errors.append(f"function slug {slug!r} has characters the CLI refuses")
        if not isinstance(settings, dict):
            errors.append(f"[functions.{slug}] must be a table")
            continue
        for key, value in settings.items():
            valid = FUNCTION_KEYS.get(key)
            if valid is None:
                errors.append(f"[functions.{slug}] has the unknown key {key!r}")
            elif not valid(value):
                errors.append(f"[functions.{slug}] {key} has the wrong type")
    return errors


def function_errors(config, functions_dir):
    """Functions without settings, settings without a function, and a platform check turned off for
    a function that does not check its caller itself."""
    errors = []
    settings = config.get("functions", {})
    folders = {entry.name for entry in functions_dir.iterdir()
               if entry.is_dir() and not entry.name.startswith("_") and (entry / "index.ts").exists()}
    for name in sorted(folders - settings.keys()):
        errors.append(f"function {name} has no [functions.{name}]: the platform's check would stay on")
    for name in sorted(settings.keys() - folders):
        errors.append(f"[functions.{name}] names no function under {functions_dir}")
    for name in sorted(folders & settings.keys()):
        if settings[name].get("verify_jwt", True):
            continue
        source = (functions_dir / name / "index.ts").read_text(encoding="utf-8")
        if not any(check.search(source) for check in CALLER_CHECKS):
            errors.append(f"{name} turns verify_jwt off but does not check its caller itself")
    return errors


class ConfigTest(unittest.TestCase):
    supabase_dir = None

    def test_the_project_file_is_what_the_cli_reads(self):
        with open(self.supabase_dir / "config.toml", "rb") as file:
            config = tomllib.load(file)
        self.assertEqual(schema_errors(config), [])
        self.assertEqual(function_errors(config, self.supabase_dir / "functions"), [])
        # What the file is for: no function keeps the check that refuses today's tokens.
        self.assertTrue(config["functions"])
        for name, settings in config["functions"].items():
            self.assertIs(settings.get("verify_jwt"), False, name)

    def test_the_checker_refuses_what_the_cli_refuses(self):
        cases = {
            'project_id = "p"\n[functions.a]\nverify-jwt = false\n': "unknown key 'verify-jwt'",
            'project_id = "p"\n[functions.a]\nverify_jwt = "false"\n': "verify_jwt has the wrong type",
            'project_id = "p"\n[functions."a b"]\nverify_jwt = false\n': "characters the CLI refuses",
            'project_id = "p"\n[function.a]\nverify_jwt = false\n': "unknown top-level key 'function'",
            '[functions.a]\nverify_jwt = false\n': "project_id",
            'project_id = "p"\n[functions.a]\nstatic_files = "x"\n': "static_files has the wrong type",
        }
        for text, expected in cases.items():
            errors = schema_errors(tomllib.loads(text))
            self.assertTrue(any(expected in error for error in errors), (text, errors))

    def test_a_function_without_its_own_caller_check_keeps_the_platform_check(self):
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            functions = Path(folder)
            (functions / "open").mkdir()
            (functions / "open" / "index.ts").write_text("Deno.serve(() => new Response('hi'));\n")
            (functions / "checked").mkdir()
            (functions / "checked" / "index.ts").write_text(
                "Deno.serve(async (r) => { await signedInUserId(r, project()); return new Response(); });\n")
            config = {"functions": {"open": {"verify_jwt": False}, "checked": {"verify_jwt": False}}}
            self.assertEqual(function_errors(config, functions),
                             ["open turns verify_jwt off but does not check its caller itself"])
            config["functions"]["open"]["verify_jwt"] = True
            self.assertEqual(function_errors(config, functions), [])
            del config["functions"]["open"]
            self.assertEqual(len(function_errors(config, functions)), 1)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ConfigTest.supabase_dir = Path(sys.argv.pop(1))
    unittest.main(verbosity=2)
