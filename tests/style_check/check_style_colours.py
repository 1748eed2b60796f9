#!/usr/bin/env python3
"""Counts the style sheets and the painting code outside the theme that name a colour themselves.

Colours come from the theme's roles (src/ui/theme*): a page's style sheet takes them as %1, %2, ...
through theme::styleSheet, and a painter takes them as they are, so one change of palette reaches
every page. A sheet that writes `color: white` or `rgba(0, 0, 0, 80)` itself escapes that, and so does
code that paints with `Qt::white` or `QColor(0, 0, 0, 40)`. This check finds both in the C++ sources
(a sheet being the adjacent string literals of one expression) and fails when either count is above
its allowed few.

    check_style_colours.py SOURCE_DIR [--limit N] [--code-limit N]
"""

import argparse
import os
import re
import sys

# The named colours of CSS, which Qt's style sheets accept too. `transparent` names no colour.
NAMED = (
    'aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet brown '
    'burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue darkcyan '
    'darkgoldenrod darkgray darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid '
    'darkred darksalmon darkseagreen darkslateblue darkslategray darkslategrey darkturquoise darkviolet '
    'deeppink deepskyblue dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia gainsboro '
    'ghostwhite gold goldenrod gray green greenyellow grey honeydew hotpink indianred indigo ivory khaki '
    'lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan lightgoldenrodyellow '
    'lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue lightslategray '
    'lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon mediumaquamarine '
    'mediumblue mediumorchid mediumpurple mediumseagreen mediumslateblue mediumspringgreen '
    'mediumturquoise mediumvioletred midnightblue mintcream mistyrose moccasin navajowhite navy oldlace '
    'olive olivedrab orange orangered orchid palegoldenrod palegreen paleturquoise palevioletred '
    'papayawhip peachpuff peru pink plum powderblue purple red rosybrown royalblue saddlebrown salmon '
    'sandybrown seagreen seashell sienna silver skyblue slateblue slategray slategrey snow springgreen '
    'steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke yellow yellowgreen'
).split()

# A declaration of a property that takes a colour, up to its end.
DECLARATION = re.compile(r'([a-z-]*(?:color|background|border[a-z-]*|outline))\s*:\s*([^;{}]*)', re.IGNORECASE)
COLOUR_VALUE = re.compile(r'#[0-9a-f]{3,8}\b|\b(?:rgba?|hsla?|hsva?)\s*\(|\b(?:%s)\b' % '|'.join(NAMED),
                          re.IGNORECASE)

# Qt's own named colours, and a QColor made from numbers or a "#..." name. Qt::transparent is no colour;
# QColor::fromRgb and fromString read colours that are data.
CODE_COLOUR = re.compile(r'\bQt::(?:white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|'
                         r'darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b'
                         r'|\bQColor(?:\s+\w+)?\s*[({]\s*(?:0x[0-9a-f]+|\d+|"#)', re.IGNORECASE)
LINE_COMMENT = re.compile(r'//.*')

# String literals (raw ones included) and what may stand between two parts of one.
LITERAL = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\((.*?)\)\1"|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"', re.DOTALL)
GAP = re.compile(r'(?:\s|//[^\n]*\n|/\*.*?\*/|QStringLiteral\(|QLatin1String\(|u"|\))*', re.DOTALL)


def sheets(text):
    """The adjacent string literals of `text`, joined, with the line of the first."""
    position = 0
    joined, line = None, 0
    while True:
        match = LITERAL.search(text, position)
        if not match:
            break
        if joined is not None and GAP.fullmatch(text, position, match.start()) is None:
            yield line, joined
            joined = None
        content = match.group(2) if match.group(2) is not None else match.group(3)
        if joined is None:
            joined, line = content, text.count('\n', 0, match.start()) + 1
        else:
            joined += content
        position = match.end()
    if joined is not None:
        yield line, joined


def names_colour(sheet):
    return any(COLOUR_VALUE.search(value) for _, value in DECLARATION.findall(sheet))


def is_theme(relative):
    return relative.replace(os.sep, '/').startswith('src/ui/theme')


def code_colours(text):
    """The lines of `text` that name a colour in code, with their numbers."""
    for number, line in enumerate(text.split('\n'), 1):
        if CODE_COLOUR.search(LINE_COMMENT.sub('', line)):
            yield number, line.strip()


def offenders(source_dir):
    found, in_code = [], []
    for folder, _, files in os.walk(os.path.join(source_dir, 'src')):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_dir)
            if is_theme(relative):
                continue
            with open(path, encoding='utf-8') as source:
                text = source.read()
            for line, sheet in sheets(text):
                if names_colour(sheet):
                    found.append(f'{relative}:{line}: {sheet.strip()[:100]}')
            for line, code in code_colours(text):
                in_code.append(f'{relative}:{line}: {code[:100]}')
    return sorted(found), sorted(in_code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('source_dir')
    parser.add_argument('--limit', type=int, default=3)
    parser.add_argument('--code-limit', type=int, default=1)
    arguments = parser.parse_args()
    found, in_code = offenders(arguments.source_dir)
    for entry in found + in_code:
        print(entry)
    print(f'{len(found)} style sheets outside the theme name a colour (at most {arguments.limit} may)')
    print(f'{len(in_code)} lines of code outside the theme name a colour (at most {arguments.code_limit} may)')
    return 0 if len(found) <= arguments.limit and len(in_code) <= arguments.code_limit else 1


if __name__ == '__main__':
    sys.exit(main())
