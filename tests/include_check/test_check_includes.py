"""The include check on a tiny tree: an include of a target that is not linked fails, naming the file,
the line, the include and the targets allowed; a linked one (directly or through a public link)
passes; a header listed nowhere, a file left out of every list, a widget module in a widget-free
target, a view reaching a repository or a service (directly or through the headers it includes), a
service or repository including a view model (of its own feature or another's), features that depend on each other in a loop or use each other outside their table, and a feature
including another's repository are refused, whichever form the include takes. And in a real build
(CMake and Ninja), an edit to a header the check read runs the check again."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'cmake')
CHECKER = os.path.join(CMAKE_FOLDER, 'check_includes.py')

FILES = {
    'src/base/text.h': '#pragma once\n',
    'src/base/text.cpp': '#include "base/text.h"\n',
    'src/backend/client.h': '#pragma once\n#include "base/text.h"\n',
    'src/backend/client.cpp': '#include "backend/client.h"\n#include "client_detail.h"\n',
    'src/backend/client_detail.h': '#pragma once\n',
    'src/features/ai/prompt.cpp': '#include "backend/client.h"\n#include "base/text.h"\n#include "prompt.moc"\n',
    'src/features/notes/note.h': '#pragma once\n',
    'src/features/notes/note.cpp': '#include "features/notes/note.h"\n#include "features/ai/prompt.h"\n',
    'src/features/notes/repo/note_repository.h': '#pragma once\n#include "features/notes/note.h"\n',
    'src/features/notes/services/note_store.h': '#pragma once\n#include "features/notes/note.h"\n',
    'src/features/notes/view_models/note_view_model.h': '#pragma once\n',
    'src/features/notes/view_models/note_view_model.cpp': ('#include "features/notes/view_models/note_view_model.h"\n'
                                                           '#include "features/notes/repo/note_repository.h"\n'),
    'src/features/notes/views/note_screen.cpp': '#include "features/notes/view_models/note_view_model.h"\n',
    'src/features/ai/prompt.h': '#pragma once\n',
    'src/app/route.h': '#pragma once\n',
    'src/features/board/post.h': '#pragma once\n#include "features/notes/note.h"\n',
    'src/shared/relay.h': '#pragma once\n',
    'src/base/async/spawn.h': '#pragma once\n',
    'src/ui/spawn_shown.h': '#pragma once\n',
}


def target(sources, links=(), interface=(), widget_free=True):
    return {'widget_free': widget_free, 'links': list(links), 'interface': list(interface),
            'sources': list(sources)}


class IncludeCheckTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.TemporaryDirectory()
        for path, text in FILES.items():
            full = os.path.join(self.tree.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as file:
                file.write(text)
        self.targets = {
            'hl_base': target(['src/base/text.h', 'src/base/text.cpp', 'src/base/async/spawn.h'], ['Qt6::Core']),
            'hl_backend': target(['src/backend/client.h', 'src/backend/client.cpp', 'src/backend/client_detail.h'],
                                 ['hl_base', 'Qt6::WebSockets'], ['hl_base', 'Qt6::WebSockets']),
            'hl_feature_ai': target(['src/features/ai/prompt.h', 'src/features/ai/prompt.cpp'], ['hl_backend'],
                                    ['hl_backend']),
            'hl_feature_notes': target(['src/features/notes/note.h', 'src/features/notes/note.cpp',
                                        'src/features/notes/repo/note_repository.h',
                                        'src/features/notes/services/note_store.h'],
                                       ['hl_feature_ai'], ['hl_feature_ai']),
            'hl_feature_notes_view_models': target(['src/features/notes/view_models/note_view_model.h',
                                                    'src/features/notes/view_models/note_view_model.cpp'],
                                                   ['hl_feature_notes'], ['hl_feature_notes']),
            'hl_feature_notes_views': target(['src/features/notes/views/note_screen.cpp'],
                                             ['hl_feature_notes_view_models', 'Qt6::Widgets'],
                                             ['hl_feature_notes_view_models', 'Qt6::Widgets'], widget_free=False),
            'hl_app': target(['src/app/route.h'], ['hl_feature_notes_views', 'Qt6::Widgets'], widget_free=False),
            'hl_feature_board': target(['src/features/board/post.h'], ['hl_feature_notes'], ['hl_feature_notes']),
            'hl_shared': target(['src/shared/relay.h'], ['hl_base'], ['hl_base']),
            'hl_ui': target(['src/ui/spawn_shown.h'], ['hl_base', 'Qt6::Widgets'], ['hl_base', 'Qt6::Widgets'],
                            widget_free=False),
        }
        # What the tiny tree's features may use of each other.
        self.feature_links = {'ai': [], 'notes': ['ai'], 'board': ['notes']}

    def tearDown(self):
        self.tree.cleanup()

    def check(self, *arguments):
        manifest = os.path.join(self.tree.name, 'rules.json')
        with open(manifest, 'w', encoding='utf-8') as file:
            json.dump({'roots': ['src'], 'targets': self.targets}, file)
        table = os.path.join(self.tree.name, 'features.json')
        with open(table, 'w', encoding='utf-8') as file:
            json.dump({'links': self.feature_links}, file)
        run = subprocess.run([sys.executable, CHECKER, '--source-dir', self.tree.name, '--manifest', manifest,
                              '--feature-table', table, *arguments], capture_output=True, text=True)
        return run.returncode, run.stderr

    def add_include(self, path, header):
        """Appends an include of `header`: quoted, unless it is given in angle brackets."""
        written = header if header.startswith('<') else f'"{header}"'
        with open(os.path.join(self.tree.name, path), 'a', encoding='utf-8') as file:
            file.write(f'#include {written}\n')

    def test_linked_targets_pass(self):
        for name in self.targets:
            with self.subTest(target=name):
                self.assertEqual(self.check('--target', name), (0, ''))

    def test_stamp_written_only_on_success(self):
        stamp = os.path.join(self.tree.name, 'ai.stamp')
        self.assertEqual(self.check('--target', 'hl_feature_ai', '--stamp', stamp)[0], 0)
        self.assertTrue(os.path.exists(stamp))
        os.remove(stamp)
        self.add_include('src/features/ai/prompt.cpp', 'features/notes/note.h')
        self.assertEqual(self.check('--target', 'hl_feature_ai', '--stamp', stamp)[0], 1)
        self.assertFalse(os.path.exists(stamp))

    def test_upward_and_sideways_includes_fail(self):
        cases = [
            ('a feature including the app', 'src/features/notes/note.cpp', 'app/route.h', 'hl_feature_notes',
             'hl_app', 3),
            ('ai including notes', 'src/features/ai/prompt.cpp', 'features/notes/note.h', 'hl_feature_ai',
             'hl_feature_notes', 4),
            ('base including the backend', 'src/base/text.cpp', 'backend/client.h', 'hl_base', 'hl_backend', 2),
        ]
        for name, path, header, checked, owner, line in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.add_include(path, header)
                code, errors = self.check('--target', checked)
                self.assertEqual(code, 1)
                self.assertIn(f'{path}:{line}: error: #include "{header}" belongs to {owner}, which {checked} '
                              f'does not link', errors)
                self.assertIn(f'{checked} may include from:', errors)

    def test_views_may_not_include_repositories(self):
        cases = [
            ('a feature\'s view', 'src/features/notes/views/note_screen.cpp', 'hl_feature_notes_views', 2),
            ('the app', 'src/app/route.h', 'hl_app', 2),
        ]
        for name, path, checked, line in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.add_include(path, 'features/notes/repo/note_repository.h')
                code, errors = self.check('--target', checked)
                self.assertEqual(code, 1)
                self.assertIn(f'{path}:{line}: error: #include "features/notes/repo/note_repository.h": views may '
                              f'not include a repository', errors)
                # The repository's target is linked: only the rule for views refuses the include.
                self.assertNotIn('does not link', errors)

    def test_views_may_not_reach_repositories_or_services(self):
        view = 'src/features/notes/views/note_screen.cpp'
        view_model = 'src/features/notes/view_models/note_view_model.h'
        repository = 'features/notes/repo/note_repository.h'
        service = 'features/notes/services/note_store.h'
        cases = [
            ('a view including a service', view, service, 'hl_feature_notes_views',
             f'{view}:2: error: #include "{service}": views may not include a service'),
            ('a view model\'s header passing a service on', view_model, service, 'hl_feature_notes_views',
             f'{view}:1: error: #include "features/notes/view_models/note_view_model.h" (through {view_model} -> '
             f'src/{service}): views may not include a service'),
            ('a view model\'s header passing a repository on', view_model, repository, 'hl_feature_notes_views',
             f'{view}:1: error: #include "features/notes/view_models/note_view_model.h" (through {view_model} -> '
             f'src/{repository}): views may not include a repository'),
            ('the app reaching a repository', 'src/app/route.h', 'features/notes/view_models/note_view_model.h',
             'hl_app', None),
        ]
        for name, path, header, checked, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.add_include(path, header)
                if expected is None:
                    self.add_include(view_model, repository)
                    expected = ('src/app/route.h:2: error: #include "features/notes/view_models/note_view_model.h" '
                                f'(through {view_model} -> src/{repository}): views may not include a repository')
                code, errors = self.check('--target', checked)
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)
                self.assertNotIn('does not link', errors)

    def test_angle_bracket_includes_of_the_tree_are_checked(self):
        view = 'src/features/notes/views/note_screen.cpp'
        view_model = 'src/features/notes/view_models/note_view_model.h'
        service = '<features/notes/services/note_store.h>'
        repository = '<features/notes/repo/note_repository.h>'
        cases = [
            ('a view including a service', view, service, 'hl_feature_notes_views',
             f'{view}:2: error: #include {service}: views may not include a service'),
            ('a view including a repository', view, repository, 'hl_feature_notes_views',
             f'{view}:2: error: #include {repository}: views may not include a repository'),
            ('a view model\'s header passing a service on', view_model, service, 'hl_feature_notes_views',
             f'{view}:1: error: #include "features/notes/view_models/note_view_model.h" (through {view_model} -> '
             'src/features/notes/services/note_store.h): views may not include a service'),
            ('a target including one it does not link', 'src/features/ai/prompt.cpp', '<features/notes/note.h>',
             'hl_feature_ai', 'src/features/ai/prompt.cpp:4: error: #include <features/notes/note.h> belongs to '
             'hl_feature_notes, which hl_feature_ai does not link'),
        ]
        for name, path, header, checked, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.add_include(path, header)
                code, errors = self.check('--target', checked)
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)

    def test_angle_bracket_includes_outside_the_tree_pass(self):
        # Qt's and the system's headers, and a name found only beside the including file, which the
        # compiler does not look for there when the include is in angle brackets.
        for header in ('<QString>', '<memory>', '<client_detail.h>'):
            self.add_include('src/backend/client.cpp', header)
        self.add_include('src/features/notes/views/note_screen.cpp', '<QWidget>')
        for name in ('hl_backend', 'hl_feature_notes_views'):
            with self.subTest(target=name):
                self.assertEqual(self.check('--target', name), (0, ''))

    def test_features_use_each_other_only_along_the_table(self):
        table = 'FEATURE_LINKS in cmake/check_includes.py lets board use notes.'
        cases = [
            ('a link outside the table', 'hl_feature_board', None,
             f'error: hl_feature_board links hl_feature_ai (hl_feature_board -> hl_feature_ai), so feature board '
             f'uses feature ai; {table}'),
            ('a link through a library of no feature', 'hl_shared', None,
             f'error: hl_feature_board links hl_feature_ai (hl_feature_board -> hl_shared -> hl_feature_ai), so '
             f'feature board uses feature ai; {table}'),
            ('an include reached through a linked feature', None, 'features/ai/prompt.h',
             f'src/features/board/post.h:3: error: #include "features/ai/prompt.h": feature board may not use '
             f'feature ai; {table}'),
        ]
        for name, linking, header, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                if linking is not None:
                    self.targets[linking]['links'].append('hl_feature_ai')
                    self.targets[linking]['interface'].append('hl_feature_ai')
                    if linking == 'hl_shared':
                        self.targets['hl_feature_board']['links'].append('hl_shared')
                else:
                    self.add_include('src/features/board/post.h', header)
                code, errors = self.check('--target', 'hl_feature_board')
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)
                # The targets are linked: only the table refuses.
                self.assertNotIn('does not link', errors)
                self.feature_links['board'].append('ai')
                self.assertEqual(self.check('--target', 'hl_feature_board'), (0, ''))

    def test_a_feature_outside_the_table_uses_no_other(self):
        del self.feature_links['board']
        code, errors = self.check('--target', 'hl_feature_board')
        self.assertEqual(code, 1)
        self.assertIn('so feature board uses feature notes; FEATURE_LINKS in cmake/check_includes.py lets board use '
                      'no other feature.', errors)

    def test_another_features_repository_fails(self):
        # Board may use notes along the table, and links it: only the repository rule refuses. Each row:
        # the including file, the include as written, the line it lands on.
        cases = [
            ('quoted, from a header', 'src/features/board/post.h', 'features/notes/repo/note_repository.h', 3),
            ('in angle brackets', 'src/features/board/post.h', '<features/notes/repo/note_repository.h>', 3),
            ('by a path beside the file', 'src/features/board/post.h', '../notes/repo/note_repository.h', 3),
            ('from a source of a target of its own', 'src/features/board/post.cpp',
             'features/notes/repo/note_repository.h', 1),
        ]
        for name, including, header, line in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                if including not in self.targets['hl_feature_board']['sources']:
                    self.targets['hl_feature_board']['sources'].append(including)
                self.add_include(including, header)
                code, errors = self.check('--target', 'hl_feature_board')
                self.assertEqual(code, 1)
                written = header if header.startswith('<') else f'"{header}"'
                self.assertIn(f'{including}:{line}: error: #include {written}: a feature may not include another '
                              f'feature\'s repository. Ask a provider, service or view model of notes for what '
                              f'board needs.', errors)
                self.assertNotIn('does not link', errors)
        # A feature's own repositories stay open to it (the view model of notes includes one).
        self.tearDown()
        self.setUp()
        self.assertEqual(self.check('--target', 'hl_feature_notes_view_models'), (0, ''))

    def test_depfile_names_every_file_read(self):
        stamp = os.path.join(self.tree.name, 'views.stamp')
        depfile = stamp + '.d'
        self.assertEqual(self.check('--target', 'hl_feature_notes_views', '--stamp', stamp, '--depfile', depfile),
                         (0, ''))
        with open(depfile, encoding='utf-8') as file:
            target, dependencies = file.read().replace('\\\n', ' ').split(':', 1)
        self.assertEqual(target, os.path.abspath(stamp))
        # The view, and the view model's header it was checked through, though another target owns it.
        expected = {os.path.join(os.path.abspath(self.tree.name), path)
                    for path in ('src/features/notes/views/note_screen.cpp',
                                 'src/features/notes/view_models/note_view_model.h')}
        self.assertEqual(set(dependencies.split()), expected)

    def test_failed_check_takes_its_stamp_back(self):
        stamp = os.path.join(self.tree.name, 'ai.stamp')
        self.assertEqual(self.check('--target', 'hl_feature_ai', '--stamp', stamp)[0], 0)
        self.add_include('src/features/ai/prompt.cpp', 'features/notes/note.h')
        self.assertEqual(self.check('--target', 'hl_feature_ai', '--stamp', stamp)[0], 1)
        self.assertFalse(os.path.exists(stamp))

    def test_views_start_tasks_only_through_the_widget_aware_spawn(self):
        view = 'src/features/notes/views/note_screen.cpp'
        view_model = 'src/features/notes/view_models/note_view_model.h'
        self.targets['hl_feature_notes_views']['links'].append('hl_ui')
        self.targets['hl_feature_notes_view_models']['links'].append('hl_base')
        cases = [
            ('quoted', view, '"base/async/spawn.h"',
             f'{view}:2: error: #include "base/async/spawn.h": views start tasks with the spawn of ui/spawn_shown.h'),
            ('angle brackets', view, '<base/async/spawn.h>',
             f'{view}:2: error: #include <base/async/spawn.h>: views start tasks with the spawn of ui/spawn_shown.h'),
            ('through a view model\'s header', view_model, 'base/async/spawn.h',
             f'{view}:1: error: #include "features/notes/view_models/note_view_model.h" (through {view_model} -> '
             f'src/base/async/spawn.h): views start tasks with the spawn of ui/spawn_shown.h'),
        ]
        for name, path, header, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.targets['hl_feature_notes_views']['links'].append('hl_ui')
                self.targets['hl_feature_notes_view_models']['links'].append('hl_base')
                self.add_include(path, header.strip('"'))
                code, errors = self.check('--target', 'hl_feature_notes_views')
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)
        # The widget-aware spawn passes, and so does the console one outside views.
        self.tearDown()
        self.setUp()
        self.targets['hl_feature_notes_views']['links'].append('hl_ui')
        self.targets['hl_feature_notes_view_models']['links'].append('hl_base')
        self.add_include(view, 'ui/spawn_shown.h')
        self.add_include('src/features/notes/view_models/note_view_model.cpp', 'base/async/spawn.h')
        self.assertEqual(self.check('--target', 'hl_feature_notes_views'), (0, ''))
        self.assertEqual(self.check('--target', 'hl_feature_notes_view_models'), (0, ''))

    def test_services_may_be_reached_outside_views(self):
        service = 'features/notes/services/note_store.h'
        self.add_include('src/features/notes/view_models/note_view_model.cpp', service)
        self.add_include('src/app/route.h', service)
        for name in ('hl_feature_notes_view_models', 'hl_app'):
            with self.subTest(target=name):
                self.assertEqual(self.check('--target', name), (0, ''))

    def test_services_and_repositories_may_not_reach_view_models(self):
        view_model = 'features/notes/view_models/note_view_model.h'
        cases = [
            ('a service of the same feature', 'src/features/notes/services/note_sync.cpp', 'hl_feature_notes_sync'),
            ('a repository of the same feature', 'src/features/notes/repo/note_cache.cpp', 'hl_feature_notes_sync'),
            ('a service of another feature', 'src/features/board/services/post_feed.cpp', 'hl_feature_board_feed'),
        ]
        for name, path, checked in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                # Each stands in a target that links the view models, as a service library may.
                self.targets['hl_feature_notes_sync'] = target(
                    ['src/features/notes/services/note_sync.cpp', 'src/features/notes/repo/note_cache.cpp'],
                    ['hl_feature_notes_view_models'])
                self.targets['hl_feature_board_feed'] = target(['src/features/board/services/post_feed.cpp'],
                                                               ['hl_feature_notes_view_models'])
                for planted in ('src/features/notes/services/note_sync.cpp', 'src/features/notes/repo/note_cache.cpp',
                                'src/features/board/services/post_feed.cpp'):
                    os.makedirs(os.path.join(self.tree.name, os.path.dirname(planted)), exist_ok=True)
                    with open(os.path.join(self.tree.name, planted), 'w', encoding='utf-8') as file:
                        file.write('#include "features/notes/note.h"\n')
                self.assertEqual(self.check('--target', checked), (0, ''))
                self.add_include(path, view_model)
                code, errors = self.check('--target', checked)
                self.assertEqual(code, 1)
                self.assertIn(f'{path}:2: error: #include "{view_model}": services and repositories stand below '
                              f'the view models', errors)
                self.assertNotIn('does not link', errors)

    def test_another_view_reports_its_own_includes(self):
        panel = 'src/features/notes/views/note_panel.h'
        with open(os.path.join(self.tree.name, panel), 'w', encoding='utf-8') as file:
            file.write('#pragma once\n#include "features/notes/services/note_store.h"\n')
        self.targets['hl_feature_notes_views']['sources'].append(panel)
        self.add_include('src/features/notes/views/note_screen.cpp', 'features/notes/views/note_panel.h')
        code, errors = self.check('--target', 'hl_feature_notes_views')
        self.assertEqual(code, 1)
        self.assertEqual(errors.count('error:'), 1, errors)
        self.assertIn(f'{panel}:2: error: #include "features/notes/services/note_store.h"', errors)

    def test_features_may_not_loop(self):
        self.assertEqual(self.check('--target', 'hl_feature_board'), (0, ''))
        cases = [
            ('a view of one feature linking the other', 'hl_feature_notes_views', 'hl_feature_board',
             'hl_feature_notes_views -> hl_feature_board', 'hl_feature_board -> hl_feature_notes'),
            ('through a library of no feature', 'hl_shared', 'hl_feature_board',
             'hl_feature_notes_views -> hl_feature_notes_view_models', None),
        ]
        for name, linking, linked, chain, back in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.targets[linking]['links'].append(linked)
                self.targets[linking]['interface'].append(linked)
                if linking == 'hl_shared':
                    self.targets['hl_feature_notes_views']['links'].append('hl_shared')
                    chain = 'hl_feature_notes_views -> hl_shared -> hl_feature_board'
                    back = 'hl_feature_board -> hl_feature_notes'
                code, errors = self.check('--target', 'hl_feature_notes_views')
                self.assertEqual(code, 1)
                self.assertIn(f'error: hl_feature_notes_views links hl_feature_board ({chain}), so feature notes '
                              f'depends on feature board, which depends back on notes ({back}). Features may '
                              f'not loop', errors)
                code, errors = self.check('--target', 'hl_feature_board')
                self.assertEqual(code, 1)
                self.assertIn('error: hl_feature_board links hl_feature_notes (hl_feature_board -> '
                              'hl_feature_notes), so feature board depends on feature notes, which depends back '
                              'on board', errors)
                # Targets of a feature outside the loop, and those of the same feature, are not refused.
                self.assertEqual(self.check('--target', 'hl_feature_ai'), (0, ''))
                self.assertEqual(self.check('--target', 'hl_feature_notes_view_models'), (0, ''))

    def test_views_may_include_what_is_not_a_repository(self):
        self.add_include('src/features/notes/views/note_screen.cpp', 'features/notes/note.h')
        self.assertEqual(self.check('--target', 'hl_feature_notes_views'), (0, ''))

    def test_allowed_targets_named(self):
        self.add_include('src/features/ai/prompt.cpp', 'features/notes/note.h')
        _, errors = self.check('--target', 'hl_feature_ai')
        self.assertIn('may include from: hl_backend, hl_base, hl_feature_ai.', errors)

    def test_private_links_do_not_pass_on(self):
        self.targets['hl_feature_ai']['interface'] = ['$<LINK_ONLY:hl_backend>']
        self.assertEqual(self.check('--target', 'hl_feature_ai')[0], 0)
        code, errors = self.check('--target', 'hl_feature_notes')
        self.assertEqual(code, 0, errors)
        self.add_include('src/features/notes/note.cpp', 'backend/client.h')
        code, errors = self.check('--target', 'hl_feature_notes')
        self.assertEqual(code, 1)
        self.assertIn('belongs to hl_backend', errors)

    def test_header_in_no_target_fails(self):
        self.targets['hl_backend']['sources'].remove('src/backend/client_detail.h')
        code, errors = self.check('--target', 'hl_backend')
        self.assertEqual(code, 1)
        self.assertIn('src/backend/client.cpp:2: error: #include "client_detail.h": src/backend/client_detail.h '
                      'is listed in no target', errors)

    def test_unlisted_files_fail(self):
        self.assertEqual(self.check('--unlisted', 'src'), (0, ''))
        self.targets['hl_app']['sources'] = []
        code, errors = self.check('--unlisted', 'src')
        self.assertEqual(code, 1)
        self.assertIn('src/app/route.h: error: listed in no target', errors)
        self.assertEqual(self.check('--unlisted', 'src', '--exclude', 'src/app'), (0, ''))

    def test_widget_module_in_widget_free_target_fails(self):
        self.targets['hl_backend']['interface'].append('Qt6::Widgets')
        code, errors = self.check('--target', 'hl_feature_notes')
        self.assertEqual(code, 1)
        self.assertIn('hl_feature_notes is widget-free but links Qt6::Widgets (through hl_backend)', errors)
        self.assertEqual(self.check('--target', 'hl_app')[0], 0)


# One feature's three layers, built with the project's own target functions.
BUILD_FILES = {
    'CMakeLists.txt': f"""cmake_minimum_required(VERSION 3.25)
project(IncludeCheckTree LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH "{os.path.normpath(CMAKE_FOLDER)}")
include(HearthloomTargets)
add_subdirectory(src/features/notes)
hl_write_include_manifest()
""",
    'src/features/notes/CMakeLists.txt': """hl_library(hl_feature_notes WIDGET_FREE
    SOURCES services/note_store.cpp services/note_store.h)
hl_library(hl_feature_notes_view_models WIDGET_FREE
    SOURCES view_models/note_view_model.cpp view_models/note_view_model.h LINKS hl_feature_notes)
hl_library(hl_feature_notes_views
    SOURCES views/note_screen.cpp LINKS hl_feature_notes_view_models)
""",
    'src/features/notes/services/note_store.h': '#pragma once\nint noteCount();\n',
    'src/features/notes/services/note_store.cpp': ('#include "features/notes/services/note_store.h"\n'
                                                   'int noteCount() { return 1; }\n'),
    'src/features/notes/view_models/note_view_model.h': '#pragma once\nint shownNotes();\n',
    'src/features/notes/view_models/note_view_model.cpp': ('#include "features/notes/view_models/note_view_model.h"\n'
                                                           '#include "features/notes/services/note_store.h"\n'
                                                           'int shownNotes() { return noteCount(); }\n'),
    'src/features/notes/views/note_screen.cpp': ('#include "features/notes/view_models/note_view_model.h"\n'
                                                 'int screenRows() { return shownNotes(); }\n'),
}


class IncrementalBuildTest(unittest.TestCase):
    """The check as the build runs it (CMake's Ninja generator), before and after an edit."""

    def setUp(self):
        self.tree = tempfile.TemporaryDirectory()
        for path, text in BUILD_FILES.items():
            self.write(path, text)
        self.build_folder = os.path.join(self.tree.name, 'build')
        cmake = os.environ.get('HL_CMAKE') or shutil.which('cmake')
        ninja = os.environ.get('HL_NINJA') or shutil.which('ninja')
        self.assertTrue(cmake and ninja, 'cmake and ninja are needed')
        options = [f'-DCMAKE_MAKE_PROGRAM={ninja}', '-DHL_PCH=OFF', '-DHL_UNITY=OFF']
        if os.environ.get('HL_CXX'):
            options.append(f'-DCMAKE_CXX_COMPILER={os.environ["HL_CXX"]}')
        self.cmake = cmake
        configure = subprocess.run([cmake, '-S', self.tree.name, '-B', self.build_folder, '-G', 'Ninja', *options],
                                   capture_output=True, text=True)
        self.assertEqual(configure.returncode, 0, configure.stdout + configure.stderr)

    def tearDown(self):
        self.tree.cleanup()

    def write(self, path, text, mode='w'):
        full = os.path.join(self.tree.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, mode, encoding='utf-8') as file:
            file.write(text)

    def build(self, target):
        run = subprocess.run([self.cmake, '--build', self.build_folder, '--target', target],
                             capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr

    def test_an_edited_view_model_header_runs_the_views_check_again(self):
        code, output = self.build('hl_feature_notes_views')
        self.assertEqual(code, 0, output)
        # Nothing changed, nothing runs again: the depfile names files that exist, under the stamp's name.
        code, output = self.build('hl_feature_notes_views')
        self.assertEqual(code, 0, output)
        self.assertIn('no work to do', output)
        # The header belongs to the view models' target, not to the views'.
        self.write('src/features/notes/view_models/note_view_model.h',
                   '#include "features/notes/services/note_store.h"\n', mode='a')
        code, output = self.build('hl_feature_notes_views')
        self.assertNotEqual(code, 0, output)
        self.assertIn('src/features/notes/views/note_screen.cpp:1: error: #include '
                      '"features/notes/view_models/note_view_model.h" (through '
                      'src/features/notes/view_models/note_view_model.h -> src/features/notes/services/note_store.h): '
                      'views may not include a service', output)


if __name__ == '__main__':
    unittest.main()
