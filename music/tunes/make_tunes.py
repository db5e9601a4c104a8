"""Turns note data into tracker modules, and writes them as a track table in C++.

    make_tunes.py TABLE OUTPUT.cpp FORMAT:FILE...        FORMAT is xm, mod or s3m

A file of note data looks like this:

    ; a comment
    title Scale
    tempo 120                  ; quarter notes a minute, 66 to 510
    voice reed 40              ; a timbre of TIMBRES, and a volume up to 64
    C4 . D4 E4 F#4 . Bb4 - |   ; eighth notes: "." holds, "-" rests, "|" is for the eye

A tune has up to four voices, each within three octaves (C to B). Its length is that of the longest voice
and a multiple of 64 steps; shorter voices repeat.
"""
import math
import re
import struct
import sys
from dataclasses import dataclass, field
from pathlib import Path

CHANNELS = 4
PATTERN_ROWS = 64
TICKS_PER_ROW = 6
OCTAVES = 3  # all that a MOD file can express
HOLD, REST = ".", "-"
SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# The strengths of the harmonics, and the level to which a note fades.
TIMBRES = {
    "flute": ([1, 0.2, 0.08], 0.7),
    "reed": ([1, 0, 0.33, 0, 0.2], 0.5),
    "pluck": ([1, 0.5, 0.3, 0.15], 0.1),
    "bass": ([1, 0.4, 0.15], 0.45),
}
SAMPLE_LENGTH = 4096


@dataclass
class Voice:
    timbre: str
    volume: int
    steps: list = field(default_factory=list)  # HOLD, REST or semitones above C0

    def notes(self):
        return [step for step in self.steps if step not in (HOLD, REST)]

    def lowest_octave(self):
        return max(self.notes()) // 12 - (OCTAVES - 1)

    def key(self, row):
        """HOLD, REST, or the note in semitones above the voice's lowest C."""
        step = self.steps[row % len(self.steps)]
        return step if step in (HOLD, REST) else step - 12 * self.lowest_octave()

    def cycle(self):
        """Samples in one period. Key 12 plays at 8363 samples a second, where 32 of them sound C4."""
        return 256 >> self.lowest_octave()

    def sample(self):
        """Signed 8-bit values that fade from full level; the last cycle is the loop."""
        harmonics, sustain = TIMBRES[self.timbre]
        cycle = self.cycle()
        wave = [sum(strength * math.sin(2 * math.pi * n * i / cycle) for n, strength in enumerate(harmonics, 1))
                for i in range(cycle)]
        scale = 127 / max(wave)
        return [round(scale * wave[i % cycle] * sustain ** min(1, i / (SAMPLE_LENGTH - cycle)))
                for i in range(SAMPLE_LENGTH)]


@dataclass
class Tune:
    title: str = ""
    tempo: int = 120
    voices: list = field(default_factory=list)

    def length(self):
        return max(len(voice.steps) for voice in self.voices)

    def tracker_tempo(self):
        """Trackers count four rows to a beat, and we count two."""
        return self.tempo // 2

    def patterns(self):
        """For each pattern and row, the key of every channel."""
        unused = [HOLD] * (CHANNELS - len(self.voices))
        rows = [[voice.key(row) for voice in self.voices] + unused for row in range(self.length())]
        return [rows[first:first + PATTERN_ROWS] for first in range(0, len(rows), PATTERN_ROWS)]


# ---- Reading note data ----

def require(condition, complaint):
    if not condition:
        raise ValueError(complaint)


def read_step(word):
    if word in (HOLD, REST):
        return word
    note = re.fullmatch(r"([A-G])([#b]?)([2-6])", word)
    require(note, f"'{word}' is not a note")
    letter, accidental, octave = note.groups()
    return 12 * int(octave) + SEMITONES[letter] + {"#": 1, "b": -1, "": 0}[accidental]


def check(tune):
    require(66 <= tune.tempo <= 510, "the tempo is out of range")
    require(1 <= len(tune.voices) <= CHANNELS, f"a tune has 1 to {CHANNELS} voices")
    require(tune.length() % PATTERN_ROWS == 0, f"{tune.length()} steps do not fill whole patterns")
    for number, voice in enumerate(tune.voices, 1):
        require(voice.timbre in TIMBRES and 0 <= voice.volume <= 64, f"voice {number}: bad timbre or volume")
        require(voice.notes() and tune.length() % len(voice.steps) == 0, f"voice {number} does not fit the tune")
        require(min(voice.notes()) // 12 >= voice.lowest_octave(), f"voice {number} spans too many octaves")


def read_tune(path):
    tune = Tune()
    for line in Path(path).read_text().splitlines():
        match line.partition(";")[0].replace("|", " ").split():
            case []:
                pass
            case ["title", *words]:
                tune.title = " ".join(words)
            case ["tempo", tempo]:
                tune.tempo = int(tempo)
            case ["voice", timbre, volume]:
                tune.voices.append(Voice(timbre, int(volume)))
            case words:
                require(tune.voices, "notes come before the first voice")
                tune.voices[-1].steps += map(read_step, words)
    check(tune)
    return tune


# ---- The formats. Voice n is channel n and instrument n + 1 in all of them. ----

def as_bytes(values):
    return bytes(value & 0xFF for value in values)


def mod_cell(channel, key):
    set_volume, lowest_period = 0xC00, 856
    if key in (HOLD, REST):
        return struct.pack(">HH", 0, set_volume if key == REST else 0)
    return struct.pack(">HH", round(lowest_period / 2 ** (key / 12)), (channel + 1) << 12)


def write_mod(tune):
    instruments, set_tempo = 31, 0xF
    finetune = 1  # makes up for a clock that is 1% slower than that of the other formats
    patterns = tune.patterns()
    header = struct.pack("20s", tune.title.encode())
    for voice in tune.voices:
        header += struct.pack(">22sHBBHH", voice.timbre.encode(), SAMPLE_LENGTH // 2, finetune, voice.volume,
                              (SAMPLE_LENGTH - voice.cycle()) // 2, voice.cycle() // 2)
    header += struct.pack(">28xH", 1) * (instruments - len(tune.voices))
    header += struct.pack("BB128s4s", len(patterns), 127, bytes(range(len(patterns))), b"M.K.")

    cells = bytearray().join(mod_cell(*cell) for rows in patterns for row in rows for cell in enumerate(row))
    cells[2:4] = cells[2] & 0xF0 | set_tempo, tune.tracker_tempo()  # the header has no place for it
    return header + cells + b"".join(as_bytes(voice.sample()) for voice in tune.voices)


def xm_cell(channel, key):
    key_off, lowest_note = 97, 37
    if key in (HOLD, REST):
        return struct.pack("B4x", key_off if key == REST else 0)
    return struct.pack("BB3x", lowest_note + key, channel + 1)


def xm_instrument(voice):
    header_size, sample_header_size, forward_loop, centre = 263, 40, 1, 128
    sample = voice.sample()
    header = struct.pack("<I22sxHI", header_size, voice.timbre.encode(), 1, sample_header_size)
    sample_header = struct.pack("<IIIBxBB24x", SAMPLE_LENGTH, SAMPLE_LENGTH - voice.cycle(), voice.cycle(),
                                voice.volume, forward_loop, centre)
    deltas = (value - previous for previous, value in zip([0] + sample, sample))
    return header.ljust(header_size, b"\0") + sample_header + as_bytes(deltas)


def write_xm(tune):
    version, header_size, pattern_header_size, linear_pitch = 0x0104, 276, 9, 1
    patterns = tune.patterns()
    module = struct.pack("<17s20sc20sHI8H256s", b"Extended Module: ", tune.title.encode(), b"\x1A", b"Zav",
                         version, header_size, len(patterns), 0, CHANNELS, len(patterns), len(tune.voices),
                         linear_pitch, TICKS_PER_ROW, tune.tracker_tempo(), bytes(range(len(patterns))))
    for rows in patterns:
        cells = b"".join(xm_cell(*cell) for row in rows for cell in enumerate(row))
        module += struct.pack("<IxHH", pattern_header_size, PATTERN_ROWS, len(cells)) + cells
    return module + b"".join(map(xm_instrument, tune.voices))


def s3m_cell(channel, key):
    has_note, note_cut, lowest_octave = 0x20, 254, 3
    if key == HOLD:
        return b""
    if key == REST:
        return bytes([has_note | channel, note_cut, 0])
    return bytes([has_note | channel, (lowest_octave + key // 12) << 4 | key % 12, channel + 1])


def write_s3m(tune):
    header_size, paragraph, version, unsigned_samples, stereo, mixing_volume = 96, 16, 0x1320, 2, 0x80, 48
    sampled, looped, rate, end = 1, 1, 8363, b"\xFF"
    speakers = bytes([0, 8, 9, 1])  # left, right, right, left
    patterns = tune.patterns()
    orders = bytes(range(len(patterns))) + end * (2 - len(patterns) % 2)
    module = bytearray(header_size + len(orders) + 2 * (len(tune.voices) + len(patterns)))

    def place(block):
        """Appends the block at a paragraph boundary, and returns the paragraph's number."""
        module.extend(bytes(-len(module) % paragraph) + block)
        return (len(module) - len(block)) // paragraph

    pointers = []
    for voice in tune.voices:
        sample = place(as_bytes(value + 128 for value in voice.sample()))
        pointers.append(place(struct.pack(
            "<B13xHIIIB2xBI12x28s4s", sampled, sample, SAMPLE_LENGTH, SAMPLE_LENGTH - voice.cycle(),
            SAMPLE_LENGTH, voice.volume, looped, rate, voice.timbre.encode(), b"SCRS")))
    for rows in patterns:
        cells = b"".join(b"".join(s3m_cell(*cell) for cell in enumerate(row)) + b"\0" for row in rows)
        pointers.append(place(struct.pack("<H", 2 + len(cells)) + cells))

    header = struct.pack("<28s2s2x6H4s4B12x32s", tune.title.encode(), b"\x1A\x10", len(orders), len(tune.voices),
                         len(patterns), 0, version, unsigned_samples, b"SCRM", 64, TICKS_PER_ROW,
                         tune.tracker_tempo(), stereo | mixing_volume, speakers.ljust(32, end))
    header += orders + struct.pack(f"<{len(pointers)}H", *pointers)
    return header + module[len(header):]


WRITERS = {"mod": write_mod, "s3m": write_s3m, "xm": write_xm}


def main(table, output, *sources):
    arrays, entries = "", ""
    for number, source in enumerate(sources):
        module_format, _, path = source.partition(":")
        try:
            tune = read_tune(path)
        except ValueError as complaint:
            sys.exit(f"{path}: {complaint}")
        module = WRITERS[module_format](tune)
        arrays += f"static const unsigned char kTune{number}[] = {{{','.join(map(str, module))}}};\n"
        entries += f'    {{"{tune.title}", kTune{number}, sizeof kTune{number}, 0, 0, 1}},\n'
    Path(output).write_text(f"// Generated by {Path(__file__).name}.\n#include <zavmsc/music.h>\n\n{arrays}\n"
                            f"zavmsc_track_t {table}[] = {{\n{entries}    {{}},\n}};\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
