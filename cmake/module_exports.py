#!/usr/bin/env python3
"""Writes the list of symbols a program exports to the modules it loads (a linker dynamic list).

    module_exports.py OUTPUT MODULE...

A module resolves what it uses of the product against the program that loads it. Exporting every
symbol of the program would do, but its dynamic symbol table is then larger than its code, and the
dynamic linker reads through it on every symbol lookup of every library at start. So the program
exports only the names the modules' own tables hold: those they need (undefined there) and those
they define themselves, so that an inline function or template instance both hold, with its static
data, binds to the program's copy, as a provider or other global must exist once. The linker exports
only those of them the program defines. The file is rewritten only when the list changes."""

import os
import subprocess
import sys


def main():
    output, modules = sys.argv[1], sys.argv[2:]
    listing = subprocess.run(['nm', '-D', *modules], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[-1].endswith(':'):
            continue
        names.add(fields[-1].split('@')[0])
    text = '{\n' + ''.join(f'  {name};\n' for name in sorted(names)) + '};\n'
    if os.path.exists(output):
        with open(output, encoding='utf-8') as existing:
            if existing.read() == text:
                return 0
    with open(output, 'w', encoding='utf-8') as written:
        written.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
