#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers (docs/ARCHITECTURE.md): app -> game -> engine, backend. Within the engine,
core <- kit <- render; within the game, core's data <- manager <- widgets and scenes, then
battle, then the battle modes and the screens in the order their libraries link. A file may
include headers of its own folder's library and of the libraries listed for it below (and
what those list, transitively), never one above. Tests, benchmarks and fuzz targets may
include anything. Usage: tools/check-layers.py [SOURCE_ROOT]
"""

import pathlib
import re
import sys

KIT = ["engine/ui", "engine/skeleton", "engine/physics", "engine/audio", "engine/platform",
       "engine/text", "engine/systems"]

# Library (by folder prefix) -> the libraries it may include directly.
LAYERS = {
    "engine/core": [],
    **{k: ["engine/core"] + KIT for k in KIT},
    "engine/render": KIT,
    "backend": [],
    "game/core/data": ["engine"],
    "game/core/manager": ["game/core/data", "game/core/services", "backend", "engine"],
    "game/core/services": ["game/core/data", "game/core/manager", "backend", "engine"],
    "game/core/widgets": ["game/core/manager", "game/core/scenes"],
    "game/core/scenes": ["game/core/manager", "game/core/widgets"],
    "game/core/register": ["game/core/widgets", "game/core/scenes"],
    "game/core/testing": ["game/core/register", "game/core/widgets", "game/core/scenes"],
    "game/battle": ["game/core/register", "game/core/widgets", "game/core/scenes"],
    "game/pvp": ["game/battle"],
    "game/defense": ["game/battle"],
    "game/raid": ["game/battle"],
    "game/summon": ["game/battle"],
    "game/equipment": ["game/summon", "game/battle"],
    "game/roster": ["game/summon", "game/equipment", "game/battle"],
    "game/lobby": ["game/roster", "game/summon", "game/equipment", "game/battle"],
    "app": ["game", "engine", "backend"],
}
# "engine" and "game" stand for every library below them.
GROUPS = {
    "engine": ["engine/core", "engine/render"] + KIT,
    "game": [k for k in LAYERS if k.startswith("game/")],
}
FREE = ("tests/", "bench/", "fuzz/")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def library_of(path):
    """The longest layer prefix of a repository path, or None."""
    best = None
    for key in LAYERS:
        if path == key or path.startswith(key + "/") or path.startswith(key + "."):
            if best is None or len(key) > len(best):
                best = key
    if best is None and path.startswith("game/core/register"):
        best = "game/core/register"
    return best


def reachable(lib):
    """Every library `lib` may include: itself and what it lists, transitively."""
    seen, todo = set(), [lib]
    while todo:
        cur = todo.pop()
        if cur in seen:
            continue
        seen.add(cur)
        for dep in LAYERS.get(cur, []):
            todo.extend(GROUPS.get(dep, [dep]))
    return seen


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = []
    for f in sorted(root.rglob("*")):
        if f.suffix not in (".h", ".cpp") or "build" in f.relative_to(root).parts[:1]:
            continue
        rel = f.relative_to(root).as_posix()
        if rel.startswith(FREE):
            continue
        lib = library_of(rel)
        if lib is None:
            continue
        allowed = reachable(lib)
        for n, line in enumerate(f.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = library_of(m.group(1))
            if target is None or target in allowed:
                continue
            faults.append(f"{rel}:{n}: {lib} may not include {m.group(1)} ({target} is not below it)")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) run up the layers (see docs/ARCHITECTURE.md)")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
