#!/usr/bin/env python3
"""Fails the build when a target includes a header it may not use.

Every target of the tree lists its sources, so each project header has one owning target. A file of
target T may include a header only when its owner is T itself or a target T links, directly or through
the public links of those (what CMake would give T's compiler). Every target shares the `src/` include
root, so without this check an include of a header-only or inline piece from a target that is not
linked would compile. Widget-free targets are also checked for Qt modules beyond the allowed ones.

Views (files in a `views/` folder, and the app) may not include a repository header (one in a `repo/`
folder) at all, though they reach its target through their view models: a view asks a view model,
which asks the repository.

    check_includes.py --source-dir DIR --manifest FILE --target NAME [--stamp FILE]
    check_includes.py --source-dir DIR --manifest FILE --unlisted FOLDER... [--exclude FOLDER...]

The manifest (written by cmake/HearthloomTargets.cmake) maps each target to its sources (relative to
the source folder), its links and its public links, and names the include roots.
"""

import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
CXX_SUFFIXES = ('.cpp', '.h')
WIDGET_FREE_QT = {'Qt6::Core', 'Qt6::Gui', 'Qt6::Network', 'Qt6::WebSockets', 'Qt6::DBus', 'Qt6::Concurrent'}
LINK_ONLY = re.compile(r'^\$<LINK_ONLY:(.+)>$')


def is_view(path):
    """Whether a file of the tree is a view: it lies in a `views/` folder or in the app."""
    folders = path.split('/')[:-1]
    return 'views' in folders or path.startswith('src/app/')


def is_repository(path):
    """Whether a header of the tree belongs to a feature's repositories: it lies in a `repo/` folder."""
    return path.startswith('src/') and 'repo' in path.split('/')[:-1]


def link_names(items):
    """Plain target names of a link list, and whether each is visible to includes."""
    for item in items:
        only = LINK_ONLY.match(item)
        if only:
            yield only.group(1), False
        elif not item.startswith('$<'):
            yield item, True


class Rules:
    def __init__(self, manifest):
        self.roots = manifest['roots']
        self.targets = manifest['targets']
        self.owner = {}
        for name, target in self.targets.items():
            for source in target['sources']:
                self.owner.setdefault(source, name)

    def visible(self, target):
        """The targets whose headers `target` may include: itself, what it links, and what those
        expose through their public links."""
        seen = {target}
        pending = [name for name, _ in link_names(self.targets[target]['links'])]
        while pending:
            name = pending.pop()
            if name in seen:
                continue
            seen.add(name)
            if name in self.targets:
                pending.extend(n for n, shown in link_names(self.targets[name]['interface']) if shown)
        return seen

    def linked_modules(self, target):
        """Every non-project link reached from `target`, with the project target it came through."""
        found = {}
        seen = set()
        pending = [(target, target)]
        while pending:
            name, via = pending.pop()
            if name in seen:
                continue
            seen.add(name)
            if name not in self.targets:
                found.setdefault(name, via)
                continue
            entry = self.targets[name]
            items = entry['links'] if name == target else entry['interface']
            pending.extend((n, name) for n, _ in link_names(items))
        return found

    def resolve(self, source_dir, including, header):
        """The header's path relative to the source folder, looked up as the compiler would: beside
        the including file first, then under each root. None for headers outside the tree."""
        candidates = [os.path.join(os.path.dirname(including), header)]
        candidates += [os.path.join(root, header) for root in self.roots]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(source_dir, candidate)):
                return candidate
        return None


def check_target(rules, source_dir, target):
    errors = []
    entry = rules.targets[target]
    allowed = rules.visible(target)
    listed = sorted(name for name in allowed if name in rules.targets)
    for source in entry['sources']:
        try:
            with open(os.path.join(source_dir, source), encoding='utf-8') as file:
                text = file.read()
        except OSError as error:
            errors.append(f'{source}: error: cannot read a source of {target}: {error.strerror}')
            continue
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            path = rules.resolve(source_dir, source, header)
            if path is None:
                continue  # a generated file (moc output) or one outside the tree
            line = text.count('\n', 0, match.start()) + 1
            owner = rules.owner.get(path)
            if owner is None:
                errors.append(f'{source}:{line}: error: #include "{header}": {path} is listed in no target; '
                              f'add it to the SOURCES of its folder\'s CMakeLists.txt')
            elif owner not in allowed:
                errors.append(f'{source}:{line}: error: #include "{header}" belongs to {owner}, which {target} '
                              f'does not link. {target} may include from: {", ".join(listed)}. Move the code to '
                              f'a lower layer, or link {owner} in {target}\'s CMakeLists.txt if the layer rules '
                              f'allow it.')
            if is_view(source) and is_repository(path):
                errors.append(f'{source}:{line}: error: #include "{header}": views may not include a '
                              f'repository. Ask a view model of its feature for what the view needs.')
    if entry.get('widget_free'):
        for module, via in sorted(rules.linked_modules(target).items()):
            if module.startswith('Qt6::') and module not in WIDGET_FREE_QT:
                how = '' if via == target else f' (through {via})'
                errors.append(f'error: {target} is widget-free but links {module}{how}; widget-free targets may '
                              f'link {", ".join(sorted(WIDGET_FREE_QT))} only.')
    return errors


def unlisted(rules, source_dir, folders, excluded):
    errors = []
    excluded = [os.path.normpath(folder) for folder in excluded]
    for folder in folders:
        for root, dirs, files in os.walk(os.path.join(source_dir, folder)):
            relative_root = os.path.relpath(root, source_dir)
            dirs[:] = sorted(d for d in dirs if d != 'node_modules'
                             and os.path.normpath(os.path.join(relative_root, d)) not in excluded)
            for name in sorted(files):
                path = os.path.normpath(os.path.join(relative_root, name))
                if name.endswith(CXX_SUFFIXES) and path not in rules.owner:
                    errors.append(f'{path}: error: listed in no target; add it to the SOURCES of its '
                                  f'folder\'s CMakeLists.txt')
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--manifest', required=True)
    parser.add_argument('--target')
    parser.add_argument('--stamp')
    parser.add_argument('--unlisted', nargs='*')
    parser.add_argument('--exclude', nargs='*', default=[])
    args = parser.parse_args()

    with open(args.manifest, encoding='utf-8') as file:
        rules = Rules(json.load(file))
    if args.unlisted is not None:
        errors = unlisted(rules, args.source_dir, args.unlisted, args.exclude)
    elif args.target in rules.targets:
        errors = check_target(rules, args.source_dir, args.target)
    else:
        errors = [f'error: {args.target} is not a target of the manifest']
    if errors:
        print('\n'.join(errors), file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as file:
            file.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
