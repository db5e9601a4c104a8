"""What the tests that start zav themselves share. CMake sets the variables that they read."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

ZAV = os.environ["ZAV"]
MODULES = os.environ["ZAV_TEST_MODULES"]
TIME_LIMIT = 100  # seconds


class ScratchTest(unittest.TestCase):
    """Runs each test in an empty directory."""

    def setUp(self):
        self.directory = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="zav-test-")))

    def write(self, name, text):
        (self.directory / name).write_text(text)
        return name

    def read(self, name):
        return (self.directory / name).read_text()

    def start(self, command, text="", **streams):
        """Runs the command with the text as its input. One that hangs is asked to end, which makes a
        launcher end its processes too."""
        streams = {"stdin": subprocess.PIPE, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE, **streams}
        with subprocess.Popen(command, cwd=self.directory, text=True, **streams) as child:
            try:
                out, err = child.communicate(text, timeout=TIME_LIMIT)
            except subprocess.TimeoutExpired:
                child.terminate()
                raise
        return subprocess.CompletedProcess(command, child.returncode, out, err)

    def check(self, run, out, status=0):
        self.assertEqual((run.stdout, run.stderr, run.returncode), (out, "", status))
