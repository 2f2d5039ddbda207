#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees made here, each holding one planted include."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")
_loader = importlib.machinery.SourceFileLoader("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_layers", _loader))
_loader.exec_module(check_layers)

# Headers every planted tree holds: a few per layer, and two support headers.
FILES = {
    name: ""
    for name in [
        "core/base/string2.h", "core/system/thread.h", "core/storage/database.h", "core/net/socket.h",
        "gui/graphics/font.h", "gui/views/view.h", "gui/widgets/widget.h", "gui/tables/table.h",
        "media/audioMP3Unit.h", "media/mixer.h", "data/song.h", "data/commerce/mail.h", "app/controller.h",
        "view/output/output.h", "view/operator/live.h", "view/operator/internalView.h", "view/operator/prepareView.h",
        "view/operator/live/liveView.h", "view/operator/operatorWindow.h", "view/operator/songs/songView.h",
        "view/control/core.h", "platform/window.h", "server/handler.h", "bench/quiet.h",
        "tests/data/recordFixture.h", "tests/support/core/tempFolder.h",
    ]
}
FILES["tests/support/core/socketPolling.h"] = '#include "core/net/socket.h"\n'


def plant(root, path, include):
    files = dict(FILES)
    files[path] = files.get(path, "") + f'#include <vector>\n#include "{include}"\n'
    for name, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as file:
            file.write(text)


def problems(path, include):
    with tempfile.TemporaryDirectory() as root:
        plant(root, path, include)
        return check_layers.Tree(root).problems()


class CheckLayersTest(unittest.TestCase):
    def test_upward_and_sideways_includes_fail(self):
        cases = [
            ("core/base/planted.cpp", "core/system/thread.h"),
            ("core/storage/planted.h", "core/net/socket.h"),
            ("core/net/planted.cpp", "gui/graphics/font.h"),
            ("gui/views/planted.cpp", "media/mixer.h"),
            ("gui/video/planted.cpp", "gui/graphics/font.h"),
            ("gui/graphics/planted.h", "gui/views/view.h"),
            ("gui/widgets/planted.cpp", "gui/tables/table.h"),
            ("media/planted.cpp", "data/song.h"),
            ("data/planted.cpp", "gui/widgets/widget.h"),
            ("data/planted.cpp", "app/controller.h"),
            ("app/planted.cpp", "view/output/output.h"),
            ("view/output/planted.cpp", "view/operator/live.h"),
            ("view/operator/planted.cpp", "view/control/core.h"),
            ("app/planted.cpp", "platform/window.h"),
            ("core/base/planted.cpp", "bench/quiet.h"),
            ("tests/core/base/plantedTest.cpp", "core/system/thread.h"),
            ("tests/core/system/plantedTest.cpp", "tests/support/core/socketPolling.h"),
            ("tests/gui/plantedTest.cpp", "tests/data/recordFixture.h"),
            ("server/planted.cpp", "gui/widgets/widget.h"),
            ("server/planted.cpp", "app/controller.h"),
            ("app/planted.cpp", "server/handler.h"),
            ("data/planted.cpp", "server/handler.h"),
            ("data/planted.cpp", "data/commerce/mail.h"),
            ("app/planted.cpp", "data/commerce/mail.h"),
            ("view/operator/songs/planted.cpp", "view/operator/internalView.h"),
            ("view/operator/live/planted.h", "view/operator/live/liveView.h"),
            ("view/operator/settings/planted.cpp", "view/operator/prepareView.h"),
            ("view/operator/planted.cpp", "view/operator/internalView.h"),
        ]
        for path, include in cases:
            with self.subTest(path=path, include=include):
                found = problems(path, include)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(path + ":2: includes " + include), found)

    def test_downward_and_granted_includes_pass(self):
        cases = [
            ("core/net/planted.cpp", "core/base/string2.h"),
            ("core/base/planted.cpp", "core/base/string2.h"),
            ("gui/video/planted.cpp", "core/storage/database.h"),
            ("gui/tables/planted.cpp", "gui/views/view.h"),
            ("data/planted.cpp", "gui/graphics/font.h"),
            ("data/planted.cpp", "gui/views/view.h"),
            ("data/planted.cpp", "media/audioMP3Unit.h"),
            ("view/output/planted.cpp", "app/controller.h"),
            ("view/control/planted.cpp", "view/output/output.h"),
            ("platform/planted.cpp", "view/control/core.h"),
            ("tests/gui/graphics/plantedTest.cpp", "gui/tables/table.h"),
            ("tests/core/base/plantedTest.cpp", "tests/support/core/tempFolder.h"),
            ("tests/core/net/plantedTest.cpp", "tests/support/core/socketPolling.h"),
            ("tests/data/plantedTest.cpp", "gui/graphics/font.h"),
            ("server/planted.cpp", "data/song.h"),
            ("server/planted.cpp", "core/net/socket.h"),
            ("platform/planted.cpp", "server/handler.h"),
            ("server/planted.cpp", "data/commerce/mail.h"),
            ("tests/data/plantedTest.cpp", "data/commerce/mail.h"),
            ("data/commerce/planted.cpp", "data/song.h"),
            ("bench/planted.cpp", "platform/window.h"),
            ("fuzz/planted.cpp", "tests/support/core/socketPolling.h"),
            ("view/operator/songs/planted.cpp", "view/operator/operatorWindow.h"),
            ("view/operator/internalView.cpp", "view/operator/internalView.h"),
            ("view/operator/internalView.h", "view/operator/prepareView.h"),
            ("view/operator/live/liveView.cpp", "view/operator/songs/songView.h"),
            ("view/control/planted.cpp", "view/operator/internalView.h"),
            ("tests/view/operator/plantedTest.cpp", "view/operator/live/liveView.h"),
        ]
        for path, include in cases:
            with self.subTest(path=path, include=include):
                self.assertEqual(problems(path, include), [])

    def test_the_command_fails_and_names_the_include(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, "core/base/planted.h", "core/net/socket.h")
            result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, "core/base/planted.h:2: includes core/net/socket.h, which core/base may not\n")
            os.remove(os.path.join(root, "core/base/planted.h"))
            result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            self.assertEqual((result.returncode, result.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
