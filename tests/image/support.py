"""For the tests that hand images to zav, named by $ZAV, and check what it makes of them with other programs."""

import os
import resource
import signal
import subprocess
import tempfile
import unittest

import numpy as np
import tifffile

ZAV = os.path.abspath(os.environ["ZAV"])
SAMPLE_TYPES = [np.uint8, np.uint16, np.float32, np.float64]

PRELUDE = """
import_once("image")
func read(path)
    Media::Image.new().import_tiff(path)
end
"""


def noise(dtype, shape=(37, 131)):
    random = np.random.default_rng(7)
    if np.issubdtype(dtype, np.integer):
        return random.integers(0, np.iinfo(dtype).max, shape, dtype, endpoint=True)
    return (random.gamma(2, 3, shape) - 4).astype(dtype)


def write(path, pixels, photometric="miniswhite", resolution=(72, 72), resolutionunit="inch", **options):
    tifffile.imwrite(path, pixels, photometric=photometric, resolution=resolution, resolutionunit=resolutionunit,
                     **options)


class ImageTest(unittest.TestCase):
    """Each test runs in an empty directory."""

    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        os.chdir(directory.name)

    def zav(self, *lines, largest_file=None):
        """What the lines print, exceptions included."""
        def limit_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (largest_file, largest_file))

        with open("test.zav", "w") as script:
            script.write(PRELUDE + "\n".join(lines) + "\n")
        done = subprocess.run([ZAV, "--keep-going", "test.zav"], capture_output=True, text=True, timeout=100,
                              preexec_fn=limit_files if largest_file else None)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        return done.stdout

    def exported(self, *lines, options=""):
        """The pixels of the image that the last line evaluates to."""
        self.assertEqual(self.zav(*lines[:-1], f'{lines[-1]}.export_tiff("out.tif"{options})'), "")
        # tifffile by itself does not decode every scheme.
        subprocess.run(["tiffcp", "-c", "none", "out.tif", "plain.tif"], check=True)
        return tifffile.imread("plain.tif")

    def assert_pixels(self, actual, expected):
        np.testing.assert_array_equal(actual, expected, strict=True)
