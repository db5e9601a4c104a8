"""Operations on whole vectors and images, against NumPy and tifffile. The two programs time themselves."""

import tempfile
from pathlib import Path
from statistics import geometric_mean, median

import numpy as np
import tifffile

from harness import HERE, PYTHON, check_agreement, in_turn, print_heading, print_row

SIZES = [(10_000_000, 4096), (1000, 64)]  # elements of the vector and side of the image: full, and tiny


def write_detector_image(path, side):
    """Diffraction rings on a sloping background, with noise."""
    y, x = np.mgrid[-1:1:side * 1j, -1:1:side * 1j]
    radius = np.hypot(x, y)
    signal = 12000 + 6000 * x + 30000 * np.sin(12 * radius) ** 40 * np.exp(-radius)
    noisy = np.random.default_rng(1).normal(signal, 800)
    tifffile.imwrite(path, noisy.clip(0, 65535).astype(np.uint16), photometric="miniswhite", resolution=(508, 508))


def timings(runs):
    """name: (median milliseconds, answer)"""
    tables = [{name: (int(microseconds) / 1000, answer) for name, microseconds, *answer in map(str.split, run.output.splitlines())}
              for run in runs]
    return {name: (median(table[name][0] for table in tables), answer) for name, (_, answer) in tables[0].items()}


def compare(settings):
    if not settings.wants("numpy"):
        return
    elements, side = SIZES[settings.tiny]
    with tempfile.TemporaryDirectory() as directory:
        image = Path(directory, "detector.tif")
        write_detector_image(image, side)
        commands = [[settings.zav, HERE / "arrays/arrays.zav", elements, image],
                    [PYTHON, HERE / "arrays/arrays.py", elements, image]]
        ours, theirs = map(timings, in_turn(commands, settings.repeats, directory))

    def ratio(a, b):
        return max(a[0], 0.001) / max(b[0], 0.001)

    print_heading("operation", "Zav, ms", "NumPy, ms", "Zav / NumPy")
    for name, peer in theirs.items():
        check_agreement(name, ours[name][1], peer[1], tolerance=1e-7)
        print_row(name, f"{ours[name][0]:.1f}", f"{peer[0]:.1f}", f"{ratio(ours[name], peer):.2f}")
    mean = geometric_mean(ratio(ours[name], peer) for name, peer in theirs.items() if "tiff" not in name)
    print_row("geometric mean, without the files", "", "", f"{mean:.2f}")
    selection = ours["statistics_of_selection"]
    print_row("statistics with mask and polygon / without", f"{selection[0]:.1f}", "",
              f"{ratio(selection, ours['statistics']):.2f}")
