"""The zav program in a job of one: its options, its streams and its exit status."""

import os
import re
import select
import signal
import subprocess
import unittest

from harness import MODULES, TIME_LIMIT, ZAV, ScratchTest

FAULTS = {"exception": "1 / 0", "syntax error": "x = )", "lexical error": "x = !1",
          "exception in a finaliser": "class A\nmethod fini()\n1 / 0\nend\nend\nA.new()"}


def read_line_within(stream, seconds):
    """The next line, or what came of it before the time ran out: an answer that is held back fails the test
    rather than hang it."""
    line = b""
    while not line.endswith(b"\n") and select.select([stream], [], [], seconds)[0]:
        byte = stream.read(1)
        if not byte:
            break
        line += byte
    return line


class CommandLine(ScratchTest):
    def zav(self, *words, text="", **streams):
        return self.start([ZAV, *words], text, **streams)

    def script(self, text):
        return self.write("script.zav", text)

    def test_standard_input_has_a_prompt_and_results(self):
        self.check(self.zav(text="x = 2 + 3\n\nx + 1"), "zav> => 5\nzav> zav> zav> => 6\n")
        self.check(self.zav("--no-results", "-", "a", text="print($*[0], $0)\n"), "zav> a stdin:\nzav> ")
        with open(self.directory / self.write("input", "x = 2 + 3\n\nx + 1"), "rb") as regular_file:
            self.check(self.zav(stdin=regular_file), "zav> => 5\nzav> zav> zav> => 6\n")

    def test_a_script_gets_the_words_behind_it(self):
        script = self.script("print($0, $*[0], $*[1])\n2 + 3\n")
        self.check(self.zav(script, "--help", "b c"), "script.zav --help b c\n")

    def test_results_and_echo(self):
        self.check(self.zav("--results", "--echo", self.script("2 + 3\n")), "2 + 3\n=> 5\n")

    def test_who_stops_at_an_error(self):
        for fault, line in FAULTS.items():
            text = f'{line}\nprint("after")\n'
            for words, stops in [([self.script(text)], True), (["--keep-going", "script.zav"], False),
                                 ([], False), (["--stop-on-error"], True)]:
                with self.subTest(fault=fault, words=words):
                    run = self.zav(*words, text=text)
                    self.assertEqual((run.returncode, "after\n" in run.stdout), (int(stops), not stops))

    def test_a_bad_option_gives_one_line(self):
        for words in [["--bogus"], ["-I"], ["--trace", "nothing"]]:
            with self.subTest(words=words):
                run = self.zav(*words)
                self.assertEqual((run.returncode, run.stdout, run.stderr.count("\n")), (2, "", 1))
                self.assertIn(words[-1], run.stderr)

    def test_the_parser_trace_shows_each_node_as_it_is_visited(self):
        cases = {
            "x = 1": "76 61 73 86",
            "$*[0] += 1": "76 1020 73 1502 65 73 82 86",
            "class A; end": "76 75 2500 66",
            "{ |a, b = 1|: nil }(2)": "76 67 2700 76c 1300c 74 74 1400 1400 73 65 73 1401 1401 76 1300",
            "begin\nx\nrescue\nend": "76 66 76 82 86 1100",
        }
        for source, expected in cases.items():
            with self.subTest(source=source):
                trace = self.zav("--trace", "parser", text=source + "\n").stderr
                visits = re.findall(r"^AST-. \((\d+)\) .* Flag=(\d)$", trace, re.MULTILINE)
                self.assertEqual(" ".join(node + "c" * (mode == "2") for node, mode in visits), expected)

    def test_the_deletion_traces_go_on_to_the_end(self):
        script = self.script("x = 2 + 3\n")
        self.assertRegex(self.zav("--trace", "objects", script).stderr,
                         r"Deleting object: (\w+) \(inst of Integer\) \[int: 2]\n"
                         r"Object \1 has been deleted by CYCLEEND signal.\n(?s:.*)\[int: 5]\n")
        self.assertRegex(self.zav("--trace", "variables", script).stderr,
                         r"Objdel slot for variable: (\w+) \[x] from object \w+\n(?s:.*)"
                         r"Destroying variable: \1 \[x]\n   cleanup for variable: \1 \[x]\n")

    def test_version_and_help(self):
        self.assertRegex(self.zav("--version").stdout, r"^Zav 1\.0")
        self.assertIn("--allow-subnormal", self.zav("--help").stdout)

    def test_files_that_cannot_be_used(self):
        for words, complaint in [(["absent.zav"], "Cannot open file 'absent.zav'"),
                                 (["-o", "no/out"], "Cannot initialize session output stream."),
                                 (["--log", "no/log"], "Cannot create log."),
                                 (["--keep-going", "."], "Failed reading session input.")]:
            with self.subTest(words=words):
                run = self.zav(*words)
                self.assertEqual(run.returncode, 1)
                self.assertIn(complaint, run.stdout + run.stderr)

    def test_output_file_and_log(self):
        self.write("out", "what was there before\n")
        self.check(self.zav("-o", "out", "--log", "log", self.script("print(1)\n")), "")
        self.assertEqual(self.read("out"), "1\n")
        self.assertEqual(self.read("log"), "Starting session 0...\nFinishing session 0...\n")

    def test_lost_output_fails_the_run_but_does_not_stop_it(self):
        script = self.script('i = 0\nwhile i < 1000\nprint(i)\ni += 1\nend\nsystem("touch done")\n')
        run = self.zav("-o", "/dev/full", script)
        self.assertEqual(run.returncode, 1)
        self.assertIn(run.stderr.count("Session printf failed."), range(1, 10))
        self.assertTrue((self.directory / "done").exists())

    def test_a_closed_pipe_is_lost_output(self):
        reader, writer = os.pipe()
        os.close(reader)
        self.addCleanup(os.close, writer)
        cases = (self.script("print(1)\n"), "Session printf failed."), ("--version", "cannot write")
        for argument, complaint in cases:
            run = self.start([ZAV, argument], stdout=writer)
            self.assertEqual(run.returncode, 1)
            self.assertIn(complaint, run.stderr)

    def test_commands_still_end_quietly_on_a_closed_pipe(self):
        self.check(self.zav(self.script('system("yes | head -n 1")\n')), "y\n")

    def test_a_line_longer_than_any_buffer(self):
        text = "x" * 200_000
        self.check(self.zav(self.script(f'print(1, "{text}", 2)\n')), f"1 {text} 2\n")

    def test_each_answer_comes_before_the_next_read(self):
        for words, line, answer in [([], "6 * 7", "zav> => 42"), (["-"], 'print("a")', "zav> a"),
                                    (["--keep-going", "/dev/stdin"], 'print("b")', "b")]:
            with self.subTest(words=words), subprocess.Popen([ZAV, *words], stdin=subprocess.PIPE,
                                                             stdout=subprocess.PIPE, bufsize=0) as child:
                try:
                    for _ in range(2):
                        child.stdin.write(f"{line}\n".encode())
                        self.assertEqual(read_line_within(child.stdout, 10), f"{answer}\n".encode())
                finally:
                    child.communicate(timeout=TIME_LIMIT)

    def test_what_was_printed_comes_whole_and_first_on_every_way_out(self):
        # More lines than one write takes, so that some leave while the script runs and the rest at its end.
        count = 20_000
        lines = "".join(f"{i} {2 * i}\n" for i in range(count))
        script = f"i = 0\nwhile i < {count}\nprint(i, 2 * i)\ni += 1\nend\n"
        fini = 'class A\nmethod fini()\n{}\nend\nend\na = A.new()\nprint("end")\n'
        cases = [  # the end of the script, what the way out adds to standard output and error, the status
            ("", "", 0),
            ('exit()\nprint("not")\n', "", 0),
            ("1 / 0\n", r"ZeroDivisionError: Division by zero\..*\n", 1),
            ("x = )\n", r".*Error: syntax error, unexpected '\)'\n\n", 1),
            ('debug()\nprint("after")\n', r"var=.*\nMainObject=.*\nCurrentParserObject=.*\nafter\n", 0),
            (fini.format('print("fini")'), r"end\nfini\n", 0),
            (fini.format('raise("from fini")'), r"end\nRuntimeError: from fini .*\n", 1),
            ('loadmod("probe")\nbreak_down()\n', r"Last wordsError\(\d+\): Broken\. \n", -signal.SIGABRT),
        ]
        for end, added, status in cases:
            with self.subTest(end=end), open(self.directory / "both", "w+") as both:
                run = self.zav("--modules", MODULES, self.script(script + end), stdout=both, stderr=both)
                both.seek(0)
                self.assertEqual(run.returncode, status)
                self.assertRegex(both.read(), rf"\A{re.escape(lines)}(?s:{added})\Z")

    def test_a_trace_on_standard_error_keeps_its_place_among_the_lines(self):
        with open(self.directory / "both", "w+") as both:
            self.zav("--trace", "objects", self.script('print("a")\nx = 2 + 3\nprint("b")\n'),
                     stdout=both, stderr=both)
            both.seek(0)
            self.assertRegex(both.read(), r"\Aa\nDeleting object: \w+ \(inst of String\) \[string: 'a']\n(?s:.*)"
                                          r"\[int: 3]\n.*\nb\nDeleting object: \w+ \(inst of String\) \[string: 'b']")

    def test_a_malfunction_loses_no_output(self):
        run = self.zav("--modules", MODULES, self.script('loadmod("probe")\nbreak_down()\n'))
        self.assertEqual((run.stdout, run.returncode), ("Last words", -signal.SIGABRT))

    def test_a_finaliser_prints_after_the_session(self):
        script = self.script('class A\nmethod fini()\nprint("fini")\nend\nend\na = A.new()\nprint("end")\n')
        self.check(self.zav(script), "end\nfini\n")

    def test_what_a_finaliser_raises_after_the_session_is_uncaught(self):
        script = self.script('class A\nmethod fini()\nraise("from fini")\nend\nend\n'
                             'a = A.new()\nb = A.new()\nprint("end")\n')
        for words, status in [([], 1), (["--keep-going"], 0)]:
            with self.subTest(words=words):
                run = self.zav(*words, "-o", "out", script)
                self.assertEqual((run.stdout, run.returncode, self.read("out")), ("", status, "end\n"))
                # The deletion goes on.
                self.assertEqual(run.stderr.count("RuntimeError: from fini"), 2)

    def test_banners(self):
        run = self.zav("--banner", self.script('print("pid", $$)\n'))
        pid = re.search(r"^pid (\d+)$", run.stdout, re.MULTILINE)[1]
        pieces = [r"\A\*{53}\nZav 1\.0.*\nParallel \(MPI\) x86-64/Core2 version for Linux\n\*{53}\n\n",
                  r"Running under:   \S", r"Clock speed:     [1-9]\d+ MHz",
                  r"Topology:        [1-9]\d* package", r"Total memory:    [1-9]",
                  r"FP parameters:   Radix=2, Mantissa=53, Exp=11\n",
                  r"FP accuracy:     \[1\.0\+\]: 2\.22e-16 \(Exp=-52\), \[1\.0-\]: 1\.11e-16 \(Exp=-53\)\n",
                  r"FP rounding:     IEEE rounding; IEEE underflow\.\n",
                  rf"Running in serial mode on host {re.escape(os.uname().nodename)} \({pid}\)\n",
                  r"pid \d+\n\n\n\n\*{78}\nSession stopped on ",
                  r"Total time: 0 days 0 hours 0 minutes \d+\.\d\d seconds\n\*{78}\n\Z"]
        self.assertRegex(run.stdout, "(?s:.*)".join(pieces))
        features = re.search(r"^Features:(?s:.*)\nClock", run.stdout, re.MULTILINE)[0]
        self.assertIn(" sse2", features)
        self.assertLessEqual(max(map(len, features.splitlines())), 79)

    def test_the_banner_shows_the_allowed_processors(self):
        allowed = os.sched_getaffinity(0)
        run = self.zav("--banner", preexec_fn=lambda: os.sched_setaffinity(0, {min(allowed)}))
        mask = re.search(r"Allowed PU mask: (.*)", run.stdout)[1]
        self.assertEqual(sum(int(word or "0", 16).bit_count() for word in mask.split(",")), 1)

    def test_music(self):
        script = self.script('system("sleep 0.3")\nprint("ran")\n')

        def with_sound(configuration):
            path = self.directory / self.write("alsa.conf", configuration)
            return self.zav("--music", script, env={**os.environ, "ALSA_CONFIG_PATH": str(path)})

        run = with_sound("")
        self.assertEqual((run.stdout, run.returncode), ("ran\n", 0))
        self.assertEqual(run.stderr.count("going on without music"), 1)

        self.check(with_sound('pcm.!default { type file; file "sound"; slave.pcm { type null } }'), "ran\n")
        with open(self.directory / "sound", "rb") as sound:
            self.assertTrue(any(sound.read(1 << 20)))


if __name__ == "__main__":
    unittest.main()
