"""Measures and conversions against NumPy and SciPy, on an image with a polygon and a ragged mask."""

import unittest

import numpy as np
from scipy import stats

from support import SAMPLE_TYPES, ImageTest, noise, write

# Rows longer than a block and no multiple of a mask word; more pixels than 16 bits have levels.
SHAPE = (29, 2301)
Y, X = np.indices(SHAPE)
PATTERN = np.where(Y % 5 == 0, 255, noise(np.uint8, SHAPE)[::-1]).astype(np.uint8)
ACTIVE = (Y >= 2) & (Y < 27) & (X >= Y + 1) & (X < 2290) & (PATTERN > 99)


class Pixels(ImageTest):
    def select(self, pixels, photometric="miniswhite"):
        """The lines that put the pixels into `a`, of which ACTIVE is then selected."""
        write("in.tif", pixels, photometric)
        write("pattern.tif", PATTERN)
        return ['a = read("in.tif")', 'a.mask = read("pattern.tif").mask_values(0, 99)',
                "a.area = IVector.new(3, 2, 2290, 2, 2290, 27, 28, 27)"]

    def assert_numbers(self, lines, expression, expected):
        output = self.zav(*lines, f"values = {expression}", "print(*values)")
        np.testing.assert_allclose(list(map(float, output.split())), expected, rtol=1e-11, atol=1e-13)

    def test_statistics(self):
        for dtype in SAMPLE_TYPES:
            pixels = noise(dtype, SHAPE)
            for active, unselect in [(ACTIVE, ""), (Y >= 0, "a.mask = nil; a.area = nil")]:
                with self.subTest(dtype=dtype, unselect=unselect):
                    v = pixels[active].astype(float)
                    extremes = [each for i in [v.argmin(), v.argmax()] for each in [v[i], X[active][i], Y[active][i]]]
                    self.assert_numbers([*self.select(pixels), unselect], "a.statistics()",
                                        [v.mean(), v.std(ddof=1), stats.skew(v), stats.kurtosis(v), *extremes, v.size])

    def test_nan_is_no_extreme(self):
        for dtype in [np.float32, np.float64]:
            pixels = np.where(X % 3 == 0, np.nan, noise(dtype, SHAPE)).astype(dtype)
            i = np.nanargmax(pixels[ACTIVE])
            self.assert_numbers(self.select(pixels), "a.max()",
                                [pixels[ACTIVE][i], X[ACTIVE][i], Y[ACTIVE][i], ACTIVE.sum()])
        self.assert_numbers(self.select(np.full(SHAPE, np.nan)), "a.min()", [0, 0, 0, ACTIVE.sum()])

    def test_sum_of_squares_is_formed_in_the_precision_of_the_samples(self):
        for pixels in [noise(np.float32, SHAPE), noise(np.float64, SHAPE)]:
            self.assert_numbers(self.select(pixels), "[a.sumsqr()]", [np.square(pixels[ACTIVE]).sum(dtype=float)])

    def test_entropy_and_equalize(self):
        for dtype in [np.uint8, np.uint16]:
            pixels = noise(dtype, SHAPE) // 3 + 9
            counts = np.bincount(pixels[ACTIVE])
            self.assert_numbers(self.select(pixels), "[a.entropy()]", [stats.entropy(counts, base=2)])
            above = counts.cumsum() - counts[counts > 0][0]
            expected = pixels.copy()
            expected[ACTIVE] = np.floor(above[pixels[ACTIVE]] / above[-1] * np.iinfo(dtype).max)
            self.assert_pixels(self.exported(*self.select(pixels), "a.equalize()"), expected)

    def test_masks(self):
        def mask(pixels, call):
            return self.exported(*self.select(pixels), f"Media::Image.new().import_bitarr(a.{call}, 2301, 29)")

        for pixels in [noise(np.uint16, SHAPE), noise(np.float32, SHAPE)]:
            v = pixels[ACTIVE].astype(float)
            outlier = np.abs(pixels.astype(float) - v.mean()) > 1.5 * v.std(ddof=1)
            self.assert_pixels(mask(pixels, "mask_outliers_zscore(1.5)"), ~(ACTIVE & outlier))
        pixels = noise(np.uint8, SHAPE)
        self.assert_pixels(mask(pixels, "mask_values(10, 20)"), ~(ACTIVE & (pixels >= 10) & (pixels <= 20)))

    def test_conversions_in_both_forms(self):
        byte, word, real = (noise(dtype, SHAPE) for dtype in [np.uint8, np.uint16, np.float64])
        low, high = real[ACTIVE].min(), real[ACTIVE].max()
        positive = np.maximum(real, 1e-300)
        fuji = "psize: 50.0, sens: 1000.0, drange: 3.0"  # which puts the middle of the scale at 1

        def levels(q, dtype):
            return np.where(ACTIVE, np.floor(q.clip(0, np.iinfo(dtype).max) + 0.5), 0).astype(dtype)

        for pixels, photometric, call, expected in [
            (real, "miniswhite", "abs()", np.where(ACTIVE, abs(real), real)),
            (real, "miniswhite", "scale_data(2.5)", np.where(ACTIVE, real * 2.5, real)),
            (real, "miniswhite", "normalize_minmax(1.0, 3.0)", np.where(ACTIVE, 1 + 2 * (real - low) / (high - low), real)),
            (word, "miniswhite", "convert('gray64fp')", word.astype(float)),
            (real, "miniswhite", "convert('gray16ui')",
             (real * (65535 / (high - low)) - low * (65535 / (high - low))).clip(0, 65535).astype(np.uint16)),
            (byte, "miniswhite", "to_logri()", np.log(255 / np.maximum(255 - byte, 255 / 256, dtype=float))),
            (word, "minisblack", "to_logri(base: 10.0)", np.log10(65535 / np.maximum(word, 65535 / 65536, dtype=float))),
            (word, "miniswhite", f"to_fujiri({fuji})", 10 ** ((word / 65535 - 0.5) * 3)),
            (word, "minisblack", "to_powri(exp: 2.0)", 1e5 * ((65535 - word) / 65535) ** 2),
            (word, "miniswhite", "to_powri(exp: 0.7, drange: 9.0)", 9 * (word / 65535) ** 0.7),
            (real, "minisblack", "from_logri(model: 'gray8ui')", levels(255 - 255 / np.exp(real), np.uint8)),
            (real, "miniswhite", "from_logri(base: 2.0, model: 'gray16ui')", levels(65535 - 65535 / 2 ** real, np.uint16)),
            (real, "miniswhite", f"from_fujiri({fuji}, model: 'gray16ui')",
             levels((np.log10(positive) / 3 + 0.5) * 65535, np.uint16)),
            (real, "miniswhite", "from_powri(exp: 3.0, drange: 9.0, model: 'gray16ui')",
             levels(65535 * np.cbrt(positive / 9), np.uint16)),
        ]:
            with self.subTest(call):
                lines = self.select(pixels, photometric)
                result = self.exported(*lines, f"b = a.{call}", 'a == read("in.tif") ? nil : print("changed")', "b")
                self.assertEqual(result.dtype, expected.dtype)
                np.testing.assert_allclose(result, expected, rtol=1e-13, atol=1e-13)
                self.assert_pixels(self.exported(*lines, "a." + call.replace("(", "!(", 1), "a"), result)

    def test_arithmetic_ignores_the_selection_of_its_operands(self):
        pixels = noise(np.float64, SHAPE)
        self.assert_pixels(self.exported(*self.select(pixels), "((a + 2.0) * a - (a * 0.5 + a) - 1.0)"),
                           (pixels + 2) * pixels - (pixels * 0.5 + pixels) - 1)


if __name__ == "__main__":
    unittest.main()
