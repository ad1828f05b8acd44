"""The include-direction check on small trees made for each case: what it fails on, and what passes."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes.py")

LAYERING = """
core:
routines = core
content: core
physics: core content
render: core content
engine: core content physics render
src:
app: src
"""

# A tree the layering above allows: every case starts from it.
SOUND = {
    "engine/core/Scene.h": '#include "engine/routines/Routine.h"\n',
    "engine/routines/Routine.h": "#include <vector>\n",
    "engine/routines/Routine.cpp": '#include "engine/core/Scene.h"\n#include "Routine.h"\n',
    "engine/content/TypeRegistry.h": '#include "engine/core/Scene.h"\n',
    "engine/physics/Body.h": '#include "engine/content/TypeRegistry.h"\n#include "engine/physics/detail/World.h"\n',
    "engine/physics/detail/World.h": '#include "engine/core/Scene.h"\n',
    "engine/render/Mesh.h": "#pragma once\n",
    "engine/EngineTypes.h": '#include "engine/physics/Body.h"\n#include "engine/render/Mesh.h"\n',
    "src/rooms/Room.h": '#include "engine/render/Mesh.h"\n#include "core/Game.h"\n',
    "src/core/Game.h": '#include "engine/EngineTypes.h"\n',
    "app/Game.cpp": '#include "rooms/Room.h"\n#include "engine/physics/Body.h"\n',
}


def load_check():
    spec = importlib.util.spec_from_file_location("check_includes", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.check


check = load_check()


def make_tree(root, files, layering):
    """Writes the sound tree changed by files (a None text removes the file) and the layering."""
    for name, text in {**SOUND, **files}.items():
        if text is None:
            continue
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
    with open(os.path.join(root, "engine", "modules.txt"), "w", encoding="utf-8") as out:
        out.write(layering)


def run(files, layering=LAYERING):
    """The problem lines and the notes of the check on the sound tree changed by files."""
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files, layering)
        return check(root, os.path.join(root, "engine", "modules.txt"))


class SoundTree(unittest.TestCase):
    def test_passes_with_a_summary(self):
        problems, notes = run({})
        self.assertEqual(problems, [])
        # core with routines, content, physics, render, the top, src, app
        self.assertEqual(notes, ["check-includes: 7 modules, 9 dependencies, no cycle"])


class CommandLine(unittest.TestCase):
    def test_exits_with_failure_on_a_cycle_and_passes_without(self):
        cycle = {"engine/content/Types.h": '#include "engine/render/Mesh.h"\n',
                 "engine/render/Mesh.h": '#include "engine/content/TypeRegistry.h"\n'}
        for files, code, last in [(cycle, 1, "1 problem"), ({}, 0, "no cycle")]:
            with self.subTest(code=code), tempfile.TemporaryDirectory() as root:
                make_tree(root, files, LAYERING)
                result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertTrue(result.stdout.rstrip().endswith(last), result.stdout)
                self.assertEqual("include cycle: content -> render -> content" in result.stdout, code == 1)


class FaultyTree(unittest.TestCase):
    # (what is wrong, files changed, the one problem line expected)
    CASES = [
        ("a cycle of two, through a private header",
         {"engine/content/Loader.cpp": '#include "engine/physics/Body.h"\n#include "engine/physics/detail/World.h"\n'},
         ["content includes a private header of physics: engine/content/Loader.cpp:2 includes "
          "engine/physics/detail/World.h",
          "include cycle: content -> physics -> content (engine/content/Loader.cpp:1 includes engine/physics/Body.h;"
          " engine/physics/Body.h:1 includes engine/content/TypeRegistry.h)"]),
        ("a cycle of three",
         {"engine/render/Mesh.h": '#include "engine/physics/Body.h"\n',
          "engine/physics/Shape.h": '\n\n#include "engine/render/Mesh.h"\n',
          "engine/content/Types.h": '#include "engine/render/Mesh.h"\n'},
         ["include cycle: content -> render -> physics -> content (engine/content/Types.h:1 includes "
          "engine/render/Mesh.h; engine/render/Mesh.h:1 includes engine/physics/Body.h; engine/physics/Body.h:1 "
          "includes engine/content/TypeRegistry.h)",
          "include cycle: physics -> render -> physics (engine/physics/Shape.h:3 includes engine/render/Mesh.h; "
          "engine/render/Mesh.h:1 includes engine/physics/Body.h)"]),
        ("an engine module including game code",
         {"engine/render/Mesh.h": '#include "src/rooms/Room.h"\n'},
         ["engine module render includes code above the engine (src): engine/render/Mesh.h:1 includes "
          "src/rooms/Room.h"]),
        ("an include the layering does not allow",
         {"engine/render/Mesh.h": '#include "engine/physics/Body.h"\n'},
         ["render may not include physics (engine/modules.txt): engine/render/Mesh.h:1 includes "
          "engine/physics/Body.h"]),
        ("a layer including one above it",
         {"src/core/Game.h": '#include "app/Game.cpp"\n', "app/Game.cpp": "\n"},
         ["src may not include app (engine/modules.txt): src/core/Game.h:1 includes app/Game.cpp"]),
        ("a module the layering does not list",
         {"engine/audio/Clip.h": "#pragma once\n"},
         ["module audio is not in engine/modules.txt: add it with the modules it may include"]),
    ]

    def test_each_fault_is_one_line_naming_the_includes(self):
        for what, files, expected in self.CASES:
            with self.subTest(what):
                problems, _ = run(files)
                self.assertEqual(problems, expected)


class KnownEdges(unittest.TestCase):
    CYCLE = {"engine/content/Types.h": '#include "engine/render/Mesh.h"\n',
             "engine/render/Mesh.h": '#include "engine/content/TypeRegistry.h"\n'}

    def test_a_known_edge_of_a_cycle_passes_and_shows_the_cycle(self):
        problems, notes = run(self.CYCLE, LAYERING + "known content -> render\n")
        self.assertEqual(problems, [])
        self.assertEqual(notes[0], "known cycle, tolerated until content -> render is gone: content -> render -> "
                                   "content (engine/content/Types.h:1 includes engine/render/Mesh.h; "
                                   "engine/render/Mesh.h:1 includes engine/content/TypeRegistry.h)")

    def test_a_known_edge_fails_once_it_is_gone_or_closes_no_cycle(self):
        problems, _ = run({}, LAYERING + "known content -> render\n")
        self.assertEqual(problems, ["content -> render is listed as known in engine/modules.txt but no file makes it "
                                    "any more: remove that line"])
        problems, _ = run({"engine/content/Types.h": '#include "engine/render/Mesh.h"\n'},
                          LAYERING + "known content -> render\n")
        self.assertEqual(problems, ["content -> render is listed as known in engine/modules.txt but closes no cycle: "
                                    "declare it or remove it (engine/content/Types.h:1 includes engine/render/Mesh.h)"])


class BrokenLayering(unittest.TestCase):
    CASES = [
        ("a cycle in the layering", LAYERING + "content: core render\nrender: content\n",
         "the layering itself has a cycle: content -> render -> content"),
        ("a name that is no module", LAYERING + "render: core lighting\n",
         "render may include 'lighting', which is not a module of the layering"),
        ("a line it cannot read", LAYERING + "render core\n", "cannot read 'render core'"),
    ]

    def test_is_reported_before_any_include(self):
        for what, layering, expected in self.CASES:
            with self.subTest(what):
                problems, _ = run({}, layering)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])


if __name__ == "__main__":
    unittest.main()
