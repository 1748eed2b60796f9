#!/usr/bin/env python3
"""Fails the build when a target includes a header it may not use.

Every target of the tree lists its sources, so each project header has one owning target. A file of
target T may include a header only when its owner is T itself or a target T links, directly or through
the public links of those (what CMake would give T's compiler). Every target shares the `src/` include
root, so without this check an include of a header-only or inline piece from a target that is not
linked would compile. Widget-free targets are also checked for Qt modules beyond the allowed ones.

Views (files in a `views/` folder, and the app) may not include a repository header (one in a `repo/`
folder) at all, though they reach its target through their view models: a view asks a view model,
which asks the repository. A feature's views may not include a service header (one in a `services/`
folder) either; the app may, since it wires the services together. Nor may a feature's views include
the spawn that only logs (base/async/spawn.h): they start tasks through ui/spawn_shown.h. These rules
also hold for what a view reaches through the headers it includes (a view model's header that includes
a service counts), up to the next view's header, which is checked on its own.

Services and repositories (files in a `services/` or `repo/` folder) stand below the view models: they
may not include a view model's header (one in a `view_models/` folder), of their own feature or of
another, nor a header that includes one. What a service needs of a view model's folder is no view
model's: it moves down to models/, services/ or repo/.

Includes are read in both forms: an angle-bracket include that names a header of the tree is held to
the same rules as a quoted one (only headers outside the tree, Qt's and the system's, go unchecked).

Features (the folders of `src/features/`) use each other only along FEATURE_LINKS below: a target of
one feature may link a target of another (directly or through libraries outside the features), and a
file of one may include a header of another, only when the table lets the first use the second. Nor
may they depend on each other in a loop: when a target of one feature links a target of another, no
target of the second may lead back to the first. A feature never includes another feature's
repositories (its `repo/` folder): what one feature needs of another's stored data, the other offers
through a provider, service or view model of its own.

    check_includes.py --source-dir DIR --manifest FILE --target NAME [--stamp FILE] [--depfile FILE]
    check_includes.py --source-dir DIR --manifest FILE --unlisted FOLDER... [--exclude FOLDER...]

With --depfile, the check writes the files it read (in Make's syntax, for the stamp), so that the
build runs it again when any of them changes: a header a view reaches through a view model's header
belongs to another target, yet an edit to it can make the view's includes wrong.

The manifest (written by cmake/HearthloomTargets.cmake) maps each target to its sources (relative to
the source folder), its links and its public links, and names the include roots.
"""

import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
CXX_SUFFIXES = ('.cpp', '.h')
WIDGET_FREE_QT = {'Qt6::Core', 'Qt6::Gui', 'Qt6::Network', 'Qt6::WebSockets', 'Qt6::DBus', 'Qt6::Concurrent'}
LINK_ONLY = re.compile(r'^\$<LINK_ONLY:(.+)>$')

# The features each feature may use: link (directly or through libraries of no feature) or include
# from. As Kate's addons link the application library and the editor framework and never each other,
# a feature leans on the shared layers below the features; a row grows only when a feature truly
# builds on another one's public pieces, and a piece two features share moves below both instead.
FEATURE_LINKS = {
    'accounts': set(),
    'ai': {'accounts'},
    'automation': {'accounts', 'ai', 'notes'},
    'board': {'accounts', 'mentions'},
    'calendar': {'accounts'},
    'canvas': {'accounts'},
    'chat': {'accounts', 'ai', 'notes'},
    'collab': {'accounts', 'ai', 'canvas', 'mentions', 'notes'},
    'mentions': set(),
    'messages': {'accounts'},
    'notes': {'accounts', 'ai', 'canvas', 'pdfviewer'},
    'pdfviewer': set(),
    'settings': {'accounts', 'board', 'calendar', 'messages', 'notes'},
    'shell': {'accounts', 'mentions', 'messages'},
    'spaces': {'accounts', 'ai', 'notes'},
}


def is_view(path):
    """Whether a file of the tree is a view: it lies in a `views/` folder or in the app."""
    folders = path.split('/')[:-1]
    return 'views' in folders or path.startswith('src/app/')


def in_views_folder(path):
    """Whether a file of the tree lies in a `views/` folder (the app's files do not)."""
    return 'views' in path.split('/')[:-1]


def is_repository(path):
    """Whether a header of the tree belongs to a feature's repositories: it lies in a `repo/` folder."""
    return path.startswith('src/') and 'repo' in path.split('/')[:-1]


# The spawn that only logs: a task a view starts goes through the widget-aware one (ui/spawn_shown.h), so
# that its failure also reaches the page's message bar.
CONSOLE_SPAWN = 'src/base/async/spawn.h'


def is_console_spawn(path):
    """Whether a header of the tree is the spawn that only logs a failure."""
    return path == CONSOLE_SPAWN


def is_service(path):
    """Whether a header of the tree belongs to a feature's services: it lies in a `services/` folder."""
    return path.startswith('src/') and 'services' in path.split('/')[:-1]


def is_view_model(path):
    """Whether a header of the tree belongs to a feature's view models: it lies in a `view_models/` folder."""
    return path.startswith('src/') and 'view_models' in path.split('/')[:-1]


def feature_of(path):
    """The feature a file of the tree belongs to (the folder below `src/features/`), or None."""
    parts = path.split('/')
    if len(parts) > 3 and parts[0] == 'src' and parts[1] == 'features':
        return parts[2]
    return None


def link_names(items):
    """Plain target names of a link list, and whether each is visible to includes."""
    for item in items:
        only = LINK_ONLY.match(item)
        if only:
            yield only.group(1), False
        elif not item.startswith('$<'):
            yield item, True


class Rules:
    def __init__(self, manifest, feature_links=None):
        self.roots = manifest['roots']
        self.feature_table = FEATURE_LINKS if feature_links is None else feature_links
        self.targets = manifest['targets']
        self.owner = {}
        self.feature = {}
        for name, target in self.targets.items():
            for source in target['sources']:
                self.owner.setdefault(source, name)
            features = {feature_of(source) for source in target['sources']}
            if len(features) == 1 and None not in features:
                self.feature[name] = features.pop()
        self.texts = {}
        self.included = {}
        self.graph = None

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

    def resolve(self, source_dir, including, header, quoted):
        """The header's path relative to the source folder, looked up as the compiler would: beside
        the including file first (for a quoted include), then under each root. None for headers
        outside the tree."""
        candidates = [os.path.join(os.path.dirname(including), header)] if quoted else []
        candidates += [os.path.join(root, header) for root in self.roots]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(source_dir, candidate)):
                return candidate
        return None

    def read(self, source_dir, path):
        """The text of a file of the tree, kept, and named among the files the check read. Raises
        OSError when it cannot be read."""
        if path not in self.texts:
            with open(os.path.join(source_dir, path), encoding='utf-8') as file:
                self.texts[path] = file.read()
        return self.texts[path]

    def includes(self, source_dir, path):
        """The includes of a file of the tree, in either form, that resolve inside it: (the include as
        written, path, line)."""
        if path not in self.included:
            try:
                text = self.read(source_dir, path)
            except OSError:
                text = ''
            found = []
            for match in INCLUDE.finditer(text):
                quoted = match.group(1) is not None
                header = match.group(1) if quoted else match.group(2)
                resolved = self.resolve(source_dir, path, header, quoted)
                if resolved:
                    written = f'"{header}"' if quoted else f'<{header}>'
                    found.append((written, resolved, text.count('\n', 0, match.start()) + 1))
            self.included[path] = found
        return self.included[path]

    def reached(self, source_dir, header, refused):
        """The first header `refused` accepts among `header` and what it includes, followed through
        headers that are not views (each view is checked as a source of its own target), as the chain
        of headers that leads to it; None when none is."""
        chains = {header: [header]}
        pending = [header]
        while pending:
            path = pending.pop(0)
            if refused(path):
                return chains[path]
            if is_view(path):
                continue  # checked as a source of its own target
            for _, included, _ in self.includes(source_dir, path):
                if included not in chains:
                    chains[included] = chains[path] + [included]
                    pending.append(included)
        return None

    def feature_links(self, target):
        """The targets of other features that `target` links, directly or through libraries that belong
        to no feature, each with the chain of links that reaches it."""
        own = self.feature.get(target)
        found = {}
        chains = {target: [target]}
        pending = [target]
        while pending:
            name = pending.pop(0)
            for link, _ in link_names(self.targets[name]['links']):
                if link in chains or link not in self.targets:
                    continue
                chains[link] = chains[name] + [link]
                feature = self.feature.get(link)
                if feature is None:
                    pending.append(link)
                elif feature != own:
                    found[link] = chains[link]
        return found

    def feature_graph(self):
        """For each feature, the features it depends on, each with one chain of links that shows it."""
        if self.graph is None:
            self.graph = {}
            for name in sorted(self.feature):
                for link, chain in sorted(self.feature_links(name).items()):
                    self.graph.setdefault(self.feature[name], {}).setdefault(self.feature[link], chain)
        return self.graph

    def feature_path(self, start, goal):
        """The chains of links by which feature `start` depends on feature `goal`, one per feature on
        the way; None when it does not."""
        graph = self.feature_graph()
        steps = {start: []}
        pending = [start]
        while pending:
            feature = pending.pop(0)
            if feature == goal:
                return steps[feature]
            for other, chain in sorted(graph.get(feature, {}).items()):
                if other not in steps:
                    steps[other] = steps[feature] + [chain]
                    pending.append(other)
        return None


def view_rules(source):
    """What a file may not include, directly or through the headers it includes, with the reason."""
    rules = []
    if is_view(source):
        rules.append((is_repository, 'views may not include a repository, nor a header that includes one. '
                                     'Ask a view model of its feature for what the view needs.'))
    if in_views_folder(source):
        rules.append((is_service, 'views may not include a service, nor a header that includes one. Ask '
                                  'a view model, or move what the view needs (a value type, an interface it '
                                  'implements) out of services/.'))
        rules.append((is_console_spawn, 'views start tasks with the spawn of ui/spawn_shown.h, which also '
                                        'tells the user in the page\'s message bar when the task fails.'))
    if is_service(source) or is_repository(source):
        rules.append((is_view_model, 'services and repositories stand below the view models and may not '
                                     'include one, nor a header that includes one. Move what they need out '
                                     'of view_models/ (to models/, services/ or repo/).'))
    return rules


def feature_cycles(rules, target):
    """Errors for each link of `target` to another feature that depends back on the target's own."""
    errors = []
    own = rules.feature.get(target)
    if own is None:
        return errors
    for link, chain in sorted(rules.feature_links(target).items()):
        back = rules.feature_path(rules.feature[link], own)
        if back is not None:
            way_back = '; '.join(' -> '.join(step) for step in back)
            errors.append(f'error: {target} links {link} ({" -> ".join(chain)}), so feature {own} depends '
                          f'on feature {rules.feature[link]}, which depends back on {own} ({way_back}). '
                          f'Features may not loop: move what both need to a lower layer, or let the app '
                          f'hand one feature the other\'s pieces through an interface the first one owns.')
    return errors


def feature_rules(rules, source, path):
    """Why a file may not include a header of another feature, or None when it may."""
    own, other = feature_of(source), feature_of(path)
    if own is None or other is None or own == other:
        return None
    if other not in rules.feature_table.get(own, ()):
        uses = ', '.join(sorted(rules.feature_table.get(own, ()))) or 'no other feature'
        return (f'feature {own} may not use feature {other}; FEATURE_LINKS in cmake/check_includes.py lets '
                f'{own} use {uses}. Move what both need below the features, or let the app hand {own} the '
                f'piece through an interface {own} owns.')
    if is_repository(path):
        return (f'a feature may not include another feature\'s repository. Ask a provider, service or view '
                f'model of {other} for what {own} needs.')
    return None


def feature_link_rules(rules, target):
    """Errors for each link of `target` to a feature its own may not use."""
    errors = []
    own = rules.feature.get(target)
    if own is None:
        return errors
    allowed = rules.feature_table.get(own, set())
    for link, chain in sorted(rules.feature_links(target).items()):
        other = rules.feature[link]
        if other not in allowed:
            uses = ', '.join(sorted(allowed)) or 'no other feature'
            errors.append(f'error: {target} links {link} ({" -> ".join(chain)}), so feature {own} uses feature '
                          f'{other}; FEATURE_LINKS in cmake/check_includes.py lets {own} use {uses}. Move what '
                          f'both need below the features, or let the app hand {own} the piece through an '
                          f'interface {own} owns.')
    return errors


def check_target(rules, source_dir, target):
    errors = []
    entry = rules.targets[target]
    allowed = rules.visible(target)
    listed = sorted(name for name in allowed if name in rules.targets)
    for source in entry['sources']:
        try:
            rules.read(source_dir, source)
        except OSError as error:
            errors.append(f'{source}: error: cannot read a source of {target}: {error.strerror}')
            continue
        # Includes of files outside the tree (Qt's, the system's, generated moc output) go unchecked.
        for written, path, line in rules.includes(source_dir, source):
            owner = rules.owner.get(path)
            if owner is None:
                errors.append(f'{source}:{line}: error: #include {written}: {path} is listed in no target; '
                              f'add it to the SOURCES of its folder\'s CMakeLists.txt')
            elif owner not in allowed:
                errors.append(f'{source}:{line}: error: #include {written} belongs to {owner}, which {target} '
                              f'does not link. {target} may include from: {", ".join(listed)}. Move the code to '
                              f'a lower layer, or link {owner} in {target}\'s CMakeLists.txt if the layer rules '
                              f'allow it.')
            reason = feature_rules(rules, source, path)
            if reason is not None:
                errors.append(f'{source}:{line}: error: #include {written}: {reason}')
            for refused, reason in view_rules(source):
                chain = rules.reached(source_dir, path, refused)
                if chain is not None:
                    through = '' if len(chain) == 1 else f' (through {" -> ".join(chain)})'
                    errors.append(f'{source}:{line}: error: #include {written}{through}: {reason}')
    errors += feature_link_rules(rules, target)
    errors += feature_cycles(rules, target)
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


def write_depfile(rules, source_dir, stamp, depfile):
    """Names the files the check read as what `stamp` depends on, in Make's syntax."""
    def escaped(path):
        return os.path.abspath(path).replace(' ', '\\ ').replace('#', '\\#').replace('$', '$$')
    read = [escaped(os.path.join(source_dir, path)) for path in sorted(rules.texts)]
    with open(depfile, 'w', encoding='utf-8') as file:
        file.write(f'{escaped(stamp)}:' + ''.join(f' \\\n  {path}' for path in read) + '\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--manifest', required=True)
    parser.add_argument('--target')
    parser.add_argument('--stamp')
    parser.add_argument('--depfile')
    parser.add_argument('--unlisted', nargs='*')
    parser.add_argument('--exclude', nargs='*', default=[])
    parser.add_argument('--feature-table', help='a JSON file with "links" to use instead of FEATURE_LINKS '
                                                '(for the check\'s own tests)')
    args = parser.parse_args()
    if args.depfile and not args.stamp:
        parser.error('--depfile names what the stamp depends on: give --stamp too')

    with open(args.manifest, encoding='utf-8') as file:
        manifest = json.load(file)
    if args.feature_table:
        with open(args.feature_table, encoding='utf-8') as file:
            table = json.load(file)
        rules = Rules(manifest, {feature: set(uses) for feature, uses in table['links'].items()})
    else:
        rules = Rules(manifest)
    if args.unlisted is not None:
        errors = unlisted(rules, args.source_dir, args.unlisted, args.exclude)
    elif args.target in rules.targets:
        errors = check_target(rules, args.source_dir, args.target)
    else:
        errors = [f'error: {args.target} is not a target of the manifest']
    if errors:
        # A stamp left from an earlier pass would let the build take this one as passed.
        if args.stamp and os.path.exists(args.stamp):
            os.remove(args.stamp)
        print('\n'.join(errors), file=sys.stderr)
        return 1
    if args.depfile:
        write_depfile(rules, args.source_dir, args.stamp, args.depfile)
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as file:
            file.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
