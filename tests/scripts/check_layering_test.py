#!/usr/bin/env python3
"""The layering check on small fixture trees: a clean tree passes, each bad include fails."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-layering.py")

# Platform layers (win <- afx <- vurode, numora beside afx, the Qt adapter on top), the
# deliverables, two program targets, and test and benchmark programs.
CMAKE = {
    "CMakeLists.txt": "project(Fixture)\n",
    "platform/win/CMakeLists.txt": "velmora_layer(win DEPS ${CMAKE_DL_LIBS})\n",
    "platform/afx/CMakeLists.txt": "velmora_layer(afx DEPS win)\n",
    "platform/numora/CMakeLists.txt": "velmora_layer(numora DEPS win)\n",
    "platform/vurode/CMakeLists.txt": "velmora_layer(vurode DEPS afx numora OpenGL::GL)\n",
    "platform/qtwin/CMakeLists.txt": "velmora_layer(qtwin DEPS afx vurode Qt6::Widgets)\n",
    "geometry/CMakeLists.txt": "velmora_layer(geometry DEPS afx numora vurode\n"
                               "  SUBDIRS shapes2d tools shapes3d ALONE shapes2d/Lone.cpp)\n",
    "db/CMakeLists.txt": "velmora_layer(db DEPS geometry afx)\n",
    "millvane/CMakeLists.txt": "velmora_layer(millvane DEPS db geometry SUBDIRS kernel loops paths)\n",
    "sockwell/CMakeLists.txt": "velmora_layer(sockwell DEPS afx win vurode)\n",
    "velmora/CMakeLists.txt": "foreach(sub ordvale shell)\n  add_subdirectory(${sub})\nendforeach()\n",
    "velmora/ordvale/CMakeLists.txt": "velmora_layer(ordvale DEPS sockwell afx)\n",
    "velmora/shell/CMakeLists.txt": "velmora_layer(shell DEPS ordvale db geometry sockwell afx)\n",
    "velmora/app/CMakeLists.txt": "add_library(startup STATIC Startup.cpp)\n"
                                  "target_link_libraries(startup PUBLIC qtwin shell)\n",
    "tests/CMakeLists.txt": "velmora_test(test_geo DIR geometry/shapes2d DEPS geometry ${support})\n"
                            "foreach(sub paths loops)\n"
                            "  velmora_test(test_mv_${sub} DIR millvane/${sub} DEPS millvane)\n"
                            "endforeach()\n",
}

# The fixture's map: its links table names exactly the links CMAKE makes, and the rule tables the
# check reads.
RULES = """# Map

Prose the check does not read: `geometry` | `velmora` |

## The layering rules

### Links

| target | folder | links |
|---|---|---|
| `win` | `platform/win` | |
| `afx` | `platform/afx` | `win` |
| `numora` | `platform/numora` | `win` |
| `vurode` | `platform/vurode` | `afx` `numora` |
| `qtwin` | `platform/qtwin` | `afx` `vurode` |
| `geometry` | `geometry` | `afx` `numora` `vurode` |
| `db` | `db` | `geometry` `afx` |
| `millvane` | `millvane` | `db` `geometry` |
| `sockwell` | `sockwell` | `afx` `win` `vurode` |
| `ordvale` | `velmora/ordvale` | `sockwell` `afx` |
| `shell` | `velmora/shell` | `ordvale` `db` `geometry` `sockwell` `afx` |
| `startup` | `velmora/app` | `qtwin` `shell` |

### Never included

| library | never includes |
|---|---|
| `geometry` | `millvane` `sockwell` `db` `velmora` |
| `sockwell` | `geometry` `millvane` `db` `velmora` |
| `db` | `sockwell` `velmora` |
| `millvane` | `sockwell` `velmora` |

### Included only by

| library | included from |
|---|---|
| `millvane` | `tests/millvane/` `tests/support/millvane/` `bench/bench_millvane` |

### Subfolder order

| library | subfolders, lowest first |
|---|---|
| `geometry` | `shapes2d` `shapes3d` `tools` |
| `millvane` | `kernel` `loops` `paths` |

### Upward calls allowed

| library | from | to |
|---|---|---|
| `geometry` | `shapes2d` | `tools` |

### Rules of every include

| rule | what it says |
|---|---|
| `platform-below` | |
| `own-test-headers` | |
| `qt-where-linked` | |

## Next section

| `geometry` | `shapes3d` | `tools` |
"""
CMAKE["docs/ARCHITECTURE.md"] = RULES

# Includes the layers may make; the clean tree holds all of them.
CLEAN = {
    "platform/win/Types.h": ["<cstdint>"],
    "platform/afx/Object.h": ['"platform/win/Types.h"'],
    "platform/numora/Point.h": ['"platform/win/Types.h"'],
    "platform/vurode/View.cpp": ['"platform/afx/Object.h"', '"platform/win/Types.h"',
                                 '"platform/vurode/View.h"'],
    "platform/qtwin/QtDC.cpp": ["<QPainter>", '"platform/vurode/View.h"'],
    "geometry/shapes2d/GeLine.h": ['"platform/numora/Point.h"'],
    "geometry/shapes2d/GeLine.cpp": ['"geometry/tools/Fit.h"'],
    "geometry/tools/Fit.h": ['"geometry/shapes2d/GeLine.h"'],
    "geometry/shapes3d/GeLine3d.h": ['"geometry/shapes2d/GeLine.h"'],
    "millvane/kernel/K.h": [],
    "millvane/loops/Loop.h": ['"millvane/kernel/K.h"'],
    "millvane/paths/Path.h": ['"geometry/shapes2d/GeLine.h"', '"millvane/kernel/K.h"',
                              '"db/DbEntity.h"', '"millvane/loops/Loop.h"'],
    "sockwell/Host.cpp": ['"platform/afx/Object.h"'],
    "db/DbEntity.h": ['"geometry/shapes2d/GeLine.h"', '"platform/afx/Object.h"'],
    "velmora/App.cpp": ['"sockwell/Host.h"', '"db/DbEntity.h"', '"geometry/shapes2d/GeLine.h"'],
    "velmora/ordvale/Hub.h": ['"sockwell/Host.h"'],
    "velmora/shell/Frame.cpp": ['"velmora/ordvale/Hub.h"', '"db/DbEntity.h"'],
    "velmora/app/Startup.cpp": ["<QApplication>", '"platform/qtwin/QtDC.h"',
                                '"velmora/shell/Frame.h"'],
    "tests/millvane/PathShapes.h": ['"millvane/paths/Path.h"'],
    "tests/millvane/paths/PathTest.cpp": ['"millvane/paths/Path.h"', '"tests/millvane/PathShapes.h"',
                                          '"tests/millvane/paths/PathUtil.h"'],
    "tests/millvane/paths/PathUtil.h": [],
    "tests/millvane/loops/LoopTest.cpp": ['"tests/millvane/PathShapes.h"'],
    "tests/geometry/shapes2d/GeLineTest.cpp": ['"geometry/shapes2d/GeLine.h"',
                                               '"tests/support/Fixture.h"'],
    "tests/support/millvane/Meshes.h": ['"millvane/paths/Path.h"'],
    "bench/bench_millvane_paths.cpp": ['"millvane/paths/Path.h"',
                                       '"tests/support/millvane/Meshes.h"'],
}

# (file, include, a word the report must hold)
BAD = [
    ("platform/win/Types.h", '"platform/afx/Object.h"', "does not link"),
    ("platform/afx/Object.h", '"platform/vurode/View.h"', "does not link"),
    ("platform/afx/Object.h", '"platform/numora/Point.h"', "does not link"),
    ("platform/numora/Point.h", '"geometry/shapes2d/GeLine.h"', "no geometry"),
    ("platform/vurode/View.cpp", '"sockwell/Host.h"', "no sockwell"),
    ("geometry/shapes2d/GeLine.h", '"db/DbEntity.h"', "never includes db"),
    ("geometry/tools/Tool.cpp", '"velmora/App.h"', "never includes velmora"),
    ("sockwell/Host.cpp", '"geometry/shapes2d/GeLine.h"', "never includes geometry"),
    ("sockwell/Host.cpp", '"db/DbEntity.h"', "never includes db"),
    ("millvane/paths/Path.h", '"sockwell/Host.h"', "never includes sockwell"),
    ("db/DbEntity.h", '"velmora/App.h"', "never includes velmora"),
    ("geometry/tools/Tool.cpp", '"millvane/paths/Path.h"', "only millvane"),
    ("tests/geometry/tools/ToolTest.cpp", '"millvane/paths/Path.h"', "only millvane"),
    ("bench/bench_geometry_tools.cpp", "<millvane/paths/Path.h>", "only millvane"),
    ("tests/platform/numora/PointTest.cpp", '"geometry/shapes2d/GeLine.h"', "no geometry"),
    # What a target includes it links.
    ("geometry/shapes2d/GeLine.cpp", "<QWidget>", "Qt headers only"),
    ("velmora/shell/Frame.cpp", "<QtWidgets/QMenu>", "Qt headers only"),
    ("geometry/shapes2d/GeLine.cpp", '"platform/qtwin/QtDC.h"', "geometry does not link qtwin"),
    ("velmora/ordvale/Hub.h", '"velmora/shell/Frame.h"', "ordvale does not link shell"),
    ("sockwell/Host.cpp", '"platform/numora/Point.h"', "sockwell does not link numora"),
    ("db/DbEntity.h", '"platform/vurode/View.h"', "db does not link vurode"),
    ("tests/geometry/shapes2d/GeLineTest.cpp", '"platform/qtwin/QtDC.h"', "test_geo does not link"),
    # Test headers of other folders.
    ("tests/millvane/loops/LoopTest.cpp", '"tests/millvane/paths/PathUtil.h"', "test headers only"),
    ("bench/bench_millvane_paths.cpp", '"tests/millvane/PathShapes.h"', "test headers only"),
    # Subfolders include downward only; a shape's header never sees the tools.
    ("millvane/loops/Loop.h", '"millvane/paths/Path.h"', "does not include it"),
    ("millvane/kernel/K.h", '"millvane/loops/Loop.h"', "does not include it"),
    ("geometry/shapes2d/GeLine.h", '"geometry/tools/Fit.h"', "does not include it"),
    ("geometry/shapes2d/GeLine.cpp", '"geometry/shapes3d/GeLine3d.h"', "does not include it"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text)


def tree(extra=None):
    files = dict(CMAKE)
    for rel, incs in CLEAN.items():
        files[rel] = "".join("#include %s\n" % i for i in incs)
    if extra:
        rel, inc = extra
        files[rel] = files.get(rel, "") + "int before = 0;\n#include %s\n" % inc
    return files


def tree_with_map(old, new):
    files = tree()
    assert old in files["docs/ARCHITECTURE.md"], old
    files["docs/ARCHITECTURE.md"] = files["docs/ARCHITECTURE.md"].replace(old, new)
    return files


def run(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class CheckLayeringTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, tree())
            r = run(root)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_each_bad_include_fails_and_names_its_line(self):
        for rel, inc, why in BAD:
            with self.subTest(file=rel, include=inc), tempfile.TemporaryDirectory() as root:
                write_tree(root, tree((rel, inc)))
                r = run(root)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                line = [l for l in r.stdout.splitlines() if l.startswith(rel + ":")]
                self.assertEqual(len(line), 1, r.stdout)
                self.assertIn(inc.strip('"<>'), line[0])
                self.assertIn(why, line[0])

    def test_map_and_cmake_links_must_agree(self):
        # (map text, its replacement, words of the one line reported)
        cases = [
            ("| `db` | `db` | `geometry` `afx` |", "| `db` | `db` | `geometry` |",
             "links of db: CMake links afx, the map does not"),
            ("| `ordvale` | `velmora/ordvale` | `sockwell` `afx` |",
             "| `ordvale` | `velmora/ordvale` | `sockwell` `afx` `db` |",
             "links of ordvale: the map links db, CMake does not"),
            ("| `startup` | `velmora/app` | `qtwin` `shell` |\n", "",
             "no row for the target startup"),
            ("| `win` | `platform/win` | |", "| `win` | `platform/win` | |\n| `gone` | `gone` | |",
             "names a target gone that no CMake file builds"),
            ("| `sockwell` | `sockwell` |", "| `sockwell` | `velmora/sockwell` |",
             "puts it in velmora/sockwell, CMake in sockwell"),
        ]
        for old, new, words in cases:
            with self.subTest(map=new), tempfile.TemporaryDirectory() as root:
                write_tree(root, tree_with_map(old, new))
                r = run(root)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                lines = r.stdout.splitlines()
                self.assertEqual(len(lines), 1, r.stdout)
                self.assertTrue(lines[0].startswith("docs/ARCHITECTURE.md: "), r.stdout)
                self.assertIn(words, lines[0])

    def test_rules_come_from_the_map(self):
        # A rule added to the map refuses an include the clean tree makes; a changed order turns
        # which include is upward; the table after the section is not read.
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, tree_with_map("| `db` | `sockwell` `velmora` |",
                                           "| `db` | `sockwell` `velmora` `geometry` |"))
            r = run(root)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("db/DbEntity.h:1: includes geometry/shapes2d/GeLine.h (db never "
                          "includes geometry)", r.stdout)
        with tempfile.TemporaryDirectory() as root:
            files = tree_with_map("| `millvane` | `kernel` `loops` `paths` |",
                                  "| `millvane` | `kernel` `paths` `loops` |")
            files["millvane/loops/Loop.h"] += "#include \"millvane/paths/Path.h\"\n"
            write_tree(root, files)
            r = run(root)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertEqual([l.split(":")[0] for l in r.stdout.splitlines() if ":" in l],
                             ["millvane/paths/Path.h"], r.stdout)
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, tree(("geometry/shapes3d/GeLine3d.cpp", '"geometry/tools/Fit.h"')))
            r = run(root)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("does not include it", r.stdout)
        # The rules of every include and the paths that may include millvane are the map's too:
        # a rule left out of it is not applied, a path taken out of it is refused.
        with tempfile.TemporaryDirectory() as root:
            files = tree_with_map("| `qt-where-linked` | |\n", "")
            files["geometry/shapes2d/GeLine.cpp"] += "#include <QWidget>\n"
            write_tree(root, files)
            r = run(root)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, tree_with_map(" `bench/bench_millvane` |", " |"))
            r = run(root)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("bench/bench_millvane_paths.cpp:1: includes millvane/paths/Path.h "
                          "(only millvane, its tests and its benchmarks include millvane)", r.stdout)

    def test_map_without_its_rules_is_refused(self):
        for old, new in [("## The layering rules", "## Layering"),
                         ("### Subfolder order", "### Order"),
                         ("### Included only by", "### Included by"),
                         ("| `own-test-headers` |", "| `own-headers` |"),
                         ("| `db` | `db` | `geometry` `afx` |", "| `db` | `geometry` `afx` |")]:
            with self.subTest(map=new), tempfile.TemporaryDirectory() as root:
                write_tree(root, tree_with_map(old, new))
                r = run(root)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertIn("docs/ARCHITECTURE.md", r.stderr)
        with tempfile.TemporaryDirectory() as root:
            files = tree()
            del files["docs/ARCHITECTURE.md"]
            write_tree(root, files)
            r = run(root)
            self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
            self.assertIn("missing", r.stderr)

    def test_tree_without_platform_layers_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"CMakeLists.txt": "project(Empty)\n",
                              "geometry/A.h": '#include "millvane/B.h"\n'})
            self.assertEqual(run(root).returncode, 2)


if __name__ == "__main__":
    unittest.main()
