#!/usr/bin/env python3
"""What the world outside can do to a run: each fault gives a message and an exception or a failing status."""

import os
import resource
import tempfile
import unittest
from pathlib import Path

from harness import SANITIZED, TestCase, run

MUCH_OUTPUT = 'i = 0\nwhile i < 10000\nprint("on and on")\ni += 1\nend\n'
IMAGE = 'import("image")\nimage = Media::Image.new()\n'
FILLED_IMAGE = IMAGE + "image.import_fmat(FMatrix.hilbert(100, 100))\n"
READERS = {
    "loadmod": 'loadmod("image", "PATH")',
    "import_tiff": IMAGE + 'image.import_tiff("PATH")',
    "import_basimg": IMAGE + 'image.import_basimg("PATH")',
}
WRITERS = {"export_tiff": FILLED_IMAGE + 'image.export_tiff("PATH")'}

# Whoever runs the tests, the child cannot pass over permissions: it loses these two capabilities.
UNPRIVILEGED = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] if os.getuid() == 0 else []


class Faults(TestCase):
    def assert_raises(self, source, options=(), **settings):
        *preparation, statement = source.split("\n")
        guarded = [*preparation, "begin", statement, "rescue => e", 'print("rescued", e)', "end", ""]
        self.assert_ends(run("\n".join(guarded), *options, **settings), 0, "rescued")

    def assert_fails(self, outcome):
        if outcome.status != 1 or not (outcome.output + outcome.errors).strip():
            self.fail(f"expected a message and status 1, got {outcome}")

    def check_path(self, path, users, options):
        self.check_all(users, lambda source: self.assert_raises(source.replace("PATH", str(path)),
                                                                launcher=UNPRIVILEGED))
        self.check_all({" ".join(option): option for option in options},
                       lambda option: self.assert_fails(run(MUCH_OUTPUT, *option, path,
                                                            launcher=UNPRIVILEGED)))

    def test_full_disk(self):
        self.check_path("/dev/full", WRITERS, [["-o"]])
        with open("/dev/full", "w") as full:
            self.assert_fails(run("print(1)\n", stdout=full))
            self.assert_fails(run("1.argstest()\n", stdout=full))

    def test_disk_that_fills_up_half_way(self):
        small = {"limits": {resource.RLIMIT_FSIZE: 4096}, "launcher": ["env", "--ignore-signal=XFSZ"]}
        self.assert_raises(WRITERS["export_tiff"], **small)
        self.assert_fails(run(MUCH_OUTPUT, "-o", "out", **small))

    def test_closed_pipe(self):
        reading, writing = os.pipe()
        os.close(reading)
        with open(writing, "w") as pipe:
            self.assert_fails(run(MUCH_OUTPUT, stdout=pipe))

    def test_directory_in_place_of_a_file(self):
        self.check_path("/tmp", READERS | WRITERS, [[], ["-o"], ["--log"]])
        self.assert_fails(run('include(".")\n'))

    def test_no_permission(self):
        with tempfile.TemporaryDirectory(prefix="zav-test-") as scratch:
            Path(scratch, "file").touch(mode=0)
            Path(scratch, "folder").mkdir(mode=0)
            for name in ("file", "folder/file"):
                self.check_path(Path(scratch, name), READERS | WRITERS | {"include": 'include("PATH")'},
                                [[], ["-o"], ["--log"]])
            self.assert_raises('import("file")', options=["-I", scratch + "/folder"], launcher=UNPRIVILEGED)

    @unittest.skipIf(SANITIZED, "the sanitizer needs all of the address space")
    def test_memory_limit(self):
        def until_full(start, step):
            return f"func grow(x)\nall = []\nwhile true\n{step}\nend\nend\ngrow({start})"

        vector = "FVector.range(0.0, 1.0, 1000000)"
        self.check_all({
            "vector": "FVector.range(0.0, 1.0, 2000000000)",
            "matrix": "FMatrix.new(40000, 40000)",
            "bits": until_full("0", "all << BitArray.new(2000000000)"),
            "growing Array": until_full("0", "all << 1"),
            "growing vector": until_full("IVector.new()", "x << 1"),
            "many vectors": until_full(vector, "all << x * 2.0"),
            "vector as matrix": until_full(vector, "all << x.to_fm(nrows: 1000)"),
            "image": IMAGE + "image.set_size(40000, 40000)\nimage.set_random_gauss!(Math::Random.new())",
            "many images": IMAGE + "image.import_fmat(FMatrix.new(1000, 1000))\n" +
                           until_full("image", "all << x + x"),
        }, lambda source: self.assert_raises(source, limits={resource.RLIMIT_AS: 128 << 20}))


if __name__ == "__main__":
    unittest.main()
