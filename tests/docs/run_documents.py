#!/usr/bin/env python3
"""Runs the examples in Markdown documents, and checks their links to files.

    run_documents.py ZAV DOCUMENT...

Each block fenced as `zav` is a script of its own, with expectations as tests/scripts/run.py describes.
"""

import re
import sys
import tempfile
from pathlib import Path

sys.path.append(str(Path(__file__).resolve().parents[1] / "scripts"))

from run import check

EXAMPLE = re.compile(r"^```zav\n(.*?)^```$", re.MULTILINE | re.DOTALL)
LOCAL_LINK = re.compile(r"\]\(([\w./-]+)(?:#[\w-]+)?\)")


def line_at(text, position):
    return text.count("\n", 0, position) + 1


def complaints(zav, document, script):
    """Yields (line number in the document, complaint). Each example in turn is written to `script`."""
    text = document.read_text()
    for example in EXAMPLE.finditer(text):
        fence = line_at(text, example.start())
        script.write_text(example[1])
        for number, complaint in check(zav, script):
            yield fence + number, complaint
    for link in LOCAL_LINK.finditer(text):
        if not (document.parent / link[1]).exists():
            yield line_at(text, link.start()), f"there is no {link[1]}"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zav = Path(sys.argv[1]).resolve()
    failed = False
    with tempfile.TemporaryDirectory(prefix="zav-test-") as scratch:
        for name in sys.argv[2:]:
            for number, complaint in complaints(zav, Path(name), Path(scratch, "example.zav")):
                print(f"{name}:{number}: {complaint}")
                failed = True
    sys.exit(failed)


if __name__ == "__main__":
    main()
