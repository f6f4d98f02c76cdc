#!/usr/bin/env python3
"""Holds the include graph of the tree to the libraries declared in CMake.

usage: check_layout.py <project root> <layout manifest> [--expect <file>] [--nm <program>]

The manifest (written by rv_write_layout, cmake/Subsystems.cmake) has one
line per library:

    library <name> root <root> dirs <dir>,<dir> deps <lib>,<lib> [archive <file>]

with folders relative to the project root, and the library's built archive
(absolute, or relative to the manifest's folder; none for a library of
headers only). Every quoted include of the
libraries' files, and of the users of them under tests/, fuzz/, bench/ and
tools/, is resolved the way the compiler does it (the including file's own
folder first, then the library roots) and held to these rules:

  dependency  a library includes headers of itself and of the libraries it
              declares (taken transitively) only;
  cycle       the declared dependencies have no cycle;
  spelling    a library's public header (one under the library's root) is
              written from that root ("Engine/VTTarget.h"); a header private
              to its folder is written bare, from that folder only; a path
              reaches one file only;
  resolution  a quoted include that looks like a project path names a file;
  class names an engine class name (VT_REGISTER, the members of
              VT_REGISTER_FAMILY, VT_REGISTER_FAMILY_TEMPLATE and
              VT_REGISTER_TEMPLATE) is registered in one place of the whole
              tree, test doubles too;
  retired     no file includes a header that was split up and removed (the
              table's old interface hub): each of its interfaces has a
              header of its own in the library that owns it;
  raise       no library file outside the engine raises a signal by index
              and untyped value (RaiseSignal): objects raise their own
              signals through typed handles and other objects' through
              typed references resolved at load (VTSignalRef).

the README to one:

  readme      where the tree has a README.md with a "## Layout" section, that
              section names every folder of every library (in backticks)
              outside the tests' own folders;

and the archives to one more:

  link        every symbol an archive leaves undefined is defined in the
              library itself, in a library it may use (as for includes), or
              in none of the libraries: a symbol that no library's archive
              defines is a system library's (the programs' links find it
              there). The archives' symbols are read with nm; an archive
              that is missing is a finding.

Headers of a library are those in its folders and in its public folder: for a
folder <base>/source[/<sub>] outside its root <base>/include, that is
<base>/include/<base>[/<sub>] ("rv/source/graphics" -> "rv/include/rv/graphics");
for a folder inside its root, the folder itself. Where folders nest, the
innermost one decides.

Findings are printed as "file:line: ..." and make the exit status 1. With
--expect, the check passes when its findings are exactly the lines of the
given file (blank lines and lines starting with "#" left out): the mode its
own fixture tree is run in.

A folder below the project root that holds a layout.txt of its own is a tree
of its own (the fixture of this check) and is left out.
"""

import argparse
import concurrent.futures
import os
import posixpath
import re
import subprocess
import sys
from dataclasses import dataclass, field

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hh", ".hpp", ".inl")
MANIFEST_KEYS = ("root", "dirs", "deps", "archive")
USER_FOLDERS = ("tests", "fuzz", "bench", "tools")
MANIFEST_NAME = "layout.txt"
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


@dataclass
class Library:
    name: str
    root: str
    dirs: list
    deps: list
    line: int
    archive: str = None  # absolute path of the built archive, or None
    public: list = field(default_factory=list)


@dataclass
class Include:
    file: str      # the including file, relative to the project root
    line: int
    spelled: str   # as written between the quotes
    hits: list     # [(resolved file, root or None for the file's own folder)]


@dataclass
class Finding:
    file: str
    line: int
    text: str

    def __str__(self):
        return f"{self.file}:{self.line}: {self.text}"


def under(path, folder):
    """Whether path lies in folder or below it."""
    return folder in ("", ".") or path == folder or path.startswith(folder + "/")


def relative(path, folder):
    return path if folder in ("", ".") else path[len(folder) + 1:]


# ---------------------------------------------------------------- the manifest

def read_manifest(path):
    libraries = []
    with open(path, encoding="utf-8") as manifest:
        for number, text in enumerate(manifest, 1):
            words = text.split()
            if not words or words[0].startswith("#"):
                continue
            # Each key is followed by its value, which may be missing (no
            # dependencies).
            fields, key = {}, None
            for word in words[2:]:
                if word in MANIFEST_KEYS and key != word:
                    key = word
                    fields[key] = ""
                elif key is not None and not fields[key]:
                    fields[key] = word
                else:
                    key = None
                    break
            if words[0] != "library" or len(words) < 2 or "root" not in fields or key is None:
                raise SystemExit(f"{path}:{number}: not a library line: {text.strip()}")

            def listed(key):
                return [item for item in fields.get(key, "").split(",") if item]

            archive = fields.get("archive") or None
            if archive:
                archive = os.path.join(os.path.dirname(os.path.abspath(path)), archive)
            libraries.append(Library(words[1], posixpath.normpath(fields["root"]),
                                     [posixpath.normpath(d) for d in listed("dirs")],
                                     listed("deps"), number, archive))
    return libraries


def public_folder(library, folder):
    """The folder under the library's root that holds the public headers of
    one of its source folders (see the module comment), or None."""
    if under(folder, library.root):
        return folder
    base = posixpath.dirname(library.root)
    if not base or not under(folder, base):
        return None
    sub = relative(folder, base).split("/")[1:]
    return posixpath.join(library.root, posixpath.basename(base), *sub)


# -------------------------------------------------------------------- the tree

class Tree:
    """The files of the project the check looks at, and who owns them."""

    def __init__(self, top, libraries):
        self.top = top
        self.libraries = {library.name: library for library in libraries}
        self.roots = list(dict.fromkeys(library.root for library in libraries))
        for library in libraries:
            library.public = [p for p in (public_folder(library, d) for d in library.dirs)
                              if p and os.path.isdir(self.path(p))]
        # Innermost folder first, so that the first match owns a file.
        self.owning_folders = sorted(
            {(folder, library.name) for library in libraries
             for folder in library.dirs + library.public},
            key=lambda entry: -len(entry[0]))
        folders = self.roots + [f for f, _ in self.owning_folders] + list(USER_FOLDERS)
        self.files = self.walk(folders)
        self.by_name = {}
        for name in self.files:
            self.by_name.setdefault(posixpath.basename(name), []).append(name)

    def path(self, name):
        return os.path.join(self.top, name)

    def walk(self, folders):
        files, seen = set(), set()
        for folder in folders:
            for here, subfolders, names in os.walk(self.path(folder)):
                rel = posixpath.normpath(os.path.relpath(here, self.top).replace(os.sep, "/"))
                if rel in seen or (rel != "." and MANIFEST_NAME in names):
                    subfolders[:] = []
                    continue
                seen.add(rel)
                subfolders[:] = [s for s in subfolders if not s.startswith(".")]
                files.update(posixpath.join(rel, n) if rel != "." else n
                             for n in names if n.endswith(SOURCE_SUFFIXES))
        return files

    def owner(self, name):
        """The library a file belongs to, or None."""
        folder = posixpath.dirname(name)
        for owning, library in self.owning_folders:
            if under(folder, owning):
                return self.libraries[library]
        return None

    def is_public(self, name):
        library = self.owner(name)
        return library is not None and under(name, library.root)

    def checked_files(self):
        return sorted(name for name in self.files
                      if self.owner(name) or name.split("/")[0] in USER_FOLDERS)

    def exists(self, name):
        inside = not name.startswith(("../", "/"))
        return inside and (name in self.files or os.path.isfile(self.path(name)))

    def resolve(self, including, spelled):
        """Every file a quoted include reaches, in the compiler's order: the
        including file's folder, then each root."""
        hits = []
        for root in [None] + self.roots:
            base = posixpath.dirname(including) if root is None else root
            name = posixpath.normpath(posixpath.join(base, spelled))
            if self.exists(name) and name not in (hit for hit, _ in hits):
                hits.append((name, root))
        return hits

    def includes(self, name):
        with open(self.path(name), encoding="utf-8", errors="replace") as source:
            for number, text in enumerate(source, 1):
                match = INCLUDE_RE.match(text)
                if match:
                    spelled = match.group(1)
                    yield Include(name, number, spelled, self.resolve(name, spelled))

    def canonical(self, name):
        """How a header is written from anywhere outside its own folder: from
        its library's root, or for a header of no library from the innermost
        root it lies under; None when no root reaches it."""
        library = self.owner(name)
        if library is not None:
            return relative(name, library.root) if under(name, library.root) else None
        roots = [root for root in self.roots if under(name, root)]
        return relative(name, max(roots, key=len)) if roots else None


# ------------------------------------------------------------------- the rules

def dependency_closure(libraries):
    """For each library, every library it may use: itself and its declared
    dependencies, taken transitively (names that are no project library, such
    as system libraries, are left out)."""
    closure = {}
    for name in libraries:
        allowed, todo = set(), [name]
        while todo:
            current = todo.pop()
            if current in libraries and current not in allowed:
                allowed.add(current)
                todo += libraries[current].deps
        closure[name] = allowed
    return closure


def check_dependencies(tree, include, allowed):
    """A library's file includes headers of the libraries it may use only."""
    library = tree.owner(include.file)
    if library is None or not include.hits:
        return []
    target, _ = include.hits[0]
    owner = tree.owner(target)
    if owner is None:
        return [Finding(include.file, include.line,
                        f'{library.name} includes "{include.spelled}" ({target}), '
                        f'which belongs to no library')]
    if owner.name in allowed[library.name]:
        return []
    uses = ", ".join(sorted(allowed[library.name] - {library.name}))
    return [Finding(include.file, include.line,
                    f'{library.name} includes "{include.spelled}" of {owner.name}, but '
                    + (f"it may use {uses} only" if uses else "it may use no other library"))]


def check_cycles(libraries, manifest):
    """The declared dependencies form no cycle; each cycle is named once."""
    findings, done, reported = [], set(), set()

    def visit(name, path):
        if name in done or name not in libraries:
            return
        if name in path:
            cycle = path[path.index(name):]
            key = frozenset(cycle)
            if key not in reported:
                reported.add(key)
                first = min(cycle, key=lambda n: libraries[n].line)
                start = cycle.index(first)
                ring = cycle[start:] + cycle[:start] + [first]
                findings.append(Finding(manifest, libraries[first].line,
                                        "dependency cycle: " + " -> ".join(ring)))
            return
        for dep in libraries[name].deps:
            visit(dep, path + [name])
        done.add(name)

    for name in sorted(libraries, key=lambda n: libraries[n].line):
        visit(name, [])
    return findings


def check_spelling(tree, include):
    """The include is written the one way the layout allows."""
    if not include.hits:
        return []
    target, root = include.hits[0]
    found = []
    if len(include.hits) > 1:
        others = ", ".join(hit for hit, _ in include.hits)
        found.append(f'"{include.spelled}" reaches several files ({others})')
    own_folder = posixpath.dirname(target) == posixpath.dirname(include.file)
    bare = "/" not in include.spelled
    canonical = tree.canonical(target)
    owner = tree.owner(target)
    if tree.is_public(target):
        if include.spelled != canonical:
            found.append(f'"{include.spelled}" is a header of {owner.name}: '
                         f'write it from its root as "{canonical}"')
    elif root is None and own_folder and bare:
        pass  # a header of the including file's own folder
    elif owner is not None:
        found.append(f'"{include.spelled}" is private to {posixpath.dirname(target)} '
                     f'({owner.name}): include it bare from that folder only')
    elif canonical is not None and include.spelled != canonical:
        found.append(f'"{include.spelled}" ({target}): write it from its root as "{canonical}"')
    return [Finding(include.file, include.line, text) for text in found]


def looks_like_project_path(tree, include):
    """Whether an include that resolves to nothing was meant for a project
    file, and not for a header of another package ("gtest/gtest.h")."""
    spelled = include.spelled
    if spelled.startswith(("./", "../")):
        return True
    if posixpath.basename(spelled) in tree.by_name:
        return True
    first = spelled.split("/")[0]
    folders = tree.roots + [posixpath.dirname(include.file)]
    return "/" in spelled and any(os.path.isdir(tree.path(posixpath.join(f, first)))
                                  for f in folders)


def check_resolution(tree, include):
    """A quoted include of a project file names a file."""
    if include.hits or not looks_like_project_path(tree, include):
        return []
    text = f'"{include.spelled}" names no file'
    candidates = sorted(tree.canonical(name) or name
                        for name in tree.by_name.get(posixpath.basename(include.spelled), []))
    if candidates:
        text += " (there is " + ", ".join(f'"{c}"' for c in candidates[:3]) + ")"
    return [Finding(include.file, include.line, text)]


# The registration forms (VTRegistration.h) and the names they register:
# VT_REGISTER its second argument; a family the prefix with each type's word
# (in place of '@', or appended), for VT_REGISTER_FAMILY the types it lists,
# for VT_REGISTER_FAMILY_TEMPLATE those of the explicit instantiations
# (template class Case<s64>;); VT_REGISTER_TEMPLATE the name its parameter
# gives at each instantiation (a specialization X<T> or a struct T whose
# kName is a literal, an alias VT_ALIAS(Name, T)). A prefix is no name.
REGISTER_RE = re.compile(r'^[ \t]*VT_REGISTER\(\s*(\w+)\s*,\s*"([^"]+)"', re.M)
FAMILY_RE = re.compile(r'^[ \t]*VT_REGISTER_FAMILY\(\s*(\w+)\s*,\s*"([^"]+)"\s*,([^)]*)\)', re.M)
FAMILY_TEMPLATE_RE = re.compile(r'^[ \t]*VT_REGISTER_FAMILY_TEMPLATE\(\s*(\w+)\s*,\s*"([^"]+)"', re.M)
TEMPLATE_RE = re.compile(r'^[ \t]*VT_REGISTER_TEMPLATE\(\s*(\w+)\s*,\s*([^{]*?)\)\s*\{', re.M)
INSTANCE_RE = re.compile(r'^[ \t]*template\s+class\s+(\w+)\s*<\s*([\w:]+)\s*>\s*;', re.M)
NAME_OF_RE = re.compile(r'struct\s+(\w+)(?:\s*<\s*([\w:]+)\s*>)?\s*\{[^}]*?\bkName\s*=\s*"([^"]+)"')
ALIAS_RE = re.compile(r'^[ \t]*VT_ALIAS\(\s*(\w+)\s*,\s*(\w+)\s*\)', re.M)
TYPE_WORDS = {"VTVoid": "VOID", "bool": "BOOL", "s64": "INT", "Rv::s64": "INT", "f32": "FLOAT",
              "Rv::f32": "FLOAT", "VTUcs2": "STRING"}


def family_member(prefix, word):
    return prefix.replace("@", word, 1) if "@" in prefix else prefix + word


def check_class_names(tree, files):
    """An engine class name is registered once in the whole tree: test
    programs link different class sets, so the registry of one program
    cannot see a name that another program's double takes."""
    texts = {}
    for name in files:
        with open(tree.path(name), encoding="utf-8", errors="replace") as source:
            texts[name] = source.read()

    def line(name, offset):
        return texts[name].count("\n", 0, offset) + 1

    # What the template forms need: the instantiations and the names types give.
    instances, named, aliases = {}, {}, {}
    for name, text in texts.items():
        for match in INSTANCE_RE.finditer(text):
            instances.setdefault(match.group(1), []).append((match.group(2), name, line(name, match.start())))
        for match in NAME_OF_RE.finditer(text):
            named[(match.group(1), match.group(2))] = match.group(3)
        for match in ALIAS_RE.finditer(text):
            aliases[match.group(2)] = match.group(1)

    def name_of(expression, type_name):
        expression = re.sub(r"\s+", "", expression)
        outer = re.fullmatch(r"(\w+)<V>::kName", expression)
        if outer:
            if outer.group(1) == "AliasName" and type_name in aliases:
                return aliases[type_name]
            return named.get((outer.group(1), type_name))
        if expression == "V::kName":
            return named.get((type_name, None))
        return None

    registrations = []  # (line of the text, file, registered name)
    for name, text in texts.items():
        for match in REGISTER_RE.finditer(text):
            registrations.append((name, line(name, match.start()), match.group(2)))
        for match in FAMILY_RE.finditer(text):
            for type_name in (t.strip() for t in match.group(3).split(",")):
                if type_name in TYPE_WORDS:
                    registrations.append((name, line(name, match.start()),
                                          family_member(match.group(2), TYPE_WORDS[type_name])))
        for match in FAMILY_TEMPLATE_RE.finditer(text):
            for type_name, where, number in instances.get(match.group(1), []):
                if type_name in TYPE_WORDS:
                    registrations.append((where, number, family_member(match.group(2), TYPE_WORDS[type_name])))
        for match in TEMPLATE_RE.finditer(text):
            for type_name, where, number in instances.get(match.group(1), []):
                registered = name_of(match.group(2), type_name)
                if registered:
                    registrations.append((where, number, registered))

    findings, first = [], {}
    for name, number, registered in sorted(registrations):
        if registered in first:
            where = first[registered]
            findings.append(Finding(name, number, f'engine class name "{registered}" is registered '
                                                  f"at {where[0]}:{where[1]} too"))
        else:
            first[registered] = (name, number)
    return findings


# Headers that were split up and removed, with where their parts went.
RETIRED_HEADERS = {
    "Ball/TableServices.h": "its interfaces have headers of their own in the libraries that own them",
}


def check_retired(include):
    reason = RETIRED_HEADERS.get(include.spelled)
    if reason is None:
        return []
    return [Finding(include.file, include.line, f'"{include.spelled}" was removed: {reason}')]


# The library whose objects may raise by index and untyped value.
ENGINE_LIBRARY = "engine"
RAISE_RE = re.compile(r"\bRaiseSignal\s*\(")


def check_untyped_raise(tree, files):
    findings = []
    for name in files:
        library = tree.owner(name)
        if library is None or library.name == ENGINE_LIBRARY:
            continue
        with open(tree.path(name), encoding="utf-8", errors="replace") as source:
            for number, text in enumerate(source, 1):
                code = text.split("//", 1)[0]
                if RAISE_RE.search(code):
                    findings.append(Finding(name, number, f"{library.name} raises a signal by index and untyped "
                                                          "value (RaiseSignal): use a typed handle or VTSignalRef"))
    return findings


def check_readme(tree, libraries):
    """The README's Layout list names every library folder."""
    path = tree.path("README.md")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as readme:
        lines = readme.read().split("\n")
    start = next((i for i, line in enumerate(lines) if line.strip() == "## Layout"), None)
    if start is None:
        return []
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    section = "\n".join(lines[start:end])
    findings = []
    for library in sorted(libraries.values(), key=lambda l: l.line):
        for folder in library.dirs:
            if folder.split("/")[0] in USER_FOLDERS or f"`{folder}`" in section:
                continue
            findings.append(Finding("README.md", start + 1,
                                    f"the Layout list does not name {folder} ({library.name})"))
    return findings


# ------------------------------------------------------------------- the links

# nm's portable format: "name type [value size]", an archive's members
# introduced by "archive[member]:" (GNU nm) or "member:" (llvm-nm).
MEMBER_RE = re.compile(r"^(?:[^\s\[]*\[([^\]]+)\]|(\S+)):$")
UNDEFINED_TYPES = "U"          # weak undefined symbols (w, v) may stay unresolved
NOT_DEFINITIONS = "Uwv?N-"     # undefined, weak undefined, unknown, debug


def archive_symbols(nm, archive):
    """The symbols an archive defines, and those its members leave undefined
    ({symbol: first member that needs it})."""
    result = subprocess.run([nm, "-g", "-P", archive], capture_output=True, text=True)
    if result.returncode != 0:
        raise OSError(result.stderr.strip() or f"{nm} failed on {archive}")
    defined, undefined, member = set(), {}, "?"
    for line in result.stdout.splitlines():
        found = MEMBER_RE.match(line)
        if found:
            member = found.group(1) or found.group(2)
            continue
        words = line.split()
        if len(words) < 2:
            continue
        name, kind = words[0], words[1]
        if kind in UNDEFINED_TYPES:
            undefined.setdefault(name, member)
        elif kind not in NOT_DEFINITIONS:
            defined.add(name)
    return defined, {name: m for name, m in undefined.items() if name not in defined}


def demangled(names):
    """The readable form of each symbol (c++filt when it is at hand)."""
    names = list(names)
    try:
        result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
        readable = result.stdout.splitlines()
        if result.returncode == 0 and len(readable) == len(names):
            return dict(zip(names, readable))
    except OSError:
        pass
    return {name: name for name in names}


def check_links(libraries, manifest, allowed, nm):
    """Every symbol an archive needs is its own, a library's it may use, or
    no library's (the system's)."""
    findings, symbols = [], {}
    built = [library for library in sorted(libraries.values(), key=lambda l: l.line) if library.archive]
    # One nm at a time would wait on each archive in turn.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        reads = [(library, pool.submit(archive_symbols, nm, library.archive)) for library in built]
        for library, read in reads:
            try:
                symbols[library.name] = read.result()
            except OSError as error:
                findings.append(Finding(manifest, library.line,
                                        f"{library.name}: cannot read its archive ({error})"))
    definers = {}
    for name, (defined, _) in symbols.items():
        for symbol in defined:
            definers.setdefault(symbol, []).append(name)
    wrong = []
    for name, (_, undefined) in symbols.items():
        for symbol, member in undefined.items():
            owners = definers.get(symbol)
            if owners and not any(owner in allowed[name] for owner in owners):
                wrong.append((name, symbol, member, sorted(owners, key=lambda n: libraries[n].line)))
    readable = demangled({symbol for _, symbol, _, _ in wrong})
    for name, symbol, member, owners in wrong:
        uses = ", ".join(sorted(allowed[name] - {name}))
        findings.append(Finding(manifest, libraries[name].line,
                                f"{name} links {readable[symbol]} ({member}) of {', '.join(owners)}, but "
                                + (f"it may use {uses} only" if uses else "it may use no other library")))
    return findings


# ------------------------------------------------------------------ the driver

def check(top, manifest, nm="nm"):
    libraries = read_manifest(manifest)
    tree = Tree(top, libraries)
    by_name = tree.libraries
    shown = os.path.relpath(manifest, top)
    if shown.startswith(".."):
        shown = manifest
    findings = check_cycles(by_name, shown)
    allowed = dependency_closure(by_name)
    files = tree.checked_files()
    count = 0
    for name in files:
        for include in tree.includes(name):
            count += 1
            findings += check_dependencies(tree, include, allowed)
            findings += check_spelling(tree, include)
            findings += check_resolution(tree, include)
            findings += check_retired(include)
    findings += check_class_names(tree, files)
    findings += check_untyped_raise(tree, files)
    findings += check_readme(tree, by_name)
    findings += check_links(by_name, shown, allowed, nm)
    findings.sort(key=lambda f: (f.file, f.line, f.text))
    archives = sum(1 for library in libraries if library.archive)
    summary = f"{len(libraries)} libraries, {len(files)} files, {count} includes, {archives} archives"
    return [str(f) for f in findings], summary


def expected_lines(path):
    with open(path, encoding="utf-8") as expected:
        return [line.rstrip("\n") for line in expected
                if line.strip() and not line.startswith("#")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", help="the project root")
    parser.add_argument("manifest", help="the layout manifest (layout.txt)")
    parser.add_argument("--expect", metavar="FILE",
                        help="pass when the findings are exactly the lines of FILE")
    parser.add_argument("--nm", default="nm", help="the nm program that reads the archives")
    args = parser.parse_args()
    findings, summary = check(os.path.abspath(args.root), os.path.abspath(args.manifest), args.nm)
    for line in findings:
        print(line)
    if args.expect:
        expected = expected_lines(args.expect)
        if not expected:
            raise SystemExit(f"{args.expect}: no findings to expect")
        missing = [line for line in expected if line not in findings]
        unexpected = [line for line in findings if line not in expected]
        for line in missing:
            print(f"missing: {line}")
        for line in unexpected:
            print(f"unexpected: {line}")
        ok = not missing and not unexpected
        print(f"layout: {summary}, {len(findings)} findings "
              + ("as expected" if ok else "other than expected"))
        return 0 if ok else 1
    if findings:
        print(f"layout: {summary}, {len(findings)} findings")
        return 1
    print(f"layout: {summary}, no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
