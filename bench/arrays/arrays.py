"""Whole-array operations: arrays.py ELEMENTS IMAGE. Each prints its name, its microseconds and its answer."""
import sys
import time

import numpy as np
import tifffile

elements, path = int(sys.argv[1]), sys.argv[2]
FULL_SCALE = 65535
FUJI_FACTOR, DYNAMIC_RANGE = (50.0 / 100) ** 2 * (4000 / 4000.0), 5.0


def measure(name, work, answer=lambda result: [result]):
    work()
    start = time.perf_counter()
    result = work()
    print(name, round((time.perf_counter() - start) * 1e6), *answer(result))


def last(vector):
    return [vector[-1]]


def average(image):
    return [image.mean()]


def statistics(image):
    mean = image.mean()
    deviation = (image - mean).ravel()
    square = deviation * deviation
    m2, m3, m4 = square.mean(), square @ deviation / image.size, square @ square / image.size
    values = [mean, np.sqrt(m2 * image.size / (image.size - 1)), m3 / m2**1.5, m4 / m2**2 - 3]
    for place in image.argmin(), image.argmax():
        y, x = np.unravel_index(place, image.shape)
        values += [image[y, x], x, y]
    return values + [image.size]


def histogram(image):
    return np.bincount(image.ravel(), minlength=FULL_SCALE + 1)


def threshold(image):
    """The first level that is not below the midpoint of the means on either side of it."""
    bins = histogram(image)
    low, high = np.flatnonzero(bins)[[0, -1]]
    levels = np.arange(low, high + 1)
    count, total = bins[low:high + 1].cumsum(), (bins[low:high + 1] * levels).cumsum()
    midpoints = (total[:-1] / count[:-1] + (total[-1] - total[:-1]) / (count[-1] - count[:-1])) / 2
    return int(midpoints[np.argmax(levels[:-1] + 2 > midpoints)])


def entropy(image):
    bins = histogram(image)
    shares = bins[bins > 0] / image.size
    return -(shares * np.log2(shares)).sum()


def equalize(image):
    cumulative = histogram(image).cumsum()
    least = cumulative[np.flatnonzero(cumulative)[0]]
    return ((cumulative - least).clip(0) / (image.size - least) * FULL_SCALE).astype(np.uint16)[image]


def to_fujiri(image):
    return (10 ** ((np.arange(FULL_SCALE + 1) / FULL_SCALE - 0.5) * DYNAMIC_RANGE) * FUJI_FACTOR)[image]


def from_fujiri(image):
    levels = (np.log10(image / FUJI_FACTOR) / DYNAMIC_RANGE + 0.5) * FULL_SCALE
    return (levels + 0.5).clip(0, FULL_SCALE).astype(np.uint16)


def to_16_bits(image):
    low, high = image.min(), image.max()
    scale = FULL_SCALE / (high - low)
    return (image * scale - low * scale).clip(0, FULL_SCALE).astype(np.uint16)


def inliers(image):
    return np.abs(image - image.mean()) <= 3.0 * image.std(ddof=1)


x = 1.0 + 0.25 * np.arange(elements)
measure("vector+scalar", lambda: x + 2.5, last)
measure("vector*scalar", lambda: x * 2.5, last)
measure("vector-scalar", lambda: x - 2.5, last)
measure("mean", x.mean)
measure("variance", lambda: x.var(ddof=1))

measure("read_tiff", lambda: tifffile.imread(path), average)
counts = tifffile.imread(path)
measure("write_tiff", lambda: tifffile.imwrite("written.tif", counts), lambda none: [0])
intensities = to_fujiri(counts)

measure("statistics", lambda: statistics(counts), list)
measure("statistics_of_doubles", lambda: statistics(intensities), list)
measure("average", counts.mean)
measure("threshold", lambda: threshold(counts))
measure("entropy", lambda: entropy(counts))
measure("equalize", lambda: equalize(counts), average)
measure("to_fujiri", lambda: to_fujiri(counts), average)
measure("from_fujiri", lambda: from_fujiri(intensities), average)
measure("convert_to_doubles", lambda: counts.astype(np.float64), average)
measure("convert_to_16_bits", lambda: to_16_bits(intensities), average)
measure("image+image", lambda: intensities + intensities, average)
measure("mask_outliers_zscore", lambda: inliers(counts), lambda mask: [mask.sum()])
