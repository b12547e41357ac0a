#!/usr/bin/env python3
"""The layer check on small trees: each breaks one rule, or none."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import include_layers  # noqa: E402

LAYERS = ["low", "mid/a+mid/b", "top/x,top/y", "top"]

# (files and their includes, the faults it should give: each a piece of one fault's line)
CASES = [
    ({"top/main.cpp": ["top/x/X.h", "top/y/Y.h", "mid/a/A.h", "low/L.h", "base/B.h"]}, []),
    ({"low/L.cpp": ["mid/a/A.h"]}, ["low/L.cpp includes mid/a/A.h: mid/a is above low"]),
    ({"top/x/X.cpp": ["top/y/Y.h"]}, ["top/x/X.cpp includes top/y/Y.h: top/y and top/x are siblings"]),
    ({"mid/a/A.cpp": ["mid/b/B.h"], "mid/b/B.cpp": ["mid/a/Other.h"]}, []),
    ({"top/x/X.cpp": ["top/Root.h"]}, ["top/x/X.cpp includes top/Root.h: top is above top/x"]),
    ({"low/L.cpp": ["elsewhere/E.h"]}, ["low/L.cpp includes elsewhere/E.h, which is in none of the layers"]),
    ({"mid/a/A.h": ["mid/b/B.h"], "mid/b/B.cpp": ["mid/a/A.h"]},
     ["units include each other round: mid/a/A -> mid/b/B -> mid/a/A"]),
]


class IncludeLayersTest(unittest.TestCase):
    def test_each_tree_gives_its_faults(self):
        for files, expected in CASES:
            with self.subTest(files=files), tempfile.TemporaryDirectory(dir=".") as folder:
                root = pathlib.Path(folder)
                for name, includes in files.items():
                    (root / name).parent.mkdir(parents=True, exist_ok=True)
                    (root / name).write_text("".join(f'#include "{i}"\n' for i in includes))
                for layer in ("low", "mid/a", "mid/b", "top/x", "top/y"):
                    (root / layer).mkdir(parents=True, exist_ok=True)
                faults = include_layers.check(root, include_layers.parse_layers(LAYERS), ["base"])
                self.assertEqual(faults, expected)


if __name__ == "__main__":
    unittest.main()
