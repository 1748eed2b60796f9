#!/usr/bin/env python3
"""Every symbol a module (the web views, say) leaves to the program that loads it is there.

    check_module_links.py PROGRAM MODULE

The module is built without the product's libraries: what it uses of them is bound, when the program
loads it, to what the program exports (hl_exports_to_modules). But the program holds only the objects
of its static libraries that it uses itself, so a function only the module calls is missing there, and the module fails to load the first time a web page is to be shown. This fails on
each symbol the module needs that neither the program nor a library either of them loads defines."""

import subprocess
import sys


def dynamic_symbols(paths, defined):
    """Names in the dynamic symbol tables of `paths`: those they define, or those they need (weak ones
    excepted, which may stay unbound). One nm for all of them: each start of nm loads the linker
    plugins, which costs more than reading the tables."""
    option = '--defined-only' if defined else '--undefined-only'
    listing = subprocess.run(['nm', '-D', option, *paths], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        kind, name = fields[-2], fields[-1]
        if not defined and kind != 'U':
            continue
        names.add(name.split('@')[0])
    return names


def loaded_libraries(path):
    listing = subprocess.run(['ldd', path], check=True, capture_output=True, text=True).stdout
    libraries = []
    for line in listing.splitlines():
        if '=>' not in line:
            continue
        target = line.split('=>', 1)[1].split('(')[0].strip()
        if target.startswith('/'):
            libraries.append(target)
    return libraries


def main():
    program, module = sys.argv[1], sys.argv[2]
    libraries = sorted(set(loaded_libraries(program) + loaded_libraries(module)))
    available = dynamic_symbols([program, *libraries], defined=True)
    needed = dynamic_symbols([module], defined=False)
    missing = sorted(needed - available)
    for name in missing:
        demangled = subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip()
        print(f'{module}: needs {demangled or name}, which {program} does not export', file=sys.stderr)
    if missing:
        print(f'{len(missing)} symbol(s) missing: link the objects that define them into the program '
              f'(the library that holds them, whole, or a use of them in the app)', file=sys.stderr)
        return 1
    print(f'{module}: all {len(needed)} symbols it needs are there')
    return 0


if __name__ == '__main__':
    sys.exit(main())
