#!/usr/bin/env python3
"""Prints the Markdown table of docs/wizard.md: every text of the resource
script (res/setup.rc) beside its ten translations (res/lang/*.rc), each
script read in the code page it declares with #pragma code_page."""
import pathlib
import re
import sys

RES = pathlib.Path(__file__).resolve().parent.parent / 'res'
LANGUAGES = [('de', 'German'), ('fr', 'French'), ('es', 'Spanish'), ('it', 'Italian'),
             ('pt', 'Portuguese (Brazil)'), ('ja', 'Japanese'), ('zh', 'Chinese (Simplified)'),
             ('ko', 'Korean'), ('ru', 'Russian'), ('pl', 'Polish')]
ENCODINGS = {'1252': 'cp1252', '1250': 'cp1250', '1251': 'cp1251', '932': 'cp932', '936': 'gbk',
             '949': 'cp949'}
LITERAL = re.compile(r'"((?:[^"]|"")*)"')


def read_script(path):
    raw = path.read_bytes()
    page = re.search(rb'#pragma code_page\((\d+)\)', raw)
    text = raw.decode(ENCODINGS[page.group(1).decode()] if page else 'ascii')
    texts, dialog, strings, seen = {}, None, False, {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith('//'):
            continue
        if ' DIALOGEX ' in line:
            dialog, strings = line.split()[0], False
            continue
        if line == 'STRINGTABLE':
            dialog, strings = None, True
            continue
        if line == 'END':
            dialog, strings = None, False
            continue
        found = LITERAL.search(line)
        if not found or not (dialog or strings):
            continue
        head = line[:found.start()].strip()
        value = found.group(1).replace('""', '"')
        if strings:
            key = head
        else:
            if head.startswith('FONT') or (head.startswith('CONTROL') and (head != 'CONTROL' or not value)):
                continue
            rest = line[found.end():].split(',')
            control = 'caption' if head == 'CAPTION' else rest[1].strip()
            key = '%s %s' % (dialog, control)
            seen[key] = seen.get(key, 0) + 1
            if seen[key] > 1:
                key += ' (%d)' % seen[key]
        texts[key] = value
    return texts


def cell(text):
    return text.replace('|', '\\|').replace('\\n', '<br>').replace('\\\\', '\\')


def main():
    english = read_script(RES / 'setup.rc')
    translated = [read_script(RES / 'lang' / (tag + '.rc')) for tag, _ in LANGUAGES]
    print('| id | English | ' + ' | '.join(name for _, name in LANGUAGES) + ' |')
    print('|---' * (len(LANGUAGES) + 2) + '|')
    for key, text in english.items():
        row = [key, cell(text)] + [cell(t.get(key, '(missing)')) for t in translated]
        print('| ' + ' | '.join(row) + ' |')


if __name__ == '__main__':
    sys.exit(main())
