#!/usr/bin/env python3
"""make mutants: the team's mutation campaign.

Each mutation of tests/mutants/mutations.txt is applied alone to a copy of
the tree (never the working tree itself), the copy's win64 build is made,
and the Windows tests run under wine64 until the first failure: first the
tests the mutation names, then all the others. A mutation that some test
fails is caught; one that every test passes survived.

  scripts/mutants.py                 the whole campaign
  scripts/mutants.py M03 M11         some mutations only, in that order
  scripts/mutants.py --check         only that every mutation still applies
                                     (its text occurs exactly once); no build

The results go to <build root>/mutants/results.md (a table, one row per
mutation as it finishes) and to the terminal.
"""
import os
import re
import shutil
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MUTATIONS = os.path.join(TOP, 'tests', 'mutants', 'mutations.txt')
# Limits: one build, one CTest run (each test has its own 120 s as well).
BUILD_LIMIT = 1800
TESTS_LIMIT = 3600


class Mutation:
    def __init__(self, ident, group, layer, path, hint, what, original, replacement):
        self.ident, self.group, self.layer, self.path, self.hint = ident, group, layer, path, hint
        self.what, self.original, self.replacement = what, original, replacement


def read_mutations():
    mutations = []
    block = None
    part = None
    with open(MUTATIONS, encoding='utf-8') as listing:
        lines = listing.read().split('\n')
    for line in lines + ['== end']:
        if line.startswith('== '):
            if block is not None:
                mutations.append(finish(block))
            if line == '== end':
                break
            fields = [field.strip() for field in line[3:].split('|', 4)]
            if len(fields) != 5:
                sys.exit(f'mutants: a heading needs five fields: {line}')
            block = {'fields': fields, 'what': [], 'original': [], 'replacement': []}
            part = 'what'
        elif block is None:
            continue  # the file's own comments
        elif line == '<<<':
            part = 'original'
        elif line == '>>>':
            part = 'replacement'
        else:
            block[part].append(line)
    return mutations


def finish(block):
    ident, group, layer, path, hint = block['fields']
    # The blank line that separates two blocks belongs to neither.
    replacement = block['replacement']
    while replacement and replacement[-1] == '':
        replacement.pop()
    original = '\n'.join(block['original'])
    if not original:
        sys.exit(f'mutants: {ident} has no text to replace')
    return Mutation(ident, group, layer, path, hint, ' '.join(block['what']).strip(), original,
                    '\n'.join(replacement))


def apply(tree, mutation):
    """The file's text before the mutation; exits when it does not apply."""
    path = os.path.join(tree, mutation.path)
    with open(path, encoding='utf-8', newline='') as source:
        text = source.read()
    count = text.count(mutation.original)
    if count != 1:
        raise ValueError(f'{mutation.ident}: its text occurs {count} times in {mutation.path}')
    with open(path, 'w', encoding='utf-8', newline='') as source:
        source.write(text.replace(mutation.original, mutation.replacement))
    return text


def check(mutations):
    problems = 0
    for mutation in mutations:
        path = os.path.join(TOP, mutation.path)
        try:
            with open(path, encoding='utf-8', newline='') as source:
                count = source.read().count(mutation.original)
        except OSError as error:
            count = f'no file ({error.strerror})'
        if count != 1:
            print(f'mutants: {mutation.ident} does not apply: its text occurs {count} times in {mutation.path}')
            problems += 1
    groups = sorted({m.group for m in mutations})
    layers = sorted({m.layer for m in mutations})
    print(f'mutants: {len(mutations) - problems} of {len(mutations)} mutations apply '
          f'(groups: {", ".join(groups)}; layers: {", ".join(layers)})')
    return problems == 0


def copy_tree(tree):
    """The working tree as it stands, without builds and git's own folder."""
    if os.path.isdir(tree):
        shutil.rmtree(tree)
    ignored = shutil.ignore_patterns('.git', 'build', '__pycache__')
    shutil.copytree(TOP, tree, ignore=lambda folder, names: ignored(folder, names) if folder == TOP else
                    [name for name in names if name == '__pycache__'], symlinks=True)


def run(command, log, limit, env=None, cwd=None):
    with open(log, 'a') as out:
        out.write(f'\n$ {command}\n')
        out.flush()
        try:
            return subprocess.run(['bash', '-c', command], stdout=out, stderr=subprocess.STDOUT, timeout=limit,
                                  env=env, cwd=cwd).returncode
        except subprocess.TimeoutExpired:
            out.write(f'\n(timed out after {limit} s)\n')
            return 124


def build(tree, root, log):
    env = dict(os.environ, TSL_BUILD_ROOT=root)
    return run(f'nice -n 19 "{tree}/scripts/build.sh" win64', log, BUILD_LIMIT, env=env, cwd=tree) == 0


def first_failure(build_dir):
    try:
        with open(os.path.join(build_dir, 'Testing', 'Temporary', 'LastTestsFailed.log')) as failed:
            names = [line.strip().split(':', 1)[-1] for line in failed if line.strip()]
    except OSError:
        return None
    return names[0] if names else None


def run_tests(tree, root, mutation, log):
    """The name of the first failing test, or None when every test passed."""
    build_dir = os.path.join(root, 'win64')
    env_dir = os.path.join(root, 'env')
    hint = mutation.hint.replace("'", '')
    ctest = f'cd "{build_dir}" && nice -n 19 ctest --stop-on-failure --output-on-failure -j1'
    # The named tests first, then the rest; a fresh prefix for each mutation.
    # The copy builds win64 alone: the tests of the shipped i686 file would
    # fail for want of it, and pass a survivor off as caught.
    script = (f'source "{tree}/scripts/wine-env.sh" && rm -rf "{env_dir}" && wine_env_start "{env_dir}" || exit 3; '
              f"({ctest} -R '{hint}' -E 'i686_shipped') && ({ctest} -E '{hint}|i686_shipped'); status=$?; "
              f"wine_env_stop; exit $status")
    status = run(script, log, TESTS_LIMIT, env=dict(os.environ, TSL_BUILD_ROOT=root), cwd=tree)
    if status == 0:
        return None
    if status == 3:
        return '(the Wine environment did not start)'
    if status == 124:
        return '(timed out)'
    return first_failure(build_dir) or f'(ctest status {status})'


def main(arguments):
    mutations = read_mutations()
    if arguments[:1] == ['--check']:
        return 0 if check(mutations) else 1
    wanted = set(arguments)
    unknown = wanted - {m.ident for m in mutations}
    if unknown:
        sys.exit(f'mutants: no such mutation: {", ".join(sorted(unknown))}')
    # In the order given, so that a partial campaign runs the first ones.
    by_ident = {m.ident: m for m in mutations}
    chosen = [by_ident[ident] for ident in dict.fromkeys(arguments)] if arguments else mutations
    if not check(chosen):
        return 1

    campaign = os.path.join(os.environ.get('TSL_BUILD_ROOT', os.path.join(TOP, 'build')), 'mutants')
    tree = os.path.join(campaign, 'src')
    # The copy's builds lie inside it, as in the working tree, so that the
    # compiler cache knows every unmutated object.
    root = os.path.join(tree, 'build')
    copy_tree(tree)
    os.makedirs(root, exist_ok=True)
    results = os.path.join(campaign, 'results.md')
    print(f'mutants: {len(chosen)} mutations, in a copy of the tree at {tree}', flush=True)
    if not build(tree, root, os.path.join(campaign, 'baseline.log')):
        print(f'mutants: the unmutated copy does not build: {campaign}/baseline.log')
        return 1
    with open(results, 'w') as table:
        table.write('| mutation | group | layer | file | fault | result | first failing test | seconds |\n')
        table.write('|---|---|---|---|---|---|---|---|\n')
    caught = survived = unbuilt = 0
    for mutation in chosen:
        started = time.time()
        log = os.path.join(campaign, f'{mutation.ident}.log')
        if os.path.exists(log):
            os.remove(log)
        before = apply(tree, mutation)
        try:
            if not build(tree, root, log):
                result, failing = 'not built', ''
                unbuilt += 1
            else:
                failing = run_tests(tree, root, mutation, log)
                if failing is None:
                    result, failing = 'SURVIVED', ''
                    survived += 1
                else:
                    result = 'caught'
                    caught += 1
        finally:
            with open(os.path.join(tree, mutation.path), 'w', encoding='utf-8', newline='') as source:
                source.write(before)
        seconds = int(time.time() - started)
        row = (f'| {mutation.ident} | {mutation.group} | {mutation.layer} | `{mutation.path}` | {mutation.what} '
               f'| {result} | {failing} | {seconds} |')
        with open(results, 'a') as table:
            table.write(row + '\n')
        print(row, flush=True)
    print(f'mutants: {caught} caught, {survived} survived, {unbuilt} not built; table in {results}')
    return 0 if survived == 0 and unbuilt == 0 else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
