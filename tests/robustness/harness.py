"""What the robustness tests share. Each is started as `NAME.py ZAV [arguments for unittest]`."""

import os
import resource
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

TIME_LIMIT = 120  # seconds, for one run of zav
ZAV = Path(sys.argv.pop(1)).resolve()
SANITIZED = b"__asan_init" in ZAV.read_bytes()

# A sanitizer's finding must not pass for the status of a script that failed, and a request for more memory
# than there is must fail as it does without the sanitizer. Its short memory halves the time; for a full
# report run again with ASAN_OPTIONS=malloc_context_size=30.
ENVIRONMENT = os.environ | {
    "ASAN_OPTIONS": "abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=1024:"
                    "malloc_context_size=2:quarantine_size_mb=8:" + os.environ.get("ASAN_OPTIONS", ""),
    "UBSAN_OPTIONS": "abort_on_error=1:print_stacktrace=1",
}


@dataclass
class Outcome:
    status: int  # negative for a signal, None when the time ran out
    output: str
    errors: str

    def __str__(self):
        return f"status {self.status}\n{self.output[-1500:]}\n{self.errors[:3000]}"


def text_of(data):
    return (data or b"").decode(errors="backslashreplace")


def run(source, *options, files={}, limits={}, launcher=(), **settings):
    """Runs the text as main.zav in a scratch directory that also holds `files`, under resource limits."""
    def set_limits():
        for which, limit in limits.items():
            resource.setrlimit(which, (limit, limit))

    with tempfile.TemporaryDirectory(prefix="zav-test-") as scratch:
        for name, content in {"main.zav": source, **files}.items():
            Path(scratch, name).write_bytes(content if isinstance(content, bytes) else content.encode())
        settings = {"stdin": subprocess.DEVNULL, "stdout": subprocess.PIPE, "stderr": subprocess.PIPE,
                    "env": ENVIRONMENT, "preexec_fn": set_limits if limits else None, **settings}
        try:
            done = subprocess.run([*launcher, ZAV, *options, "main.zav"], cwd=scratch,
                                  timeout=TIME_LIMIT, **settings)
        except subprocess.TimeoutExpired as late:
            return Outcome(None, text_of(late.stdout), text_of(late.stderr))
        return Outcome(done.returncode, text_of(done.stdout), text_of(done.stderr))


class TestCase(unittest.TestCase):
    def check_all(self, cases, check):
        """Calls `check(case)` for the values of a dictionary, several at a time, each as a subtest."""
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            for name, result in [(name, pool.submit(check, case)) for name, case in cases.items()]:
                with self.subTest(name):
                    result.result()

    def assert_ends(self, outcome, status, text):
        """The run ended by itself with that status, and the text is in what it printed."""
        if outcome.status != status or text not in outcome.output + outcome.errors:
            self.fail(f"expected status {status} and {text!r}, got {outcome}")
