"""TIFF and BAS files that tifffile, tiffcp and NumPy write and read."""

import itertools
import struct
import subprocess
import unittest
from pathlib import Path

import numpy as np
import tifffile

from support import SAMPLE_TYPES, ImageTest, noise, write

IMAGE = 'read("in.tif")'


def tags():
    with tifffile.TiffFile("out.tif") as file:
        return {tag.name: tag.value for tag in file.pages[0].tags}


def patch_tag(name, *, number=None, value=None):
    """Renumbers a tag of in.tif, which hides it, or overwrites its value."""
    with tifffile.TiffFile("in.tif", mode="r+b") as file:
        tag = file.pages[0].tags[name]
        if number is None:
            tag.overwrite(value)
        else:
            file.filehandle.seek(tag.offset)
            file.filehandle.write(struct.pack("<H", number))


class Reading(ImageTest):
    def assert_refused(self, call, message):
        """The image must also stay as it was."""
        output = self.zav("a = Media::Image.new()", "a.set_size(2, 1)", "a.set_data(7)", f"a.{call}",
                          "print(a.inspect(), a.resolution())", "a.print_data()")
        self.assertIn(message, output)
        self.assertTrue(output.endswith("<Image: 2x1 gray8ui> 0.0\n   7   7\n"), output)

    def test_sample_types_byte_orders_and_compressions(self):
        for dtype, order, scheme in itertools.product(SAMPLE_TYPES, ["-L", "-B"], ["none", "packbits", "lzw", "zip:2"]):
            with self.subTest(dtype=dtype, order=order, scheme=scheme):
                write("source.tif", noise(dtype))
                subprocess.run(["tiffcp", order, "-r", "5", "-c", scheme, "source.tif", "in.tif"], check=True)
                self.assert_pixels(self.exported(IMAGE), noise(dtype))

    def test_blank_images_compress_the_most(self):
        blank = np.zeros((2000, 2000), np.uint8)
        for scheme in ["packbits", "lzw", "zip:p9"]:
            with self.subTest(scheme):
                write("source.tif", blank)
                subprocess.run(["tiffcp", "-r", "2000", "-c", scheme, "source.tif", "in.tif"], check=True)
                self.assert_pixels(self.exported(IMAGE), blank)

    def test_description(self):
        write("in.tif", noise(np.float32), "minisblack", (100, 50), "centimeter")
        self.assertEqual(self.zav(f"{IMAGE}.print_info()"),
                         "Dimensions: 131x37 pixels\nData model: gray32fp\nGrayscale model: min-is-black\n"
                         "Bits per sample: 32\nSamples per pixel: 1\n"
                         "Resolution: 254.000000 dpi (x), 127.000000 dpi (y)\n")

    def test_absent_tags_take_their_defaults_and_unknown_ones_are_passed_over(self):
        write("in.tif", noise(np.uint8))
        for number, name in enumerate(["SamplesPerPixel", "RowsPerStrip", "XResolution", "YResolution"], 60000):
            patch_tag(name, number=number)
        self.assert_pixels(self.exported(IMAGE), noise(np.uint8))
        self.assertNotIn("XResolution", tags())

    def test_kinds_that_are_refused(self):
        gray = noise(np.uint8)
        for pixels, options, message in [
            (gray, {"tile": (16, 16)}, "Reading of tiled TIFFs is not yet implemented."),
            (gray > 9, {}, "bps=1 and sampleformat=1 is not"),
            (gray.astype(np.int16), {}, "bps=16 and sampleformat=2 is not"),
            (np.dstack([gray] * 3), {"photometric": "rgb"}, "photometric representation = 2 is not"),
            (np.dstack([gray] * 2), {"planarconfig": "contig"}, "samples-per-pixel = 2 is not"),
            (gray, {"resolutionunit": "none"}, "Unknown resolution units (type 1)."),
            (gray, {"extratags": [(274, "H", 1, 3)]}, "orientation != topleft"),
        ]:
            with self.subTest(message):
                write("in.tif", pixels, **options)
                self.assert_refused('import_tiff("in.tif")', message)

    def test_damaged_files(self):
        for name, value, options, message in [
            ("RowsPerStrip", 0, {}, "RowsPerStrip"),
            ("StripByteCounts", (2620, 100), {"rowsperstrip": 20}, "can hold 2720 bytes, not the 4847 of 131x37"),
            ("ImageWidth", 200, {"compression": "zlib"}, "Cannot read TIFF strip 0."),
        ]:
            with self.subTest(name):
                write("in.tif", noise(np.uint8), **options)
                patch_tag(name, value=value)
                self.assert_refused('import_tiff("in.tif")', message)
        self.assert_refused('import_tiff("absent.tif")', "No such file")
        self.assert_refused('import_tiff("test.zav")', "Cannot open TIFF file 'test.zav'.")

    def test_claims_beyond_what_the_strips_hold(self):
        # Refused before a plane of 26 GB is allocated for them.
        for options, message in [({}, "can hold 4847 bytes, not the 26200000000 of 131x200000000 pixels."),
                                 ({"compression": "zlib"}, "not the 26200000000 of 131x200000000 pixels.")]:
            with self.subTest(**options):
                write("in.tif", noise(np.uint8), **options)
                patch_tag("RowsPerStrip", value=200_000_000)
                patch_tag("ImageLength", value=200_000_000)
                self.assert_refused('import_tiff("in.tif")', message)

    def test_bas(self):
        for dtype, paths in [(np.uint8, '"plate"'), (np.uint16, '"plate.img", "plate.inf"')]:
            pixels = noise(dtype)
            pixels.astype(pixels.dtype.newbyteorder(">")).tofile("plate.img")
            lines = ["BAS_IMAGE_FILE", "long " * 99, "", "50", "100 ;", 8 * pixels.itemsize, 131, 37]
            Path("plate.inf").write_text("\r\n".join(map(str, lines)))
            self.assert_pixels(self.exported(f"Media::Image.new().import_basimg({paths})"), pixels)
            found = tags()
            self.assertEqual((found["XResolution"], found["YResolution"], found["PhotometricInterpretation"]),
                             ((508, 1), (254, 1), 0))

    def test_damaged_bas(self):
        Path("plate.img").write_bytes(bytes(11))
        for fields, message in [
            ("50 50", "Cannot read line 6 in plate.inf"),
            ("50 50 12 3 2", "Unsupported value of bits-per-sample=12"),
            ("50 50 8 0 2", "Invalid dimensions of image (0x2)"),
            ("50 50 8 4294967297 1", "Invalid dimensions of image (4294967297x1)"),
            ("50 50 16 3 2", "Cannot read data from plate.img: line 2: expected 3 pixels, found 2."),
            ("50 50 8 65535 65535", "Cannot read data from 'plate.img': line 1: expected 65535 pixels, found 11."),
        ]:
            with self.subTest(fields):
                Path("plate.inf").write_text("\n".join(["BAS_IMAGE_FILE", "", "", *fields.split()]) + "\n")
                self.assert_refused('import_basimg("plate")', message)


class Writing(ImageTest):
    def test_lossless_compressions(self):
        for dtype, setting, scheme, predictor in [
            (np.uint8, "none", 1, None), (np.uint16, "packbits", 32773, None), (np.float32, "lzw", 5, None),
            (np.uint16, "lzw:2", 5, 2), (np.uint8, "zip", 8, None), (np.float64, "zip:3", 8, 3),
        ]:
            with self.subTest(setting):
                write("in.tif", noise(dtype))
                options = f', compress: Symbol.new("{setting}")'
                self.assert_pixels(self.exported(IMAGE, options=options), noise(dtype))
                self.assertEqual((tags()["Compression"], tags().get("Predictor")), (scheme, predictor))
        self.assertRegex(tags()["Software"], r"\AZav Image Module 3\.0\.0 \(.+\)\Z")

    def test_jpeg_quality(self):
        pixels = noise(np.uint8, (99, 131))
        write("in.tif", pixels)
        best, usual = (np.abs(self.exported(IMAGE, options=f', compress: Symbol.new("{setting}")') - pixels.astype(int))
                       for setting in ["jpeg:r:100", "jpeg"])
        self.assertEqual(tags()["Compression"], 7)
        self.assertLess(best.mean(), 1)
        self.assertTrue(1 < usual.mean() < 20)

    def test_16_bits(self):
        for pixels, expected in [
            (np.uint8([0, 1, 255]), [0, 257, 65535]),
            (np.float64([-1, 0, 1, np.nan]), [0, 32767, 65535, 0]),
            (np.float32([2, 3, 6]), [0, 16383, 65535]),
            (np.float64([5, 5]), [0, 0]),
        ]:
            write("in.tif", pixels[None])
            self.assert_pixels(self.exported(IMAGE, options=", model: 'gray16ui'"), np.uint16([expected]))

    def test_values_beyond_the_selected_range_are_clamped(self):
        write("in.tif", np.float64([[0, 1, 1.5, -0.5]]))
        pixels = self.exported(f"a = {IMAGE}", "a.mask = a.mask_outliers_zscore(9.0)",
                               "a.area = IVector.new(0, 0, 2, 0, 2, 1, 0, 1)", "a",
                               options=", model: 'gray16ui', mask: 'white'")
        self.assert_pixels(pixels, np.uint16([[0, 65535, 65535, 0]]))

    def test_painting_follows_the_declared_photometric(self):
        write("in.tif", np.uint8([[5, 6]]))
        for options, paint, photometric in [("'white'", 0, 0), ("'black'", 255, 0),
                                            ("'white', photo: 'minisblack'", 255, 1),
                                            ("'black', photo: 'minisblack'", 0, 1)]:
            pixels = self.exported(f"a = {IMAGE}", "a.mask = a.mask_values(6, 6)", "a", options=f", mask: {options}")
            self.assert_pixels(pixels, np.uint8([[5, paint]]))
            self.assertEqual(tags()["PhotometricInterpretation"], photometric)

    def test_bilevel(self):
        write("in.tif", noise(np.uint8))
        pixels = self.exported(f"Media::Image.new().import_bitarr({IMAGE}.mask_values(0, 99), 131, 37)")
        self.assert_pixels(pixels, noise(np.uint8) > 99)

    def test_a_refused_export_leaves_the_file(self):
        write("in.tif", noise(np.float64))
        Path("out.tif").write_text("precious")
        masked = "a.mask = BitArray.new(131 * 37)"
        for before, options, message in [
            ("", "compress: 'deflate'", "Invalid compression settings: 'deflate'."),
            ("", "compress: 'jpeg'", "Invalid compression settings: 'jpeg'."),
            ("", 'compress: Symbol.new("lzw:9")', "Invalid compression settings: 'lzw:9'."),
            ("", "model: 'gray8ui'", "Invalid normal argument 'gray8ui'"),
            ("", "mask: 'white'", "Image mask is not initialized."),
            ("a.mask = BitArray.new(3)", "mask: 'white'", "are not compatible with mask size 3"),
            (masked, "mask: 'white'", "Implement me!"),
            (masked + "; a.area = IVector.new(1, 2, 3)", "mask: 'white', model: 'gray16ui'", "selected area, 3."),
            ("a.import_bitarr(BitArray.new(1), 1, 1)", "model: 'gray16ui'", "Invalid target data model."),
            ("a.set_size(1, 1)", "compress: 'none'", "Image has no pixel data."),
            ("a.set_resolution(-1.0, 1.0)", "compress: 'none'", "Invalid resolution"),
        ]:
            with self.subTest(message):
                self.assertIn(message, self.zav(f"a = {IMAGE}", before, f'a.export_tiff("out.tif", {options})'))
                self.assertEqual(Path("out.tif").read_text(), "precious")

    def test_failed_writes_are_reported(self):
        write("in.tif", noise(np.uint16, (600, 600)))
        self.exported(IMAGE)
        # The limit strikes among the rows, or in the directory that is written on closing.
        for limit, message in [(100, "Cannot write TIFF row"), (Path("out.tif").stat().st_size - 9, "Cannot close")]:
            self.assertIn(message, self.zav(f'{IMAGE}.export_tiff("out.tif")', largest_file=limit))


if __name__ == "__main__":
    unittest.main()
